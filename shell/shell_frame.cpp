/*
 * Builds the MDI main frame from a program's ShellDescription and does the shell's share of its
 * work. The constructor sets up the command bars, the status bar through FrameStatus, the menu,
 * the toolbar and the keys, then registers the application and frame commands that later routing
 * finds. A command message tries the current child's view, then its content, then its document,
 * then the base frame. Tools in the registry answer their ids ahead of the handler table. On idle
 * the children are renamed and the main title follows the current child. Closing asks each
 * template's documents in turn, and only when all agree are the children closed without being
 * asked again.
 */
#include "shell/shell_frame.h"

#include "controls/commandbars/colors.h"
#include "controls/commandbars/mouse_manager.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/resources.h"
#include "controls/commandbars/tool_bar.h"
#include "controls/toolbox/status_bar.h"
#include "platform/document.h"
#include "platform/file_lock.h"
#include "platform/qt/app_commands.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/replace_file.h"
#include "shell/save_prompt.h"
#include "shell/template_bars.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPointer>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <map>
#include <vector>

using platform::qt::CommandMessage;
using platform::qt::CommandUi;

namespace shell {

namespace {
// Shown when a tool's command runs with no current document, or with one the tool does not accept.
const char* const kCommandFailed = "Command failed.";
} // namespace

// Null both for no frame and for a frame whose view the templates do not know; CurrentDocument and
// the title pass rely on that.
platform::Document* DocumentOf(const QMdiSubWindow* frame) {
    if (!frame)
        return nullptr;
    platform::qt::FramedView* view = platform::qt::MdiDocTemplate::ViewOfFrame(frame);
    return view ? view->DocumentView().GetDocument() : nullptr;
}

void CascadeChildren(QMdiArea& area) {
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* child : area.subWindowList(QMdiArea::StackingOrder))
        if (child->isVisible() && !child->isMinimized())
            windows.push_back(child);
    if (windows.empty())
        return;
    // One caption and border further per window. The windows share one size, which leaves room
    // for a third of the area's height in steps; past that the steps start again at the top.
    const QStyle* style = windows.front()->style();
    // At least 1, so a style that reports zero for both metrics cannot make the division below
    // divide by zero.
    const int step = std::max(
        1, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()) +
               style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows.front()));
    const QSize domain = area.viewport()->size();
    // For example, a step of 30 in a 600x900 viewport gives 900/90 = 10 steps and a size of
    // 300x600. Window i then sits at (i % 11) * 30, so the twelfth window is back at 0.
    const int steps = std::max(0, domain.height() / (3 * step));
    const QSize size(std::max(1, domain.width() - steps * step),
                     std::max(1, domain.height() - steps * step));
    int i = 0;
    for (QMdiSubWindow* child : windows) {
        // A maximised child goes back to normal first, so the geometry set next applies to a
        // normal window.
        if (child->isMaximized())
            child->showNormal();
        const int offset = (i++ % (steps + 1)) * step;
        child->setGeometry(QRect(QPoint(offset, offset), size));
    }
}

ShellFrame::ShellFrame(const ShellDescription& description, const CRecentFileList& recent)
    : title_(description.title), titleNamesActiveChild_(description.titleNamesActiveChild),
      frameStatus_(std::make_unique<FrameStatus>(*this)),
      appCommands_(std::make_unique<platform::qt::AppCommands>(
          recent, description.ids.firstRecent, description.ids.lastRecent,
          [this](const std::string& path) { OpenRecentFile(path); })) {
    setWindowTitle(title_);
    if (!description.icon.isNull())
        setWindowIcon(description.icon);
    resize(description.fitToScreen ? platform::qt::FitToScreen(description.size, this)
                                   : description.size);
    setAcceptDrops(true);
    // The command bars exist from here on; the menu bar, toolbar, keys and recent-file list below
    // are made on them.
    SetUpCommandBars();
    status_ = &frameStatus_->CreateBar(description.statusBar);
    AddEdgeWindow(status_, 1);
    GetCommandBars()->CreateMenuBar(QStringLiteral("Menu Bar"), description.menu);
    toolBar_ = GetCommandBars()->AddToolBar(QStringLiteral("Standard"), 0);
    // The toolbar can be null; the View Toolbar command checks for that too.
    if (toolBar_)
        toolBar_->LoadToolBar(description.toolBar, true);
    if (description.office2003) {
        CGVPPaintManager::SelectTheme(2);
        GetSystemColorTable().SetPlainColors(true);
    }
    if (const GVPAcceleratorTable* keys =
            CGVPResources::Instance().FindAccelerators(description.accelerators))
        SetAccelerators(*keys);
    SetViewCommands(description.viewCommands);
    const ShellCommandIds& ids = description.ids;
    appCommands_->Commands()
        .On(ids.fileNew, [this] { OnFileNew(); })
        .On(ids.fileOpen, [this] { OnFileOpen(); })
        .On(ids.filePrintSetup, [this] { OnPrintSetup(); })
        .On(ids.appExit, [this] { close(); });
    SetApplicationTarget(appCommands_.get());
    templateBars_ = std::make_unique<TemplateBars>(*this, description.fallbackMenu);
    DeclareFrameCommands(ids);
    // `recent` is captured by reference, so the list must outlive the frame's command bars.
    GetCommandBars()->SetRecentFiles({[&recent] { return platform::qt::RecentFilePaths(recent); }});
    // The sink reads statusHook at each message, so a later assignment to statusHook redirects the
    // status texts without installing again.
    statusHook = [this](const QString& text) { frameStatus_->ShowMessage(text); };
    frameStatus_->Install([this](const QString& text) { statusHook(text); });
}

// Children go first, while the frame's status still exists. The explicit reset then removes it
// ahead of the other members, rather than last as the first-declared unique_ptr would be.
ShellFrame::~ShellFrame() {
    DeleteChildren();
    // The program's services are the previous ones again once the frame's status goes.
    frameStatus_.reset();
}

void ShellFrame::DeleteChildren() {
    // A menu still tracking lets go before its frame goes.
    CGVPMouseManager::GetMouseManager()->EndTracking();
    // One by one: a window's deletion may delete others.
    std::vector<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow* child : MdiClient()->findChildren<QMdiSubWindow*>())
        children.emplace_back(child);
    // A QPointer turns null once its window is gone, and deleting null does nothing, so a window
    // already taken by an earlier deletion is skipped.
    for (const QPointer<QMdiSubWindow>& child : children)
        delete child.data();
}

void ShellFrame::OpenRecentFile(const std::string& path) {
    // A file that a save did not finish stays listed when it is not opened (the user kept it as
    // the save left it, to settle later): it is still there, and still the user's. So does one
    // another program held past the wait, which the open has told as that; it is not waited for
    // again.
    const platform::HeldFileWatch held;
    // The watch is made before OpenPath, so it sees a hold reported during this open. Left saves
    // are looked at only after the open failed and no hold was seen.
    if (!OpenPath(path) && !held.Held() && !platform::LookAtLeftSaves(path).cutOff)
        RemoveRecentFile(path);
}

platform::qt::QtUiServices& ShellFrame::UiServices() {
    return frameStatus_->Ui();
}

void ShellFrame::SetLockKeySource(std::unique_ptr<platform::qt::LockKeySource> source) {
    frameStatus_->SetLockKeySource(std::move(source));
}

QPrinter& ShellFrame::Printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void ShellFrame::SetUpPrinter(QPrinter& printer) const {
    // Before any set-up the job keeps the defaults a new printer has anyway.
    if (!printer_)
        return;
    // Only the printer name and the page layout carry over; any other setting of the set-up
    // printer does not.
    printer.setPrinterName(printer_->printerName());
    printer.setPageLayout(printer_->pageLayout());
}

platform::Document* ShellFrame::CurrentDocument() const {
    return DocumentOf(CurrentChild());
}

void ShellFrame::FrameMade(QMdiSubWindow& child, const platform::qt::TemplateResources& resources,
                           bool fallback) {
    templateBars_->FrameMade(child, resources, fallback);
}

void ShellFrame::AddTemplate(platform::qt::MdiDocTemplate& docTemplate) {
    templates_.push_back(&docTemplate);
}

void ShellFrame::InstallDialogs() {
    views_.InstallDialogs(frameStatus_->Ui());
}

void ShellFrame::OnPrintSetup() {
    // The dialog edits the frame's own printer, making it if this is the first use, so its choices
    // last for every later SetUpPrinter.
    QPageSetupDialog dialog(&Printer(), this);
    dialog.exec();
}

void ShellFrame::DeclareFrameCommands(const ShellCommandIds& ids) {
    // A bar's command shows or hides the bar (the edges are laid out again), its item checked
    // while the bar shows; the toolbar's own visibility, so its dock row goes with it.
    const auto toggle = [this](unsigned id, std::function<bool()> shown,
                               std::function<void(bool)> show) {
        // shown and show are captured by value, because toggle's parameters end when it returns
        // while the handlers live on.
        Commands().On(id, [this, shown, show] {
            show(!shown());
            RecalcLayout();
        });
        Commands().OnUpdate(id, [shown](CommandUi& ui) {
            ui.SetCheck(shown() ? 1 : 0);
            return false;
        });
    };
    toggle(
        ids.viewToolbar, [this] { return toolBar_ && toolBar_->IsVisible(); },
        [this](bool on) {
            if (toolBar_)
                toolBar_->SetVisible(on);
        });
    toggle(
        ids.viewStatusBar, [this] { return status_ && status_->isVisible(); },
        [this](bool on) {
            if (status_)
                status_->setVisible(on);
        });
    // Cascade uses CascadeChildren's layout; Tile uses the area's own tiling.
    Commands().On(ids.windowCascade, [this] { CascadeChildren(*MdiClient()); });
    Commands().On(ids.windowTile, [this] { MdiClient()->tileSubWindows(); });
}

// ---- Routing ----

bool ShellFrame::OnCmdMsg(CommandMessage& msg) {
    // With no current child, the command goes straight to the base frame.
    if (QMdiSubWindow* child = CurrentChild()) {
        // The frame's active view first: the pane that has, or last had, the focus.
        auto* view = dynamic_cast<platform::qt::CommandTarget*>(
            platform::qt::MdiDocTemplate::ViewOfFrame(child));
        if (view && view->OnCmdMsg(msg))
            return true;
        // The frame's content around its views (a splitter's commands); a toolkit child frame
        // takes its turn after the document, from the toolkit's frame.
        if (auto* content = dynamic_cast<platform::qt::CommandTarget*>(child->widget());
            content && content != view && !dynamic_cast<CGVPFrameWndBase*>(child->widget()))
            if (content->OnCmdMsg(msg))
                return true;
        if (platform::Document* document = DocumentOf(child))
            if (RouteToDocument(*document, msg))
                return true;
    }
    return CGVPMDIFrameWnd::OnCmdMsg(msg);
}

bool ShellFrame::HasCommandHandler(unsigned id) const {
    // A tool in the registry takes its id ahead of the handler table; OnUpdateCommand and
    // OnCommand keep the same order.
    return tools_.Find(id) || CommandHandlers::HasCommandHandler(id);
}

bool ShellFrame::OnUpdateCommand(unsigned id, CommandUi& ui) {
    if (const platform::qt::ToolRegistry::Tool* tool = tools_.Find(id)) {
        // A tool that is not greyed without a document answers false and leaves the item's state
        // untouched.
        if (!tool->greyedWithoutDocument)
            return false;
        platform::Document* doc = CurrentDocument();
        // Enabled only while there is a current document and the tool accepts it.
        ui.Enable(doc && tool->accepts(*doc));
        return true;
    }
    return CommandHandlers::OnUpdateCommand(id, ui);
}

bool ShellFrame::OnCommand(unsigned id) {
    if (tools_.Find(id)) {
        RunTool(id);
        return true;
    }
    return CommandHandlers::OnCommand(id);
}

void ShellFrame::RunTool(unsigned id) {
    // A copy: the tool may run a modal loop in which the registry changes.
    const platform::qt::ToolRegistry::Tool tool = *tools_.Find(id);
    platform::Document* doc = CurrentDocument();
    // The same test as the update pass, made again at run time; a failure shows kCommandFailed
    // instead of running the tool.
    if (!doc || !tool.accepts(*doc)) {
        platform::ShowMessage(kCommandFailed);
        return;
    }
    tool.run(*doc, this);
}

void ShellFrame::UpdateChildTitles() {
    // Windows are grouped by document pointer, each group in creation order. For example, "a.txt"
    // shown in two windows gives "a.txt:1" and "a.txt:2", and in one window plain "a.txt".
    std::map<const platform::Document*, std::vector<QMdiSubWindow*>> frames;
    for (QMdiSubWindow* child : MdiClient()->subWindowList(QMdiArea::CreationOrder))
        if (const platform::Document* document = DocumentOf(child))
            frames[document].push_back(child);
    for (const auto& [document, children] : frames) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            QString title = platform::qt::ToQString(document->GetTitle());
            if (children.size() > 1)
                title += QStringLiteral(":%1").arg(i + 1);
            // A title is set only when it differs, so the idle pass does not set the same title
            // again each time.
            if (children[i]->windowTitle() != title)
                children[i]->setWindowTitle(title);
        }
    }
}

void ShellFrame::OnIdleUpdate() {
    // The base pass comes first and the child titles next, so the main title built below reads the
    // children's current names.
    CGVPMDIFrameWnd::OnIdleUpdate();
    UpdateChildTitles();
    QString title = title_;
    if (QMdiSubWindow* child = CurrentChild()) {
        // For example, main title "Editor" with a maximised child "a.txt:2" gives "Editor -
        // a.txt:2" when titleNamesActiveChild is set, and "Editor - [a.txt:2]" otherwise.
        if (titleNamesActiveChild_)
            title += QStringLiteral(" - ") + child->windowTitle();
        else if (child->isMaximized())
            title += QStringLiteral(" - [%1]").arg(child->windowTitle());
    }
    if (windowTitle() != title)
        setWindowTitle(title);
}

// ---- Closing and drops ----

bool ShellFrame::QueryCloseDocuments() {
    // Stops at the first document that stays open; documents already saved or answered earlier
    // stay as they were left.
    for (platform::qt::MdiDocTemplate* docTemplate : templates_)
        for (const auto& document : docTemplate->Documents())
            if (!SaveModified(*document))
                return false;
    return true;
}

bool ShellFrame::SaveModified(platform::Document& document) {
    // The save lambda holds `document` by reference; it is used only within this call.
    return AskToSaveChanges(document, SaveChangesName(document),
                            [this, &document] { return SaveDocument(document); });
}

std::string ShellFrame::SaveChangesName(const platform::Document& document) const {
    return TitleOrUntitled(document);
}

bool ShellFrame::SaveDocument(platform::Document& document) {
    const std::string path = document.GetPathName();
    // No path means no save: with the default SaveDocument, Yes on a document without a path keeps
    // it open. The modified flag is cleared only after a successful write.
    if (path.empty() || !document.OnSaveDocument(path))
        return false;
    document.SetModifiedFlag(false);
    return true;
}

void ShellFrame::CloseDocuments() {
    // Every document was asked already.
    for (QMdiSubWindow* child : MdiClient()->subWindowList())
        if (auto* frame = dynamic_cast<platform::qt::MdiChildFrame*>(child))
            frame->canClose = nullptr;
    MdiClient()->closeAllSubWindows();
}

void ShellFrame::closeEvent(QCloseEvent* event) {
    if (!QueryCloseDocuments()) {
        // Ignoring the event keeps the frame and every document open.
        event->ignore();
        return;
    }
    CloseDocuments();
    event->accept();
}

void ShellFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted; URLs that are not local files are passed over at the
    // drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ShellFrame::dropEvent(QDropEvent* event) {
    // Each local file is opened in turn. OpenPath's answer is not checked, so a file that fails
    // does not stop the ones after it.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            OpenPath(url.toLocalFile().toStdString());
    event->acceptProposedAction();
}

} // namespace shell
