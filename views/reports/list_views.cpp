/*
 * Each view here fills a list box with lines of text. CDatView writes the image's size and
 * checksum lines from DatViewLines, and it can add more lines later through AddLine. CDatHexView
 * writes the byte dump from HexDumpLines in a fixed-pitch font. In OnInitialUpdate each view first
 * sizes and titles its own frame through PlaceFrame. CDatView then calls its `shown` callback
 * through a zero-delay timer, so the main frame acts only after the view is up.
 */
#include "views/reports/list_views.h"

#include "platform/qt/mdi_template.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "views/reports/compile_view.h"
#include "views/reports/popup_dialog.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

using platform::qt::FromQString;
using platform::qt::ToQString;

VL_CListView::VL_CListView(QWidget* parent) : QWidget(parent), list_(new QListWidget(this)) {
    list_->setObjectName(QStringLiteral("ctl_101"));
    list_->setSortingEnabled(false);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    // Focus given to the view passes on to the list, so keys reach the lines.
    setFocusProxy(list_);
}

void VL_CListView::ClearLines() {
    list_->clear();
    repaint();
}

void VL_CListView::AppendLine(const std::string& text) {
    list_->addItem(ToQString(text));
}

std::vector<std::string> VL_CListView::Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < list_->count(); ++i)
        lines.push_back(FromQString(list_->item(i)->text()));
    return lines;
}

std::vector<std::string> DatViewLines(std::size_t length, std::uint16_t checksum, bool valid) {
    char text[64];
    std::vector<std::string> lines;
    std::snprintf(text, sizeof text, "The Size is %zu", length);
    lines.emplace_back(text);
    if (valid) {
        // The checksum shows as four upper-case hex digits, so 0x1A2B reads "1A2B".
        std::snprintf(text, sizeof text, "The Checksum is %4.4X", unsigned(checksum));
        lines.emplace_back(text);
        lines.emplace_back("The Checksum passed validation");
    } else {
        // Both branches add two lines, so the fixed text below starts on the same line whether or
        // not the file is valid.
        lines.emplace_back();
        lines.emplace_back("This file IS NOT a valid DAT file!");
    }
    lines.emplace_back();
    lines.emplace_back("The DAT file is the compiled KSF Script. It is saved to disk");
    lines.emplace_back("whenever you compile. You can download it to a Show Controller,");
    lines.emplace_back("and can also retrieve it from the Show Controller.");
    lines.emplace_back("By using the checksum and size information you can compare");
    lines.emplace_back("different DAT files to determine which is currently");
    lines.emplace_back("loaded into your show controller.");
    lines.emplace_back();
    return lines;
}

std::vector<std::string> HexDumpLines(const std::vector<std::uint8_t>& image) {
    std::vector<std::string> lines{"This is a Hexadecimal/ASCII dump of the compiled DAT file", ""};
    const std::size_t length = image.size();
    char cell[8];
    for (std::size_t o = 0; o < length; o += 16) {
        // The offset keeps only its low 16 bits, so a byte at 0x10000 is labelled 0000 again.
        std::snprintf(cell, sizeof cell, "%4.4X: ", unsigned(o & 0xFFFF));
        std::string line = cell;
        // Each half is eight "XX " cells; a byte past the end takes three blanks, so the bar of a
        // short last row lines up with the rows above.
        for (std::size_t half = 0; half < 16; half += 8) {
            for (std::size_t i = o + half; i < o + half + 8; ++i) {
                if (i < length) {
                    std::snprintf(cell, sizeof cell, "%2.2X ", unsigned(image[i]));
                    line += cell;
                } else {
                    line += "   ";
                }
            }
            line += ' ';
        }
        // Worked width: 6 for "0000: ", plus 48 for the cells, plus 2 for the half blanks, less
        // this one, plus "| " gives 57; 16 characters and " |" then make 75.
        line.pop_back(); // one blank between the halves, none before the bar
        line += "| ";
        for (std::size_t i = o; i < o + 16; ++i) {
            if (i >= length) {
                line += ' ';
                continue;
            }
            const std::uint8_t b = image[i];
            // Bytes outside these two ranges show as a dot.
            const bool shown = (b >= 0x20 && b <= 0x7F) || (b >= 0xA1 && b <= 0xFE);
            line += shown ? char(b) : '.';
        }
        line += " |";
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

// Moves the view's frame to the top left of the area and gives it its size.
void PlaceFrame(platform::qt::MdiChildFrame* frame, int width, int height,
                const std::string& title) {
    if (!frame)
        return;
    QSize size(width, height);
    // The size is clipped to the area's viewport, so a small area never gets a frame larger than
    // itself.
    if (QMdiArea* area = frame->mdiArea())
        size = size.boundedTo(area->viewport()->size()); // never past the area, at any scale
    frame->setGeometry(QRect(QPoint(0, 0), size));
    frame->setWindowTitle(ToQString(title));
}

} // namespace

CDatView::CDatView(std::function<void(CDatDoc&)> shown, QWidget* parent)
    : VL_CListView(parent), shown_(std::move(shown)) {
    // The lines never stay highlighted.
    connect(&List(), &QListWidget::itemSelectionChanged, this, [this] {
        // clearSelection raises this signal again, and the check makes that second call do
        // nothing.
        if (!List().selectedItems().isEmpty())
            List().clearSelection();
    });
}

void CDatView::OnInitialUpdate() {
    auto* doc = dynamic_cast<CDatDoc*>(GetDocument());
    // If the document is not a CDatDoc, the title is empty and ShowImage still empties the list.
    PlaceFrame(Frame(), 600, 400, doc ? doc->GetTitle() : std::string());
    ShowImage();
    if (!doc)
        return;
    if (shown_) {
        // Asked of the main frame once this view is up; the document is this view's own.
        QPointer<CDatView> self(this);
        // The zero-delay timer runs after the current event returns. The QPointer drops the call
        // if the view is gone by then, and the document is looked up again at that time.
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            if (auto* d = dynamic_cast<CDatDoc*>(self->GetDocument()))
                self->shown_(*d);
        });
    }
}

void CDatView::ShowImage() {
    ClearLines();
    if (auto* doc = dynamic_cast<CDatDoc*>(GetDocument()))
        for (const std::string& line :
             DatViewLines(doc->FileSize(), doc->StoredChecksum(), doc->ChecksumValid()))
            AddLine(line);
}

void CDatView::AddLine(const std::string& text) {
    AppendLine(text);
    // Each line is painted as it arrives, so a log written during a long transfer shows at once.
    repaint();
}

CDatHexView::CDatHexView(QWidget* parent) : VL_CListView(parent) {}

void CDatHexView::OnInitialUpdate() {
    auto* doc = dynamic_cast<CDatDoc*>(GetDocument());
    PlaceFrame(Frame(), 640, 400, doc ? doc->GetTitle() : std::string());
    ClearLines();
    // A fixed-pitch font keeps the hex columns and the bars aligned.
    List().setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FillDump();
}

void CDatHexView::FillDump() {
    auto* doc = dynamic_cast<CDatDoc*>(GetDocument());
    if (!doc)
        return;
    platform::WaitCursor wait;
    QStringList items;
    for (const std::string& line : HexDumpLines(doc->Image()))
        items << ToQString(line);
    // All lines are added in one call rather than item by item.
    List().addItems(items);
}
