// Pactwright's Open and Save As dialogs: the file dialogs of the toolkit, a protocol's
// extension matched in any case.
#pragma once

#include "platform/qt/mdi_template.h"

class QWidget;

namespace pactwright {

void RegisterFileDialogs(platform::qt::ViewRegistry& views, QWidget* parent);

} // namespace pactwright
