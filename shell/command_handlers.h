// The handlers of a frame or a view, declared in a command map: its own commands come before
// what its base handles.
#pragma once

#include "platform/qt/command_map.h"

namespace shell {

template <typename Base> class CommandHandlers : public Base {
public:
    using Base::Base;

    platform::qt::CommandMap& Commands() { return commands_; }

    bool OnCommand(unsigned id) override { return commands_.Run(id) || Base::OnCommand(id); }
    bool OnUpdateCommand(unsigned id, platform::qt::CommandUi& ui) override {
        return commands_.Update(id, ui) || Base::OnUpdateCommand(id, ui);
    }
    bool HasCommandHandler(unsigned id) const override {
        return commands_.Has(id) || Base::HasCommandHandler(id);
    }

private:
    platform::qt::CommandMap commands_;
};

} // namespace shell
