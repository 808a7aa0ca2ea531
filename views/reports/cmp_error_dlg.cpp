/*
 * A modeless window that shows a compile error for a document: a location line, an event line and
 * a message split over two labels, with Close and Back to Error List buttons. Sizes come from
 * dialog units of the window font, and FitToText widens labels and the window whenever a text or
 * the font changes. CreateModeless places the window from the document's stored record and sets
 * placed_, after which every move writes the frame back into that record. Both buttons end in the
 * document's CloseCompileErrorDialog.
 */
#include "views/reports/cmp_error_dlg.h"

#include "platform/qt/placement.h"
#include "platform/qt/qt_ui_services.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "views/reports/popup_dialog.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <vector>

using platform::qt::ToQString;

namespace {

// Dialog units to pixels by the dialog font's average character.
struct DialogUnits {
    // baseX is the mean width of the 52 letters, and baseY is the font height. An x unit is a
    // quarter of baseX and a y unit an eighth of baseY. With 7 and 16, Rect(116, 4, 60, 14) is
    // (203, 8, 105, 28).
    int baseX, baseY;
    explicit DialogUnits(const QFont& font) {
        QFontMetrics metrics(font);
        baseX = std::max(1, metrics.horizontalAdvance(QStringLiteral(
                                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                                52);
        baseY = std::max(1, metrics.height());
    }
    QRect Rect(int x, int y, int w, int h) const {
        return QRect(x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8);
    }
};

} // namespace

CCmpErrorDlg::CCmpErrorDlg(CVLDoc& doc, QWidget* owner)
    // A window of the main window: above it, never above other programs or the main window's
    // own questions, which would then open hidden behind it.
    : QDialog(owner ? owner->window() : nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      doc_(doc) {
    setWindowTitle(QStringLiteral("Compiler Error Message"));
    setModal(false);
    const DialogUnits du(font());
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("ctl_2"));
    close_->setGeometry(du.Rect(116, 4, 60, 14));
    back_ = new QPushButton(QStringLiteral("Back to Error List"), this);
    back_->setObjectName(QStringLiteral("ctl_351"));
    back_->setGeometry(du.Rect(116, 20, 60, 14));
    auto label = [&](const char* name, QRect rect) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(rect);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    location_ = label("ctl_352", du.Rect(4, 10, 104, 8));
    eventLine_ = label("ctl_353", du.Rect(4, 18, 104, 8));
    message1_ = label("ctl_342", du.Rect(4, 40, 172, 8));
    message2_ = label("ctl_1093", du.Rect(4, 48, 172, 8));
    // The geometries above are only starting values; FitToText sets every label and button again.
    FitToText();
    connect(close_, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(back_, &QPushButton::clicked, this, [this] { OnBackToErrorList(); });
    close_->setDefault(true);
}

void CCmpErrorDlg::CreateModeless() {
    const auto stored = doc_.m_anWindowPos[CVLDoc::kWinCompileError];
    // placed_ is set before show and move, so the move made here is written back through
    // moveEvent.
    placed_ = true;
    // Shown first: the window's frame, which the centring counts, exists from then on.
    show();
    // Records hold x, y, width, height; y -1: never placed. A place stored on a larger screen,
    // or one no longer there, is brought onto the screen the window opens on, all of it.
    if (stored[1] == -1) {
        QScreen* screen = platform::qt::ScreenOf(*this);
        // Without a screen, a 1024 by 768 area is used for centring.
        const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        move(reports::CPopupDlg::CentredOn(desktop, frameGeometry().size()));
    } else {
        move(platform::qt::ClampToScreen(*this, QPoint(stored[0], stored[1])));
    }
    close_->setFocus();
}

void CCmpErrorDlg::FitToText() {
    // The layout in dialog units is the least; a line wider than its label widens the label and
    // the dialog, since a clipped word can turn a message into its opposite.
    const DialogUnits du(font());
    const QFontMetrics metrics(font());
    auto needed = [&](const QLabel* label, int units) {
        return std::max(du.Rect(0, 0, units, 0).width(),
                        metrics.horizontalAdvance(label->text()) + 2 * metrics.averageCharWidth());
    };
    // With baseX 7, the 104-unit column is 182 pixels. A 250-pixel line with an average character
    // of 7 needs 264, which widens both top labels, and the buttons move to 7 + 264 + 14.
    const int lineHeight = std::max(du.Rect(0, 0, 0, 8).height(), metrics.height());
    const int left = du.Rect(4, 0, 0, 0).x();
    const int top = std::max(needed(location_, 104), needed(eventLine_, 104));
    const int message = std::max(needed(message1_, 172), needed(message2_, 172));
    location_->setGeometry(left, du.Rect(0, 10, 0, 0).y(), top, lineHeight);
    eventLine_->setGeometry(left, du.Rect(0, 18, 0, 0).y(), top, lineHeight);
    message1_->setGeometry(left, du.Rect(0, 40, 0, 0).y(), message, lineHeight);
    // The second message line sits one line height below the first, not at unit 48, so a taller
    // font cannot overlap the two.
    message2_->setGeometry(left, du.Rect(0, 40, 0, 0).y() + lineHeight, message, lineHeight);
    const int buttonX = left + top + du.Rect(8, 0, 0, 0).x();
    const QRect close = du.Rect(0, 4, 60, 14);
    const QRect back = du.Rect(0, 20, 60, 14);
    close_->setGeometry(buttonX, close.y(), close.width(), close.height());
    back_->setGeometry(buttonX, back.y(), back.width(), back.height());
    const int margin = du.Rect(6, 0, 0, 0).x();
    const int width = std::max(
        {du.Rect(0, 0, 182, 0).width(), buttonX + close.width() + margin, left + message + margin});
    const int height =
        std::max(du.Rect(0, 0, 0, 62).height(), message2_->geometry().bottom() + 1 + margin);
    // A fixed size means the window cannot be resized; it changes only through FitToText.
    setFixedSize(width, height);
}

void CCmpErrorDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitToText();
}

void CCmpErrorDlg::SetLocationLine(const std::string& text) {
    location_->setText(ToQString(text));
    FitToText();
}

void CCmpErrorDlg::SetEventLine(const std::string& text) {
    eventLine_->setText(ToQString(text));
    FitToText();
}

std::pair<std::string, std::string> CCmpErrorDlg::SplitMessage(const std::string& text) {
    if (text.size() <= 60)
        return {text, std::string()};
    // Texts up to 60 characters stay on one line. Longer ones break at the last blank at index 59
    // or before, and that blank is dropped. Blanks at 10 and 55 give the first 55 characters, then
    // the text from 56. The second part is never split again, and a text with no blank stays
    // whole.
    const std::size_t blank = text.find_last_of(' ', 59);
    if (blank == std::string::npos)
        return {text, std::string()};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

void CCmpErrorDlg::SetMessageText(const std::string& text) {
    const auto [first, rest] = SplitMessage(text);
    message1_->setText(ToQString(first));
    message2_->setText(ToQString(rest));
    FitToText();
}

void CCmpErrorDlg::OnCancel() {
    doc_.CloseCompileErrorDialog();
}

void CCmpErrorDlg::OnBackToErrorList() {
    CVLDoc& doc = doc_;
    std::vector<platform::View*> compileViews;
    // Views are gathered before any is activated, so no activation runs while Views() is being
    // walked. Every compile output view is raised.
    for (platform::View* view : doc.Views())
        if (HasRole(*view, &ViewKind::compileOutput))
            compileViews.push_back(view);
    for (platform::View* view : compileViews)
        view->ActivateFrame();
    // Only when no such view exists is one made, and then only if the services offer a template.
    if (compileViews.empty()) {
        if (platform::ViewTemplate* compileTemplate = doc.Services().CompileTemplate())
            compileTemplate->CreateViewFrame(doc);
    }
    doc.CloseCompileErrorDialog();
}

void CCmpErrorDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // Moves before CreateModeless, such as those from construction, are not stored.
    if (placed_)
        StorePosition();
}

void CCmpErrorDlg::StorePosition() {
    const QRect frame = frameGeometry();
    // The stored frame includes the window border, matching the frameGeometry that CreateModeless
    // centres and clamps.
    doc_.m_anWindowPos[CVLDoc::kWinCompileError] = {frame.x(), frame.y(), frame.width(),
                                                    frame.height()};
}

CmpErrorDlgHandle::~CmpErrorDlgHandle() {
    if (dialog_) {
        dialog_->hide();
        // deleteLater defers the deletion to the event loop, so the dialog survives if the handle
        // is destroyed inside one of its own handlers.
        dialog_->deleteLater();
    }
}

CCmpErrorDlg* ErrorDialogOf(const CVLDoc& doc) {
    const auto* handle = dynamic_cast<const CmpErrorDlgHandle*>(doc.m_pCompileErrorDlg.get());
    // The result is null when the document holds no handle or a handle of another type.
    return handle ? handle->Dialog() : nullptr;
}
