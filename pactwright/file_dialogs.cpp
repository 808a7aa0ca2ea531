#include "pactwright/file_dialogs.h"

#include "platform/qt/qt_ui_services.h"
#include "script/dialog_requests.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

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
        QFileDialog dialog(parent, ToQString(request.title), ToQString(request.path));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(ToQString(request.filter));
        dialog.setDefaultSuffix(ToQString(request.defaultExtension).remove(0, 1));
        // A Velmora already running does not see a protocol saved now: the dialog says so.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* note = new QLabel(QString::fromLatin1(kProtocolsReadAtStart), &dialog);
            note->setWordWrap(true);
            grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        request.path = dialog.selectedFiles().front().toStdString();
        return true;
    });
}

} // namespace pactwright
