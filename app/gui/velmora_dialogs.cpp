/*
 * Registers one handler per dialog request type with the view registry, so that script and link
 * code can raise a request and get the matching Qt dialog. Every handler opens its dialog on the
 * same parent: the host's fixed parent when one is set, else the window active at that moment.
 * Most handlers pass the request straight to a Run function. The save-as and open-file handlers
 * copy the request into a dialog request and copy the chosen path back. When no path comes back
 * they answer false and leave the request's path as it was.
 */
#include "app/gui/velmora_dialogs.h"

#include "app/gui/comm_dialogs.h"
#include "app/gui/config_dialogs.h"
#include "app/gui/dat_status_dialog.h"
#include "app/gui/download_window.h"
#include "app/gui/options_dialogs.h"
#include "app/gui/smpte_config_dialog.h"
#include "compiler/linked_resources.h"
#include "controls/dialogkit/open_file_dialog.h"
#include "controls/dialogkit/save_as_dialog.h"
#include "link/comm_dialog.h"
#include "link/dat_doc.h"
#include "link/download_dialog.h"
#include "platform/paths.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/save_name.h"
#include "platform/ui_services.h"
#include "script/dialog_requests.h"
#include "script/vl_doc.h"
#include "views/common/seq_trigger_dialog.h"

#include <QApplication>
#include <optional>

using platform::qt::FromQString;
using platform::qt::ToQString;

void RegisterVelmoraDialogs(platform::qt::ViewRegistry& registry, VelmoraDialogHost host) {
    // The parent is looked up at each call, not once here. A dialog raised later therefore gets
    // the window active at that time, or null when there is no fixed parent and no window is
    // active.
    const auto parent = [fixed = host.parent] {
        return fixed ? fixed : QApplication::activeWindow();
    };
    registry.RegisterDialog<CNewScriptDlg>(
        [parent](CNewScriptDlg& request) { return config::RunNewScriptDialog(request, parent()); });
    registry.RegisterDialog<CCfgUnitDlg>(
        [parent](CCfgUnitDlg& request) { return config::RunCfgUnitDialog(request, parent()); });
    registry.RegisterDialog<CCfgScriptDlg>(
        [parent](CCfgScriptDlg& request) { return config::RunCfgScriptDialog(request, parent()); });
    registry.RegisterDialog<CScriptGenDlg>(
        [parent](CScriptGenDlg& request) { return config::RunScriptGenDialog(request, parent()); });
    registry.RegisterDialog<CSmpteDlg>(
        [parent](CSmpteDlg& request) { return config::RunSmpteDialog(request, parent()); });
    registry.RegisterDialog<DownloadDlg>(
        [parent](DownloadDlg& request) { return config::RunDownloadDialog(request, parent()); });
    // Save As proposes the request's path. The answer is written back only together with a chosen
    // path.
    registry.RegisterDialog<CSaveAsDlg>([parent](CSaveAsDlg& dialog) {
        dialogs::SaveAsRequest request;
        request.proposed = ToQString(dialog.path);
        request.filter = ToQString(dialog.filter);
        request.defaultExtension = dialog.defaultExtension;
        request.savedSince = dialog.savedSince;
        request.since = dialog.since;
        platform::SaveNameAnswer answer;
        const std::optional<std::string> path = dialogs::RunSaveAs(parent(), request, &answer);
        if (!path)
            return false;
        dialog.path = *path;
        dialog.answered = answer;
        return true;
    });
    // The comm dialog alone also gets the host's saveSettings, captured by copy, so it can write
    // the settings itself.
    registry.RegisterDialog<CommDialogRequest>(
        [parent, save = host.saveSettings](CommDialogRequest& request) {
            return comm::RunCommDialog(request, parent(), save);
        });
    registry.RegisterDialog<CCfgCompilerDlg>([parent](CCfgCompilerDlg& request) {
        return options::RunCompilerDialog(request, parent());
    });
    registry.RegisterDialog<CFileOpenDlg>([parent](CFileOpenDlg& dialog) {
        dialogs::OpenFileRequest request;
        request.title = ToQString(dialog.title);
        request.folder = ToQString(dialog.folder);
        // ";;" separates Qt filters, so the request's filter is always followed by an "All Files
        // (*)" choice.
        request.filter = ToQString(dialog.filterName) + QStringLiteral(";;All Files (*)");
        const std::optional<std::string> path = dialogs::RunOpenFile(parent(), request);
        if (!path)
            return false;
        dialog.path = *path;
        return true;
    });
    registry.RegisterDialog<CDatStatusDlg>(
        [parent](CDatStatusDlg& request) { return RunDatStatusDialog(request, parent()); });
    // The sequence dialogs get the same parent lookup.
    RegisterSequenceDialogs(registry, parent);
}
