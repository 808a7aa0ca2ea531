// The installation's help pages and the program's own window that shows them: it needs no
// desktop browser, follows the pages' links and keeps their history.
#pragma once

#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class QTextBrowser;
class QToolButton;

namespace platform::qt {

// A help page of the installation (Help/<page>, found without regard to case), when it is there.
std::optional<std::filesystem::path> HelpFile(const std::string& appDir,
                                              std::string_view page = "index.html");

// Shows `file` at `anchor` (none: its top) in the program's help window, made on first use as a
// window of `owner`'s main window (none: of the active window). A page that cannot be read, is
// too large or is no text is reported with its path and the reason, and the window is left as it
// was.
bool ShowHelpFile(const std::filesystem::path& file, std::string_view anchor = {},
                  QWidget* owner = nullptr);
// The installation's help page `page` in the help window, as ShowHelpFile.
bool OpenHelp(const std::string& appDir, std::string_view page = "index.html",
              std::string_view anchor = {}, QWidget* owner = nullptr);

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* owner = nullptr);

    // Shows the page; false (after the message) when it cannot be read.
    bool ShowPage(const QUrl& url);
    QUrl Source() const;
    QTextBrowser& Browser() const { return *browser_; }

    // The help window shown now, or null.
    static HelpWindow* Current();

private:
    // A link of the page: another page or place of the help, or what the desktop opens.
    void FollowLink(const QUrl& link);
    void UpdateTitle();
    // Clears the mark a followed link leaves on itself, keeping the place shown.
    void DropLinkMark();

    QTextBrowser* browser_;
    QToolButton* back_;
    QToolButton* forward_;
    QToolButton* contents_;
    QUrl home_;
};

} // namespace platform::qt
