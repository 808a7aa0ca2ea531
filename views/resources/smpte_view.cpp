/*
 * Shows the sequences whose timecode start trigger is on as a three-column grid and lets the user
 * add or change such a trigger. CsmpteView rebuilds the grid from the document's sequence list,
 * and does so again when a sequence-changed hint reports a name, timecode or list change. smpteCel
 * turns right-clicks into a popup menu and double-clicks into EditTimecodeTrigger, using the
 * sequence number read from column 1. DCAddSmpteTrigger lists every sequence by name, shows the
 * picked one's description and returns its 1-based number, which AddTrigger passes on to
 * EditTimecodeTrigger.
 */
#include "views/resources/smpte_view.h"

#include "controls/dialogkit/dialog_kit.h"
#include "controls/dialogkit/screen_fit.h"
#include "controls/grid/cel_parts.h"
#include "platform/qt/help.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "views/common/search_list_box.h"
#include "views/common/sequence_dialogs.h"
#include "views/common/update_hints.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

using platform::qt::ToQString;

namespace {

// Indexed by grid column 0 to 2, the same index GetCellTipText uses for kTips.
constexpr const char* kHeadings[3] = {"Time", "Used in Seq#", "Seq Name"};
constexpr const char* kTips[3] = {"Time of day at which timecode starts the sequence",
                                  "Number of the sequence that timecode starts",
                                  "Name of the sequence that timecode starts"};

// Formats one int into a 32-byte buffer; snprintf truncates anything longer, so callers pass only
// short numeric formats such as "%5.5d".
std::string Format(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

// ---- DCAddSmpteTrigger ----

DCAddSmpteTrigger::DCAddSmpteTrigger(CVLDoc& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("Add SMPTE Trigger"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        dialogs::Named(new QLabel(QStringLiteral("Add SMPTE Trigger to Sequence:"), this), 412));
    // Sequence names have no origin prefix.
    list_ = dialogs::Named(new CSearchListBox(this, QStringList{QString()}), 413);
    // Sorting puts the names in alphabetical order, so a row's position no longer matches its
    // sequence number; OnSelectionChanged therefore matches by name, not by row.
    list_->setSortingEnabled(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list_, 1);
    comment_ = dialogs::Named(new QLabel(QStringLiteral("Comment"), this), 414);
    comment_->setWordWrap(true);
    layout->addWidget(comment_);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    dialogs::Named(ok, 1);
    dialogs::Named(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    for (const auto& sequence : doc_.m_poSeqList)
        list_->addItem(ToQString(sequence->m_strName));
    // With no current row, the first OnSelectionChanged finds no selection, leaves answer_ at -1
    // and shows an empty comment.
    list_->setCurrentRow(-1);
    resize(306, 262);
    dialogs::CentreOnDesktop(*this);
    // Called once before the signal is connected, so the first size and position are set the same
    // way as for later selections.
    OnSelectionChanged();
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void DCAddSmpteTrigger::OnSelectionChanged() {
    // The selection, not the current row: the list takes a current row with the focus alone.
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    const std::string name =
        selected.isEmpty() ? std::string() : platform::qt::FromQString(selected.front()->text());
    comment_->clear();
    // Searches by name in list order and stops at the first match, so two sequences with the same
    // name give the lower number; answer_ changes only on a match.
    for (std::size_t i = 0; i < doc_.m_poSeqList.size(); ++i)
        if (doc_.m_poSeqList[i]->m_strName == name) {
            answer_ = int(i) + 1;
            comment_->setText(ToQString(doc_.m_poSeqList[i]->m_strDescription));
            break;
        }
    // The dialog grows with the lines of the description it shows.
    const int lines = int(comment_->text().count(u'\n'));
    const QScreen* screen = platform::qt::ScreenOf(*this);
    // Without a screen, an 800x600 area at the origin is assumed.
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // Example: a description with three lines has two newlines, giving 262 + 32 = 294 pixels; the
    // top is placed 150 above the screen's vertical centre.
    const int height = 262 + 16 * lines;
    setGeometry(desktop.left() + desktop.width() / 2 - width() / 2,
                desktop.top() + desktop.height() / 2 - 150, width(), height);
    // On a small screen that place is above the screen's top, and the grown dialog reaches
    // below it: the whole dialog is kept on the screen.
    dialogs::FitWindowToScreen(*this);
}

// ---- smpteCel ----

smpteCel::smpteCel(CsmpteView& view) : ResourceCel(view), view_(view) {}

// Only section 1, the section NotifyCellRightClick passes to TrackGridPopup, gets a menu; other
// sections get none.
GVPMenuPtr smpteCel::BuildPopupMenu(int, int, int section) {
    if (section != 1)
        return nullptr;
    auto menu = std::make_shared<GVPMenu>();
    menu->Item(QStringLiteral("Add SMPTE Trigger"), kAddTrigger)
        .Separator()
        .Item(QStringLiteral("Help"), kHelp);
    return menu;
}

void smpteCel::OnCommand(int id) {
    if (id == int(kAddTrigger)) {
        view_.AddTrigger();
    } else if (id == int(kHelp)) {
        // Help opens index.html under the install directory, with the view as the parent.
        platform::qt::OpenHelp(view_.Doc().Services().InstallDirectory(), "index.html", {}, &view_);
    }
}

void smpteCel::NotifyCellRightClick(int column, int row, int down, const QRect&,
                                    const QPoint& point, int) {
    // Acts only on the press and only on real cells; headings, with a negative column or row, get
    // no popup.
    if (down && column >= 0 && row >= 0)
        TrackGridPopup(column, row, 1, CellArea()->mapToGlobal(point));
}

void smpteCel::NotifyCellDoubleClick(int, int row, const QRect&, const QPoint&, int) {
    std::string text;
    // Reads column 1, which FillGrid writes as the 1-based sequence number padded to width 3; atoi
    // skips the leading spaces, so " 12" opens sequence 12. The empty row of a table without
    // triggers parses as 0 and is ignored, as is any number outside 1 to 256.
    if (row < 0 || row >= GetRowCount())
        return;
    CopyCellText(1, row, text);
    const int number = std::atoi(text.c_str());
    if (number >= 1 && number <= 256)
        view_.EditTimecodeTrigger(number);
}

void smpteCel::NotifySideHeadingDoubleClick(int column, int row, const QRect& rect,
                                            const QPoint& point, int processed) {
    // A double-click on a row heading acts like a double-click on a cell of that row.
    NotifyCellDoubleClick(column, row, rect, point, processed);
}

// Tips are given only for the three data columns of section 1.
int smpteCel::GetCellTipText(int column, int, int section, std::string& text) {
    if (section != 1 || column < 0 || column > 2)
        return 0;
    text = kTips[column];
    return 1;
}

// ---- CsmpteView ----

CsmpteView::CsmpteView(CVLDoc& doc, ViewServices& services, QWidget* parent)
    : CResourceView(doc, services, parent), cel_(new smpteCel(*this)) {
    CreateGrid(cel_);
    // The table is read-only: Replace only finds.
    OfferTableCommands(kSmpteKind);
}

void CsmpteView::OnInitialUpdate() {
    SetDefaultCell(*cel_, 0xFFFFFF, true);
    // Row headings are sized for five digits, the width of the "%5.5d" numbers FillGrid writes.
    FitRowHeadings(*cel_, "00000");
    cel_->SetColumnCount(3, false);
    for (int c = 0; c < 3; ++c)
        cel_->WriteCellText(c, -1, kHeadings[c]);
    FillGrid();
    AutoSizeColumns();
    FitColumnsWhenShown();
    OnDraw();
}

void CsmpteView::OnUpdate(platform::View* sender, long hint, void* object) {
    using Changed = hints::SequenceChanged;
    // Only a sequence-changed hint carrying the name, timecode or list flag refills the grid;
    // every hint is still passed on to the base view.
    if (const auto* changed = hints::As<Changed>(hint, object);
        changed && changed->what & (Changed::kName | Changed::kTimecode | Changed::kList))
        FillGrid();
    CResourceView::OnUpdate(sender, hint, object);
}

void CsmpteView::FillGrid() {
    CVLDoc& doc = Doc();
    platform::WaitCursor wait;
    // A trigger switched off since the last fill leaves no row behind: not the texts of the
    // one empty row a table without triggers keeps, nor a row past the count for a sort.
    for (int r = cel_->GetRowCount(); r-- > 0;)
        cel_->GetDataSource()->DeleteRow(r);
    // Dropping the count to 0 and back to 1 leaves exactly one empty row, which stays when no
    // sequence has its trigger on.
    cel_->SetRowCount(0, false);
    cel_->SetRowCount(1, false);
    int j = 0;
    for (std::size_t k = 0; k < doc.m_poSeqList.size(); ++k) {
        const CSeq& sequence = *doc.m_poSeqList[k];
        // Only a start flag of exactly 1 counts as on.
        if (sequence.m_nSmpteStartOn != 1)
            continue;
        const auto& t = sequence.m_anSmpteStart;
        char time[48];
        // Each of the four fields is zero-padded to two digits, so {9, 5, 0, 12} shows as
        // "09:05:00.12".
        std::snprintf(time, sizeof time, "%2.2d:%2.2d:%2.2d.%2.2d", t[0], t[1], t[2], t[3]);
        cel_->SetRowCount(j + 1, false);
        // Row headings count the shown rows from 1, while column 1 holds the sequence's own
        // 1-based position in the document list; the two differ whenever sequences without
        // triggers are skipped.
        cel_->WriteCellText(-1, j, Format("%5.5d", j + 1));
        cel_->WriteCellText(0, j, time);
        cel_->WriteCellText(1, j, Format("%3d", int(k) + 1));
        cel_->WriteCellText(2, j, sequence.m_strName);
        ++j;
    }
    // The zero-padded, fixed-width time text sorts as text in the same order as the times.
    cel_->SortRowsByColumn(0, 1);
    cel_->RepaintAll();
}

void CsmpteView::EditTimecodeTrigger(int number) {
    CVLDoc& doc = Doc();
    // Numbers outside the document's sequence list are ignored, so a stale grid row cannot index
    // past the list.
    if (number < 1 || number > int(doc.m_poSeqList.size()))
        return;
    EditSequenceTimecodeStart(doc, *doc.m_poSeqList[std::size_t(number - 1)], window());
}

void CsmpteView::AddTrigger() {
    CVLDoc& doc = Doc();
    // The dialog is modal over the top-level window; Answer stays -1 when nothing was picked, and
    // the check below skips that case.
    DCAddSmpteTrigger dialog(doc, window());
    // A trigger set there is announced, and this table follows the announcement.
    if (dialog.exec() == QDialog::Accepted && dialog.Answer() > 0)
        EditTimecodeTrigger(dialog.Answer());
}
