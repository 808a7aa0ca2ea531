/*
 * Draws the start-up splash and shows the first-run welcome. The splash paints a picture built
 * once in code. Its bottom 45-pixel strip shows either the loading line or a message from
 * ShowMessage. While a SplashStatus lives, it sends the frame's status hook to that strip, and it
 * puts the frame's own hook back when it is destroyed. After start-up, BringToFront cuts off the
 * strip. StartTimer then closes the splash after 500 ms and calls ShowWelcomeIfFirstRun. That
 * shows CWelcomeDlg when the marker file exists, and deletes the marker if the box was ticked.
 */
#include "app/gui/splash_screen.h"

#include "controls/dialogkit/dialog_kit.h"
#include "platform/paths.h"
#include "platform/qt/popup_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

CSplashScreen::CSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(Picture()) {
    setWindowTitle(QStringLiteral("Velmora"));
    // The splash is a stack object in main, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(kWidth, kHeight);
    // A Wayland compositor that tiles its windows floats one of a fixed size, over the others, in
    // the middle of the screen: never squeezed beside the main window, nor that one beside it.
    if (platform::qt::OnWayland())
        setFixedSize(kWidth, kHeight);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        move(Position(screen->geometry()));
}

// On a 1920x1080 screen at 0,0 the corner is (659, 403). On a screen 500 wide, (500-601)/2 gives
// -50, which is raised to the screen's left edge.
QPoint CSplashScreen::Position(const QRect& screen) {
    // Signed, and held inside the screen: a screen smaller than the picture shows its top left.
    const int x = screen.left() + (screen.width() - kWidth) / 2;
    const int y = screen.top() + (screen.height() - kHeight) / 2;
    return QPoint(std::max(x, screen.left()), std::max(y, screen.top()));
}

QPixmap CSplashScreen::Picture() {
    QPixmap pixmap(kWidth, kHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0.0, QColor(12, 18, 48));
    sky.setColorAt(1.0, QColor(40, 22, 78));
    p.fillRect(pixmap.rect(), sky);
    // Stage light beams over a show floor.
    const QColor beams[] = {QColor(255, 196, 60, 70), QColor(80, 200, 255, 70),
                            QColor(255, 90, 160, 70)};
    // Each beam is a narrow top edge that widens down to y 229. For i = 0 the points are (112,0),
    // (128,0), (240,229) and (0,229).
    for (int i = 0; i < 3; ++i) {
        const int top = 120 + i * 180;
        QPolygon beam;
        beam << QPoint(top - 8, 0) << QPoint(top + 8, 0) << QPoint(top + 120 - i * 60, 229)
             << QPoint(top - 120 + i * 40, 229);
        p.setPen(Qt::NoPen);
        p.setBrush(beams[i]);
        p.drawPolygon(beam);
    }
    // This band covers y 200 to 228, just above the strip that BringToFront later removes.
    p.fillRect(0, 200, kWidth, 29, QColor(8, 8, 20));
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(64);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRect(0, 40, kWidth, 80), Qt::AlignCenter, QStringLiteral("Velmora"));
    QFont line(QStringLiteral("Liberation Sans"));
    line.setPixelSize(18);
    p.setFont(line);
    p.setPen(QColor(210, 214, 240));
    p.drawText(QRect(0, 120, kWidth, 30), Qt::AlignCenter,
               QStringLiteral("Show-control scripts, compiled and sent to your controllers"));
    line.setPixelSize(13);
    p.setFont(line);
    p.drawText(QRect(0, 160, kWidth, 24), Qt::AlignCenter,
               QString::fromLatin1(kProgramNameAndVersion));
    // Below the part that stays once the main window shows.
    p.fillRect(0, 229, kWidth, 45, QColor(24, 24, 40));
    p.setPen(QColor(160, 164, 190));
    p.drawText(QRect(0, 229, kWidth, 45), Qt::AlignCenter,
               QStringLiteral("Loading products and protocols..."));
    return pixmap;
}

void CSplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    // With no message, the picture's own "Loading..." line stays in the strip.
    if (message_.isEmpty())
        return;
    const QRect strip(0, 229, kWidth, 45);
    // The strip is filled again so the message does not overlap the loading line drawn into the
    // picture.
    p.fillRect(strip, QColor(24, 24, 40));
    QFont line(QStringLiteral("Liberation Sans"));
    line.setPixelSize(13);
    p.setFont(line);
    p.setPen(QColor(255, 214, 120));
    // A long path loses its middle, not the file's name at its end.
    const QString shown =
        QFontMetrics(line).elidedText(message_, Qt::ElideMiddle, strip.width() - 16);
    p.drawText(strip, Qt::AlignCenter, shown);
}

void CSplashScreen::ShowMessage(const QString& text) {
    // Repeating the same text causes no repaint.
    if (text == message_)
        return;
    message_ = text;
    // At once: the wait that says it pumps paint, but start-up may not pump again before it ends.
    repaint();
}

SplashStatus::SplashStatus(CSplashScreen& splash, std::function<void(const QString&)>& frameStatus)
    : splash_(splash), hook_(frameStatus), frame_(std::move(frameStatus)) {
    hook_ = [this](const QString& text) { splash_.ShowMessage(text); };
}

// The message is cleared first, so the strip shows its usual line again. Then the frame gets back
// the hook it had, and the lambda that captures this is gone before the object dies.
SplashStatus::~SplashStatus() {
    splash_.ShowMessage(QString());
    hook_ = std::move(frame_);
}

void CSplashScreen::BringToFront() {
    QRect normal = geometry();
    // 45 px off the bottom leaves height 229, which drops the strip.
    normal.setBottom(normal.bottom() - 45);
    // A fixed size would hold the window at 274 px, so the size must be changed before
    // setGeometry.
    if (platform::qt::OnWayland())
        setFixedSize(normal.size());
    setGeometry(normal);
    show();
    raise();
    repaint();
}

void CSplashScreen::StartTimer(const std::string& appDir, std::function<void()> done) {
    // The timer is created once and owned by the splash. A later call reuses it.
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
    }
    // This removes the earlier timeout connection, so calling StartTimer again runs only the
    // newest lambda. start() also resets the 500 ms.
    timer_->disconnect();
    // appDir is captured by value because the caller's string may be gone when the timer fires.
    connect(timer_, &QTimer::timeout, this, [this, appDir, done = std::move(done)] {
        close();
        // The splash is closed by then, so the welcome has no parent.
        ShowWelcomeIfFirstRun(appDir, nullptr);
        if (done)
            done();
    });
    timer_->start(500);
}

std::optional<fs::path> FirstRunMarker(const std::string& appDir) {
    std::optional<fs::path> marker = platform::FindNoCase(appDir, "FRSTTIME.RUN");
    std::error_code ec;
    // The error_code form makes a failed check read as absent instead of throwing.
    if (marker && fs::exists(*marker, ec))
        return marker;
    return std::nullopt;
}

bool ShowWelcomeIfFirstRun(const std::string& appDir, QWidget* parent) {
    const std::optional<fs::path> marker = FirstRunMarker(appDir);
    if (!marker)
        return false;
    bool neverAgain = false;
    CWelcomeDlg dialog(neverAgain, parent);
    dialog.Run();
    if (neverAgain) {
        std::error_code ec;
        // If removal fails it is ignored, and the welcome shows again at the next start.
        fs::remove(*marker, ec);
    }
    return true;
}

CWelcomeDlg::CWelcomeDlg(bool& neverAgain, QWidget* parent)
    : ExchangeDialog(parent), neverAgain_(neverAgain) {
    placement = dialogs::CentreOnDesktop;
    setWindowTitle(QStringLiteral("Welcome to Velmora!"));
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    // The theme icon is used when the theme has one; otherwise the style's computer icon.
    const QIcon programIcon = QIcon::fromTheme(QStringLiteral("applications-multimedia"),
                                               style()->standardIcon(QStyle::SP_ComputerIcon));
    icon->setPixmap(programIcon.pixmap(32, 32));
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    auto* greeting = new QLabel(
        QStringLiteral("Thank you for choosing Velmora.\n\n"
                       "The latest version of the program, its products and its protocols can "
                       "be found on the maker's web site.\n\n"
                       "Help is available at any time: press F1.\n\n"
                       "If you need more help, please call or write to us: we will gladly help "
                       "you build your show."),
        this);
    greeting->setWordWrap(true);
    greeting->setMinimumWidth(340);
    layout->addWidget(greeting, 0, 1, 1, 2);
    layout->addWidget(
        dialogs::Named(new QLabel(QString::fromLatin1(kProgramNameAndVersion), this), 373), 1, 1);
    layout->addWidget(dialogs::Named(new QLabel(QString::fromLatin1(kBuildNumber), this), 374), 2,
                      1);
    layout->addWidget(
        new QLabel(QStringLiteral("%1 Bit Application").arg(int(sizeof(void*) * 8)), this), 3, 1);
    neverAgainBox_ =
        dialogs::MakeCheck(QStringLiteral("Never display this message again"), 375, this);
    layout->addWidget(neverAgainBox_, 4, 1);
    QPushButton* ok = dialogs::MakeButton(QStringLiteral("OK"), 1, this);
    ok->setDefault(true);
    layout->addWidget(ok, 4, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CWelcomeDlg::DoDataExchange(dialogs::DataExchange& dx) {
    dx.Check(neverAgainBox_, neverAgain_);
}

// Esc and the close button come here. The box is read into neverAgain_ before the base class
// closes the dialog.
void CWelcomeDlg::reject() {
    // The box counts however the dialog closes.
    dialogs::DataExchange read = dialogs::DataExchange::Reading();
    DoDataExchange(read);
    ExchangeDialog::reject();
}
