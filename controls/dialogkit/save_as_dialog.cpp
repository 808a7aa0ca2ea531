#include "controls/dialogkit/save_as_dialog.h"

#include "platform/qt/qt_ui_services.h"
#include "platform/save_name.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace dialogs {
namespace {

// A line of the body under the file name, across the dialog.
void AddNote(QFileDialog& dialog, const QString& text) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    auto* note = new QLabel(text, &dialog);
    note->setWordWrap(true);
    grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

std::optional<std::string> RunSaveAs(QWidget* parent, const SaveAsRequest& request,
                                     platform::SaveNameAnswer* answer) {
    const bool since = !request.savedSince.empty();
    QString proposed = request.proposed;
    for (;;) {
        // The title stays short: a window manager cuts a long one in the middle.
        QFileDialog dialog(parent, request.title);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(request.filter);
        if (request.anyCase) {
            dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
            dialog.setDefaultSuffix(platform::qt::ToQString(request.defaultExtension).remove(0, 1));
        }
        // Proposed after the filter is set, which would give the name the filter's extension
        // in its own case: the file keeps its name.
        if (!proposed.isEmpty())
            dialog.selectFile(proposed);
        for (const QString& note : request.notes)
            AddNote(dialog, note);
        if (since)
            AddNote(dialog, platform::qt::ToQString(
                                platform::SinceCopyText(request.savedSince, request.since)));
        // A file at the name is asked about below, not by the dialog: the answer covers the file
        // as it was while the question was up, which only the question's own look can tell.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = dialog.selectedFiles().front();
        if (std::optional<std::string> target =
                platform::ConfirmSaveName(chosen.toStdString(), request.defaultExtension,
                                          request.savedSince, request.since, answer, false))
            return target;
        proposed = chosen;
    }
}

} // namespace dialogs
