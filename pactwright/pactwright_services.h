// What Pactwright's views are made with, and the hints by which the views of one document keep
// in step.
#pragma once

#include "pactwright/core/protocol_comments.h"
#include "platform/update_hint.h"
#include "script/protocol.h"
#include "views/gridbase/print_services.h"

namespace pactwright {

struct PactwrightServices {
    CCmnd* scratch = nullptr;                   // the command clipboard, shared by all documents
    CommandComments* scratchComments = nullptr; // the comment lines that came with it
    views::PrintServices* printing = nullptr;   // the print dialogs
    int nextGridId = 1000;                      // each grid window takes one
};

// The hints by which the views of one document keep in step, sent and read as the platform's
// typed hints (platform::hints::Send and As).
namespace hints {

// Commands were removed, renamed or the device's Description changed: every tree is rebuilt
// and every grid shows its command under its new number, or the device.
struct Rebuild {
    static constexpr long kHint = 1;
};
// A command was appended: the trees add it.
struct CommandAdded {
    static constexpr long kHint = 2;
    const CCmnd* command;
};
// A command's rows changed: a grid that shows it fills again.
struct ItemChanged {
    static constexpr long kHint = 3;
    const CCmnd* command; // null: the device
};

using platform::hints::As;
using platform::hints::Send;

} // namespace hints

} // namespace pactwright
