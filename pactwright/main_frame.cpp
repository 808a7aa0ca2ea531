/*
 * Builds Pactwright's main shell window and wires documents into it. The constructor describes the
 * shell, registers the two view classes and the file dialogs, then sets up one MDI document
 * template. The template's window content is a CChildFrame holding a CLeftView and a
 * CPactwrightView, and its documents report chosen paths to the recent-file list. Document
 * commands (close, save, save as, new window) act on the current child's document and are greyed
 * without one. Closing a window asks to save only when it is the document's last. Closing a
 * document asks once, then closes all of its frames without asking again.
 */
#include "pactwright/main_frame.h"

#include "pactwright/child_frame.h"
#include "pactwright/file_dialogs.h"
#include "pactwright/left_view.h"
#include "pactwright/pactwright_ids.h"
#include "pactwright/pactwright_resources.h"
#include "pactwright/pactwright_view.h"
#include "pactwright/whats_this.h"
#include "platform/paths.h"
#include "platform/qt/help.h"
#include "script/dialog_requests.h"
#include "shell/save_prompt.h"
#include "shell/typed_view.h"

#include <QMdiArea>
#include <filesystem>
#include <functional>
#include <set>

using namespace pw_ids;
using platform::qt::CommandMessage;
using platform::qt::CommandUi;
using platform::qt::MdiChildFrame;

namespace pactwright {

namespace {

// Null when the shell finds no document for the frame, or when that document is not a
// CPactwrightDoc.
CPactwrightDoc* DocumentOf(QMdiSubWindow* frame) {
    return dynamic_cast<CPactwrightDoc*>(shell::DocumentOf(frame));
}

// Pactwright as the shell shows it; its resources are registered first. The status bar has the
// message pane and the three lock keys, without tips; the toolkit's Default theme.
shell::ShellDescription PactwrightShell() {
    RegisterPactwrightResources();
    shell::ShellDescription shell{};
    shell.title = QStringLiteral("Pactwright");
    shell.icon = PactwrightIcon();
    shell.size = QSize(900, 640);
    shell.fitToScreen = true;
    shell.menu = kMainResource;
    shell.toolBar = kMainResource;
    shell.accelerators = kMainResource;
    shell.viewCommands = {kEditUndo, kEditCut, kEditCopy,      kEditPaste,   kNewCommand,
                          kNewParam, kNewByte, kRemoveCommand, kRemoveParam, kRemoveByte};
    shell.fallbackMenu = kDocResource;
    // Pane id 0 is the message pane; -1 turns off the progress and indicator panes.
    shell.statusBar.paneIds = {0, shell::kCapsPaneId, shell::kNumPaneId, shell::kScrollPaneId};
    shell.statusBar.progressPane = shell.statusBar.indicatorPane = -1;
    shell.statusBar.tips.clear();
    shell.office2003 = false;
    shell.titleNamesActiveChild = true;
    shell.ids = {kFileNew,     kFileOpen,    kFilePrintSetup, kAppExit,       kFileMru1,
                 kFileMruLast, kViewToolbar, kViewStatusBar,  kWindowCascade, kWindowTile};
    return shell;
}

// The installation folder: the one above the program's Utilities folder.
std::filesystem::path InstallationRoot() {
    return std::filesystem::path(platform::InstallDirectory()).parent_path();
}

} // namespace

CMainFrame::CMainFrame(CPactwrightApp& app)
    : ShellFrame(PactwrightShell(), app.RecentFiles()), app_(app) {
    // Both view classes are registered with services_, so its pointers into the app's scratch and
    // into printing_ are set before any view can be made.
    DeclareCommands();
    printing_.setUpPrinter = [this](QPrinter& printer) { SetUpPrinter(printer); };
    services_.scratch = &app_.Scratch();
    services_.scratchComments = &app_.ScratchComments();
    services_.printing = &printing_;

    shell::RegisterTypedView<CLeftView, CPactwrightDoc>(Views(), "CLeftView", services_);
    shell::RegisterTypedView<CPactwrightView, CPactwrightDoc>(Views(), "CPactwrightView",
                                                              services_);
    RegisterFileDialogs(Views(), this);
    InstallDialogs();

    platform::qt::TemplateResources resources;
    resources.id = int(kDocResource);
    resources.hasMenu = true;
    resources.icon = PactwrightIcon(); // the document windows carry the program's icon
    template_ = std::make_unique<platform::qt::MdiDocTemplate>(
        *MdiClient(), Views(), resources, "CPactwrightView",
        [this](platform::Document& document) { return MakeFrame(document); });
    template_->SetContent(
        [](MdiChildFrame& frame, const platform::qt::MdiDocTemplate::ViewMaker& make) -> QWidget* {
            auto* content = new CChildFrame(&frame);
            auto* left = dynamic_cast<CLeftView*>(make("CLeftView", content));
            auto* right = dynamic_cast<CPactwrightView*>(make("CPactwrightView", content));
            if (!left || !right) {
                delete content;
                return nullptr;
            }
            content->SetPanes(left, right);
            return content;
        });
    template_->SetDocumentFactory(
        [this] {
            auto doc = std::make_unique<CPactwrightDoc>();
            doc->onPathChosen = [this](const std::string& path) { app_.AddRecentFile(path); };
            doc->newFileFolder = CPactwrightApp::NewProtocolFolderFor(app_.m_strDefaultFolder);
            return doc;
        },
        "Pactwr", "");
    AddTemplate(*template_);
}

CMainFrame::~CMainFrame() {
    // Child windows go before the members destroyed after this body, such as template_ and
    // services_.
    DeleteChildren();
}

MdiChildFrame* CMainFrame::MakeFrame(platform::Document& document) {
    auto* frame = new MdiChildFrame;
    auto* doc = dynamic_cast<CPactwrightDoc*>(&document);
    // Closing a document's last window asks to save it.
    frame->canClose = [this, doc] { return !doc || doc->Views().size() > 2 || SaveModified(*doc); };
    FrameMade(*frame, template_->Resources(), false);
    frame->resize(640, 420);
    return frame;
}

CPactwrightDoc* CMainFrame::ActiveDocument() const {
    return DocumentOf(CurrentChild());
}

void CMainFrame::OnFileNew() {
    template_->OpenDocumentFile(std::string());
}

void CMainFrame::OnFileOpen() {
    CFileOpenDlg dialog;
    dialog.title = "Open File";
    dialog.filterName = "Protocol files (*.pcl)";
    dialog.filterMask = "*.pcl";
    dialog.folder = app_.m_strDefaultFolder;
    // Cancelling, or an empty path, opens nothing.
    if (platform::Ui().RunDialog(dialog) && !dialog.path.empty())
        OpenFile(dialog.path);
}

CPactwrightDoc* CMainFrame::OpenFile(const std::string& path) {
    std::error_code ec;
    // The path is made absolute and lexically normalised, so "dir/../x.pcl" becomes "x.pcl" in the
    // current folder. If absolute() fails, the path is used as given.
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    const std::string fullPath = ec ? path : full.lexically_normal().string();
    return dynamic_cast<CPactwrightDoc*>(template_->OpenDocumentFile(fullPath));
}

bool CMainFrame::CloseDocument(CPactwrightDoc& doc) {
    if (!SaveModified(doc))
        return false;
    // A set, because both panes of a window share one frame: each frame is closed once, after the
    // single save prompt above.
    std::set<MdiChildFrame*> frames;
    for (platform::View* view : doc.Views())
        if (auto* framed = dynamic_cast<platform::qt::FramedView*>(view); framed && framed->Frame())
            frames.insert(framed->Frame());
    for (MdiChildFrame* frame : frames) {
        frame->canClose = nullptr; // asked already
        frame->close();
    }
    return true;
}

void CMainFrame::RemoveRecentFile(const std::string& path) {
    app_.RemoveRecentFile(path);
}

std::string CMainFrame::SaveChangesName(const platform::Document& document) const {
    if (!document.GetPathName().empty())
        return document.GetPathName();
    // Opened from a kept copy, it is named as its title names it.
    return document.RecoveredFor().empty() ? std::string("Untitled") : document.GetTitle();
}

bool CMainFrame::SaveDocument(platform::Document& document) {
    auto* doc = dynamic_cast<CPactwrightDoc*>(&document);
    return doc ? doc->OnFileSave() : ShellFrame::SaveDocument(document);
}

void CMainFrame::OnHelp() {
    platform::qt::OpenHelp(InstallationRoot().string(), "pactwright.html", {}, this);
}

void CMainFrame::OnContextHelp() {
    StartWhatsThis();
}

void CMainFrame::DeclareCommands() {
    // The document's commands: greyed while no document window is current.
    const auto onDocument = [this](unsigned id, std::function<void(CPactwrightDoc&)> run) {
        Commands().On(
            id,
            [this, run = std::move(run)] {
                if (CPactwrightDoc* doc = ActiveDocument())
                    run(*doc);
            },
            [this](CommandUi& ui) { ui.Enable(ActiveDocument() != nullptr); });
    };
    onDocument(kFileClose, [this](CPactwrightDoc& doc) { CloseDocument(doc); });
    onDocument(kFileSave, [](CPactwrightDoc& doc) {
        shell::SaveWithOpenTyping(doc, [&doc] { return doc.OnFileSave(); });
    });
    onDocument(kFileSaveAs, [](CPactwrightDoc& doc) {
        shell::SaveWithOpenTyping(doc, [&doc] { return doc.OnFileSaveAs(); });
    });
    // Opens another window on the same document. Its frame, like the first, asks to save only if
    // it is the last one open.
    onDocument(kWindowNew, [this](CPactwrightDoc& doc) { template_->OpenView(doc); });
    // Help Finder and Help open the same page, found under the installation folder.
    Commands().On(kHelpFinder, [this] { OnHelp(); });
    Commands().On(kHelp, [this] { OnHelp(); });
    Commands().On(kContextHelp, [this] { OnContextHelp(); });
}

} // namespace pactwright
