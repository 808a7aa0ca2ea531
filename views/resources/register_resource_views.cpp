/*
 * Registers each resource table under its kind's class name, with the View-menu command that opens
 * it, and then the handler that runs each kind of dialog request the tables send. Every dialog
 * handler builds its dialog over the owner window, runs it modally and answers whether it was
 * accepted. The serial and SCSI handlers refuse a request that has no document. The LCD handler
 * copies the request's lines into the dialog, and copies them back out only on OK.
 */
#include "views/resources/register_resource_views.h"

#include "app/command_ids.h"
#include "platform/qt/mdi_template.h"
#include "script/view_kind.h"
#include "shell/typed_view.h"
#include "views/resources/lcd_wizard.h"
#include "views/resources/name_views.h"
#include "views/resources/port_dialogs.h"
#include "views/resources/port_view.h"
#include "views/resources/resource_view.h"
#include "views/resources/smpte_view.h"
#include "views/resources/string_views.h"
#include "views/resources/xref_view.h"

#include <memory>
#include <string>

namespace {

// A table under its kind's class name, and the View menu's command that opens it.
template <class View>
void RegisterTable(platform::qt::ViewRegistry& registry, ViewServices& services,
                   const ViewKind& kind, unsigned openCommand) {
    // The class name is copied once into a string that both the view registration and the open
    // command then use.
    const std::string viewClass(kind.className);
    shell::RegisterTypedView<View, CVLDoc>(registry, viewClass, services);
    registry.RegisterOpenCommand(openCommand, viewClass);
}

} // namespace

void RegisterResourceViews(platform::qt::ViewRegistry& registry, ViewServices& services) {
    using namespace vl_ids;
    RegisterTable<CInputView>(registry, services, kInputKind, kInputs);
    RegisterTable<COutputView>(registry, services, kOutputKind, kOutputs);
    RegisterTable<CFlagView>(registry, services, kFlagKind, kFlags);
    RegisterTable<CVarView>(registry, services, kVarKind, kVariables);
    RegisterTable<CPortView>(registry, services, kPortKind, kPorts);
    RegisterTable<CDataStrView>(registry, services, kDataStringKind, kDataStrings);
    RegisterTable<CLcdStrView>(registry, services, kLcdStringKind, kLcdStrings);
    RegisterTable<CXRefView>(registry, services, kXRefKind, kXReference);
    RegisterTable<CsmpteView>(registry, services, kSmpteKind, kSmpteTriggers);

    // Each dialog belongs to the window it was opened from, whichever window is active.
    registry.RegisterDialog<EditSerialConfigRequest>(
        [](EditSerialConfigRequest& request, QWidget* owner) {
            // A request without a document answers false, as if cancelled, and no dialog is shown.
            if (!request.document)
                return false;
            CEditSerialConfigDlg dialog(*request.document, request.port, owner);
            return dialog.exec() == QDialog::Accepted;
        });
    registry.RegisterDialog<EditScsiConfigRequest>(
        [](EditScsiConfigRequest& request, QWidget* owner) {
            if (!request.document)
                return false;
            CEditScsiConfigDlg dialog(*request.document, request.port, owner);
            return dialog.exec() == QDialog::Accepted;
        });
    registry.RegisterDialog<ProductWizRequest>([](ProductWizRequest& request, QWidget* owner) {
        // The product wizard gets the request itself, since it reads the protocol from it and
        // writes the chosen reference back into it.
        CProductWizDlg dialog(request, owner);
        return dialog.exec() == QDialog::Accepted;
    });
    registry.RegisterDialog<LcdWizardRequest>([](LcdWizardRequest& request, QWidget* owner) {
        std::unique_ptr<CLcdWizardDlg> dialog;
        // A width of 16 picks the small LCD dialog; any other width picks the large one.
        if (request.width == 16)
            dialog = std::make_unique<CSmallLcdDlg>(owner);
        else
            dialog = std::make_unique<CLargeLcdDlg>(owner);
        dialog->m_strLine1 = request.line1;
        dialog->m_strLine2 = request.line2;
        dialog->m_nForceBlank1 = request.forceBlank1 ? 1 : 0;
        dialog->m_nForceBlank2 = request.forceBlank2 ? 1 : 0;
        // Initialisation runs after the fields are set, so it already sees the request's lines and
        // blank flags.
        dialog->OnInitDialog();
        // A cancel leaves the request exactly as it came in.
        if (dialog->exec() != QDialog::Accepted)
            return false;
        request.line1 = dialog->m_strLine1;
        request.line2 = dialog->m_strLine2;
        // Any non-zero flag in the dialog comes back as true.
        request.forceBlank1 = dialog->m_nForceBlank1 != 0;
        request.forceBlank2 = dialog->m_nForceBlank2 != 0;
        return true;
    });
}
