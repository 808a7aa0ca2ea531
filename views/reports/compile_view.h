// The compile view: one script's compile, download and archive messages, one grid row each,
// in the writers' colours. A double click leads to what the message names (a resource row, a
// sequence, an event or its parameter) and shows the message again in the compiler error
// dialog. The column headings sort the rows.
#pragma once

#include "compiler/diagnostics.h"
#include "views/common/vl_view.h"
#include "views/gridbase/sorting_cel.h"

#include <functional>
#include <string>
#include <string_view>

class CCompileView;
class QScrollBar;

namespace platform::qt {
class ViewRegistry;
}

// The cells of the message column: their text drawn moved left by `shift` pixels, so that the
// rest of a line longer than the column comes into sight.
class MessageCellType : public CELCellType {
public:
    void Draw(QPainter& p, const QRect& rect, int column, int row, CELCell& cell, int selected,
              bool current) override;

    int shift = 0;
};

class CompileCel : public SortingCel {
public:
    explicit CompileCel(CCompileView& view);

    // The type of the message column's cells and its number in the grid.
    MessageCellType& MessageType() { return messageType_; }
    int MessageTypeNumber() const { return messageTypeNumber_; }

    void NotifyCellLeftClick(int column, int row, int down, const QRect& rect, const QPoint& point,
                             int processed) override;
    void NotifyCellDoubleClick(int column, int row, const QRect& rect, const QPoint& point,
                               int processed) override;
    void NotifySideHeadingLeftClick(int column, int row, int down, const QRect& rect,
                                    const QPoint& point, int processed) override;
    void NotifySideHeadingDoubleClick(int column, int row, const QRect& rect, const QPoint& point,
                                      int processed) override;

private:
    void CloseErrorDialog();

    CCompileView& view_;
    MessageCellType messageType_;
    int messageTypeNumber_ = 0;
};

class CCompileView : public CVLView, public CompileMessageSink {
public:
    CCompileView(CVLDoc& doc, ViewServices& services, QWidget* parent = nullptr);
    const char* ViewClassName() const override { return "CCompileView"; }
    void OnInitialUpdate() override;

    void ClearMessages() override;
    void AddMessage(const std::string& text, int kind, int resource, int event, int param,
                    std::int32_t colour) override;

    // The message of the active row: checked against the script, then the error dialog and
    // the view it names.
    void GoToMessage();
    void ShowResourceView(int kind);
    void SelectResourceRow(int kind, int index);
    void ShowSequenceList();
    void SelectSequenceRow(int index);
    void ShowEventView(int sequence);
    void SelectEventCell(int sequence, int event, int param);

    CompileCel& Cel() { return *cel_; }
    std::string FrameTitle() const;
    // The sideways scroll of the message column: it reaches the end of the longest line and
    // shows while a line is longer than the column.
    QScrollBar* LineScrollBar() const { return lineBar_; }

protected:
    void OnDraw() override;
    // The title follows the script's name at once, shown or not.
    void OnUpdate(platform::View* sender, long hint, void* object) override;
    void resizeEvent(QResizeEvent* event) override;
    // The corners beside the line bar, which neither the grid nor the bar covers.
    void paintEvent(QPaintEvent* event) override;

private:
    // The pixels a message's line takes in the message column, its margins included.
    int LineWidth(const std::string& text) const;
    // The message column takes the room the other columns leave in the window (never less than
    // its first width), and the scroll bar the rest of the longest line.
    void LayOutMessages();

    CompileCel* cel_;
    QScrollBar* lineBar_;
    int messageWidth_ = 0; // the message column's first width
    int longest_ = 0;      // the widest line's LineWidth
};
