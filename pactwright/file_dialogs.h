// Pactwright's Open and Save As dialogs: the file dialogs of the toolkit, a protocol's
// extension matched in any case, and in Save As a word on when Velmora reads protocols.
#pragma once

#include "platform/qt/mdi_template.h"

class QWidget;

namespace pactwright {

// Said under the Save As dialog's file name: a protocol saved into Velmora's PROTOCOL folders is
// not seen by a Velmora that is running.
inline constexpr const char* kProtocolsReadAtStart =
    "Velmora reads protocols only when it starts: to use a protocol saved into PROTOCOL or "
    "PROTOCOL/My Protocols, start Velmora again.";

void RegisterFileDialogs(platform::qt::ViewRegistry& views, QWidget* parent);

} // namespace pactwright
