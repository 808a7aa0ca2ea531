// The edit keys in a field of a window the main window owns (the Find and Replace dialogs, the
// event window's Timecode Start, a cell being typed into, the help window's text) act on that
// field: what they cut, copy, paste, select, undo and redo is the field's text, never the
// script's sequences or events behind it. The frame's own keys still work from there.
#include "app/command_ids.h"
#include "controls/commandbars/control_combo_edit.h"
#include "controls/grid/cel_parts.h"
#include "platform/qt/command_target.h"
#include "platform/qt/help.h"
#include "platform/qt/mdi_view.h"
#include "script/sequence.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "tests/app/gui/main_window_fixture.h"
#include "views/common/vl_view.h"
#include "views/gridbase/vl_cel_ctrl.h"
#include "views/sequences/frames/event_frames.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;

// Keys pressed in a field that holds "Button", the cursor at its end, "Fan" on the clipboard.
struct Step {
    const char* name;
    Keys keys;
    const char* field;     // the field's text after them
    const char* clipboard; // the clipboard's text after them
};

const Step kSteps[] = {
    {"Ctrl+A Ctrl+X",
     {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier}},
     "",
     "Button"},
    {"Ctrl+A Shift+Delete",
     {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ShiftModifier}},
     "",
     "Button"},
    {"Ctrl+A Ctrl+C",
     {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}},
     "Button",
     "Button"},
    {"Ctrl+A Ctrl+Insert",
     {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}},
     "Button",
     "Button"},
    {"Ctrl+V", {{Qt::Key_V, Qt::ControlModifier}}, "ButtonFan", "Fan"},
    {"Shift+Insert", {{Qt::Key_Insert, Qt::ShiftModifier}}, "ButtonFan", "Fan"},
    {"X Ctrl+Z Ctrl+Y",
     {{Qt::Key_X, {}}, {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Y, Qt::ControlModifier}},
     "Buttonx",
     "Fan"},
    {"Home Delete", {{Qt::Key_Home, {}}, {Qt::Key_Delete, {}}}, "utton", "Fan"},
    {"End Backspace", {{Qt::Key_End, {}}, {Qt::Key_Backspace, {}}}, "Butto", "Fan"},
};

enum class Field { Find, ReplaceWhat, ReplaceWith, TimecodeStart, SequenceCell };

struct EditKeys : guitest::MainWindowFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindow([this](CVLFrame&) { ScriptUi(); }, true));
        doc = OpenScript();
        ASSERT_NE(doc, nullptr);
        QCoreApplication::processEvents();
    }
    CVLView* SequenceList() const {
        for (platform::View* view : doc->Views())
            if (KindOf(*view) == &kSequenceListKind)
                return dynamic_cast<CVLView*>(view);
        return nullptr;
    }
    // What the keys must leave alone: each sequence's name and events.
    std::vector<std::string> Script() const {
        std::vector<std::string> shape;
        for (const auto& seq : doc->m_poSeqList)
            shape.push_back(seq->m_strName + " " + std::to_string(seq->m_poEventList.size()));
        return shape;
    }
    static void Focus(QWidget& field) {
        QApplication::setActiveWindow(field.window());
        field.setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents(); // a field of the bars selects its text once focused
        ASSERT_TRUE(field.hasFocus());
    }
    // The field with the focus, in its window.
    QWidget* Open(Field which) {
        CVLView* list = SequenceList();
        if (!list)
            return nullptr;
        VLCELCtrl& cel = *list->Grid();
        switch (which) {
        case Field::Find:
            window->RouteCommand(vl_ids::kEditFind);
            return cel.FindDialog() ? cel.FindDialog()->findEdit : nullptr;
        case Field::ReplaceWhat:
        case Field::ReplaceWith:
            window->RouteCommand(vl_ids::kEditReplace);
            if (!cel.FindDialog())
                return nullptr;
            return which == Field::ReplaceWhat ? cel.FindDialog()->findEdit
                                               : cel.FindDialog()->replaceEdit;
        case Field::TimecodeStart: {
            window->Services().OpenView(*doc, kEventEditorKind, doc->m_poSeqList[0].get());
            QMdiSubWindow* active = window->MdiArea()->activeSubWindow();
            for (QWidget* w : active ? active->findChildren<QWidget*>() : QList<QWidget*>())
                if (auto* bars = dynamic_cast<CEvntMDIChildWnd*>(w))
                    return bars->StartEdit() ? bars->StartEdit()->GetEditWindow() : nullptr;
            return nullptr;
        }
        case Field::SequenceCell: {
            // A comment being typed into.
            QRect rect;
            int column = 4, row = 0;
            cel.GetCellRect(column, row, rect);
            QTest::mouseClick(cel.CellArea(), Qt::LeftButton, {}, rect.center());
            QTest::keyClicks(cel.CellArea(), "B");
            return cel.IsEditing() ? cel.Editor() : nullptr;
        }
        }
        return nullptr;
    }
    static QString Text(QWidget& field) {
        if (auto* line = qobject_cast<QLineEdit*>(&field))
            return line->text();
        return static_cast<QPlainTextEdit&>(field).toPlainText();
    }
    static void SetText(QWidget& field, const QString& text) {
        if (auto* line = qobject_cast<QLineEdit*>(&field)) {
            line->setText(text);
            line->end(false);
            return;
        }
        auto& plain = static_cast<QPlainTextEdit&>(field);
        plain.setPlainText(text);
        plain.moveCursor(QTextCursor::End);
    }

    CVLDoc* doc = nullptr;
};

// Each field, each key: the field's text and the clipboard as the key leaves them, the script
// as it was; Ctrl+S, a key of the frame's that no field takes, still saves from the dialogs'
// fields and the bar's.
TEST_F(EditKeys, TheFieldsKeysActOnTheFieldAndTheFramesKeysStillWork) {
    const std::pair<Field, const char*> fields[] = {
        {Field::Find, "Find"},
        {Field::ReplaceWhat, "Replace, Find what"},
        {Field::ReplaceWith, "Replace, Replace with"},
        {Field::SequenceCell, "sequence list, a cell being typed into"},
        {Field::TimecodeStart, "event window, Timecode Start"},
    };
    for (const auto& [which, name] : fields) {
        SCOPED_TRACE(name);
        QWidget* field = Open(which);
        ASSERT_NE(field, nullptr);
        ASSERT_NO_FATAL_FAILURE(Focus(*field));
        const std::vector<std::string> script = Script();
        const bool modified = doc->IsModified();
        for (const Step& step : kSteps) {
            SCOPED_TRACE(step.name);
            SetText(*field, QStringLiteral("Button"));
            QApplication::clipboard()->setText(QStringLiteral("Fan"));
            for (const auto& [key, mods] : step.keys)
                QTest::keyClick(field, key, mods);
            QCoreApplication::processEvents();
            ASSERT_TRUE(field->hasFocus());
            EXPECT_EQ(Text(*field).toStdString(), step.field);
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), step.clipboard);
            EXPECT_EQ(Script(), script);
            EXPECT_EQ(doc->IsModified(), modified);
        }
        if (which == Field::SequenceCell) {
            QTest::keyClick(field, Qt::Key_Escape);
            continue;
        }
        doc->SetModifiedFlag(true);
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(doc->IsModified()) << "Ctrl+S did not save";
        if (which != Field::TimecodeStart)
            field->window()->close();
        QCoreApplication::processEvents();
    }
}

// The help window's text copies what is selected in it; the script's sequences stay off the
// clipboard.
TEST_F(EditKeys, TheHelpWindowsTextCopiesItself) {
    window->RouteCommand(vl_ids::kHelp);
    platform::qt::HelpWindow* help = platform::qt::HelpWindow::Current();
    ASSERT_NE(help, nullptr);
    QTextBrowser& text = help->Browser();
    ASSERT_NO_FATAL_FAILURE(Focus(text));
    const QString page = text.toPlainText();
    ASSERT_FALSE(page.isEmpty());
    for (const Keys& keys :
         {Keys{{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}},
          Keys{{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}}}) {
        SCOPED_TRACE(QKeySequence(keys[1].first | keys[1].second).toString().toStdString());
        text.moveCursor(QTextCursor::Start);
        QApplication::clipboard()->setText(QStringLiteral("Fan"));
        for (const auto& [key, mods] : keys)
            QTest::keyClick(&text, key, mods);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), page.toStdString());
        EXPECT_FALSE(doc->IsModified());
    }
    help->close();
}

// A key of the script's editing commands (cut, copy, paste, insert, delete) acts only with the
// focus in the script's own grid: from the help's text, a button of Find, a cell being typed into
// or a field of the event window's bar it is that widget's key, and nothing of the script is cut,
// copied, pasted, inserted or asked about. From the grid itself the same keys still edit.
TEST_F(EditKeys, TheScriptsEditingKeysActOnlyInItsOwnGrid) {
    const Keys keys = {{Qt::Key_X, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ShiftModifier},
                       {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier},
                       {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier},
                       {Qt::Key_Y, Qt::ControlModifier}, {Qt::Key_D, Qt::ControlModifier},
                       {Qt::Key_Delete, Qt::NoModifier}};
    VLCELCtrl& cel = *SequenceList()->Grid();
    // Sequences on the clipboard, so that Paste is not grey.
    QTest::mouseClick(cel.CellArea(), Qt::LeftButton);
    window->RouteCommand(vl_ids::kEditCopy);
    const QString sequences = QApplication::clipboard()->mimeData()->formats().join(',');
    ASSERT_TRUE(sequences.contains("VelmoraSeqs")) << sequences.toStdString();
    const std::vector<std::string> script = Script();

    enum Place { Help, FindButton, Cell, TimecodeStart };
    const std::pair<Place, const char*> places[] = {{Help, "the help's text"},
                                                    {FindButton, "Find's button"},
                                                    {Cell, "a cell being typed into"},
                                                    {TimecodeStart, "the event window's field"}};
    for (const auto& [place, name] : places) {
        SCOPED_TRACE(name);
        QWidget* focus = nullptr;
        switch (place) {
        case Help:
            window->RouteCommand(vl_ids::kHelp);
            ASSERT_NE(platform::qt::HelpWindow::Current(), nullptr);
            focus = &platform::qt::HelpWindow::Current()->Browser();
            break;
        case FindButton:
            focus = Open(Field::Find);
            ASSERT_NE(focus, nullptr);
            focus = focus->window()->findChild<QPushButton*>();
            break;
        case Cell:
            focus = Open(Field::SequenceCell);
            break;
        case TimecodeStart:
            focus = Open(Field::TimecodeStart);
            break;
        }
        ASSERT_NE(focus, nullptr);
        ASSERT_NO_FATAL_FAILURE(Focus(*focus));
        scripted->Clear();
        for (const auto& [key, mods] : keys) {
            SCOPED_TRACE(QKeySequence(key | mods).toString().toStdString());
            QTest::keyClick(focus, key, mods);
            QCoreApplication::processEvents();
            EXPECT_EQ(Script(), script);
            EXPECT_FALSE(doc->IsModified());
            EXPECT_EQ(scripted->Texts(), std::vector<std::string>{});
        }
        if (place == Cell)
            QTest::keyClick(focus, Qt::Key_Escape);
        else if (place != TimecodeStart) // left open: the grid's window is activated from it
            focus->window()->close();
        QCoreApplication::processEvents();
    }

    // The grid itself, its window activated from the event window's field: Ctrl+Y inserts a
    // sequence.
    QMdiSubWindow* list = nullptr;
    for (QMdiSubWindow* child : window->MdiArea()->subWindowList())
        if (child->isAncestorOf(&cel))
            list = child;
    ASSERT_NE(list, nullptr);
    window->MdiArea()->setActiveSubWindow(list);
    ASSERT_NO_FATAL_FAILURE(Focus(*cel.CellArea()));
    platform::qt::IdleUpdater::Instance().RunNow(); // the frame's keys follow the active window
    ASSERT_TRUE(platform::qt::IsDocumentView(*cel.CellArea()));
    QTest::keyClick(cel.CellArea(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc->m_poSeqList.size(), script.size() + 1);
}

} // namespace
