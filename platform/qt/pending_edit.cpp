#include "platform/qt/pending_edit.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace platform::qt {

namespace {

// `root` and its children that may hold an edit, as guarded pointers: a view's rules may show
// a box while an edit ends, and windows may go meanwhile.
std::vector<QPointer<QWidget>> EditingParts(QWidget& root) {
    std::vector<QPointer<QWidget>> parts;
    if (dynamic_cast<PendingEdit*>(&root))
        parts.emplace_back(&root);
    for (QWidget* child : root.findChildren<QWidget*>())
        if (dynamic_cast<PendingEdit*>(child))
            parts.emplace_back(child);
    return parts;
}

} // namespace

bool FinishPendingEdits(QWidget& root) {
    for (const QPointer<QWidget>& part : EditingParts(root))
        if (part && !dynamic_cast<PendingEdit*>(part.data())->FinishPendingEdit())
            return false;
    return true;
}

void DropPendingEdits(QWidget& root) {
    for (const QPointer<QWidget>& part : EditingParts(root))
        if (part)
            dynamic_cast<PendingEdit*>(part.data())->DropPendingEdit();
}

} // namespace platform::qt
