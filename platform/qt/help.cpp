#include "platform/qt/help.h"

#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/qt/window_focus.h"
#include "platform/ui_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

namespace platform::qt {

namespace {

QPointer<HelpWindow>& CurrentWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

// A help page is a few pages of text: one far larger would hold the window for seconds while it
// is laid out, and take hundreds of megabytes.
constexpr std::uintmax_t kMaxPageSize = 2 * 1024 * 1024;

// Why a help page cannot be shown, or empty when it can: it cannot be read, it is too large, or
// it is no text (a NUL byte, which no page of text holds, would show as garbage).
std::string UnreadableReason(const std::string& path) {
    std::string reason;
    struct stat info {};
    const FileHandle file = OpenRegularFile(path, &reason, &info);
    if (!file.IsOpen())
        return reason.empty() ? std::string("It cannot be read") : reason;
    if (std::string tooLarge =
            TooLargeReason(static_cast<std::uintmax_t>(info.st_size), kMaxPageSize, "a help page");
        !tooLarge.empty())
        return tooLarge;
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    int error = 0;
    bytes.resize(ReadFully(file, bytes.data(), bytes.size(), &error));
    if (error)
        return std::strerror(error);
    if (bytes.find('\0') != std::string::npos)
        return "It holds binary data, not the text of a page";
    return {};
}

void ReportUnreadable(const std::string& path, const std::string& reason) {
    ShowMessage("The help page could not be shown.\n" + path + ": " + reason, MsgButtons::Ok,
                MsgIcon::Exclamation);
}

} // namespace

std::optional<std::filesystem::path> HelpFile(const std::string& appDir, std::string_view page) {
    std::optional<std::filesystem::path> file =
        platform::ResolveNoCase(appDir, "Help/" + std::string(page));
    std::error_code ec;
    if (file && std::filesystem::is_regular_file(*file, ec))
        return file;
    return std::nullopt;
}

// A utility window of its owner: window managers keep it above that window, also when the owner
// is maximised and clicked, as a help window beside the program's work should be.
HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    auto button = [&](const QString& text, const char* name) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    back_ = button(QStringLiteral("< Back"), "back");
    forward_ = button(QStringLiteral("Forward >"), "forward");
    contents_ = button(QStringLiteral("Contents"), "contents");
    bar->addStretch(1);
    layout->addLayout(bar);
    browser_ = new QTextBrowser(this);
    // Every link comes here first: a page that cannot be read is reported, not shown blank.
    browser_->setOpenLinks(false);
    layout->addWidget(browser_, 1);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents_, &QToolButton::clicked, this, [this] {
        if (home_.isValid())
            ShowPage(home_);
    });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { FollowLink(link); });
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });
    const QFontMetrics metrics(font());
    resize(FitToScreen(QSize(metrics.averageCharWidth() * 90, metrics.height() * 40), owner));
    UpdateTitle();
}

HelpWindow* HelpWindow::Current() {
    return CurrentWindow().data();
}

QUrl HelpWindow::Source() const {
    return browser_->source();
}

bool HelpWindow::ShowPage(const QUrl& url) {
    const std::string path = url.toLocalFile().toStdString();
    if (const std::string reason = UnreadableReason(path); !reason.empty()) {
        ReportUnreadable(path, reason);
        return false;
    }
    if (!home_.isValid())
        home_ = url.adjusted(QUrl::RemoveFragment);
    // The same page at another place only scrolls; another page loads.
    browser_->setSource(url, QTextDocument::HtmlResource);
    if (url.hasFragment())
        browser_->scrollToAnchor(url.fragment());
    DropLinkMark();
    return true;
}

void HelpWindow::DropLinkMark() {
    // A clicked link keeps the keyboard's mark, and the history keeps the mark with the place
    // left: Forward would show the link (in a page's contents list) instead of the part it led to.
    QTextCursor cursor = browser_->textCursor();
    if (!cursor.hasSelection())
        return;
    QScrollBar* across = browser_->horizontalScrollBar();
    QScrollBar* down = browser_->verticalScrollBar();
    const int x = across->value();
    const int y = down->value();
    cursor.clearSelection();
    browser_->setTextCursor(cursor);
    across->setValue(x);
    down->setValue(y);
}

void HelpWindow::FollowLink(const QUrl& link) {
    const QUrl target = browser_->source().resolved(link);
    if (target.isLocalFile()) {
        ShowPage(target);
        return;
    }
    if (!QDesktopServices::openUrl(target))
        ShowMessage("The link " + FromQString(target.toString()) +
                        " could not be opened: no program on this system opens it.",
                    MsgButtons::Ok, MsgIcon::Exclamation);
}

void HelpWindow::UpdateTitle() {
    const QString page = browser_->documentTitle();
    setWindowTitle(page.isEmpty() ? QStringLiteral("Help") : page);
}

bool ShowHelpFile(const std::filesystem::path& file, std::string_view anchor, QWidget* owner) {
    const std::string path = file.string();
    if (const std::string reason = UnreadableReason(path); !reason.empty()) {
        ReportUnreadable(path, reason);
        return false;
    }
    QPointer<HelpWindow>& window = CurrentWindow();
    QWidget* parent = owner ? owner->window() : QApplication::activeWindow();
    if (parent && parent == window.data())
        parent = window->parentWidget();
    if (window && parent && window->parentWidget() != parent) {
        // Asked for from another window (a dialog that holds the input): it goes with that one.
        const QRect geometry = window->geometry();
        window->setParent(parent, window->windowFlags());
        window->setGeometry(geometry);
    }
    if (!window) {
        window = new HelpWindow(parent);
        // Over the window it was asked from, wholly on its screen: a window manager would put it
        // wherever there is room, also partly off the screen.
        const QScreen* screen = ScreenOf(parent ? *parent : *window);
        const QRect room = screen ? screen->availableGeometry() : QRect();
        QRect place(QPoint(0, 0), window->size());
        place.moveCenter(parent ? parent->frameGeometry().center() : room.center());
        if (room.isValid()) {
            place.moveRight(std::min(place.right(), room.right() - 8));
            place.moveBottom(std::min(place.bottom(), room.bottom() - 8));
            place.moveLeft(std::max(place.left(), room.left()));
            place.moveTop(std::max(place.top(), room.top() + 32)); // its title bar on the screen
        }
        window->move(place.topLeft());
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (!anchor.empty())
        url.setFragment(QString::fromUtf8(anchor.data(), qsizetype(anchor.size())));
    if (!window->ShowPage(url))
        return false;
    window->show();
    window->raise();
    ActivateWithinProgram(*window);
    return true;
}

bool OpenHelp(const std::string& appDir, std::string_view page, std::string_view anchor,
              QWidget* owner) {
    const std::optional<std::filesystem::path> found =
        platform::ResolveNoCase(appDir, "Help/" + std::string(page));
    const std::filesystem::path file =
        found ? *found : std::filesystem::path(appDir) / "Help" / std::string(page);
    return ShowHelpFile(file, anchor, owner);
}

} // namespace platform::qt
