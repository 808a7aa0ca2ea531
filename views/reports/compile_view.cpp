#include "views/reports/compile_view.h"

#include "platform/paths.h"
#include "platform/qt/colors.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/qt/window_focus.h"
#include "platform/ui_services.h"
#include "script/view_kind.h"
#include "views/reports/cmp_error_dlg.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kHeadings[5] = {"Compiler Message", "Error", "Seq/Res", "Event", "Param"};
constexpr int kWidths[5] = {540, 50, 50, 50, 50};

struct ResourceKind {
    int message; // the message kind that names a resource of this kind
    const ViewKind& view;
    const char* label;
    bool oneBased; // the first line shows the index plus 1
};

const ResourceKind* ResourceKindOf(int kind) {
    static const ResourceKind kKinds[] = {
        {2, kInputKind, "Input", false},         {3, kOutputKind, "Output", false},
        {4, kFlagKind, "Flag", false},           {5, kVarKind, "Variable", false},
        {6, kPortKind, "Port", false},           {7, kDataStringKind, "Data String", true},
        {8, kLcdStringKind, "LCD String", true},
    };
    for (const ResourceKind& resource : kKinds)
        if (resource.message == kind)
            return &resource;
    return nullptr;
}

// A row shows one line: the line breaks of a message (a remark above the compile's summary, a
// caution's list of scripts) become blanks, so that the whole text shows and is measured as it
// is drawn.
std::string OneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text)
        if (c == '\n')
            line += ' ';
        else if (c != '\r')
            line += c;
    return line;
}

std::string Number(const char* format, int value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A cell's number, -1 for the blank of "none".
int CellNumber(CELCtrl& grid, int column, int row) {
    const char* text = grid.ReadCellText(column, row);
    if (!text || std::strcmp(text, " ") == 0 || *text == '\0')
        return -1;
    return std::atoi(text);
}

// How many of a resource kind the script has.
int ResourceCount(const CVLDoc& doc, int kind) {
    const CProduct* product = doc.m_pProduct.get();
    switch (kind) {
    case 2:
        return product ? product->m_wInputs : 0;
    case 3:
        return product ? product->m_wOutputs : 0;
    case 4:
        return product ? product->m_wFlags : 0;
    case 5:
        return product ? product->m_wVars : 0;
    case 6:
        return product ? product->m_wPorts : 0;
    case 7:
        return static_cast<int>(doc.m_poDataStrList.size());
    case 8:
        return static_cast<int>(doc.m_poLcdStrList.size());
    default:
        return 0;
    }
}

platform::View* FirstViewOf(const CVLDoc& doc, const ViewKind* kind) {
    for (platform::View* view : doc.Views())
        if (kind && KindOf(*view) == kind)
            return view;
    return nullptr;
}

// Moves the active cell of a table view's grid, then brings the main window forward.
void MoveCellIn(platform::View* view, int column, int row, QWidget* self) {
    auto* table = dynamic_cast<CVLView*>(view);
    if (!table || !table->Grid())
        return;
    VLCELCtrl& grid = *table->Grid();
    grid.ClearBlockSelection();
    grid.RepaintAll();
    grid.MoveActiveCell(column, row);
    if (QWidget* main = self->window())
        platform::qt::ActivateWithinProgram(*main);
}

} // namespace

// ---- MessageCellType ----

void MessageCellType::Draw(QPainter& p, const QRect& rect, int column, int row, CELCell& cell,
                           int selected, bool current) {
    if (printing || shift <= 0 || row < 0) {
        CELCellType::Draw(p, rect, column, row, cell, selected, current);
        return;
    }
    const QRect inner = DrawEdges(p, rect, cell);
    p.save();
    p.setClipRect(inner, Qt::IntersectClip);
    DrawText(p, inner.adjusted(-shift, 0, 0, 0), cell, selected, current, 0);
    p.restore();
}

// ---- CompileCel ----

CompileCel::CompileCel(CCompileView& view) : view_(view) {
    // The compile grid has no appending row: its last row is a message.
    SetLastRowIsRecord(true);
    messageTypeNumber_ = AddCellType(&messageType_);
}

void CompileCel::CloseErrorDialog() {
    view_.Doc().CloseCompileErrorDialog();
}

void CompileCel::NotifyCellLeftClick(int, int, int down, const QRect&, const QPoint&, int) {
    if (down)
        CloseErrorDialog();
}

void CompileCel::NotifySideHeadingLeftClick(int, int row, int down, const QRect&, const QPoint&,
                                            int) {
    if (!down)
        return;
    CloseErrorDialog();
    if (row < 0 || row >= GetRowCount() - 1)
        return;
    ClearBlockSelection();
    RepaintAll();
    MoveActiveCell(0, row);
    SelectBlock(0, row, 2, row);
}

void CompileCel::NotifyCellDoubleClick(int, int row, const QRect&, const QPoint&, int) {
    if (row < 0 || row >= GetRowCount())
        return;
    MoveActiveCell(0, row);
    SelectBlock(0, row, 4, row);
    view_.GoToMessage();
}

void CompileCel::NotifySideHeadingDoubleClick(int column, int row, const QRect& rect,
                                              const QPoint& point, int processed) {
    NotifyCellDoubleClick(column, row, rect, point, processed);
}

// ---- CCompileView ----

CCompileView::CCompileView(CVLDoc& doc, ViewServices& services, QWidget* parent)
    : CVLView(doc, services, parent), cel_(new CompileCel(*this)),
      lineBar_(new QScrollBar(Qt::Horizontal, this)) {
    CreateGrid(cel_);
    lineBar_->setObjectName(QStringLiteral("messageScrollBar"));
    lineBar_->setFocusPolicy(Qt::NoFocus);
    lineBar_->hide();
    connect(lineBar_, &QScrollBar::valueChanged, this, [this](int value) {
        cel_->MessageType().shift = value;
        cel_->RepaintAll();
    });
}

void CCompileView::OnInitialUpdate() {
    CELCell cell;
    cel_->FetchGridDefault(cell);
    cell.SetEdgeStyle(1);
    cell.SetEditLocked(true);
    cel_->StoreGridDefault(cell);
    cel_->SetColumnCount(5, false);
    cell.SetCellType(cel_->MessageTypeNumber());
    cel_->StoreColumnDefault(0, cell);
    for (int c = 1; c < 5; ++c) {
        CELCell plain;
        cel_->FetchGridDefault(plain);
        cel_->StoreColumnDefault(c, plain);
    }
    cel_->SetRowCount(0, false);
    // A narrow column is as wide as its heading; the message column gives up what they take,
    // and the vertical scroll bar's width (a log soon has more rows than the window shows), so
    // that the columns still fit the window's default width.
    const QFontMetrics metrics(cel_->font());
    int widths[5];
    int extra = cel_->Info().vScrollWidth;
    for (int c = 1; c < 5; ++c) {
        widths[c] = std::max(kWidths[c], metrics.horizontalAdvance(QLatin1String(kHeadings[c])) +
                                             2 * metrics.averageCharWidth());
        extra += widths[c] - kWidths[c];
    }
    widths[0] =
        std::max(metrics.horizontalAdvance(QLatin1String(kHeadings[0])), kWidths[0] - extra);
    for (int c = 0; c < 5; ++c) {
        cel_->WriteCellText(c, -1, kHeadings[c]);
        cel_->ResizeColumn(c, widths[c]);
    }
    messageWidth_ = widths[0];
    // The font may have changed: the lines shown are measured again.
    longest_ = 0;
    for (int row = 0; row < cel_->GetRowCount(); ++row) {
        std::string text;
        cel_->CopyCellText(0, row, text);
        longest_ = std::max(longest_, LineWidth(text));
    }
    cel_->RepaintAll();
    OnDraw();
}

int CCompileView::LineWidth(const std::string& text) const {
    const CELGridInfo& info = cel_->Info();
    const QFont& font = info.defaultFont ? *info.defaultFont : cel_->font();
    const QString line = platform::qt::ToQString(text);
    int width = QFontMetrics(font).horizontalAdvance(line);
    // On a scaled screen the text is laid out in device pixels, each glyph rounded there: the
    // line drawn can be wider than its width measured at the logical size.
    const qreal ratio = cel_->devicePixelRatioF();
    if (ratio > 1.0) {
        QFont device = font;
        if (font.pixelSize() > 0)
            device.setPixelSize(qRound(font.pixelSize() * ratio));
        else
            device.setPointSizeF(font.pointSizeF() * ratio);
        const qreal drawn = QFontMetricsF(device).horizontalAdvance(line) / ratio;
        width = std::max(width, static_cast<int>(std::ceil(drawn)));
    }
    return width + 2 * info.textMargin + 1;
}

void CCompileView::resizeEvent(QResizeEvent* event) {
    CVLView::resizeEvent(event);
    LayOutMessages();
}

void CCompileView::paintEvent(QPaintEvent* event) {
    CVLView::paintEvent(event);
    if (lineBar_->isHidden())
        return;
    // The view is opaque for the grid that fills it: what the bar leaves beside itself, below
    // the row headings and below the vertical bar, would keep whatever was drawn there before.
    QRegion corners(rect());
    corners -= cel_->geometry();
    corners -= lineBar_->geometry();
    QPainter painter(this);
    const QColor face =
        platform::qt::ToQColor(platform::qt::GetSysColor(platform::qt::COLOR_BTNFACE));
    for (const QRect& corner : corners & event->region())
        painter.fillRect(corner, face);
}

void CCompileView::LayOutMessages() {
    if (messageWidth_ <= 0)
        return; // before the initial update
    const CELGridInfo& info = cel_->Info();
    // The room of the cells, less a vertical bar whether it shows or not, so that the message
    // column keeps its width while the log grows.
    int others = 0;
    for (int c = 1; c < cel_->GetColumnCount(); ++c)
        others += cel_->GetColumnWidth(c);
    const int room = width() - info.sideHeadingWidth - info.vScrollWidth;
    const int column = std::max(messageWidth_, room - others);
    if (cel_->GetColumnWidth(0) != column)
        cel_->ResizeColumn(0, column);
    // In a window narrower than the column the line ends where the window does.
    const int shown = std::max(1, std::min(column, room));
    const int rest = std::max(0, longest_ - shown);
    lineBar_->setRange(0, rest);
    lineBar_->setPageStep(shown);
    lineBar_->setSingleStep(std::max(1, QFontMetrics(cel_->font()).averageCharWidth() * 4));
    const int barHeight = rest > 0 ? lineBar_->sizeHint().height() : 0;
    const QRect grid(0, 0, width(), std::max(0, height() - barHeight));
    if (cel_->geometry() != grid)
        cel_->setGeometry(grid);
    const bool barWasShown = !lineBar_->isHidden();
    if (barHeight > 0) {
        lineBar_->setGeometry(info.sideHeadingWidth, grid.height(),
                              std::max(0, width() - info.sideHeadingWidth - info.vScrollWidth),
                              barHeight);
        lineBar_->show();
    } else {
        lineBar_->hide();
    }
    if (barWasShown != (barHeight > 0))
        update(); // the corners beside the bar come or go
    cel_->MessageType().shift = lineBar_->value();
}

std::string CCompileView::FrameTitle() const {
    const CVLDoc& doc = Doc();
    return "Compilation of " + doc.GetScriptName() +
           " - Double Left or Right Click Column Header to Sort Up or Down";
}

void CCompileView::OnUpdate(platform::View* sender, long hint, void* object) {
    OnDraw();
    CVLView::OnUpdate(sender, hint, object);
}

void CCompileView::OnDraw() {
    const std::string title = FrameTitle();
    if (Frame() && platform::qt::FromQString(Frame()->windowTitle()) != title)
        SetFrameTitle(title);
}

void CCompileView::ClearMessages() {
    cel_->SetRowCount(0);
    longest_ = 0;
    LayOutMessages();
    repaint();
    cel_->repaint();
}

void CCompileView::AddMessage(const std::string& message, int kind, int resource, int event,
                              int param, std::int32_t colour) {
    const std::string text = OneLine(message);
    const int row = cel_->GetRowCount();
    cel_->SetRowCount(row + 1);
    cel_->WriteCellText(-1, row, Number("%2.2d", row));
    cel_->WriteCellText(0, row, text.empty() ? std::string(" ") : text);
    cel_->WriteCellText(1, row, kind == 0 ? std::string(" ") : Number("%d", kind));
    cel_->WriteCellText(2, row, resource == -1 ? std::string(" ") : Number("%d", resource + 1));
    cel_->WriteCellText(3, row, event == -1 ? std::string(" ") : Number("%d", event + 1));
    cel_->WriteCellText(4, row, param == -1 ? std::string(" ") : Number("%d", param + 1));
    // A line longer than any before lengthens the message column's scroll.
    const int needed = LineWidth(text);
    if (needed > longest_) {
        longest_ = needed;
        LayOutMessages();
    }
    const COLORREF shown = colour == -1 ? 0x000000 : static_cast<COLORREF>(colour);
    for (int c = 0; c < 5; ++c)
        cel_->WriteCellTextColour(c, row, shown);
    cel_->MoveActiveRow(row);
}

void CCompileView::GoToMessage() {
    CVLDoc& doc = Doc();
    const int row = cel_->GetActiveRow();
    if (row < 0 || row >= cel_->GetRowCount())
        return;
    const int kind = CellNumber(*cel_, 1, row);
    const int resource = CellNumber(*cel_, 2, row) < 0 ? -1 : CellNumber(*cel_, 2, row) - 1;
    const int event = CellNumber(*cel_, 3, row) < 0 ? -1 : CellNumber(*cel_, 3, row) - 1;
    const int param = CellNumber(*cel_, 4, row) < 0 ? -1 : CellNumber(*cel_, 4, row) - 1;
    std::string text;
    cel_->CopyCellText(0, row, text);

    // Everything the row names must exist in the script as it is now; a row left from before
    // an edit does nothing.
    if (kind < 1 || kind > 11)
        return;
    const CSeq* sequence = nullptr;
    if (kind >= 2 && kind <= 8) {
        if (resource < 0 || resource >= ResourceCount(doc, kind))
            return;
    } else if (kind >= 9) {
        if (resource < 0 || resource >= static_cast<int>(doc.m_poSeqList.size()))
            return;
        sequence = doc.m_poSeqList[resource].get();
        if (kind >= 10 && (event < 0 || event >= static_cast<int>(sequence->m_poEventList.size())))
            return;
        if (kind == 11 && (param < 0 || param > 3))
            return;
    }

    doc.CloseCompileErrorDialog();
    auto* dialog = new CCmpErrorDlg(doc, window()); // owned through the script's handle
    doc.m_pCompileErrorDlg = std::make_unique<CmpErrorDlgHandle>(dialog);

    if (kind == 1) {
        dialog->SetLocationLine(kUnitMessageDialogTitle);
        dialog->SetMessageText(text);
        dialog->CreateModeless();
        return;
    }
    if (const ResourceKind* resourceKind = ResourceKindOf(kind)) {
        dialog->SetLocationLine(std::string(resourceKind->label) + ": " +
                                Number("%d", resource + (resourceKind->oneBased ? 1 : 0)));
        dialog->SetMessageText(text);
        dialog->CreateModeless();
        ShowResourceView(kind);
        SelectResourceRow(kind, resource);
        return;
    }
    dialog->SetLocationLine("Sequence: " + sequence->m_strName);
    if (kind == 10)
        dialog->SetEventLine(Number("Event: %d", event + 1));
    if (kind == 11) {
        char line[64];
        std::snprintf(line, sizeof line, "Event: %d, Parameter: %d", event + 1, param + 1);
        dialog->SetEventLine(line);
        if (text.size() > 7)
            text.erase(0, 6);
        text = "Error: " + text;
    }
    dialog->SetMessageText(text);
    dialog->CreateModeless();
    ShowSequenceList();
    SelectSequenceRow(resource);
    if (kind >= 10) {
        ShowEventView(resource);
        SelectEventCell(resource, event, kind == 11 ? param : -1);
    }
}

void CCompileView::ShowResourceView(int kind) {
    CVLDoc& doc = Doc();
    const ResourceKind* resourceKind = ResourceKindOf(kind);
    if (!resourceKind)
        return;
    Services().OpenView(doc, resourceKind->view, nullptr);
}

void CCompileView::SelectResourceRow(int kind, int index) {
    CVLDoc& doc = Doc();
    const ResourceKind* resourceKind = ResourceKindOf(kind);
    if (!resourceKind)
        return;
    MoveCellIn(FirstViewOf(doc, &resourceKind->view), 1, index, this);
}

void CCompileView::ShowSequenceList() {
    Services().OpenView(Doc(), kSequenceListKind, nullptr);
}

void CCompileView::SelectSequenceRow(int index) {
    MoveCellIn(FirstViewOf(Doc(), &kSequenceListKind), 1, index, this);
}

void CCompileView::ShowEventView(int sequence) {
    CVLDoc& doc = Doc();
    if (sequence < 0 || sequence >= static_cast<int>(doc.m_poSeqList.size()))
        return;
    Services().OpenView(doc, kEventEditorKind, doc.m_poSeqList[sequence].get());
}

void CCompileView::SelectEventCell(int sequence, int event, int param) {
    CVLDoc& doc = Doc();
    if (sequence < 0 || sequence >= static_cast<int>(doc.m_poSeqList.size()))
        return;
    const std::string& name = doc.m_poSeqList[sequence]->m_strName;
    MoveCellIn(EventEditorOf(doc, name), param == -1 ? 3 : param + 4, event, this);
}
