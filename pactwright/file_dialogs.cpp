#include "pactwright/file_dialogs.h"

#include "controls/dialogkit/save_as_dialog.h"
#include "platform/qt/qt_ui_services.h"
#include "script/dialog_requests.h"

#include <QFileDialog>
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
        dialogs::SaveAsRequest save;
        save.title = ToQString(request.title);
        save.proposed = ToQString(request.path);
        save.filter = ToQString(request.filter);
        save.defaultExtension = request.defaultExtension;
        save.savedSince = request.savedSince;
        // Every shipped protocol is "*.PCL": the folder lists them too.
        save.anyCase = true;
        // A Velmora already running does not see a protocol saved now: the dialog says so.
        save.notes << QString::fromLatin1(kProtocolsReadAtStart);
        const std::optional<std::string> path = dialogs::RunSaveAs(parent, save);
        if (!path)
            return false;
        request.path = *path;
        return true;
    });
}

} // namespace pactwright
