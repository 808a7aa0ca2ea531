// The MDI main frame every program stands on. It owns the status bar and the services shown on
// it, the application's commands with the recent files, the per-template menus and keys, the view
// and tool registries and the printer that Print Setup sets up. A command goes to the current
// child's view (the active child's, or the one that was active as the program went to the
// background), the child's content, its document's commands, this frame and then the
// application. Closing asks every document first; files dropped on the frame open. A program
// describes itself and adds only its own commands and templates.
#pragma once

#include "controls/commandbars/frame.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/tool_registry.h"
#include "shell/command_handlers.h"
#include "shell/frame_status.h"

#include <QIcon>
#include <QPrinter>
#include <QSize>
#include <memory>
#include <set>
#include <string>

class CGVPToolBar;
class CRecentFileList;
class QMdiArea;
class QMdiSubWindow;

namespace platform {
class Document;
}

namespace platform::qt {
class AppCommands;
} // namespace platform::qt

namespace shell {

class TemplateBars;

// The ids of the commands the shell handles in the program's table.
struct ShellCommandIds {
    unsigned fileNew;
    unsigned fileOpen;
    unsigned filePrintSetup;
    unsigned appExit;
    unsigned firstRecent;
    unsigned lastRecent;
    unsigned viewToolbar;
    unsigned viewStatusBar;
    unsigned windowCascade;
    unsigned windowTile;
};

// What a program tells the shell of itself; its resources are registered before the frame.
struct ShellDescription {
    QString title;
    QIcon icon;       // none: the application's
    QSize size;       // the frame's first size
    bool fitToScreen; // the size shrinks to the screen
    unsigned menu;    // the frame's menu, while no child has one of its own
    unsigned toolBar; // the "Standard" toolbar
    unsigned accelerators;
    // The commands whose keys act only with the focus in a document's own view: those that
    // change a document or copy its items (CGVPFrameWndBase::SetViewCommands).
    std::set<unsigned> viewCommands;
    unsigned fallbackMenu; // the menu of a document window whose kind has none
    StatusBarLayout statusBar;
    // The Office 2003 theme in its own colours, whatever the desktop's style; otherwise the
    // toolkit's Default theme.
    bool office2003;
    // The main title names the current child always ("Title - child"), or only while it is
    // maximised ("Title - [child]").
    bool titleNamesActiveChild;
    ShellCommandIds ids;
};

// Window > Cascade: the children, from the back to the front, one caption below and to the right
// of the one behind, all of one size and wholly inside the area's visible part.
void CascadeChildren(QMdiArea& area);

// The document shown in a child frame, whichever way its view was made.
platform::Document* DocumentOf(const QMdiSubWindow* frame);

class ShellFrame : public CommandHandlers<CGVPMDIFrameWnd> {
public:
    ShellFrame(const ShellDescription& description, const CRecentFileList& recent);
    ~ShellFrame() override;

    platform::qt::QtUiServices& UiServices();
    CYNStatusBar* StatusBar() const { return status_; }
    CGVPToolBar* ToolBar() const { return toolBar_; }
    // The lock-key panes show this source's state from now on (the X keyboard's by default).
    void SetLockKeySource(std::unique_ptr<platform::qt::LockKeySource> source);
    // The views the templates make, by view class.
    platform::qt::ViewRegistry& Views() { return views_; }
    // The modal tools that run on the active document; a command without one is disabled.
    platform::qt::ToolRegistry& Tools() { return tools_; }
    // The printer that Print Setup sets up and every print job starts from; made when first
    // asked for, since a printer loads the print system's plugin and its libraries.
    QPrinter& Printer();
    // A print job starts from the set-up printer.
    void SetUpPrinter(QPrinter& printer) const;
    // The application's commands (New, Open, Exit, the recent files, ...).
    platform::qt::AppCommands& Application() { return *appCommands_; }
    // The document of the current child, or null.
    platform::Document* CurrentDocument() const;

    // A template made `child`: it shows its template's menu and keys (`fallback`: the program's
    // document menu when the template has none).
    void FrameMade(QMdiSubWindow& child, const platform::qt::TemplateResources& resources,
                   bool fallback);
    // The templates whose documents closing the frame asks about.
    void AddTemplate(platform::qt::MdiDocTemplate& docTemplate);
    // The frame's views and dialogs are known: the services answer the registry's dialogs.
    void InstallDialogs();
    void OnPrintSetup();

    bool OnCmdMsg(platform::qt::CommandMessage& msg) override;
    // The bars' idle pass, then the titles.
    void OnIdleUpdate() override;
    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(unsigned id, platform::qt::CommandUi& ui) override;
    bool HasCommandHandler(unsigned id) const override;

protected:
    virtual void OnFileNew() = 0;
    virtual void OnFileOpen() = 0;
    // A dropped file or a recent file's path; false when nothing opened.
    virtual bool OpenPath(const std::string& path) = 0;
    // A recent file's command: an entry that does not open (its file gone, unreadable, no
    // longer what it was) leaves the list, once the open has said why; one that a save did not
    // finish stays, and so does one that another program holds.
    virtual void OpenRecentFile(const std::string& path);
    // Takes the entry off the program's list and out of its settings.
    virtual void RemoveRecentFile(const std::string& path) = 0;
    // The active document's commands, after the child's view and content.
    virtual bool RouteToDocument(platform::Document& /*document*/,
                                 platform::qt::CommandMessage& /*msg*/) {
        return false;
    }
    // Asks about every modified document before the frame closes; false keeps it open.
    virtual bool QueryCloseDocuments();
    // The documents go once every one was asked.
    virtual void CloseDocuments();
    // Asked of each document of the templates by the default close: the suite's question
    // (AskToSaveChanges), naming the document by SaveChangesName and saving it by SaveDocument;
    // false keeps it open.
    bool SaveModified(platform::Document& document);
    // The name the question gives the document: its title, "Untitled" without one.
    virtual std::string SaveChangesName(const platform::Document& document) const;
    // The question's Yes: writes the document to its path; false, and the document stays
    // open, when it has none or the write fails. A program saves its own way here.
    virtual bool SaveDocument(platform::Document& document);
    // The children's titles, on idle before the main title follows the active one: by default
    // each window is named by its document's title as it is now (after a Save As the new one),
    // "Title:2" and so on when a document shows in several windows. A program whose windows
    // name themselves does nothing here.
    virtual void UpdateChildTitles();

    // The children go while the frame's records of them and the program's templates still
    // exist: a program's frame calls this first in its destructor.
    void DeleteChildren();

    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void DeclareFrameCommands(const ShellCommandIds& ids);
    void RunTool(unsigned id);

    QString title_;
    bool titleNamesActiveChild_;
    // The status bar and the services shown on it; the first to come, and gone once the
    // children are, before the other members.
    std::unique_ptr<FrameStatus> frameStatus_;
    std::unique_ptr<platform::qt::AppCommands> appCommands_;
    CYNStatusBar* status_ = nullptr;
    CGVPToolBar* toolBar_ = nullptr;
    std::unique_ptr<TemplateBars> templateBars_;
    std::vector<platform::qt::MdiDocTemplate*> templates_;
    platform::qt::ViewRegistry views_;
    platform::qt::ToolRegistry tools_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace shell
