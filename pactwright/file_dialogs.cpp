#include "pactwright/file_dialogs.h"

#include "platform/qt/qt_ui_services.h"
#include "platform/save_name.h"
#include "script/dialog_requests.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <optional>

namespace pactwright {

using platform::qt::ToQString;

void RegisterFileDialogs(platform::qt::ViewRegistry& views, QWidget* parent) {
    views.RegisterDialog<CFileOpenDlg>([parent](CFileOpenDlg& request) {
        QFileDialog dialog(parent, ToQString(request.title), ToQString(request.folder));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::ReadOnly);
        dialog.setNameFilter(ToQString(request.filterName));
        // ".pcl" in any case.
        dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        request.path = dialog.selectedFiles().front().toStdString();
        return true;
    });
    views.RegisterDialog<CSaveAsDlg>([parent](CSaveAsDlg& request) {
        QString proposed = ToQString(request.path);
        for (;;) {
            QFileDialog dialog(parent, ToQString(request.title));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setNameFilter(ToQString(request.filter));
            // Every shipped protocol is "*.PCL": the folder lists them too.
            dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
            dialog.setDefaultSuffix(ToQString(request.defaultExtension).remove(0, 1));
            // Proposed after the filter is set, which would give the name the filter's
            // extension in its own case: the file keeps its name.
            if (!proposed.isEmpty())
                dialog.selectFile(proposed);
            // A Velmora already running does not see a protocol saved now: the dialog says so.
            if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
                auto* note = new QLabel(QString::fromLatin1(kProtocolsReadAtStart), &dialog);
                note->setWordWrap(true);
                grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
                if (!request.savedSince.empty()) {
                    auto* since =
                        new QLabel(ToQString(platform::SavedSinceText(request.savedSince)), &dialog);
                    since->setWordWrap(true);
                    grid->addWidget(since, grid->rowCount(), 0, 1, grid->columnCount());
                }
            }
            // That file is asked about below, in words of its own.
            if (!request.savedSince.empty())
                dialog.setOption(QFileDialog::DontConfirmOverwrite);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return false;
            const QString chosen = dialog.selectedFiles().front();
            const std::optional<std::string> target =
                platform::ConfirmSaveName(chosen.toStdString(), request.defaultExtension,
                                          request.savedSince);
            if (target) {
                request.path = *target;
                return true;
            }
            proposed = chosen;
        }
    });
}

} // namespace pactwright
