/*
 * Shows one item of a document's protocol (the device, a category note or a command) as rows of
 * heading and data in a ProtocolCel grid that fills this widget. FillGrid reads the rows from the
 * document, and StoreEdit writes the user's edits back into it. Each stored change marks the
 * document modified and sends a hint, and OnUpdate refills this grid when a hint concerns the item
 * it shows. The grid is created once, in OnAttached, before OnInitialUpdate sets its defaults.
 * Printing builds a text listing of the protocol, lays it out for the chosen printer, draws it
 * page by page and clears the listing once the job ends.
 */
#include "pactwright/pactwright_view.h"

#include "controls/grid/cel_parts.h"
#include "pactwright/child_frame.h"
#include "pactwright/core/command_tree_model.h"
#include "pactwright/core/item_rows.h"
#include "pactwright/core/protocol_listing.h"
#include "pactwright/pactwright_ids.h"
#include "pactwright/protocol_cel.h"
#include "platform/qt/clipboard_offer.h"
#include "platform/qt/gdi.h"
#include "platform/qt/print_pages.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "views/gridbase/listing_fit.h"
#include "views/gridbase/print_services.h"
#include "views/gridbase/vl_cel_ctrl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <new>

using namespace pw_ids;
using platform::qt::ListingFont;
using platform::qt::ToQString;

namespace pactwright {

namespace {

// The narrowest a column may be; used both by FitColumns and by FittingWidth.
constexpr int kMinimumColumnWidth = 75;

// The grid's open cell editor, when there is one: the clipboard commands of the menu and the
// toolbar act on what is being typed, as the editor's own keys do, never on the stored cell.
CELEdit* OpenEditor(const ProtocolCel& grid) {
    // An editor that is open but hidden counts as no editor, so the commands then fall back to the
    // active cell.
    CELEdit* editor = grid.IsEditing() ? grid.Editor() : nullptr;
    return editor && editor->isVisible() ? editor : nullptr;
}

} // namespace

// The grid is given this view at construction and kept hidden here; it is only created in the
// window by OnAttached.
CPactwrightView::CPactwrightView(CPactwrightDoc& doc, PactwrightServices& services, QWidget* parent)
    : QWidget(parent), doc_(doc), services_(services), grid_(new ProtocolCel(*this)) {
    grid_->setParent(this);
    grid_->hide();
    setFocusPolicy(Qt::StrongFocus);
    // Shared by Copy and Cut: with an editor open they are enabled only while its text has a
    // selection, otherwise only while a Data cell is active.
    const auto copyOrCut = [this](auto& ui) {
        if (const CELEdit* editor = OpenEditor(*grid_))
            ui.Enable(editor->textCursor().hasSelection());
        else
            ui.Enable(CellTextActive());
    };
    // Each On pairs a command id with its handler and, where given, an updater that enables or
    // disables it; the two print commands have no updater.
    Commands()
        .On(
            kEditCopy, [this] { OnEditCopy(); }, copyOrCut)
        .On(
            kEditCut, [this] { OnEditCut(); }, copyOrCut)
        .On(
            kEditPaste, [this] { OnEditPaste(); },
            [this](auto& ui) {
                // Not the editor's canPaste(), which asks the clipboard's owner at every look.
                if (const CELEdit* editor = OpenEditor(*grid_)) {
                    // Pasting into the editor also needs the editor to be writable.
                    ui.Enable(!editor->isReadOnly() && platform::qt::ClipboardOffersText());
                    return;
                }
                ui.Enable(CellTextActive() && platform::qt::ClipboardOffersText());
            })
        .On(
            kRemoveParam, [this] { OnRemoveParam(); },
            [this](auto& ui) { ui.Enable(RemovableNumber("Param") > 0); })
        .On(
            kRemoveByte, [this] { OnRemoveByte(); },
            [this](auto& ui) { ui.Enable(RemovableNumber("Byte") > 0); })
        .On(kFilePrint, [this] { PrintListing(); })
        .On(kFilePrintPreview, [this] { PrintPreview(); });
}

CPactwrightView::~CPactwrightView() = default;

CPactwrightDoc* CPactwrightView::GetPactwrightDoc() const {
    return dynamic_cast<CPactwrightDoc*>(GetDocument());
}

void CPactwrightView::OnAttached() {
    // OnInitialUpdate calls this again, and the flag makes sure the grid is created only once.
    if (gridCreated_)
        return;
    gridCreated_ = true;
    grid_->SetPrintServices(services_.printing);
    // The id comes from the shared counter, so each grid window gets a different one; the small
    // starting rect is replaced by the next line.
    grid_->CreateInParent(0, QRect(0, 0, 50, 50), this, services_.nextGridId++);
    grid_->setGeometry(rect());
}

void CPactwrightView::OnInitialUpdate() {
    OnAttached();
    // The default cell is fetched, changed and stored back, so every cell takes the pale yellow
    // background and the edge style.
    CELCell cell;
    grid_->FetchGridDefault(cell);
    cell.SetEdgeStyle(0x2000);
    cell.SetBackground(platform::qt::RGB(255, 255, 200));
    grid_->StoreGridDefault(cell);
    grid_->EnableBlockSelection(0);
    // Two columns, with their titles written in row -1, and no rows until an item is shown.
    grid_->SetColumnCount(2, false);
    grid_->WriteCellText(0, -1, "Heading");
    grid_->WriteCellText(1, -1, "Data");
    grid_->SetRowCount(0, false);
    grid_->RepaintAll();
}

void CPactwrightView::FillGrid(int item) {
    // Text being typed for the previous item is dropped rather than stored into the new one.
    if (grid_->IsEditing())
        grid_->AbandonEdit();
    // Painting is off while every row is rewritten, and is turned back on before the columns are
    // fitted and repainted.
    grid_->EnablePainting(false);
    const std::vector<GridRow> rows = RowsOfItem(doc_.Protocol(), item);
    grid_->SetRowCount(static_cast<int>(rows.size()), false);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        char number[16];
        // Row numbers go into the row-heading column -1, padded to two places: the first row shows
        // " 1".
        std::snprintf(number, sizeof number, "%2d", row + 1);
        grid_->WriteCellText(-1, row, number);
        grid_->WriteCellText(0, row, rows[r].heading);
        grid_->WriteCellText(1, row, rows[r].data);
    }
    shownItem_ = item;
    // The command pointer is kept so that OnUpdate can find the same command again after commands
    // are renumbered.
    shownCommand_ = CommandOfItem(doc_.Protocol(), item);
    grid_->EnablePainting(true);
    FitColumns();
    grid_->RepaintAll();
    // Only a CChildFrame parent is told of the refill; any other parent is not.
    if (auto* frame = dynamic_cast<CChildFrame*>(parentWidget()))
        frame->GridRefilled();
}

void CPactwrightView::FitColumns() {
    // The fit is capped at the width of the cell area as it is laid out now, and the widths it
    // makes may bring a scroll bar that narrows the area: it runs until they hold.
    grid_->RelayoutChildren();
    // At most three passes; a pass that leaves both widths as they were ends the loop early.
    for (int pass = 0; pass < 3; ++pass) {
        const std::pair<int, int> before = ColumnWidths();
        grid_->FitColumnWidths(0, 1, 0, 1);
        for (int c = 0; c < 2; ++c) {
            int width = 0;
            // A column is widened to the minimum only when ReadColumnWidth answers 0 and the width
            // it read is below that minimum.
            if (grid_->ReadColumnWidth(c, width) == 0 && width < kMinimumColumnWidth)
                grid_->ResizeColumn(c, kMinimumColumnWidth);
        }
        if (ColumnWidths() == before)
            break;
    }
    grid_->RelayoutChildren();
    // resizeEvent compares against these widths to tell a fitted column from one the user has
    // sized.
    fitted_ = ColumnWidths();
}

int CPactwrightView::FittingWidth() const {
    // What FitColumnWidths gives each column where the cell area has room for it; the bar's room
    // counts whether it shows or not, as the fit counts it.
    int width = grid_->GetRowHeadingWidth() + grid_->Info().vScrollWidth;
    for (int c = 0; c < 2; ++c) {
        // Each column's width is its widest best size over all rows, heading row -1 included, plus
        // 2, but never less than the minimum: a best size of 40 gives 75, and 100 gives 102.
        int best = 3;
        for (int r = -1; r < grid_->GetRowCount(); ++r) {
            CELCell cell;
            grid_->FetchCell(c, r, cell);
            best = std::max(
                best, grid_->GetCellTypeByNumber(cell.GetCellType())->GetBestSize(cell).width());
        }
        width += std::max(kMinimumColumnWidth, best + 2);
    }
    return width;
}

std::pair<int, int> CPactwrightView::ColumnWidths() const {
    return {grid_->GetColumnWidth(0), grid_->GetColumnWidth(1)};
}

void CPactwrightView::OnUpdate(platform::View*, long hint, void* object) {
    if (hints::As<hints::Rebuild>(hint, object)) {
        // The same command under its new number, or the device when it is gone.
        if (shownItem_ > 0) {
            int item = kDeviceItem;
            const auto& list = doc_.Protocol().m_poCmndList;
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].get() == shownCommand_)
                    item = static_cast<int>(i) + 1;
            FillGrid(item);
        } else if (shownItem_ == kDeviceItem) {
            FillGrid(kDeviceItem);
        }
    } else if (const auto* changed = hints::As<hints::ItemChanged>(hint, object)) {
        const CCmnd* command = changed->command;
        // Only a view showing the changed command refills; a null command means the device.
        if ((command && command == shownCommand_) || (!command && shownItem_ == kDeviceItem))
            FillGrid(shownItem_);
    } else if (hint == 0 && shownItem_ == kDeviceItem) {
        // The document as a whole, after a save under a new name: the device's File Name row
        // shows the new path.
        FillGrid(kDeviceItem);
    }
}

void CPactwrightView::ItemChanged() {
    // Marks the document modified and tells the other views of the shown command's change, naming
    // this view as the sender.
    doc_.SetModifiedFlag(true);
    hints::Send(doc_, hints::ItemChanged{shownCommand_}, this);
}

bool CPactwrightView::StoreEdit(int row, std::string& text) {
    // Category notes store nothing, and the edit is accepted as typed.
    if (shownItem_ == kCategoryItem)
        return true;
    // The row's heading is passed so that StoreItemText knows which field the text belongs to; a
    // missing heading is passed as empty.
    const char* heading = grid_->ReadCellText(0, row);
    const StoreResult result =
        StoreItemText(doc_.Protocol(), shownItem_, row, heading ? heading : "", text);
    if (!result.refusal.empty()) {
        platform::ShowMessage(result.refusal, platform::MsgButtons::Ok,
                              platform::MsgIcon::Exclamation);
        return false;
    }
    // No refusal but nothing stored: the edit is accepted without marking the document modified.
    if (!result.stored)
        return true;
    // What was stored, line breaks made blanks, is what the cell shows.
    text = OneLine(text);
    doc_.SetModifiedFlag(true);
    // Changes that affect numbering or names rebuild every tree and grid; any other change refills
    // only the views showing this item.
    if (result.rebuildTree)
        hints::Send(doc_, hints::Rebuild{}, this);
    else
        hints::Send(doc_, hints::ItemChanged{shownCommand_}, this);
    return true;
}

bool CPactwrightView::CellTextActive() const {
    // Requires the Data column, a row inside the grid and a shown item that is not a category
    // note.
    return grid_->GetActiveColumn() == 1 && grid_->GetActiveRow() >= 0 &&
           grid_->GetActiveRow() < grid_->GetRowCount() && shownItem_ >= 0;
}

void CPactwrightView::DeleteActiveCell() {
    if (!CellTextActive())
        return;
    const int row = grid_->GetActiveRow();
    // The cell is cleared on screen first; if storing the empty text is refused, the refill shows
    // the stored text again.
    grid_->EraseCell(1, row);
    grid_->RedrawCell(1, row);
    std::string empty;
    if (!StoreEdit(row, empty))
        FillGrid(shownItem_); // refused: the cell shows the stored text again
}

void CPactwrightView::OnEditCopy() {
    // An open editor takes precedence over the active cell, as it does in every clipboard handler.
    if (CELEdit* editor = OpenEditor(*grid_)) {
        editor->copy();
        return;
    }
    if (!CellTextActive())
        return;
    const char* text = grid_->ReadCellText(1, grid_->GetActiveRow());
    // A cell with no text copies an empty string.
    grid_->CopyTextToClipboard(text ? text : "");
}

void CPactwrightView::OnEditCut() {
    if (CELEdit* editor = OpenEditor(*grid_)) {
        editor->cut();
        return;
    }
    if (!CellTextActive())
        return;
    // Copying comes before deleting, so the text is read before the cell is erased.
    OnEditCopy();
    DeleteActiveCell();
}

void CPactwrightView::OnEditPaste() {
    // Into the editor, the clipboard's text or, where it holds none, nothing, quietly.
    if (CELEdit* editor = OpenEditor(*grid_)) {
        platform::qt::PasteInto(*editor);
        return;
    }
    if (!CellTextActive())
        return;
    std::string text;
    // A nonzero answer means the clipboard held no text.
    if (grid_->PasteTextFromClipboard(text) != 0) {
        platform::ShowMessage("There was no Text in the clipboard");
        return;
    }
    const int row = grid_->GetActiveRow();
    // StoreEdit may turn the text into one line, and the cell then shows that stored form; if it
    // refuses, the grid is refilled from the document.
    if (!StoreEdit(row, text)) {
        FillGrid(shownItem_);
        return;
    }
    grid_->WriteCellText(1, row, text);
    grid_->RedrawCell(1, row);
}

int CPactwrightView::RemovableNumber(const char* prefix) const {
    // The device and notes have no parameters or bytes, and with no active row there is nothing to
    // remove.
    if (!shownCommand_ || grid_->GetActiveRow() < 0)
        return 0;
    const char* heading = grid_->ReadCellText(0, grid_->GetActiveRow());
    if (!heading)
        return 0;
    // Any prefix other than "Param" reads a byte number from the heading.
    return std::string_view(prefix) == "Param" ? ParamNumber(heading) : ByteNumber(heading);
}

void CPactwrightView::OnNewParam() {
    // Nothing happens unless a command is shown; this grid is refilled first, and the hint then
    // updates the other views.
    if (CCmnd* c = CommandOfItem(doc_.Protocol(), shownItem_)) {
        AddParam(*c);
        FillGrid(shownItem_);
        ItemChanged();
    }
}

void CPactwrightView::OnNewByte() {
    if (CCmnd* c = CommandOfItem(doc_.Protocol(), shownItem_)) {
        AddByte(*c);
        FillGrid(shownItem_);
        ItemChanged();
    }
}

void CPactwrightView::OnRemoveParam() {
    CCmnd* c = CommandOfItem(doc_.Protocol(), shownItem_);
    // The grid is refilled and other views told only when the number is positive and RemoveParam
    // reports success.
    if (const int k = RemovableNumber("Param"); c && k > 0 && RemoveParam(*c, k)) {
        FillGrid(shownItem_);
        ItemChanged();
    }
}

void CPactwrightView::OnRemoveByte() {
    CCmnd* c = CommandOfItem(doc_.Protocol(), shownItem_);
    if (const int k = RemovableNumber("Byte"); c && k > 0 && RemoveByte(*c, k)) {
        FillGrid(shownItem_);
        ItemChanged();
    }
}

// ---- Printing ----

bool CPactwrightView::BeginPrinting(QPrinter& printer) {
    // The old layout is dropped before the listing it was built from is replaced.
    layout_.reset();
    // One line is a seventh of an inch and one inch of the page goes unused: at 1200 dpi a line is
    // 171 dots and the page height is 1200 less than the printer's.
    lineHeight_ = printer.logicalDpiY() / 7;
    pageHeight_ = printer.height() - printer.logicalDpiY();
    bool built = true;
    {
        platform::WaitCursor wait;
        // The wait cursor lasts only while the listing is built, so it is gone before any message;
        // running out of memory leaves an empty listing and a false answer.
        try {
            listing_ = BuildListing(doc_.Protocol());
        } catch (const std::bad_alloc&) {
            listing_.clear();
            built = false;
        }
    }
    if (!built) {
        platform::ShowMessage("Could not allocate memory for print!");
        return false;
    }
    const int L = lineHeight_;
    // Font sizes follow the line height: with L = 171, the body and comment text are 136 and the
    // bold section headings 213.
    bodyFont_ = ListingFont("Courier New", L * 4 / 5, 400, false);
    sectionFont_ = ListingFont("Arial", L + L / 4, 700, false);
    commentFont_ = ListingFont("Courier New", L * 4 / 5, 400, true);
    // A line wider than the page goes on in the rows below it.
    layout_.emplace(listing_, lineHeight_, pageHeight_,
                    ListingFitFor(printer, printer.width(), bodyFont_, sectionFont_, commentFont_));
    return true;
}

int CPactwrightView::PaginateListing(QPainter* dc, int page, int lastPage) {
    // Before BeginPrinting, or after it failed, there are no pages.
    if (!layout_)
        return 0;
    const int pages = layout_->Pages();
    // A null dc only counts pages; callers use this to learn the last page before any drawing.
    if (dc) {
        dc->setFont(bodyFont_);
        layout_->DrawPage(page, [&](const ListingLine& line) {
            // Each line gets the font for its style, and the body font is set back afterwards for
            // the next line.
            dc->setFont(line.style == ListingLine::Section   ? sectionFont_
                        : line.style == ListingLine::Comment ? commentFont_
                                                             : bodyFont_);
            platform::qt::DrawTextTop(*dc, 0, line.y, ToQString(std::string(line.text)), 0x000000);
            dc->setFont(bodyFont_);
        });
    }
    // Header and footer bands are drawn only on pages that exist and only with a paint device;
    // they show the description, the page number out of lastPage, the author and the print date.
    if (dc && page >= 1 && page <= pages && dc->device()) {
        const CProtocol& p = doc_.Protocol();
        platform::qt::DrawPageBands(*dc, PrintHeaderFont(*dc->device()),
                                    {ToQString(p.m_strDescription),
                                     QStringLiteral("Protocol Listing"),
                                     QStringLiteral("Page %1 of %2").arg(page).arg(lastPage),
                                     QStringLiteral("Brevant Velmora"), ToQString(p.m_strAuthor),
                                     ToQString(PrintDateText())});
    }
    return pages;
}

void CPactwrightView::RenderJob(QPrinter& printer, int lastPage) {
    // PrintPages calls the lambda once per page, passing the same lastPage each time so every band
    // gives the same total.
    platform::qt::PrintPages(printer, lastPage, [this, lastPage](QPainter& painter, int page) {
        PaginateListing(&painter, page, lastPage);
    });
}

void CPactwrightView::PrintListing() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ToQString(doc_.GetTitle()));
    // Without print services there is no printer dialog, and the printer is used as constructed.
    if (services_.printing) {
        views::SetUpPrinter(*services_.printing, printer);
        if (!views::AskPrinter(*services_.printing, printer, this, true))
            return;
    }
    if (BeginPrinting(printer))
        RenderJob(printer, PaginateListing(nullptr, 0, 0));
    // The layout is dropped before the listing it was built from, whether or not the job ran.
    layout_.reset();
    listing_.clear();
}

void CPactwrightView::PrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ToQString(doc_.GetTitle()));
    if (services_.printing)
        views::SetUpPrinter(*services_.printing, printer);
    // Each rendering lays the listing out for the printer it is given.
    auto render = [this](QPrinter& target) {
        if (BeginPrinting(target))
            RenderJob(target, PaginateListing(nullptr, 0, 0));
    };
    // A preview hook in the print services replaces the standard dialog.
    if (services_.printing && services_.printing->preview) {
        services_.printing->preview(this, render);
    } else {
        QPrintPreviewDialog dialog(&printer, this);
        // Two pages side by side, once the dialog has set its own view up.
        if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
            QTimer::singleShot(0, preview, [preview] {
                preview->setViewMode(QPrintPreviewWidget::FacingPagesView);
                preview->fitInView();
            });
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
                [&render](QPrinter* target) { render(*target); });
        dialog.exec();
    }
    layout_.reset();
    listing_.clear();
}

void CPactwrightView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The grid always fills the view.
    grid_->setGeometry(rect());
    // Columns as the last fit made them fit again at the new size: a window opened small and
    // then maximised shows what the small one cut off. Widths the user set stay.
    if (gridCreated_ && ColumnWidths() == fitted_) {
        FitColumns();
        grid_->RepaintAll();
    }
}

void CPactwrightView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Focus given to the view passes straight to the grid, so keys reach the cells.
    grid_->setFocus();
}

} // namespace pactwright
