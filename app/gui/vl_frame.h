// Velmora's main window on the shell: its scripts' and compiled images' templates and its own
// commands. Commands travel from the active view to its script, the frame and the application;
// a command that none of them handles is disabled.
#pragma once

#include "app/gui/print_dialogs.h"
#include "app/my_multi_doc_template.h"
#include "app/vl_app.h"
#include "platform/doc_template.h"
#include "platform/qt/mdi_template.h"
#include "shell/shell_frame.h"
#include "views/common/view_services.h"
#include "views/gridbase/print_services.h"

#include <memory>

class CDatDoc;
class CVLDoc;
struct ViewKind;
class VelmoraTemplates;

class CVLFrame : public shell::ShellFrame, public AppShell, public platform::ViewTemplate {
public:
    explicit CVLFrame(CVLApp& app);
    ~CVLFrame() override;

    // AppShell
    DocFrameFactory& ScriptFrames() override;
    platform::ViewTemplate* CompileTemplate() override { return this; }
    bool CreateMainFrame() override;
    platform::Document* ActiveDocument() override { return CurrentDocument(); }
    void RecentFilesChanged() override;

    // ViewTemplate (the compile view)
    platform::View* CreateViewFrame(platform::Document& document) override;

    QMdiArea* MdiArea() const { return MdiClient(); }
    VelmoraTemplates& Templates() const { return *templates_; }
    // What every view is made with: the frames of other views, printing, settings, grid ids.
    ViewServices& Services();

    // Opens a script, or a compiled image (.dat) in its own view; false when nothing opened.
    bool OpenFile(const std::string& path);
    // Shows a view of `kind`, which a view command (Inputs ... SMPTE Triggers, registered by
    // the views) opens, on the active script: its open view brought forward, else a new one
    // through the template.
    void ShowScriptView(const ViewKind& kind);
    // "View Compiled Data": the dump of the active compiled image.
    void OnViewCompiledData();
    void OnCommunications();
    void OnAbout();
    // The compiled-image view is up: a retrieval asked of its document runs now.
    void OnImageViewShown(CDatDoc& doc);

protected:
    void OnFileNew() override;
    void OnFileOpen() override;
    bool OpenPath(const std::string& path) override { return OpenFile(path); }
    void RemoveRecentFile(const std::string& path) override;
    // The active script's or compiled image's commands.
    bool RouteToDocument(platform::Document& document, platform::qt::CommandMessage& msg) override;
    // The program stays while a compile or transfer runs (it is asked to stop); every script is
    // asked about its changes.
    bool QueryCloseDocuments() override;
    void CloseDocuments() override;
    // Every window names itself from its view ("Inputs of Show", "[Intro] of Show").
    void UpdateChildTitles() override {}
    // The toolbar's "Compile and Download" button is told as "Download DAT" in a compiled
    // image's window, where it downloads the image as it is, as that window's menu tells it: on
    // the status bar and in its tooltip.
    void SetMessageText(const QString& text) override;
    QString ControlTooltip(unsigned id, const QString& tooltip) const override;

private:
    class ShellServices;
    // The frame's own commands, each beside its update.
    void DeclareCommands();

    CVLApp& app_;
    std::unique_ptr<VelmoraTemplates> templates_;
    // The print dialogs of the views, and the choices "Select Items to Print" last closed with.
    views::PrintServices printing_;
    std::unique_ptr<ShellServices> services_;
    printing::PrintSelectionMemory printMemory_;
};
