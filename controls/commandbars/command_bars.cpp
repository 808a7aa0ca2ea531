/*
 * Owns the frame's toolbars, the menu bar among them, and the four dock bars, and routes the
 * frame's key events, activation, settings and idle updates to them. Each bar in toolbars_ holds
 * one reference that is released when the bar is removed or the manager dies. The dock bars are
 * created over the site window and indexed 0 top, 1 bottom, 2 left, 3 right, which is the side
 * that DockCommandBar takes. Key presses reach PreTranslateFrameMessage, where Alt alone, F10 and
 * Alt+letter drive the menu bar's tracking.
 */
#include "controls/commandbars/command_bars.h"

#include "controls/commandbars/control_lists.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/dock_bar.h"
#include "controls/commandbars/frame_site.h"
#include "controls/commandbars/image_manager.h"
#include "controls/commandbars/key_names.h"
#include "controls/commandbars/menu_bar.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/popup_bar.h"
#include "controls/commandbars/sound.h"

#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

CGVPCommandBars::CGVPCommandBars() = default;

CGVPCommandBars::~CGVPCommandBars() {
    // Each bar leaves the list before its reference is released, so nothing released is still
    // reachable through toolbars_; bars leave their dock bars before the dock bars are deleted
    // below.
    while (!toolbars_.empty()) {
        CGVPCommandBar* bar = toolbars_.front();
        toolbars_.erase(toolbars_.begin());
        if (auto* tb = dynamic_cast<CGVPToolBar*>(bar))
            if (tb->GetDockBar())
                tb->GetDockBar()->RemoveCommandBar(tb);
        bar->hide();
        bar->SetCommandBars(nullptr);
        bar->InternalRelease();
    }
    for (CGVPDockBar*& dock : dockBars_) {
        delete dock;
        dock = nullptr;
    }
    if (paintManager_)
        paintManager_->InternalRelease();
    if (auto* player = GetMenuSoundPlayer())
        player->StopThread();
}

bool CGVPCommandBars::AttachToFrame(CGVPFrameSite* frame) {
    site_ = frame;
    // Customizing needs a frame that handles the same command id the context menu adds as its last
    // button.
    customizable_ = frame && frame->HasHandler(35001);
    return customizable_;
}

QWidget* CGVPCommandBars::GetSiteWindow() const {
    return site_ ? site_->SiteWindow() : nullptr;
}

void CGVPCommandBars::CreateDockBars() {
    QWidget* parent = GetSiteWindow();
    // The array order must match the side numbers that DockCommandBar(bar, side) and AddToolBar
    // positions use.
    dockBars_[0] = new CGVPDockBar(parent, kDockStyleTop, 59419, this);
    dockBars_[1] = new CGVPDockBar(parent, kDockStyleBottom, 59422, this);
    dockBars_[2] = new CGVPDockBar(parent, kDockStyleLeft, 59420, this);
    dockBars_[3] = new CGVPDockBar(parent, kDockStyleRight, 59421, this);
}

CGVPMenuBar* CGVPCommandBars::CreateMenuBar(const QString& title, unsigned menuId) {
    auto* bar = new CGVPMenuBar;
    bar->SetCommandBars(this);
    bar->EnableDocking(0x5F);
    bar->SetTitle(title);
    bar->SetBarID(1);
    // The menu bar always docks on side 0; if docking or loading fails, the bar is undocked and
    // released, and nullptr is returned.
    if (!DockCommandBar(bar, 0) || !bar->LoadMenuBar(menuId)) {
        if (bar->GetDockBar())
            bar->GetDockBar()->RemoveCommandBar(bar);
        bar->SetCommandBars(nullptr);
        bar->InternalRelease();
        return nullptr;
    }
    // A menu id of 0 saves no original controls and leaves menuId_ as it was.
    if (menuId > 0) {
        bar->GetControls()->SaveOriginalControls();
        menuId_ = menuId;
    }
    toolbars_.push_back(bar);
    menuBar_ = bar;
    return bar;
}

CGVPToolBar* CGVPCommandBars::AddToolBar(const QString& title, int position,
                                         std::function<CGVPToolBar*()> factory) {
    // Without a factory a plain CGVPToolBar is made; if it cannot take the position, it is undone
    // and released like a failed menu bar.
    CGVPToolBar* bar = factory ? factory() : new CGVPToolBar;
    bar->SetCommandBars(this);
    bar->EnableDocking(0x3F);
    bar->SetTitle(title);
    if (!bar->SetPosition(position)) {
        if (bar->GetDockBar())
            bar->GetDockBar()->RemoveCommandBar(bar);
        bar->SetCommandBars(nullptr);
        bar->InternalRelease();
        return nullptr;
    }
    toolbars_.push_back(bar);
    return bar;
}

CGVPPaintManager* CGVPCommandBars::GetPaintManager() const {
    // Without its own paint manager, the global one is used.
    return paintManager_ ? paintManager_ : ::GetPaintManager();
}

CGVPImageManager* CGVPCommandBars::GetImageManager() const {
    return imageManager_ ? imageManager_ : GetGlobalImageManager();
}

void CGVPCommandBars::SetPaintManager(CGVPPaintManager* pm) {
    // The new manager gets its reference before the old one is released, so passing the current
    // manager again never drops its count to zero.
    if (pm)
        pm->InternalAddRef();
    if (paintManager_)
        paintManager_->InternalRelease();
    paintManager_ = pm;
}

void CGVPCommandBars::SetImageManager(CGVPImageManager* im) {
    // Unlike the paint manager, the image manager takes no reference here.
    imageManager_ = im;
}

CGVPCommandBar* CGVPCommandBars::GetToolBar(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return toolbars_[size_t(index)];
}

CGVPCommandBar* CGVPCommandBars::GetToolBarById(unsigned id) const {
    // Id 0 never matches, so bars left at the default id 0 cannot be found by id.
    if (id == 0)
        return nullptr;
    for (CGVPCommandBar* bar : toolbars_)
        if (bar->GetBarID() == id)
            return bar;
    return nullptr;
}

void CGVPCommandBars::ToggleToolBar(int index) {
    if (CGVPCommandBar* bar = GetToolBar(index))
        bar->SetVisible(!bar->IsVisible());
}

void CGVPCommandBars::RemoveToolBar(CGVPCommandBar* bar) {
    auto it = std::find(toolbars_.begin(), toolbars_.end(), bar);
    // A bar not in the list is ignored, so removing it twice does nothing.
    if (it == toolbars_.end())
        return;
    bar->hide();
    if (auto* tb = dynamic_cast<CGVPToolBar*>(bar)) {
        if (site_)
            site_->DelayRecalcLayout();
        if (tb->GetDockBar())
            tb->GetDockBar()->RemoveCommandBar(tb);
        tb->SetDockBar(nullptr);
    }
    toolbars_.erase(it);
    // The menu bar pointer is cleared before the release, so it never points at a freed bar.
    if (bar == menuBar_)
        menuBar_ = nullptr;
    bar->InternalRelease();
}

void CGVPCommandBars::SetBarTitle(CGVPCommandBar* bar, const QString& text) {
    bar->SetTitle(text);
    bar->update();
}

bool CGVPCommandBars::IsCommandHidden(unsigned id) const {
    // A command counts as hidden only until it is marked used; MarkCommandUsed adds only hidden
    // ids, so usedCommands stays a subset of hiddenCommands.
    return options_.hiddenCommands.count(id) && !options_.usedCommands.count(id);
}

void CGVPCommandBars::MarkCommandUsed(unsigned id) {
    if (IsCommandHidden(id))
        options_.usedCommands.insert(id);
}

void CGVPCommandBars::ContextMenu(QPoint global) {
    if (customizeMode_)
        return;
    auto* popup = new CGVPPopupBar;
    popup->SetCommandBars(this);
    // One checked item per normal bar that shows in the context menu; its tag is the bar's index
    // in toolbars_, so the indices must stay put while the popup is open.
    for (int i = 0; i < GetCount(); ++i) {
        CGVPCommandBar* bar = toolbars_[size_t(i)];
        if (bar->GetType() != gvpBarTypeNormal || !bar->IsInContextMenu())
            continue;
        auto* item = new CGVPControlToolbars::CGVPControlToolbar;
        popup->GetControls()->AddControl(item, unsigned(i), "CGVPControlToolbar");
        item->SetTag(i);
        item->SetCaption(bar->GetTitle());
        item->SetFlags(kFlagNoUpdate);
        item->SetChecked(bar->IsVisible() ? 1 : 0);
    }
    if (customizable_ && !toolbars_.empty()) {
        CGVPControl* c = popup->GetControls()->Add(gvpControlButton, 35001);
        c->SetBeginGroup(true);
    }
    // With no bars and no customize button, the empty popup is released at once.
    if (popup->GetControlCount() == 0) {
        popup->InternalRelease();
        return;
    }
    // The popup lives until it stops tracking; nothing waits for it.
    popup->onTrackingEnded = [popup] {
        popup->onTrackingEnded = nullptr;
        popup->InternalRelease();
    };
    // If the popup never starts tracking, its end callback never comes, so it is run here to
    // release the popup.
    if (!popup->Popup(global, nullptr) && popup->onTrackingEnded)
        popup->onTrackingEnded();
}

bool CGVPCommandBars::IsFrameWindow(const QWidget* receiver) const {
    const QWidget* site = GetSiteWindow();
    // With no receiver or no site window, the key is treated as the frame's.
    if (!receiver || !site)
        return true;
    const QWidget* top = receiver->window();
    if (top == site->window())
        return true;
    // A floating bar is a window of its own, yet the frame's.
    const auto* bar = dynamic_cast<const CGVPCommandBar*>(top);
    return bar && bar->GetCommandBars() == this;
}

bool CGVPCommandBars::PreTranslateFrameMessage(QKeyEvent* e, QWidget* receiver) {
    auto* mm = CGVPMouseManager::GetMouseManager();
    auto& hooks = CGVPHookManager::Instance();
    const int vk = GvpVirtualKey(e->key());
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool ctrlOrShift = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Example: Alt then F. The press of F clears altPending_, so the release of Alt does not
    // toggle tracking; the mnemonic branch below handles F instead.
    if (e->type() == QEvent::ShortcutOverride) {
        // A dialog's mnemonic takes Alt+letter as a shortcut: no press of it follows.
        if (vk != gvpkey::Menu)
            altPending_ = false;
        return false;
    }
    const bool own = IsFrameWindow(receiver);
    // Only the release of Alt that was pressed alone toggles tracking: on when idle, with the
    // first control selected by keyboard, and off when tracking.
    if (e->type() == QEvent::KeyRelease) {
        if (vk != gvpkey::Menu || e->isAutoRepeat())
            return false;
        if (altPending_) {
            altPending_ = false;
            if (own && menuBar_ && !mm->IsLocked() && menuBar_->isVisible()) {
                // The reference keeps the menu bar alive while tracking starts or stops.
                GVPRef<CGVPCommandBar> hold(menuBar_);
                if (menuBar_->IsTrackingMode())
                    menuBar_->SetTrackingMode(0, true, false);
                else
                    menuBar_->SetTrackingMode(1, true, true);
                return true;
            }
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    if (vk == gvpkey::Menu) {
        // A held Alt repeats; the repeats are consumed only while a menu tracks.
        if (e->isAutoRepeat())
            return mm->IsTracking();
        if (!mm->IsLocked() && mm->IsTracking()) {
            // Alt while a menu tracks closes it; its release must not start tracking again.
            altPending_ = false;
            mm->EndTracking();
            return true;
        }
        // Alt with Ctrl or Shift, or in a foreign window, never arms the release toggle.
        altPending_ = own && !ctrlOrShift;
        return false;
    }
    // Any other key press means Alt was not pressed alone.
    altPending_ = false;
    if (own && vk == gvpkey::F10 && !alt && !ctrlOrShift && menuBar_ && !mm->IsLocked() &&
        menuBar_->isVisible()) {
        GVPRef<CGVPCommandBar> hold(menuBar_);
        if (menuBar_->IsTrackingMode())
            menuBar_->SetTrackingMode(0, true, false);
        else
            menuBar_->SetTrackingMode(1, true, true);
        return true;
    }
    if (own && alt && !mm->IsLocked() && !mm->IsTracking() && menuBar_ && menuBar_->isVisible()) {
        const QChar ch = GvpKeyChar(vk);
        if (!ch.isNull()) {
            bool ambiguous = false;
            const int index = menuBar_->FindAccelerator(ch, &ambiguous);
            if (index >= 0) {
                GVPRef<CGVPCommandBar> hold(menuBar_);
                // Two controls share the letter: tracking starts without selecting the first
                // control, and the found one is selected so the next press can move on; a unique
                // letter clicks its control at once.
                if (ambiguous) {
                    menuBar_->SetTrackingMode(1, false, true);
                    menuBar_->SetSelected(index, true);
                } else {
                    menuBar_->ClickControl(menuBar_->GetControl(index), true);
                }
                return true;
            }
        }
        // An Alt chord with no matching mnemonic is left to the frame and not offered to the
        // hooks.
        return false;
    }
    // Other keys go to the hook manager's keyboard listeners only when there are any.
    if (hooks.HasKeyboardListeners())
        return hooks.DispatchKey(vk);
    return false;
}

void CGVPCommandBars::OnActivateApp(bool active) {
    // Tracking ends and the Alt state is dropped when the application loses activation.
    if (!active) {
        // Alt+Tab: the press was here, the release goes to another program.
        altPending_ = false;
        CGVPMouseManager::GetMouseManager()->EndTracking();
    }
    if (!options_.bSyncFloatingBars)
        return;
    // Floating bars are top-level windows of their own: they leave with the application.
    for (CGVPCommandBar* bar : toolbars_)
        if (bar->GetPosition() == gvpBarFloating && bar->IsVisible())
            bar->setVisible(active);
}

void CGVPCommandBars::OnFrameCommand(bool menuCommand) {
    // A command chosen from a menu ends any tracking still open.
    if (menuCommand)
        CGVPMouseManager::GetMouseManager()->EndTracking();
}

void CGVPCommandBars::OnSettingChange() {
    // After new system metrics, the frame lays out and repaints so the bars take their new sizes.
    if (CGVPPaintManager* pm = GetPaintManager())
        pm->RefreshMetrics();
    if (site_) {
        site_->RecalcLayout();
        if (QWidget* w = site_->SiteWindow())
            w->repaint();
    }
}

void CGVPCommandBars::OnIdleUpdate() {
    // A copy is walked because an update may add or remove bars; each bar is held for the length
    // of its update.
    std::vector<CGVPCommandBar*> bars = toolbars_;
    for (CGVPCommandBar* bar : bars) {
        GVPRef<CGVPCommandBar> hold(bar);
        bar->OnIdleUpdateCmdUI();
    }
}

bool CGVPCommandBars::DockCommandBar(CGVPToolBar* bar, const QRect* rect, CGVPDockBar* dockBar) {
    if (!dockBar || !site_)
        return false;
    // The bar's window is created in its docked form before the dock bar takes it; on failure
    // nothing is docked.
    if (!bar->Create(site_->SiteWindow(), false))
        return false;
    dockBar->DockCommandBar(bar, rect);
    // The position follows the dock bar's side, not the side number passed in.
    bar->position_ = dockBar->GetSide();
    return true;
}

bool CGVPCommandBars::DockCommandBar(CGVPToolBar* bar, int side) {
    // Only sides 0 to 3 have dock bars; any other value fails.
    if (side < 0 || side > 3)
        return false;
    return DockCommandBar(bar, nullptr, dockBars_[side]);
}

bool CGVPCommandBars::FloatCommandBar(CGVPToolBar* bar) {
    if (!site_)
        return false;
    // The bar leaves its old dock bar first, so it is never docked and floating at once.
    CGVPDockBar* old = bar->GetDockBar();
    if (old) {
        old->RemoveCommandBar(bar);
        bar->SetDockBar(nullptr);
    }
    if (!bar->Create(site_->SiteWindow(), true))
        return false;
    bar->position_ = gvpBarFloating;
    bar->FitFloating();
    return true;
}

CGVPDockBar* CGVPCommandBars::FindDockBar(QPoint p, CGVPDockBar* current) const {
    // A dock bar matches within 20 pixels around its global rectangle. Example: a dock at global x
    // 0 to 100 matches x = 115, since 115 < 120, but not x = 120.
    auto matches = [p](const CGVPDockBar* dock) {
        if (!dock)
            return false;
        const QPoint tl = dock->mapToGlobal(QPoint(0, 0));
        const int l = tl.x(), t = tl.y(), r = l + dock->width(), b = t + dock->height();
        return l - 20 < p.x() && p.x() < r + 20 && t - 20 < p.y() && p.y() < b + 20;
    };
    // The current dock bar is tested first, so where margins overlap a dragged bar stays on the
    // dock it is already on.
    if (matches(current))
        return current;
    for (CGVPDockBar* dock : dockBars_)
        if (matches(dock))
            return dock;
    return nullptr;
}
