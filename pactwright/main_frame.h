// Pactwright's main window on the shell, with a status bar of four panes (message, CAP, NUM,
// SCRL). The frame's own menu shows while no document window is active, the document menu while
// one is. Commands travel from the active pane to its window's content, then to this frame and
// the application's commands.
#pragma once

#include "pactwright/core/pactwright_app.h"
#include "pactwright/core/pactwright_doc.h"
#include "pactwright/pactwright_services.h"
#include "platform/qt/mdi_template.h"
#include "shell/shell_frame.h"
#include "views/gridbase/print_services.h"

#include <memory>

namespace pactwright {

class CMainFrame : public shell::ShellFrame {
public:
    explicit CMainFrame(CPactwrightApp& app);
    ~CMainFrame() override;

    platform::qt::MdiDocTemplate& Template() { return *template_; }
    PactwrightServices& Services() { return services_; }
    views::PrintServices& Printing() { return printing_; }

    // The document of the current window (the active one, or the one active as the program went
    // to the background), or null.
    CPactwrightDoc* ActiveDocument() const;
    // Opens a protocol file, or brings its window forward when it is open; null when it did
    // not open.
    CPactwrightDoc* OpenFile(const std::string& path);
    // Closes a document after the save prompt; false when the user kept it open.
    bool CloseDocument(CPactwrightDoc& doc);
    void OnHelp();
    void OnContextHelp();

protected:
    void OnFileNew() override;
    void OnFileOpen() override;
    bool OpenPath(const std::string& path) override { return OpenFile(path) != nullptr; }
    void RemoveRecentFile(const std::string& path) override;
    // The save question names a document by its path, "Untitled" without one (by its title
    // when it was opened from a kept copy); Yes saves as File > Save does.
    std::string SaveChangesName(const platform::Document& document) const override;
    bool SaveDocument(platform::Document& document) override;

private:
    void DeclareCommands();
    platform::qt::MdiChildFrame* MakeFrame(platform::Document& document);

    CPactwrightApp& app_;
    views::PrintServices printing_;
    PactwrightServices services_;
    std::unique_ptr<platform::qt::MdiDocTemplate> template_;
};

} // namespace pactwright
