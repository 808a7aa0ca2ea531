/*
 * Keeps a menu bar in step with the frame's MDI area. LoadMenuBar loads the menu, hooks the site
 * window and MDI client, and makes subwindow activation queue a refresh. Hooked events from the
 * client or the active child also go through PostRefresh, which merges requests into one
 * zero-delay call to RefreshMdi. RefreshMdi moves the child hook to the active subwindow and then
 * adds or removes the right-aligned MDI buttons, depending on whether that child is maximised.
 */
#include "controls/commandbars/menu_bar.h"

#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/draw_utils.h"
#include "controls/commandbars/frame_site.h"
#include "controls/commandbars/paint_manager.h"
#include "platform/qt/mdi_view.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTimer>

CGVPMenuBar::CGVPMenuBar() {
    type_ = gvpBarTypeMenuBar;
}

// A zero menuId keeps the current menu and defaultMenu_ but still sets up the hooks. A menu that
// is missing or fails to load returns false before menuId_ or any hook changes.
bool CGVPMenuBar::LoadMenuBar(unsigned menuId) {
    if (menuId != 0) {
        GVPMenuPtr menu = CGVPResources::Instance().FindMenu(menuId);
        if (!menu || !LoadMenu(menu.get()))
            return false;
        menuId_ = menuId;
        defaultMenu_ = menu;
    }
    CGVPFrameSite* site = GetSite();
    QMdiArea* client = site ? site->MdiClient() : nullptr;
    mdi_ = client != nullptr;
    if (site && site->SiteWindow())
        CGVPHookManager::Instance().SetHook(site->SiteWindow(), this);
    if (client) {
        CGVPHookManager::Instance().SetHook(client, this);
        // Activation only queues a refresh; the hook and button changes happen later in
        // RefreshMdi.
        QObject::connect(client, &QMdiArea::subWindowActivated, this, [this] { PostRefresh(); });
    }
    return true;
}

// Returns null, with *maximised false, when there is no site or MDI client; maximised may be null.
QMdiSubWindow* CGVPMenuBar::GetActiveMdiChild(bool* maximised) const {
    if (maximised)
        *maximised = false;
    CGVPFrameSite* site = GetSite();
    QMdiArea* client = site ? site->MdiClient() : nullptr;
    if (!client)
        return nullptr;
    QMdiSubWindow* child = platform::qt::CurrentChild(client);
    if (child && maximised)
        *maximised = child->isMaximized();
    return child;
}

// The previous child is unhooked before the new one is hooked, so the hook manager only ever
// watches the current active child.
void CGVPMenuBar::SyncActiveChild() {
    QMdiSubWindow* child = GetActiveMdiChild(nullptr);
    if (child == hookedChild_)
        return;
    if (hookedChild_)
        CGVPHookManager::Instance().RemoveHook(hookedChild_, this);
    hookedChild_ = child;
    if (child)
        CGVPHookManager::Instance().SetHook(child, this);
}

void CGVPMenuBar::UpdateMdiButtons() {
    bool maximised = false;
    QMdiSubWindow* child = GetActiveMdiChild(&maximised);
    const Qt::WindowFlags flags = child ? child->windowFlags() : Qt::WindowFlags();
    struct Button {
        unsigned id;
        const char* glyph;
        bool shown;
    };
    // A button is added only when the active child is maximised and its window flags allow it; the
    // close entry needs no flag.
    const Button buttons[] = {
        {9405, "0", bool(flags & Qt::WindowMinimizeButtonHint)},
        {9404, "2", bool(flags & Qt::WindowMaximizeButtonHint)},
        {9403, "r", true},
    };
    bool changed = false;
    for (const Button& b : buttons) {
        CGVPControl* existing = controls_->FindControlById(b.id);
        // With no child, or with a child that is not maximised, every existing MDI button is
        // removed.
        if (existing && (!child || !maximised)) {
            controls_->Remove(existing);
            changed = true;
        } else if (!existing && child && maximised && b.shown) {
            controls_->AddControl(new CGVPControlMDIButton, b.id, QString::fromLatin1(b.glyph), -1,
                                  true);
            changed = true;
        }
    }
    if (changed) {
        pending_ |= 1;
        DelayLayout();
    }
}

void CGVPMenuBar::RefreshMdi() {
    // This is cleared first, so that a refresh requested while this one runs queues another pass.
    refreshPosted_ = false;
    SyncActiveChild();
    UpdateMdiButtons();
}

void CGVPMenuBar::PostRefresh() {
    if (refreshPosted_)
        return;
    refreshPosted_ = true;
    // Acting on the next turn of the loop lets the MDI window settle first.
    GVPRef<CGVPCommandBar> hold(this);
    QTimer::singleShot(0, this, [this] { RefreshMdi(); });
}

// A null menu falls back to defaultMenu_. A menu with no items leaves the loaded one in place, but
// MDI state is still refreshed. Nothing happens while the bars are customizable.
void CGVPMenuBar::SwitchMenu(const GVPMenu* menu) {
    CGVPCommandBars* bars = GetCommandBars();
    if (bars && bars->IsCustomizable())
        return;
    const GVPMenu* load = menu ? menu : defaultMenu_.get();
    if (load && !load->items.empty()) {
        if (tracking_)
            SetTrackingMode(0, true, false);
        LoadMenu(load);
        DelayLayout();
    }
    RefreshMdi();
}

// Only state, geometry, visibility and child-list events from the hooked child or the MDI client
// queue a refresh.
int CGVPMenuBar::OnHookMessage(QObject* window, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Close:
    case QEvent::Hide:
    case QEvent::Show:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        if (window == hookedChild_ || window == (GetSite() ? GetSite()->MdiClient() : nullptr))
            PostRefresh();
        break;
    default:
        break;
    }
    return 0;
}

void CGVPMenuBar::Copy(const CGVPCommandBar* from, bool recursive) {
    CGVPToolBar::Copy(from, recursive);
    if (auto* m = dynamic_cast<const CGVPMenuBar*>(from))
        menuId_ = m->menuId_;
}

CGVPMenuBar::CGVPControlMDIButton::CGVPControlMDIButton() {
    SetFlags(kFlagRightAlign | kFlagSkipFocus | kFlagNoUpdate | kFlagNoMovable);
}

QSize CGVPMenuBar::CGVPControlMDIButton::GetSize(QPainter&) {
    return QSize(16, 16);
}

void CGVPMenuBar::CGVPControlMDIButton::Draw(QPainter& dc) {
    CGVPPaintManager* pm = GetPaintManager();
    if (!pm)
        return;
    pm->DrawControlEntry(dc, this);
    const QString glyph = GetParameter();
    if (!glyph.isEmpty())
        DrawMarlettGlyph(dc, GetRect(), glyph[0], dc.pen().color(), MarlettPixelSize());
}

void CGVPMenuBar::CGVPControlMDIButton::Execute() {
    auto* bar = dynamic_cast<CGVPMenuBar*>(GetParent());
    if (!bar)
        return;
    // A QPointer is used so that the posted action does nothing if the window is destroyed before
    // it runs.
    QPointer<QMdiSubWindow> child = bar->GetActiveMdiChild(nullptr);
    const unsigned id = unsigned(GetID());
    CGVPMouseManager::GetMouseManager()->EndTracking();
    // Posted, as the system command would be: the button is gone once the child changes.
    QTimer::singleShot(0, bar, [child, id] {
        if (!child)
            return;
        // 9405 minimises the child, 9404 restores it to normal size, and any other id closes it.
        if (id == 9405)
            child->showMinimized();
        else if (id == 9404)
            child->showNormal();
        else
            child->close();
    });
}
