/*
 * The default handlers all answer false, so a target handles nothing until a subclass overrides
 * them. OnCmdMsg hands one routed message to the handler for its kind, and the Route helpers and
 * HasHandler wrap a bare id into such a message for it. DoUpdate and IsCommandEnabled build menu
 * and key state on that routing, probing for a handler when no update decides. IdleUpdater runs
 * its registered passes, one per owner, when the event loop is about to block after handling
 * events.
 */
#include "platform/qt/command_target.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <algorithm>

namespace platform::qt {

bool CommandTarget::OnCommand(unsigned) {
    return false;
}
bool CommandTarget::OnUpdateCommand(unsigned, CommandUi&) {
    return false;
}
bool CommandTarget::OnNotify(unsigned, ControlNotify&) {
    return false;
}
bool CommandTarget::HasCommandHandler(unsigned) const {
    return false;
}

bool CommandTarget::OnCmdMsg(CommandMessage& msg) {
    switch (msg.kind) {
    case CommandMessage::Command:
        return OnCommand(msg.id);
    case CommandMessage::Update:
        // An update or notification that carries no object counts as unhandled, so no null pointer
        // reaches a handler.
        return msg.ui && OnUpdateCommand(msg.id, *msg.ui);
    case CommandMessage::Notify:
        return msg.notify && OnNotify(msg.id, *msg.notify);
    case CommandMessage::Probe:
        return HasCommandHandler(msg.id);
    }
    return false;
}

bool CommandTarget::RouteCommand(unsigned id) {
    CommandMessage msg{CommandMessage::Command, id, nullptr, nullptr};
    return OnCmdMsg(msg);
}

bool CommandTarget::RouteUpdate(unsigned id, CommandUi& ui) {
    CommandMessage msg{CommandMessage::Update, id, &ui, nullptr};
    return OnCmdMsg(msg);
}

bool CommandTarget::RouteNotify(unsigned id, ControlNotify& notify) {
    CommandMessage msg{CommandMessage::Notify, id, nullptr, &notify};
    return OnCmdMsg(msg);
}

bool CommandTarget::HasHandler(unsigned id) {
    CommandMessage msg{CommandMessage::Probe, id, nullptr, nullptr};
    return OnCmdMsg(msg);
}

bool CommandTarget::DoUpdate(CommandUi& ui, bool disableIfNoHandler) {
    // Id 0 (a submenu, a separator) is no command.
    if (ui.Id() == 0)
        return false;
    // Cleared first so only an Enable made during this routing counts; a flag left from an earlier
    // update would stop a command without a handler from being disabled.
    ui.enableChanged = false;
    if (RouteUpdate(ui.Id(), ui))
        return true;
    if (disableIfNoHandler && !ui.enableChanged) {
        // Example: no target has an update handler and none called Enable, so a probe asks whether
        // OnCommand has a handler, and the command is enabled exactly then.
        ui.Enable(HasHandler(ui.Id()));
        return true;
    }
    return false;
}

long ExecuteControlCommand(CommandTarget& target, unsigned id, void* control) {
    ControlNotify notify{id, kNotifyExecute, control, 0};
    long result = 0;
    if (target.RouteNotify(id, notify))
        result = notify.result;
    // Example: a handler answers true but leaves the result at 0, so the plain command is still
    // sent; a result of 5 sends none and returns 5.
    if (result == 0)
        target.RouteCommand(id);
    return result;
}

bool IsCommandEnabled(CommandTarget& target, unsigned id) {
    EnabledState state(id);
    // False from DoUpdate (id 0, or a handler that called Enable yet answered false) reads as
    // disabled.
    if (!target.DoUpdate(state, true))
        return false;
    return state.enabled;
}

IdleUpdater::IdleUpdater() = default;

IdleUpdater& IdleUpdater::Instance() {
    static IdleUpdater* updater = new IdleUpdater; // lives to the end of the process
    return *updater;
}

void IdleUpdater::Connect() {
    if (connected_)
        return;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    // Set only once a dispatcher exists, so calls made before the event loop exists try again
    // later.
    connected_ = true;
    // Any event the loop wakes for queues a run for its next aboutToBlock.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, this,
                     [this] { pending_ = true; });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                     [this] { OnAboutToBlock(); });
}

void IdleUpdater::Add(const void* owner, Pass pass) {
    Connect();
    // One pass per owner: adding again replaces the earlier pass.
    Remove(owner);
    passes_.push_back({owner, std::move(pass)});
    pending_ = true;
}

void IdleUpdater::Remove(const void* owner) {
    std::erase_if(passes_, [owner](const Entry& e) { return e.owner == owner; });
}

void IdleUpdater::OnAboutToBlock() {
    if (!pending_)
        return;
    RunNow();
}

void IdleUpdater::RunNow() {
    // A pass that calls RunNow does not start a nested run.
    if (running_)
        return;
    running_ = true;
    ++passNumber_;
    // Cleared before the passes run, so a pass that calls Request schedules another run.
    pending_ = false;
    // A pass may add or remove passes: walk a copy of the owners and look each up again.
    std::vector<const void*> owners;
    for (const auto& e : passes_)
        owners.push_back(e.owner);
    for (const void* owner : owners) {
        auto it = std::find_if(passes_.begin(), passes_.end(),
                               [owner](const Entry& e) { return e.owner == owner; });
        if (it != passes_.end()) {
            // A copy, because a pass that removes itself would otherwise destroy the function
            // while it runs.
            Pass pass = it->pass;
            pass();
        }
    }
    running_ = false;
}

} // namespace platform::qt
