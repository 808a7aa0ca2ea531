#include "controls/commandbars/frame.h"

#include "controls/commandbars/control_combo_edit.h"
#include "controls/commandbars/control_lists.h"
#include "controls/commandbars/dock_bar.h"
#include "controls/commandbars/key_names.h"
#include "controls/commandbars/menu_bar.h"
#include "controls/commandbars/paint_manager.h"
#include "platform/qt/colors.h"
#include "platform/qt/field_keys.h"
#include "platform/qt/focus_as_left.h"
#include "platform/qt/mdi_view.h"
#include "platform/qt/modality.h"
#include "platform/qt/virtual_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>

CGVPFrameWndBase::CGVPFrameWndBase(QWidget* parent) : QWidget(parent) {
    qApp->installEventFilter(this);
    platform::qt::IdleUpdater::Instance().Add(this, [this] { OnIdleUpdate(); });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                     [this](Qt::ApplicationState state) {
                         if (commandBars_)
                             commandBars_->OnActivateApp(state == Qt::ApplicationActive);
                     });
    // Palette and font changes resize and recolour the bars.
    QObject::connect(&platform::qt::SystemColors::Instance(), &platform::qt::SystemColors::Changed,
                     this, [this] {
                         if (commandBars_)
                             commandBars_->OnSettingChange();
                     });
}

CGVPFrameWndBase::~CGVPFrameWndBase() {
    platform::qt::IdleUpdater::Instance().Remove(this);
    qApp->removeEventFilter(this);
    if (commandBars_) {
        CGVPCommandBars* bars = commandBars_;
        commandBars_ = nullptr;
        bars->InternalRelease();
    }
}

bool CGVPFrameWndBase::SetUpCommandBars() {
    if (!CGVPPaintManager::GetCurrent())
        CGVPPaintManager::SelectTheme(1);
    commandBars_ = CGVPCommandBars::NewCommandBars();
    commandBars_->AttachToFrame(this);
    commandBars_->CreateDockBars();
    for (int side = 0; side < 4; ++side)
        edges_.push_back({commandBars_->GetDockBar(side), side});
    return true;
}

void CGVPFrameWndBase::AddEdgeWindow(QWidget* window, int side) {
    window->setParent(this);
    edges_.push_back({window, side});
    window->show();
    DelayRecalcLayout();
}

void CGVPFrameWndBase::SetCentralWidget(QWidget* widget) {
    central_ = widget;
    widget->setParent(this);
    widget->show();
    DelayRecalcLayout();
}

void CGVPFrameWndBase::RecalcLayout() {
    layoutPending_ = false;
    QRect remaining = rect();
    for (const Edge& e : edges_) {
        QWidget* w = e.window;
        if (!w)
            continue;
        if (auto* dock = dynamic_cast<CGVPDockBar*>(w)) {
            dock->LayoutIn(remaining, true);
            continue;
        }
        if (!w->isVisible())
            continue;
        const QSize hint = w->sizeHint();
        switch (e.side) {
        case 0:
            w->setGeometry(remaining.left(), remaining.top(), remaining.width(), hint.height());
            remaining.setTop(remaining.top() + hint.height());
            break;
        case 1:
            w->setGeometry(remaining.left(), remaining.bottom() + 1 - hint.height(),
                           remaining.width(), hint.height());
            remaining.setBottom(remaining.bottom() - hint.height());
            break;
        case 2:
            w->setGeometry(remaining.left(), remaining.top(), hint.width(), remaining.height());
            remaining.setLeft(remaining.left() + hint.width());
            break;
        default:
            w->setGeometry(remaining.right() + 1 - hint.width(), remaining.top(), hint.width(),
                           remaining.height());
            remaining.setRight(remaining.right() - hint.width());
            break;
        }
    }
    if (central_)
        central_->setGeometry(remaining);
}

void CGVPFrameWndBase::DelayRecalcLayout() {
    if (layoutPending_)
        return;
    layoutPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (layoutPending_)
            RecalcLayout();
    });
}

void CGVPFrameWndBase::resizeEvent(QResizeEvent*) {
    RecalcLayout();
}

void CGVPFrameWndBase::SetMessageText(const QString& text) {
    if (statusHook)
        statusHook(text);
}

bool CGVPFrameWndBase::OnCmdMsg(platform::qt::CommandMessage& msg) {
    if (OnOwnCmdMsg(msg))
        return true;
    return app_ && app_->OnCmdMsg(msg);
}

bool CGVPFrameWndBase::OnOwnCmdMsg(platform::qt::CommandMessage& msg) {
    // A focused edit field of a bar takes its own clipboard commands first, also as the user comes
    // back to the program with a click on one of them.
    if (auto* edit = dynamic_cast<CGVPEdit*>(platform::qt::FocusAsLeft(*this))) {
        if (msg.kind == platform::qt::CommandMessage::Command && edit->OnCommand(msg.id))
            return true;
        if (msg.kind == platform::qt::CommandMessage::Update && msg.ui &&
            edit->OnUpdateCommand(msg.id, *msg.ui))
            return true;
    }
    return CGVPFrameSite::OnCmdMsg(msg);
}

void CGVPFrameWndBase::OnIdleUpdate() {
    if (commandBars_ && isVisible())
        commandBars_->OnIdleUpdate();
}

bool CGVPFrameWndBase::OwnsWindow(QWidget* widget) const {
    // A frame nested in this one sees the key first (its filter was installed later); what it
    // leaves comes here.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

bool CGVPFrameWndBase::PreTranslateMessage(QKeyEvent* event, QWidget* receiver) {
    if (commandBars_ && commandBars_->PreTranslateFrameMessage(event, receiver))
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const int vk = platform::qt::VirtualKeyFromEvent(*event);
    if (!vk)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    for (const GVPAccel& a : accelerators_) {
        if (!(a.fVirt & GVPAccel::kVirtKey) || a.key != vk)
            continue;
        if (bool(a.fVirt & GVPAccel::kShift) != bool(mods & Qt::ShiftModifier) ||
            bool(a.fVirt & GVPAccel::kControl) != bool(mods & Qt::ControlModifier) ||
            bool(a.fVirt & GVPAccel::kAlt) != bool(mods & Qt::AltModifier))
            continue;
        // A field's own keys (Ctrl+V, Shift+Insert, Ctrl+A, ...) act on the field, in a window of
        // the frame's or one it owns (a find dialog, a cell editor, a field of the bars).
        if (receiver && platform::qt::TakesKeyItself(*receiver, *event))
            return false;
        // A document's editing keys belong to its view: elsewhere the key is the widget's own.
        if (viewCommands_.count(a.cmd) && !(receiver && platform::qt::IsDocumentView(*receiver)))
            return false;
        // A grey command does not run by its key either; the key is spent.
        if (!platform::qt::IsCommandEnabled(*this, a.cmd))
            return true;
        if (commandBars_)
            commandBars_->OnFrameCommand(true);
        RouteCommand(a.cmd);
        return true;
    }
    return false;
}

bool CGVPFrameWndBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationFontChange && watched == qApp) {
        if (commandBars_)
            commandBars_->OnSettingChange();
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
        event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Every frame sees every key (one filter each): only the one whose window the key is for
    // looks further, the cheap questions first.
    const bool own = platform::qt::IsFirstKeyReceiver(widget) && OwnsWindow(widget);
    // A dialog or box this frame opened is its child, yet its keys are not the frame's: nothing
    // of a frame a modal window blocks may act on them. Nor is an Alt held in such a window,
    // whoever's it is, Alt alone here when that window closes before its release.
    if ((own || key->key() == Qt::Key_Alt) && platform::qt::IsBlockedByModal(this)) {
        if (commandBars_)
            commandBars_->ForgetAltAlone();
        return false;
    }
    if (!own)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // A shortcut may take the key before its press arrives; the bars still learn of it.
        if (commandBars_)
            commandBars_->PreTranslateFrameMessage(key, widget);
        return false;
    }
    return PreTranslateMessage(key, widget);
}

// --- main frame -----------------------------------------------------------------------------

CGVPMDIFrameWnd::CGVPMDIFrameWnd(QWidget* parent) : CGVPFrameWndBase(parent) {
    // A maximised child's buttons are in this frame's menu bar and its title in the frame's
    // title, so it draws no caption of its own then. Qt's child windows read this of their
    // top-level window and keep their caption right through every change of state (restore,
    // minimise, tile, cascade).
    setAttribute(Qt::WA_CanHostQMdiSubWindowTitleBar);
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setActivationOrder(QMdiArea::CreationOrder);
    SetCentralWidget(mdiArea_);
    // The menu follows the current child: the area tells no child while the program is in
    // the background or minimised, and the menu stays as it was then. Nor does it tell of a
    // child it made current while a modal window (a box during an open) had the program's
    // activation: the idle pass then finds the current child is another than the menu's.
    QObject::connect(mdiArea_, &QMdiArea::subWindowActivated, this,
                     [this] { OnChildActivated(CurrentChild()); });
}

CGVPMDIFrameWnd::~CGVPMDIFrameWnd() {
    QObject::disconnect(mdiArea_, nullptr, this, nullptr);
    for (QMdiSubWindow* child : mdiArea_->subWindowList())
        QObject::disconnect(child, nullptr, this, nullptr);
    // A child on its way out is no longer listed but still holds its connection, and it is
    // deleted after these maps are gone.
    for (const auto& entry : menus_)
        QObject::disconnect(entry.first, nullptr, this, nullptr);
    if (commandBars_) {
        CGVPCommandBars* bars = commandBars_;
        commandBars_ = nullptr;
        bars->InternalRelease();
    }
}

CGVPMenuBar* CGVPMDIFrameWnd::GetMenuBar() const {
    return commandBars_ ? commandBars_->GetMenuBar() : nullptr;
}

QMdiSubWindow* CGVPMDIFrameWnd::CurrentChild() const {
    return platform::qt::CurrentChild(mdiArea_);
}

unsigned CGVPMDIFrameWnd::ChildId(QMdiSubWindow* child) const {
    const auto list = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    const int i = int(list.indexOf(child));
    return i < 0 ? 0 : CGVPControlWindowList::FirstMdiChildId() + unsigned(i);
}

QMdiSubWindow* CGVPMDIFrameWnd::ChildById(unsigned id) const {
    // Every command the bars probe for a handler comes here: only a window's id lists them.
    const unsigned first = CGVPControlWindowList::FirstMdiChildId();
    if (id < first)
        return nullptr;
    const auto list = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    if (id - first >= unsigned(list.size()))
        return nullptr;
    return list[int(id - first)];
}

bool CGVPMDIFrameWnd::PreTranslateMessage(QKeyEvent* event, QWidget* receiver) {
    if (CGVPFrameWndBase::PreTranslateMessage(event, receiver))
        return true;
    // Ctrl+F6 and Ctrl+Shift+F6 step through the children, as multi-document frames do.
    if (event->type() != QEvent::KeyPress || event->key() != Qt::Key_F6)
        return false;
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier)
        mdiArea_->activateNextSubWindow();
    else if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
        mdiArea_->activatePreviousSubWindow();
    else
        return false;
    return true;
}

bool CGVPMDIFrameWnd::ActivateChildById(unsigned id) {
    QMdiSubWindow* child = ChildById(id);
    if (!child)
        return false;
    if (child->isMinimized())
        child->showNormal();
    mdiArea_->setActiveSubWindow(child);
    return true;
}

void CGVPMDIFrameWnd::SetChildMenu(QMdiSubWindow* child, GVPMenuPtr menu) {
    menus_[child] = std::move(menu);
    QObject::connect(child, &QObject::destroyed, this, [this, child] {
        menus_.erase(child);
        templates_.erase(child);
    });
    if (CurrentChild() == child)
        OnChildActivated(child);
}

unsigned CGVPMDIFrameWnd::ActiveTemplateId() const {
    auto it = templates_.find(CurrentChild());
    return it == templates_.end() ? 0 : it->second;
}

void CGVPMDIFrameWnd::OnCurrentChildChanged(QObject* owner,
                                            std::function<void(QMdiSubWindow*)> follow) {
    followers_.push_back({owner, std::move(follow)});
}

void CGVPMDIFrameWnd::FollowCurrentChild() {
    QMdiSubWindow* child = CurrentChild();
    if (child != lastActive_.data())
        OnChildActivated(child);
}

void CGVPMDIFrameWnd::OnChildActivated(QMdiSubWindow* child) {
    lastActive_ = child;
    for (const Follower& follower : followers_)
        if (follower.owner)
            follower.follow(child);
    CGVPMenuBar* menuBar = GetMenuBar();
    if (!menuBar)
        return;
    GVPMenuPtr menu;
    auto it = menus_.find(child);
    if (it != menus_.end())
        menu = it->second;
    // The bar reloads only when the kind of child, and with it the menu, changes.
    if (menu != loadedMenu_) {
        loadedMenu_ = menu;
        menuBar->SwitchMenu(menu.get());
    } else {
        menuBar->RefreshMdi();
    }
}

void CGVPMDIFrameWnd::ArrangeIcons() {
    // Minimised children line up along the bottom of the client area, left to right, a row
    // above the last when the width is full.
    const QRect area = mdiArea_->viewport()->rect();
    int x = 0;
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* child : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        if (!child->isMinimized() || !child->isVisible())
            continue;
        const QSize size = child->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        if (rowHeight == 0)
            y -= size.height();
        rowHeight = std::max(rowHeight, size.height());
        child->move(x, y);
        x += size.width();
    }
}

bool CGVPMDIFrameWnd::OnCommand(unsigned id) {
    if (id == kArrangeIconsId) {
        ArrangeIcons();
        return true;
    }
    const unsigned first = CGVPControlWindowList::FirstMdiChildId();
    if (id >= first && id < first + 0x100)
        return ActivateChildById(id);
    return false;
}

bool CGVPMDIFrameWnd::HasCommandHandler(unsigned id) const {
    return id == kArrangeIconsId || ChildById(id) != nullptr;
}

bool CGVPMDIFrameWnd::OnCmdMsg(platform::qt::CommandMessage& msg) {
    // The current child frame routes first.
    if (QMdiSubWindow* child = CurrentChild())
        if (auto* frame = dynamic_cast<CGVPFrameWndBase*>(child->widget()))
            if (frame->OnCmdMsgFromMainFrame(msg))
                return true;
    return CGVPFrameWndBase::OnCmdMsg(msg);
}

void CGVPMDIFrameWnd::OnIdleUpdate() {
    FollowCurrentChild();
    CGVPFrameWndBase::OnIdleUpdate();
}

CGVPMDIChildWnd::CGVPMDIChildWnd(QWidget* parent) : CGVPFrameWndBase(parent) {}

namespace {

using platform::qt::CommandMessage;
using platform::qt::CommandUi;

// One call a handler made on an update object.
struct UiCall {
    enum Kind { Enable, Check, Radio, Text } kind;
    int value = 0;
    QString text;
};

// Passes a handler's calls on to the bar's update object and keeps them.
class RecordingUi : public CommandUi {
public:
    explicit RecordingUi(CommandUi& target) : CommandUi(target.Id()), target_(target) {}
    void Enable(bool on) override {
        calls.push_back({UiCall::Enable, on ? 1 : 0, {}});
        enableChanged = true;
        target_.Enable(on);
    }
    void SetCheck(int state) override {
        calls.push_back({UiCall::Check, state, {}});
        target_.SetCheck(state);
    }
    void SetRadio(bool on) override {
        calls.push_back({UiCall::Radio, on ? 1 : 0, {}});
        target_.SetRadio(on);
    }
    void SetText(const QString& text) override {
        calls.push_back({UiCall::Text, 0, text});
        target_.SetText(text);
    }
    std::vector<UiCall> calls;

private:
    CommandUi& target_;
};

void Replay(const std::vector<UiCall>& calls, CommandUi& ui) {
    for (const UiCall& call : calls) {
        switch (call.kind) {
        case UiCall::Enable:
            ui.Enable(call.value != 0);
            break;
        case UiCall::Check:
            ui.SetCheck(call.value);
            break;
        case UiCall::Radio:
            ui.SetRadio(call.value != 0);
            break;
        case UiCall::Text:
            ui.SetText(call.text);
            break;
        }
    }
}

// The main frame's answers to the child frames' bars in the running idle pass. Every child frame
// routes from the current child's active view up, whichever child asks, so the answer one child
// got serves them all: a pass then routes each command once, not once per open window.
struct PassAnswers {
    const void* mainFrame = nullptr;
    unsigned long pass = 0;
    struct Update {
        bool handled;
        std::vector<UiCall> calls;
    };
    std::map<unsigned, Update> updates;
    std::map<unsigned, bool> probes;
};

PassAnswers& AnswersOfThisPass(const void* mainFrame) {
    static PassAnswers answers;
    const unsigned long pass = platform::qt::IdleUpdater::Instance().PassNumber();
    if (answers.mainFrame != mainFrame || answers.pass != pass) {
        answers.mainFrame = mainFrame;
        answers.pass = pass;
        answers.updates.clear();
        answers.probes.clear();
    }
    return answers;
}

} // namespace

bool CGVPMDIChildWnd::OnCmdMsg(CommandMessage& msg) {
    if (!mainFrame_)
        return CGVPFrameWndBase::OnCmdMsg(msg);
    if (!platform::qt::IdleUpdater::Instance().Running())
        return mainFrame_->OnCmdMsg(msg);
    if (msg.kind == CommandMessage::Update && msg.ui) {
        PassAnswers& answers = AnswersOfThisPass(mainFrame_);
        if (auto it = answers.updates.find(msg.id); it != answers.updates.end()) {
            Replay(it->second.calls, *msg.ui);
            return it->second.handled;
        }
        RecordingUi recording(*msg.ui);
        CommandMessage routed = msg;
        routed.ui = &recording;
        const bool handled = mainFrame_->OnCmdMsg(routed);
        answers.updates[msg.id] = {handled, std::move(recording.calls)};
        return handled;
    }
    if (msg.kind == CommandMessage::Probe) {
        PassAnswers& answers = AnswersOfThisPass(mainFrame_);
        if (auto it = answers.probes.find(msg.id); it != answers.probes.end())
            return it->second;
        const bool handled = mainFrame_->OnCmdMsg(msg);
        answers.probes[msg.id] = handled;
        return handled;
    }
    return mainFrame_->OnCmdMsg(msg);
}

bool CGVPMDIChildWnd::OnCmdMsgFromMainFrame(platform::qt::CommandMessage& msg) {
    if (!mainFrame_)
        return CGVPFrameWndBase::OnCmdMsg(msg);
    return OnOwnCmdMsg(msg);
}
