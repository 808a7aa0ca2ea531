/*
 * A borderless pop-up that shows a title and up to two lines, centred on the screen the user works
 * on. ShowPopup builds the pop-up on the stack from a request and shows it. It then blocks for the
 * request's ticks, and the pop-up closes when the function returns. CreateModeless forces a paint
 * first, because the wait handles no events.
 */
#include "views/reports/popup_dialog.h"

#include "link/delay_ticks.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_ui_services.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace reports {

namespace {

// Dialog units to pixels through the font's average character width and height.
QSize Units(const QFontMetrics& metrics, int x, int y) {
    // For example, with an average width of 7 and a height of 16, the 206 by 62 units of the
    // dialog become 360 by 124 pixels.
    const int baseX = metrics.averageCharWidth();
    const int baseY = metrics.height();
    return QSize(x * baseX / 4, y * baseY / 8);
}

} // namespace

CPopupDlg::CPopupDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // Showing the pop-up does not take activation from the window the user is in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    const QFontMetrics metrics(font());
    setFixedSize(Units(metrics, 206, 62));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("ctl_342"));
    detail_ = new QLabel(this);
    detail_->setObjectName(QStringLiteral("ctl_1093"));
    const QSize origin = Units(metrics, 8, 26);
    const QSize line = Units(metrics, 192, 8);
    const int lineHeight = std::max(line.height(), metrics.height());
    message_->setGeometry(origin.width(), origin.height(), line.width(), lineHeight);
    const QSize second = Units(metrics, 8, 34);
    detail_->setGeometry(second.width(), second.height(), line.width(), lineHeight);
    // The template's Close button is there, but the pop-up shows none.
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("ctl_2"));
    // With no size and hidden, the button can't be seen or clicked.
    close_->setGeometry(0, 0, 0, 0);
    close_->hide();
}

QPoint CPopupDlg::CentredOn(const QRect& desktop, const QSize& own) {
    // Example: a 1920x1080 desktop at 0,0 and a 360x150 frame give a top left of 780,465.
    return QPoint(desktop.left() + desktop.width() / 2 - own.width() / 2,
                  desktop.top() + desktop.height() / 2 - own.height() / 2);
}

void CPopupDlg::CreateModeless() {
    // The screen the user works on: the active window's.
    if (QScreen* screen = platform::qt::ScreenOf(*this))
        move(CentredOn(screen->geometry(), frameGeometry().size()));
    show();
    // Painted before the wait, which handles no messages.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CPopupDlg::SetMessage(const std::string& text) {
    message_->setText(platform::qt::ToQString(text));
}

void CPopupDlg::SetDetail(const std::string& text) {
    detail_->setText(platform::qt::ToQString(text));
}

void ShowPopup(const ::CPopupDlg& request, QWidget* owner) {
    CPopupDlg popup(owner);
    popup.setWindowTitle(platform::qt::ToQString(request.title));
    popup.SetMessage(request.message);
    // With an empty detail, the second line stays blank.
    if (!request.detail.empty())
        popup.SetDetail(request.detail);
    popup.CreateModeless();
    // The stack pop-up stays on screen until this wait ends.
    DelayTicks(request.delayTicks);
}

} // namespace reports
