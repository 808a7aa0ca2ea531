/*
 * Runs the toolkit's own file dialog, read-only, for one existing file matching the request's
 * filters, and gives the first path chosen as a std::string, or nothing when cancelled.
 */
#include "controls/dialogkit/open_file_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace dialogs {

std::optional<std::string> RunOpenFile(QWidget* parent, const OpenFileRequest& request) {
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setNameFilter(request.filter);
    if (request.anyCase)
        dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace dialogs
