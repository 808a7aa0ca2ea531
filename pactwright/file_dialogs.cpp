/*
 * Answers the script layer's Open and Save As requests with the toolkit's file dialogs. Each
 * handler registered on the view registry copies the request's fields into a toolkit request, runs
 * the dialog over `parent`, and writes the chosen path back into the request, returning false when
 * the user cancels.
 */
#include "pactwright/file_dialogs.h"

#include "controls/dialogkit/open_file_dialog.h"
#include "controls/dialogkit/save_as_dialog.h"
#include "platform/qt/qt_ui_services.h"
#include "script/dialog_requests.h"

#include <optional>

namespace pactwright {

using platform::qt::ToQString;

void RegisterFileDialogs(platform::qt::ViewRegistry& views, QWidget* parent) {
    views.RegisterDialog<CFileOpenDlg>([parent](CFileOpenDlg& request) {
        dialogs::OpenFileRequest open;
        open.title = ToQString(request.title);
        open.folder = ToQString(request.folder);
        open.filter = ToQString(request.filterName);
        // ".pcl" in any case.
        open.anyCase = true;
        const std::optional<std::string> path = dialogs::RunOpenFile(parent, open);
        // A cancelled dialog leaves request.path as it was; false tells the caller that nothing
        // was chosen.
        if (!path)
            return false;
        request.path = *path;
        return true;
    });
    views.RegisterDialog<CSaveAsDlg>([parent](CSaveAsDlg& request) {
        dialogs::SaveAsRequest save;
        save.title = ToQString(request.title);
        save.proposed = ToQString(request.path);
        save.filter = ToQString(request.filter);
        save.defaultExtension = request.defaultExtension;
        save.savedSince = request.savedSince;
        save.since = request.since;
        // Every shipped protocol is "*.PCL": the folder lists them too.
        save.anyCase = true;
        // A Velmora already running does not see a protocol saved now: the dialog says so.
        save.notes << QString::fromLatin1(kProtocolsReadAtStart);
        // Filled in by RunSaveAs and handed back in request.answered, together with the path.
        platform::SaveNameAnswer answer;
        const std::optional<std::string> path = dialogs::RunSaveAs(parent, save, &answer);
        if (!path)
            return false;
        request.path = *path;
        request.answered = answer;
        return true;
    });
}

} // namespace pactwright
