// Pactwright's What's This mode: a click on a toolbar button shows its command's prompt, a click
// on the tree or the grid a short text of the pane.
#pragma once

#include <QPoint>
#include <QString>

namespace pactwright {

// The text for a click at this screen point, or nothing.
QString WhatsThisText(QPoint globalPos);
// The mode runs until the next click or Escape.
void StartWhatsThis();

} // namespace pactwright
