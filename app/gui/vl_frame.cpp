#include "app/gui/vl_frame.h"

#include "app/gui/comm_dialogs.h"
#include "app/gui/document_commands.h"
#include "app/gui/options_dialogs.h"
#include "app/gui/settings_fields.h"
#include "app/gui/shell_dialogs.h"
#include "app/gui/tools_menu.h"
#include "app/gui/velmora_dialogs.h"
#include "app/gui/velmora_templates.h"
#include "app/gui/vl_resources.h"
#include "compiler/linked_resources.h"
#include "controls/dialogkit/open_file_dialog.h"
#include "link/comm_dialog.h"
#include "link/dat_doc.h"
#include "platform/paths.h"
#include "platform/qt/app_commands.h"
#include "platform/qt/help.h"
#include "platform/qt/mdi_view.h"
#include "platform/replace_file.h"
#include "script/dialog_requests.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "views/common/vl_view.h"
#include "views/gridbase/vl_cel_ctrl.h"
#include "views/reports/compile_view.h"
#include "views/reports/list_views.h"
#include "views/reports/register_report_views.h"
#include "views/resources/register_resource_views.h"
#include "views/sequences/core/sequence_edits.h"
#include "views/sequences/register_sequence_views.h"
#include "views/sequences/seq_list/seq_list_view.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <cstring>
#include <optional>

using namespace vl_ids;
using platform::qt::CommandMessage;
using platform::qt::CommandUi;
using platform::qt::FromQString;
using platform::qt::MdiChildFrame;
using platform::qt::ToQString;

namespace {
// Brings a view's frame forward, restoring it when it was minimised.
void ActivateViewFrame(platform::View& view) {
    if (auto* framed = dynamic_cast<platform::qt::FramedView*>(&view))
        if (MdiChildFrame* frame = framed->Frame(); frame && frame->isMinimized())
            frame->showNormal();
    view.ActivateFrame();
}

const char* const kCommandFailed = "Command failed.";

// Velmora as the shell shows it; its resources are registered first. The third pane of the
// status bar tells whether the active script is modified.
shell::ShellDescription VelmoraShell() {
    RegisterVelmoraResources();
    shell::ShellDescription shell{};
    shell.title = QStringLiteral("Velmora");
    // At a large scale the usual size would reach past the screen, status bar and all.
    shell.size = QSize(1000, 700);
    shell.fitToScreen = true;
    shell.menu = kFrameMenu;
    shell.toolBar = kStandardToolBar;
    shell.accelerators = kFrameAccelerators;
    shell.viewCommands = {kEditCut,         kEditCopy,     kEditPaste,    kInsertSequence,
                          kDeleteSequences, kInsertEvent,  kDeleteEvents, kInsertString,
                          kDeleteStrings,   kAutostart,    kLoop,         kRestart,
                          kTimecodeStart,   kStartTrigger, kStopTrigger,  kPauseTrigger,
                          kResetTrigger,    kMoveEvent,    kAddFrame,     kSubtractFrame};
    for (unsigned level = 0; level < 6; ++level)
        shell.viewCommands.insert(kIndentLevel1 + level);
    // A script's window whose kind has no menu of its own shows the script's.
    shell.fallbackMenu = kScriptMenu;
    shell.statusBar.tips[2] = "Script Modified indicator";
    shell.office2003 = true;
    shell.titleNamesActiveChild = false;
    shell.ids = {kFileNew,     kFileOpen,    kFilePrintSetup, kAppExit,       kFileMru1,
                 kFileMruLast, kViewToolbar, kViewStatusBar,  kWindowCascade, kWindowTile};
    return shell;
}
} // namespace

// The shell's side of the views: the frames of the templates, the print dialogs, the settings.
class CVLFrame::ShellServices : public ViewServices {
public:
    explicit ShellServices(CVLFrame& frame) : frame_(frame) {}
    platform::View* OpenView(CVLDoc& doc, const ViewKind& kind, CSeq* subject) override {
        platform::qt::MdiDocTemplate* tmpl = frame_.templates_->Get(kind);
        if (!tmpl)
            return nullptr;
        for (platform::View* view : doc.Views()) {
            auto* framed = dynamic_cast<platform::qt::FramedView*>(view);
            if (!framed || !framed->Frame() || framed->Frame()->docTemplate != tmpl)
                continue;
            const auto* shown = dynamic_cast<const CVLView*>(view);
            if (subject && (!shown || shown->ShownSequence() != subject))
                continue;
            ActivateViewFrame(*view);
            return view;
        }
        // A new view shows the script's current sequence.
        if (subject)
            doc.m_posCurrentSeq = subject;
        platform::qt::FramedView* view = tmpl->OpenView(doc);
        return view ? &view->DocumentView() : nullptr;
    }
    platform::View* OpenNewView(CVLDoc& doc, const ViewKind& kind) override {
        platform::qt::MdiDocTemplate* tmpl = frame_.templates_->Get(kind);
        platform::qt::FramedView* view = tmpl ? tmpl->OpenView(doc) : nullptr;
        return view ? &view->DocumentView() : nullptr;
    }
    views::PrintServices& Printing() override { return frame_.printing_; }
    ViewSettings Settings() const override {
        const CVLApp& app = frame_.app_;
        ViewSettings settings;
        settings.eventsInFrames = app.m_bEventsInFrames;
        settings.timecodeStartAdded = app.m_bTimecodeStartAdded;
        settings.alwaysPopupEventList = app.m_bAlwaysPopupEventList;
        settings.spreadsheetHints = app.m_bSpreadsheetHints;
        settings.popupDelay = app.m_wPopupDelay;
        return settings;
    }
    int NextGridId() override { return frame_.app_.m_nNextGridId++; }
    void SetTimeDisplay(bool eventsInFrames, bool timecodeStartAdded) override {
        frame_.app_.m_bEventsInFrames = eventsInFrames;
        frame_.app_.m_bTimecodeStartAdded = timecodeStartAdded;
        frame_.app_.SaveSettings();
    }
    void ClearTimecodeStartAdded() override { frame_.app_.m_bTimecodeStartAdded = false; }
    void OpenHelp() override {
        platform::qt::OpenHelp(frame_.app_.m_strAppDir, "index.html", {}, &frame_);
    }

private:
    CVLFrame& frame_;
};

CVLFrame::CVLFrame(CVLApp& app)
    : ShellFrame(VelmoraShell(), app.RecentFiles()), app_(app),
      services_(std::make_unique<ShellServices>(*this)) {
    // The application's commands beside the shell's: the Script Wizard, the uploads and About.
    Application()
        .Commands()
        .On(kScriptWizard, [&app] { app.OnScriptWizard(); })
        .On(kUploadScript,
            [&app] {
                if (CVLDoc* doc = app.OnUploadScriptFromUnit())
                    ShowRetrievedScript(*doc);
            })
        .On(kUploadDat, [this] { templates_->UploadDatFromUnit(); })
        .On(kAppAbout, [this] { OnAbout(); });
    RegisterVelmoraDialogs(Views(), {this, [this] { app_.SaveSettings(); }});

    printing_.askPrintGrid = [](QWidget* parent) {
        printing::DCPrintGridDlg dialog(parent);
        return dialog.Run();
    };
    printing_.askListing = [this](QWidget* parent, bool preview) {
        printing::CPrintSelectionDlg dialog(printMemory_, parent);
        dialog.SetPreview(preview);
        views::ListingChoice choice;
        choice.answer = dialog.Run();
        if (choice.answer == printing::CPrintSelectionDlg::kPrint) {
            choice.sections = printMemory_.SectionMask();
            choice.first = printMemory_.fromSequence;
            choice.last = printMemory_.toSequence;
        }
        return choice;
    };
    printing_.setUpPrinter = [this](QPrinter& printer) { SetUpPrinter(printer); };

    // The image view asks for its document's retrieval once it is up (after the event loop
    // comes back), never for whichever document happens to be active then.
    RegisterReportViews(Views(), *services_, [this](CDatDoc& doc) { OnImageViewShown(doc); });
    RegisterResourceViews(Views(), *services_);
    RegisterSequenceViews(Views(), *services_);
    RegisterSequenceTools(Tools());
    // What a write of a script (a save, an archive, a listing) makes of its texts, every window
    // that shows them shows too.
    app_.entries.makeTextsWritable = &sequenceedits::MakeScriptWritable;
    // After the views: they register the commands that open them.
    DeclareCommands();
    InstallDialogs();
    // Images this program makes transfer with its settings.
    templates_ = std::make_unique<VelmoraTemplates>(
        *MdiClient(), Views(), [this] { return std::make_unique<CDatDoc>(app_); });
    templates_->frameMade = [this](MdiChildFrame& child,
                                   const platform::qt::TemplateResources& resources,
                                   bool script) { FrameMade(child, resources, script); };
    // The scripts' windows close their scripts through the application, which owns them.
    templates_->closeScript = [this](CVLDoc& doc) { app_.CloseDocument(&doc); };
    templates_->mainFrame = this;
    templates_->lastWindowClosed = [this](CVLDoc& doc) { app_.CloseDocument(&doc); };
}

CVLFrame::~CVLFrame() {
    DeleteChildren();
}

ViewServices& CVLFrame::Services() {
    return *services_;
}

// ---- AppShell ----

bool CVLFrame::CreateMainFrame() {
    show();
    RecalcLayout();
    return true;
}

void CVLFrame::RecentFilesChanged() {
    // The recent-file list of the menu is rebuilt each time the menu opens.
}

// ---- Frames ----

DocFrameFactory& CVLFrame::ScriptFrames() {
    return templates_->ScriptFrames();
}

platform::View* CVLFrame::CreateViewFrame(platform::Document& document) {
    auto* doc = dynamic_cast<CVLDoc*>(&document);
    platform::qt::MdiDocTemplate* tmpl = templates_->Get(kCompileViewKind);
    if (!doc || !tmpl)
        return nullptr;
    platform::qt::FramedView* view = tmpl->OpenView(*doc);
    return view ? &view->DocumentView() : nullptr;
}

// ---- Routing ----

bool CVLFrame::RouteToDocument(platform::Document& document, CommandMessage& msg) {
    if (auto* doc = dynamic_cast<CVLDoc*>(&document)) {
        ScriptCommands script(*doc, [this](CVLDoc& closing) { app_.CloseDocument(&closing); });
        return script.OnCmdMsg(msg);
    }
    if (auto* image = dynamic_cast<CDatDoc*>(&document)) {
        ImageCommands commands(*image);
        return commands.OnCmdMsg(msg);
    }
    return false;
}

void CVLFrame::DeclareCommands() {
    // The companions and the help file follow the installation without a restart.
    for (const tools::CompanionProgram& program : tools::kCompanions)
        Commands().On(
            program.command, [this, &program] { tools::StartCompanion(app_.m_strAppDir, program); },
            [this, &program](CommandUi& ui) {
                ui.Enable(tools::CompanionPath(app_.m_strAppDir, program).has_value());
            });
    const auto help = [this] { platform::qt::OpenHelp(app_.m_strAppDir, "index.html", {}, this); };
    Commands().On(kHelp, help);
    Commands().On(kShowControlHelp, help, [this](CommandUi& ui) {
        ui.Enable(platform::qt::HelpFile(app_.m_strAppDir).has_value());
    });
    for (const auto& opening : Views().OpenCommands()) {
        const unsigned id = opening.first;
        const ViewKind* kind = FindViewKind(opening.second);
        if (!kind)
            continue;
        Commands().On(id, [this, kind] { ShowScriptView(*kind); });
        // Without a script the command stays offered and says that it failed.
        Commands().OnUpdate(id, [this, kind](CommandUi& ui) {
            const CVLDoc* doc = app_.ActiveScript();
            if (doc)
                ui.Enable(Offered(*kind, *doc));
            return doc != nullptr;
        });
    }
    Commands().On(kViewCompiledData, [this] { OnViewCompiledData(); });
    // The table views offer these themselves; any other view does nothing with them.
    const auto scriptActive = [this](CommandUi& ui) { ui.Enable(app_.ActiveScript() != nullptr); };
    Commands().On(
        kAutoSizeColumns, [] {}, scriptActive);
    Commands().On(
        kPrintGrid, [] {}, scriptActive);
    Commands().On(kEditFind, [] {});
    Commands().On(kEditReplace, [] {});
    // The views print; without a document there is nothing to print.
    for (unsigned id : {unsigned(kFilePrint), unsigned(kFilePrintPreview)})
        Commands().OnUpdate(id, [this](CommandUi& ui) {
            if (ActiveDocument())
                return false;
            ui.Enable(false);
            return true;
        });
    // The views and child frames handle the display toggles; the frame shows their checks.
    Commands().OnUpdate(kEventsInFrames, [this](CommandUi& ui) {
        ui.SetCheck(app_.m_bEventsInFrames ? 1 : 0);
        return false;
    });
    Commands().OnUpdate(kEventsWithTimecode, [this](CommandUi& ui) {
        ui.SetCheck(app_.m_bTimecodeStartAdded ? 1 : 0);
        return false;
    });
    Commands().On(kCommunications, [this] { OnCommunications(); });
    const auto saveSettings = [this] { app_.SaveSettings(); };
    Commands().On(kGeneralOptions, [this, saveSettings] {
        options::OnGeneralOptions(GeneralOptionsOf(app_), saveSettings, app_.ActiveScript(), this);
    });
    Commands().On(kUserTools, [this, saveSettings] {
        tools::OnUserDefinedTools(UserToolsOf(app_), saveSettings, this);
    });
    for (int tool : {1, 2}) {
        const auto name = [this, tool] {
            return tool == 1 ? app_.m_strToolName1 : app_.m_strToolName2;
        };
        const auto path = [this, tool] {
            return tool == 1 ? app_.m_strToolPath1 : app_.m_strToolPath2;
        };
        Commands().On(
            tool == 1 ? kUserTool1 : kUserTool2,
            [tool, name, path] { tools::RunUserTool(tool, name(), path()); },
            [tool, name, path](CommandUi& ui) {
                const tools::ItemState item = tools::UserToolItem(tool, name(), path());
                ui.SetText(item.text);
                ui.Enable(item.enabled);
            });
    }
}

// ---- Commands ----

void CVLFrame::OnFileNew() {
    app_.OnFileNew();
}

void CVLFrame::OnFileOpen() {
    dialogs::OpenFileRequest request;
    request.filter = QStringLiteral("Velmora files (*.ksf);;DOS Script files (*.ksx);;"
                                    "Compiled files (*.dat);;All Files (*.*)");
    if (const std::optional<std::string> path = dialogs::RunOpenFile(this, request))
        OpenFile(*path);
}

bool CVLFrame::OpenFile(const std::string& path) {
    // A safe copy opened itself opens as the kind of file it was made for.
    if (!platform::EqualsNoCase(
            std::filesystem::path(platform::CopiedFileName(path)).extension().string(), ".dat"))
        return app_.OpenDocumentFile(path) != nullptr;
    platform::qt::MdiDocTemplate* images = templates_->Get(kImageKind);
    if (!images || !images->OpenDocumentFile(path))
        return false;
    app_.AddRecentFile(path);
    return true;
}

void CVLFrame::RemoveRecentFile(const std::string& path) {
    app_.RemoveRecentFile(path);
}

void CVLFrame::ShowScriptView(const ViewKind& kind) {
    CVLDoc* doc = app_.ActiveScript();
    if (!doc) {
        platform::ShowMessage(kCommandFailed);
        return;
    }
    // A template that cannot make its frame says nothing.
    services_->OpenView(*doc, kind, nullptr);
}

void CVLFrame::OnViewCompiledData() {
    auto* doc = dynamic_cast<CDatDoc*>(ActiveDocument());
    if (!doc)
        return;
    for (platform::View* view : doc->Views()) {
        if (HasRole(*view, &ViewKind::imageDump)) {
            ActivateViewFrame(*view);
            return;
        }
    }
    if (platform::qt::MdiDocTemplate* tmpl = templates_->Get(kImageDumpKind))
        tmpl->OpenView(*doc);
}

void CVLFrame::OnCommunications() {
    showlink::RunCommDialog(app_, "Select communication options below.", std::string(),
                            showlink::CommDialogMode::SettingsOnly);
}

void CVLFrame::OnAbout() {
    RunAboutDialog(this);
}

void CVLFrame::SetMessageText(const QString& text) {
    if (text == QLatin1String(kCompileScriptDescription) &&
        dynamic_cast<CDatDoc*>(ActiveDocument()))
        ShellFrame::SetMessageText(QString::fromLatin1(kDownloadDatDescription));
    else
        ShellFrame::SetMessageText(text);
}

QString CVLFrame::ControlTooltip(unsigned id, const QString& tooltip) const {
    if (id == kCompileScript && dynamic_cast<CDatDoc*>(CurrentDocument()))
        return QString::fromLatin1(kDownloadDatTooltip);
    return ShellFrame::ControlTooltip(id, tooltip);
}

void CVLFrame::OnImageViewShown(CDatDoc& doc) {
    // Acts only on an image made by "Upload DAT from Unit".
    doc.RetrieveFromUnit();
}

bool CVLFrame::QueryCloseDocuments() {
    if (!app_.ScriptTemplate())
        return true;
    const auto& documents = app_.ScriptTemplate()->Documents();
    bool running = false;
    for (const auto& doc : documents) {
        if (doc->IsHeld()) {
            if (doc->m_nCompileRunning)
                doc->m_nAbortRequested = 1;
            running = true;
        }
    }
    if (running)
        return false;
    for (const auto& doc : documents)
        if (!AskToSaveScript(*doc))
            return false;
    // An image opened from a kept copy is modified until it is saved somewhere.
    if (platform::qt::MdiDocTemplate* images = templates_->Get(kImageKind))
        for (const auto& doc : images->Documents())
            if (auto* image = dynamic_cast<CDatDoc*>(doc.get()); image && !AskToSaveImage(*image))
                return false;
    return true;
}

void CVLFrame::CloseDocuments() {
    if (app_.ScriptTemplate())
        app_.ScriptTemplate()->CloseAllDocuments();
    // The images were asked already: their windows go with the program, asking nothing more.
    for (QMdiSubWindow* child : MdiClient()->subWindowList())
        if (auto* frame = dynamic_cast<MdiChildFrame*>(child))
            frame->canClose = nullptr;
}
