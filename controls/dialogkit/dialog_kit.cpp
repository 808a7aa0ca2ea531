#include "controls/dialogkit/dialog_kit.h"

#include "controls/dialogkit/screen_fit.h"
#include "platform/qt/placement.h"
#include "platform/qt/plain_text_edit.h"
#include "platform/qt/title_width.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QValidator>
#include <algorithm>
#include <memory>
#include <vector>

namespace dialogs {
namespace {

void ApplyTitleWidth(QDialog& dialog) {
    // Never wider than its screen leaves a window in its frame.
    const int width = platform::qt::FitToScreen(QSize(TitleWidth(dialog), 1), &dialog).width();
    if (width > dialog.minimumWidth())
        dialog.setMinimumWidth(width);
}

// Follows the title: a dialog retitled after it was built still shows its whole caption.
class TitleWidthGuard : public QObject {
public:
    explicit TitleWidthGuard(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {
        setObjectName(QStringLiteral("titleWidthGuard"));
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange))
            ApplyTitleWidth(dialog_);
        return false;
    }

private:
    QDialog& dialog_;
};

// Refuses an edit that makes the text longer than the limit and longer than it was.
class LengthValidator : public QValidator {
public:
    LengthValidator(QLineEdit& field, int limit)
        : QValidator(&field), limit_(limit), before_(field.text().size()) {
        // The edit's text already holds the change while it is checked: the length before it
        // is followed here.
        connect(&field, &QLineEdit::textChanged, this,
                [this](const QString& text) { before_ = text.size(); });
    }
    State validate(QString& input, int&) const override {
        return input.size() > limit_ && input.size() > before_ ? Invalid : Acceptable;
    }

private:
    int limit_;
    qsizetype before_;
};

qsizetype ModelLength(const QString& text) {
    return text.size() + text.count(u'\n');
}

} // namespace

void LimitLength(QLineEdit& field, int limit) {
    field.setValidator(new LengthValidator(field, limit));
}

void LimitLength(QPlainTextEdit& field, int limit) {
    // A paste the limit refuses is refused before the field lays it out.
    if (auto* own = qobject_cast<platform::qt::PlainTextEdit*>(&field))
        own->SetPasteLimit(limit);
    auto previous = std::make_shared<QString>(field.toPlainText());
    QObject::connect(&field, &QPlainTextEdit::textChanged, &field, [&field, limit, previous] {
        const QString text = field.toPlainText();
        const qsizetype length = ModelLength(text);
        if (length <= limit || length <= ModelLength(*previous)) {
            *previous = text;
            return;
        }
        // Back to the text before the edit, the cursor where the edit began.
        const int at =
            std::max(0, field.textCursor().position() - int(text.size() - previous->size()));
        QSignalBlocker quiet(&field);
        field.setPlainText(*previous);
        QTextCursor cursor = field.textCursor();
        cursor.setPosition(std::min(at, int(previous->size())));
        field.setTextCursor(cursor);
    });
}

int TitleWidth(const QDialog& dialog) {
    return platform::qt::TitleWidth(dialog);
}

void FitTitle(QDialog& dialog) {
    if (!dialog.findChild<QObject*>(QStringLiteral("titleWidthGuard"), Qt::FindDirectChildrenOnly))
        new TitleWidthGuard(dialog);
    ApplyTitleWidth(dialog);
}

QCheckBox* MakeCheck(const QString& text, int id, QWidget* parent) {
    return Named(new QCheckBox(text, parent), id);
}

QRadioButton* MakeRadio(const QString& text, int id, QWidget* parent) {
    return Named(new QRadioButton(text, parent), id);
}

QPushButton* MakeButton(const QString& text, int id, QWidget* parent) {
    auto* button = Named(new QPushButton(text, parent), id);
    button->setAutoDefault(false);
    return button;
}

namespace {

// The controls Tab reaches in `layout`, in its order, added to `order`.
void CollectTabOrder(const QLayout& layout, std::vector<QWidget*>& order);

void CollectTabOrder(QWidget& widget, std::vector<QWidget*>& order) {
    if (widget.isWindow())
        return;
    if (widget.focusPolicy() & Qt::TabFocus)
        order.push_back(&widget);
    if (const QLayout* own = widget.layout())
        CollectTabOrder(*own, order);
    // A dialog fitted to a small screen holds its controls in a scroll area.
    else if (auto* area = qobject_cast<QScrollArea*>(&widget); area && area->widget())
        CollectTabOrder(*area->widget(), order);
}

void CollectTabOrder(const QLayout& layout, std::vector<QWidget*>& order) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (!item)
            continue;
        if (QWidget* widget = item->widget())
            CollectTabOrder(*widget, order);
        else if (const QLayout* inner = item->layout())
            CollectTabOrder(*inner, order);
    }
}

} // namespace

void TabInLayoutOrder(QWidget& top) {
    const QLayout* layout = top.layout();
    if (!layout)
        return;
    std::vector<QWidget*> order;
    CollectTabOrder(*layout, order);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QDialogButtonBox* OkCancel(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl_1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ctl_2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

void CentreOnDesktop(QDialog& dialog) {
    FitTitle(dialog);
    dialog.adjustSize();
    // The size its values need, within the screen; then the place, on it.
    FitWindowToScreen(dialog);
    // The screen of the window it belongs to: the desktop the user works on.
    QScreen* screen = OpeningScreen(dialog);
    if (!screen)
        return;
    const QRect desk = screen->geometry();
    const QSize own = dialog.frameGeometry().size();
    dialog.move(desk.left() + desk.width() / 2 - own.width() / 2,
                desk.top() + desk.height() / 2 - own.height() / 2);
    FitWindowToScreen(dialog);
}

void CentreOnParent(QDialog& dialog) {
    QWidget* parent = dialog.parentWidget();
    if (!parent) {
        CentreOnDesktop(dialog);
        return;
    }
    FitTitle(dialog);
    dialog.adjustSize();
    FitWindowToScreen(dialog);
    const QRect area = parent->window()->frameGeometry();
    const QSize own = dialog.frameGeometry().size();
    dialog.move(area.left() + area.width() / 2 - own.width() / 2,
                area.top() + area.height() / 2 - own.height() / 2);
    FitWindowToScreen(dialog);
}

} // namespace dialogs
