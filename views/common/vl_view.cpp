/*
 * Runs a table view around one grid that fills it: the grid is created once the view is attached,
 * follows the view's size and takes its focus, and hints are checked against the shown sequence
 * before a repaint. Commands go through a command map, except cut, copy and paste, which an open
 * cell editor takes first. Printing runs preparation, the beginning, page rendering and the end in
 * that order; the middle steps share the listing text, its layout and the fonts. The end restores
 * the document's header setting and frees the listing.
 */
#include "views/common/vl_view.h"

#include "controls/grid/cel_parts.h"
#include "platform/paths.h"
#include "platform/qt/clipboard_offer.h"
#include "platform/qt/gdi.h"
#include "platform/qt/print_pages.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/save_name.h"
#include "platform/ui_services.h"
#include "views/common/column_fit_view.h"
#include "views/common/update_hints.h"
#include "views/gridbase/listing_fit.h"
#include "views/gridbase/print_services.h"
#include "views/gridbase/vl_cel_ctrl.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <algorithm>
#include <cctype>
#include <new>

using platform::qt::ListingFont;
using platform::qt::ToQString;

CVLView::CVLView(CVLDoc& doc, ViewServices& services, QWidget* parent)
    : QWidget(parent), doc_(doc), services_(services) {
    // Each view answers print, print without the dialog and preview; subclasses add to this same
    // map.
    commands_.On(vl_ids::kFilePrint, [this] { PrintListing(false); })
        .On(vl_ids::kFilePrintDirect, [this] { PrintListing(true); })
        .On(vl_ids::kFilePrintPreview, [this] { PrintPreview(); });
    setAttribute(Qt::WA_OpaquePaintEvent); // the grid paints the whole area
    setFocusPolicy(Qt::StrongFocus);
}

CVLView::~CVLView() = default;

// Walks the document's views in order and answers the first event editor whose subject matches the
// name without regard to case.
platform::View* EventEditorOf(const CVLDoc& doc, const std::string& sequenceName) {
    for (platform::View* view : doc.Views())
        if (HasRole(*view, &ViewKind::eventEditor) &&
            platform::EqualsNoCase(view->ViewSubject(), sequenceName))
            return view;
    return nullptr;
}

// The grid stays hidden until created; if the view is already attached it is created now,
// otherwise OnAttached creates it when the template attaches the view.
void CVLView::CreateGrid(VLCELCtrl* grid) {
    grid_ = grid;
    grid_->setParent(this);
    grid_->hide();
    if (GetDocument())
        OnAttached();
}

void CVLView::OnAttached() {
    // gridCreated_ keeps a second attachment, or the call from CreateGrid, from creating the grid
    // twice; with no grid yet nothing happens, and CreateGrid comes back here later.
    if (!grid_ || gridCreated_)
        return;
    gridCreated_ = true;
    grid_->SetCellTipsOnCreate(services_.Settings().spreadsheetHints);
    grid_->SetPrintServices(&services_.Printing());
    // Created in a placeholder 50 by 50 rectangle, then stretched over the view's whole area.
    grid_->CreateInParent(0, QRect(0, 0, 50, 50), this, services_.NextGridId());
    grid_->setGeometry(rect());
}

void CVLView::OnUpdate(platform::View*, long hint, void* object) {
    if (!HintConcernsView(hint, object))
        return;
    // A renamed sequence retitles every window that shows it at once, not when each is next
    // activated: the Window menu lists the titles as they stand.
    if (const auto* changed = hints::As<hints::SequenceChanged>(hint, object);
        changed && changed->sequence && changed->what & hints::SequenceChanged::kName &&
        ShownSequence())
        RetitleFrame();
    update();
}

void CVLView::RetitleFrame() {
    if (!Frame())
        return;
    if (const std::string title = FrameCaption(); !title.empty())
        SetFrameTitle(title);
}

bool CVLView::HintConcernsView(long hint, const void* object) const {
    return hints::Concerns(hint, object, ShownSequence());
}

void CVLView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The grid is kept the size of the view and repainted in full at each resize.
    if (grid_) {
        grid_->setGeometry(rect());
        grid_->RepaintAll();
    }
}

void CVLView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The fit runs only on the first show after FitColumnsWhenShown, and only with a grid and an
    // attached document; the flag is cleared first, so a later show does not refit.
    if (!fitWhenShown_ || !grid_ || !GetDocument())
        return;
    fitWhenShown_ = false;
    grid_->setGeometry(rect());
    FitColumnsOnOpen();
}

void CVLView::focusInEvent(QFocusEvent* event) {
    // Focus may still reach a view whose frame is closing, after its script has gone.
    if (GetDocument())
        Doc().SetStatusProgress("", -1);
    QWidget::focusInEvent(event);
    if (grid_)
        grid_->setFocus();
}

void CVLView::paintEvent(QPaintEvent*) {
    OnDraw();
}

namespace {

// What a printout calls the script: its name, or for contents opened from a kept copy whose
// file has been saved since (or of which nobody can tell, the file unread) what they are, so
// that the pages are not taken for that file's.
std::string PrintedName(const CVLDoc& doc) {
    if (!doc.RecoveredFor().empty() && doc.RecoveredFileSince().MayBeNewer()) {
        std::string name = platform::ContentsFromCopyText(doc.RecoveredFor());
        name.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        return name;
    }
    return doc.GetScriptName();
}

// The open cell editor of the grid, when there is one: the clipboard commands of the menu and the
// toolbar are its own, as their keys (Ctrl+V, Shift+Insert, Ctrl+C, ...) are, which the frame
// leaves to the editor.
CELEdit* OpenEditor(const VLCELCtrl* grid) {
    // An editor that exists but is hidden, or no edit in progress, counts as none, and the
    // commands then fall back to the view's map.
    if (!grid || !grid->IsEditing() || !grid->Editor() || !grid->Editor()->isVisible())
        return nullptr;
    return grid->Editor();
}

bool IsClipboardCommand(unsigned id) {
    return id == vl_ids::kEditCut || id == vl_ids::kEditCopy || id == vl_ids::kEditPaste;
}

// Takes the enabled state an update handler decides.
struct EnabledProbe : platform::qt::CommandUi {
    // enabled starts true, so a handler that never calls Enable counts as enabled; checks and text
    // changes are ignored.
    explicit EnabledProbe(unsigned id) : CommandUi(id) {}
    void Enable(bool on) override { enabled = on; }
    void SetCheck(int) override {}
    void SetText(const QString&) override {}
    bool enabled = true;
};

} // namespace

bool CVLView::HasCommandHandler(unsigned id) const {
    // Clipboard commands are claimed only while an editor is open; otherwise only what the map
    // declares.
    return (IsClipboardCommand(id) && OpenEditor(grid_)) || commands_.Has(id);
}

bool CVLView::OnCommand(unsigned id) {
    if (CELEdit* editor = OpenEditor(grid_); editor && IsClipboardCommand(id)) {
        if (id == vl_ids::kEditCut)
            editor->cut();
        else if (id == vl_ids::kEditCopy)
            editor->copy();
        else
            platform::qt::PasteInto(*editor);
        return true;
    }
    // A greyed clipboard command does nothing, also when its key brings it.
    if (IsClipboardCommand(id)) {
        // The probe asks the map's update handler: when it greys the command, the call is
        // swallowed as handled; a command with no update handler runs as usual.
        EnabledProbe probe(id);
        if (commands_.Update(id, probe) && !probe.enabled)
            return true;
    }
    return commands_.Run(id);
}

bool CVLView::OnUpdateCommand(unsigned id, platform::qt::CommandUi& ui) {
    if (CELEdit* editor = OpenEditor(grid_); editor && IsClipboardCommand(id)) {
        // Cut and copy need a selection in the editor.
        const bool selected = editor->textCursor().hasSelection();
        // Not the editor's canPaste(), which asks the clipboard's owner at every look.
        ui.Enable(id == vl_ids::kEditPaste
                      ? !editor->isReadOnly() && platform::qt::ClipboardOffersText()
                      : selected);
        return true;
    }
    return commands_.Update(id, ui);
}

void CVLView::ReplaceInGrid() {
    CVLDoc& doc = Doc();
    if (!grid_)
        return;
    grid_->SetFindAllColumns(true);
    grid_->OpenFindReplaceDialog();
    // The grid stores each replacement into the script as it makes it; the script is taken as
    // changed from the opening on, whether anything is replaced or not.
    doc.MarkForCompile();
    doc.SetModifiedFlag(true);
}

void CVLView::FindInGrid() {
    if (!grid_)
        return;
    grid_->SetFindAllColumns(true);
    grid_->OpenFindDialog();
}

void CVLView::OfferTableCommands(const ViewKind& kind) {
    const ViewKind::Table& table = kind.table;
    // Kinds whose table is not offered get none of these commands.
    if (!table.offered)
        return;
    commands_.On(vl_ids::kEditFind, [this] { FindInGrid(); });
    if (table.edited)
        commands_.On(vl_ids::kEditReplace, [this] { ReplaceInGrid(); });
    else
        commands_.On(vl_ids::kEditReplace, [this] { FindInGrid(); });
    commands_.On(vl_ids::kAutoSizeColumns, [this] {
        // The cast fails for a view that is not a ColumnFitView, and the command then does
        // nothing.
        if (auto* fit = dynamic_cast<ColumnFitView*>(this))
            fit->AutoSizeColumns();
    });
    commands_.On(vl_ids::kPrintGrid, [this, subtitle = table.printSubtitle] {
        CVLDoc& doc = Doc();
        // The printed name is worked out at each print, so it follows the document's current
        // recovery state.
        if (grid_)
            grid_->PrintGridCommand(PrintedName(doc), doc.m_strAuthor1, std::string(subtitle));
    });
}

std::uint16_t CVLView::StoredColumnWidth(int pixels) {
    // Negative pixels count as 0; for example 100 pixels stores 3500, while 2000 pixels would give
    // 70000 and is held at 65535.
    const long stored = static_cast<long>(std::max(0, pixels)) * 35;
    return static_cast<std::uint16_t>(std::min(stored, 65535L));
}

void CVLView::ApplyColumnWidths(CVLDoc::ColGroup group) {
    CVLDoc& doc = Doc();
    if (!grid_)
        return;
    // Only as many columns as both the group and the grid have are set; a stored 3500 gives back
    // 100 pixels, and the top value 65535 gives 1872.
    for (std::size_t i = 0; i < group.count && int(i) < grid_->GetColumnCount(); ++i)
        grid_->ResizeColumn(int(i), doc.m_awColWidths[group.first + i] / 35);
}

void CVLView::StoreColumnWidths(CVLDoc::ColGroup group) {
    CVLDoc& doc = Doc();
    if (!grid_)
        return;
    // The same bound as in ApplyColumnWidths: grid columns beyond the group's count are not
    // stored.
    for (std::size_t i = 0; i < group.count && int(i) < grid_->GetColumnCount(); ++i)
        doc.m_awColWidths[group.first + i] = StoredColumnWidth(grid_->GetColumnWidth(int(i)));
}

bool CVLView::IsDefaultWidth(std::size_t index) const {
    // An index past the stored widths is never a default one.
    return index < CVLDoc::kColWidthCount &&
           Doc().m_awColWidths[index] == CVLDoc::kDefaultColWidths[index];
}

void CVLView::AutoSizeColumns(int minimum) {
    if (!grid_ || grid_->GetColumnCount() <= 0)
        return;
    grid_->FitColumnWidths(0, grid_->GetColumnCount() - 1, 0, 2);
    for (int c = 0; c < grid_->GetColumnCount(); ++c)
        if (grid_->GetColumnWidth(c) < minimum)
            grid_->ResizeColumn(c, minimum);
    // Column 0's width goes out through the grid's column-sized notification, once for the whole
    // fit.
    int width = grid_->GetColumnWidth(0);
    grid_->NotifyColumnSized(0, width);
    grid_->RepaintAll();
}

bool CVLView::OnPreparePrinting(CPrintInfo& info, QPrinter& printer) {
    listing_.clear();
    CVLDoc& doc = Doc();
    views::ListingChoice choice;
    if (services_.Printing().askListing)
        choice = services_.Printing().askListing(this, info.preview);
    hints::SendRepaint(doc);
    const int sequences = static_cast<int>(doc.m_poSeqList.size());
    // Answer 1 prints the picked sections and range: with a script of 5 sequences, first 0 and
    // last 12 become 1 to 5. Answer 3 prints every section of every sequence; any other answer
    // cancels the job.
    if (choice.answer == 1) {
        sections_ = choice.sections;
        // A range beyond the script lists what the script has.
        firstSeq_ = std::max(1, choice.first);
        lastSeq_ = std::min(sequences, choice.last);
    } else if (choice.answer == 3) {
        sections_ = 0x7FFF;
        firstSeq_ = 1;
        lastSeq_ = sequences;
    } else {
        return false;
    }
    // Headers are forced on for the listing; the saved setting is put back here if the print
    // dialog is refused, and otherwise by OnEndPrinting.
    savedWriteHeaders_ = doc.m_nWriteHeaders;
    doc.m_nWriteHeaders = 1;
    headersForced_ = true;
    printer.setDocName(ToQString(doc.GetTitle()));
    // Preview and direct printing skip the printer dialog.
    if (!info.preview && !info.direct &&
        !views::AskPrinter(services_.Printing(), printer, this, true)) {
        doc.m_nWriteHeaders = savedWriteHeaders_;
        headersForced_ = false;
        return false;
    }
    return true;
}

bool CVLView::OnBeginPrinting(QPaintDevice& device, CPrintInfo& info) {
    CVLDoc& doc = Doc();
    layout_.reset();
    printedName_ = PrintedName(doc);
    {
        platform::WaitCursor wait;
        bool written = false;
        try {
            // The writer's own counting pass sizes the buffer to the text.
            written = doc.WriteScriptToBuffer(sections_, firstSeq_, lastSeq_);
            if (written)
                listing_.assign(doc.WrittenText());
        } catch (const std::bad_alloc&) {
            // On running out of memory, the writer's buffer and any partial listing are dropped;
            // the wait cursor is lifted for the message and put back, leaving it balanced for the
            // scope's WaitCursor.
            doc.FreeFileBuffer();
            listing_.clear();
            platform::Ui().EndWaitCursor();
            platform::ShowMessage("Could not allocate memory for print!");
            platform::Ui().BeginWaitCursor();
            return false;
        }
        // The buffer is freed once its text is copied, whether or not the write succeeded.
        doc.FreeFileBuffer();
        if (!written) {
            listing_.clear();
            platform::Ui().EndWaitCursor();
            platform::ShowMessage("File could not be printed successfully!");
            platform::Ui().BeginWaitCursor();
            return false;
        }
    }
    LayOutListing(device, info);
    return true;
}

void CVLView::LayOutListing(const QPaintDevice& device, CPrintInfo& info) {
    // A line is a seventh of an inch and the bottom inch stays free: at 1200 dpi a line is 171
    // device units, and a page 13200 high ends its text at 12000.
    lineHeight_ = device.logicalDpiY() / 7;
    pageBottom_ = device.height() - device.logicalDpiY();
    const int L = lineHeight_;
    bodyFont_ = ListingFont("Courier", L, 400, false);
    // Section headings are half again as tall: 171 + 85 = 256 at 1200 dpi.
    sectionFont_ = ListingFont("Arial", L + L / 2, 700, false);
    commentFont_ = ListingFont("Courier", L, 400, true);
    // A line wider than the page goes on in the rows below it.
    layout_.emplace(listing_, lineHeight_, pageBottom_,
                    ListingFitFor(device, device.width(), bodyFont_, sectionFont_, commentFont_));
    // A pass with no painter draws nothing and answers the page count, which becomes the job's
    // last page.
    info.maxPage = PrintListingPage(nullptr, false, info);
}

void CVLView::OnPrint(QPainter& dc, CPrintInfo& info) {
    PrintListingPage(&dc, true, info);
}

void CVLView::OnEndPrinting(CPrintInfo&) {
    if (headersForced_) {
        Doc().m_nWriteHeaders = savedWriteHeaders_;
        headersForced_ = false;
    }
    layout_.reset();
    listing_.clear();
    listing_.shrink_to_fit();
}

int CVLView::PrintListingPage(QPainter* dc, bool draw, CPrintInfo& info) {
    const int T = info.currentPage;
    const bool drawing = draw && dc;
    if (!layout_)
        return 0;
    const int pages = layout_->Pages();
    if (drawing) {
        dc->setFont(bodyFont_);
        // Each line takes its style's font, and the body font is restored after it, so the next
        // line starts from the body font.
        layout_->DrawPage(T, [&](const ListingLine& line) {
            const QFont& font = line.style == ListingLine::Section   ? sectionFont_
                                : line.style == ListingLine::Comment ? commentFont_
                                                                     : bodyFont_;
            dc->setFont(font);
            platform::qt::DrawTextTop(*dc, 0, line.y, ToQString(std::string(line.text)), 0x000000);
            dc->setFont(bodyFont_);
        });
    }
    // The header and footer bands go only on pages the layout has, and only with a device behind
    // the painter.
    if (drawing && T >= 1 && T <= pages && dc->device()) {
        CVLDoc& doc = Doc();
        platform::qt::DrawPageBands(*dc, PrintHeaderFont(*dc->device()),
                                    {ToQString(printedName_), QStringLiteral("Script Listing"),
                                     QStringLiteral("Page %1 of %2").arg(T).arg(info.maxPage),
                                     QStringLiteral("Brevant Velmora"), ToQString(doc.m_strAuthor1),
                                     ToQString(PrintDateText())});
    }
    return pages;
}

void CVLView::RenderJob(QPrinter& printer, CPrintInfo& info) {
    // Each page the printer takes is made current before OnPrint draws it.
    platform::qt::PrintPages(printer, info.maxPage, [this, &info](QPainter& painter, int page) {
        info.currentPage = page;
        OnPrint(painter, info);
    });
}

void CVLView::PrintListing(bool direct) {
    CPrintInfo info;
    info.direct = direct;
    QPrinter printer(QPrinter::HighResolution);
    views::SetUpPrinter(services_.Printing(), printer);
    if (!OnPreparePrinting(info, printer))
        return;
    // A failure before the pages ends the job: nothing reaches the printer.
    if (OnBeginPrinting(printer, info))
        RenderJob(printer, info);
    // This also runs after a failure past preparation, so the header setting is restored and the
    // listing freed.
    OnEndPrinting(info);
}

void CVLView::PrintPreview() {
    CPrintInfo info;
    info.preview = true;
    QPrinter printer(QPrinter::HighResolution);
    views::SetUpPrinter(services_.Printing(), printer);
    if (!OnPreparePrinting(info, printer))
        return;
    if (OnBeginPrinting(printer, info)) {
        // The preview may change the page: each rendering lays the text out for its printer.
        auto render = [this, &info](QPrinter& target) {
            LayOutListing(target, info);
            RenderJob(target, info);
        };
        // A preview service from the program comes first; otherwise Qt's preview dialog asks for
        // each rendering through paintRequested.
        if (services_.Printing().preview) {
            services_.Printing().preview(this, render);
        } else {
            QPrintPreviewDialog dialog(&printer, this);
            connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
                    [&render](QPrinter* target) { render(*target); });
            dialog.exec();
        }
    }
    // Runs only once the preview closes, so the listing stays in memory for every rendering the
    // preview asks for.
    OnEndPrinting(info);
}
