/*
 * Builds the two print dialogs and works out the section mask from the remembered choices. "Print
 * Grid" is a row of three buttons, and each button closes the dialog with its own result code.
 * "Select Items to Print" shows a PrintSelectionMemory that the caller owns, through the exchange
 * framework. Ticking the Sequences box reads the controls into that memory at once, and it also
 * turns the From/To range on or off. SetPreview must be called before the dialog runs, because the
 * title and the button texts are set when the values are shown.
 */
#include "app/gui/print_dialogs.h"

#include "controls/dialogkit/data_exchange.h"
#include "controls/dialogkit/dialog_kit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace printing {

DCPrintGridDlg::DCPrintGridDlg(QWidget* parent) : ExchangeDialog(parent) {
    placement = dialogs::CentreOnParent;
    cancelled = kCancel;
    setWindowTitle(QStringLiteral("Print Grid"));
    // Left alone it would show the icon of the table's window, its parent.
    if (!QApplication::windowIcon().isNull())
        setWindowIcon(QApplication::windowIcon());
    auto* layout = new QHBoxLayout(this);
    QPushButton* grid = dialogs::MakeButton(QStringLiteral("Print Grid"), 1, this);
    QPushButton* selection = dialogs::MakeButton(QStringLiteral("Print Selection"), 410, this);
    QPushButton* cancel = dialogs::MakeButton(QStringLiteral("Cancel"), 2, this);
    grid->setDefault(true);
    // Each button is at least as wide as its style asks. For example, text 80 px wide with an
    // average character of 7 px needs 108 px.
    for (QPushButton* button : {grid, selection, cancel}) {
        // A style's own button leaves its text a few pixels: at a fractional scale the text
        // drawn is wider than measured and loses its last letter. Two average characters
        // beside it on each side keep it whole.
        const QFontMetrics metrics(button->font());
        button->setMinimumWidth(std::max(button->sizeHint().width(),
                                         metrics.horizontalAdvance(button->text()) +
                                             4 * metrics.averageCharWidth()));
        layout->addWidget(button);
    }
    // The results 100, 101 and 2 are the values of Result that Run() answers.
    connect(grid, &QPushButton::clicked, this, [this] { done(kPrintGrid); });
    connect(selection, &QPushButton::clicked, this, [this] { done(kPrintSelection); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(kCancel); });
}

// Bit i is set when box i is ticked. Only Sequences (index 8) gives 0x100, and Inputs plus
// Sequences gives 0x102.
std::uint32_t PrintSelectionMemory::SectionMask() const {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < checked.size(); ++i)
        if (checked[i])
            mask |= 1u << i;
    return mask;
}

CPrintSelectionDlg::CPrintSelectionDlg(PrintSelectionMemory& memory, QWidget* parent)
    : ExchangeDialog(parent), memory_(memory) {
    placement = dialogs::CentreOnParent;
    cancelled = kCancel;
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Items to Print:"), this));
    struct Box {
        const char* text;
        int id;
    };
    // The order must match PrintSelectionMemory::checked, because index i links box i to
    // checked[i] and to bit i of SectionMask.
    const Box kBoxes[] = {{"Unit Settings", 401}, {"Inputs", 387},    {"Outputs", 388},
                          {"Flags", 389},         {"Variables", 390}, {"Ports", 399},
                          {"LCD Strings", 391},   {"Strings", 392},   {"Sequences", 398}};
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = dialogs::MakeCheck(QString::fromLatin1(kBoxes[i].text), kBoxes[i].id, this);
        // Boxes fill the columns five at a time: indices 0-4 go in column 0 and 5-8 in column 1.
        grid->addWidget(boxes_[i], int(i % 5), int(i / 5));
    }
    left->addLayout(grid);
    auto* range = new QGroupBox(QStringLiteral("Print Events inThese Sequences:"), this);
    auto* rangeLayout = new QHBoxLayout(range);
    from_ = dialogs::Named(new QLineEdit(range), 393);
    to_ = dialogs::Named(new QLineEdit(range), 395);
    rangeLayout->addWidget(new QLabel(QStringLiteral("From"), range));
    rangeLayout->addWidget(from_);
    rangeLayout->addWidget(new QLabel(QStringLiteral("To"), range));
    rangeLayout->addWidget(to_);
    left->addWidget(range);
    layout->addLayout(left);

    auto* buttons = new QVBoxLayout;
    // The texts are left empty here and set in OnValuesShown, once the preview state is known. Ids
    // 1 and 3 match kPrint and kPrintAll.
    print_ = dialogs::MakeButton(QString(), 1, this);
    printAll_ = dialogs::MakeButton(QString(), 3, this);
    QPushButton* cancel = dialogs::MakeButton(QStringLiteral("Cancel"), 2, this);
    print_->setDefault(true);
    for (QPushButton* button : {print_, printAll_, cancel})
        buttons->addWidget(button);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Clicking reads every control into the memory. When From or To is not a number, the range's
    // enabled state is left as it was.
    connect(boxes_[8], &QCheckBox::clicked, this, [this] {
        if (Save())
            EnableRange();
    });
    // Print reads the choices; OK's id is kPrint.
    connect(print_, &QPushButton::clicked, this, &QDialog::accept);
    connect(printAll_, &QPushButton::clicked, this, [this] { done(kPrintAll); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(kCancel); });
}

void CPrintSelectionDlg::OnValuesShown() {
    setWindowTitle(preview_ ? QStringLiteral("Select Items to Print Preview")
                            : QStringLiteral("Select Items to Print"));
    print_->setText(preview_ ? QStringLiteral("Preview") : QStringLiteral("Print"));
    printAll_->setText(preview_ ? QStringLiteral("Preview All") : QStringLiteral("Print All"));
    // Run after the values are shown, so the range follows the Sequences box as it was restored
    // from the memory.
    EnableRange();
}

void CPrintSelectionDlg::DoDataExchange(dialogs::DataExchange& dx) {
    // The range first: a range that is no number keeps the boxes' memory as it was.
    dx.Integer(from_, memory_.fromSequence);
    dx.Integer(to_, memory_.toSequence);
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        dx.Check(boxes_[i], memory_.checked[i]);
}

bool CPrintSelectionDlg::Save() {
    dialogs::DataExchange read = dialogs::DataExchange::Reading();
    DoDataExchange(read);
    return !read.Failed();
}

void CPrintSelectionDlg::EnableRange() {
    // Index 8 is the Sequences box, the last entry of kBoxes.
    const bool on = boxes_[8]->isChecked();
    from_->setEnabled(on);
    to_->setEnabled(on);
}

} // namespace printing
