// commandbars-demo: an MDI frame with a menu bar, the "Standard" toolbar and child frames with
// a toolbar holding a combo box and an edit field. Options (also on the command line) open a
// menu, float a bar, narrow the frame, maximise a child and save a whole-screen screenshot.
#include "controls/commandbars/aux_data.h"
#include "controls/commandbars/colors.h"
#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/control_combo_edit.h"
#include "controls/commandbars/control_lists.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/frame.h"
#include "controls/commandbars/menu_bar.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/popup_bar.h"
#include "controls/commandbars/tool_bar.h"
#include "platform/qt/virtual_keys.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

// Builds a demo MDI window from resources registered in one place: a menu, two toolbars and tip
// strings, all keyed by the command ids listed here. RegisterResources runs before DemoFrame is
// built, because the frame's constructor loads the menu bar and the Standard toolbar registered
// under id 2. Each ChildFrame loads toolbar 188 and, through OnCreateControl, turns ID_TC_MODE and
// ID_TC_START into a combo box and an edit field. Commands and control notifications arrive at
// OnCommand, OnNotify and OnUpdateCommand, and both frame kinds write into one status QLabel
// created by the frame. main then uses timers to apply the command-line options after the window
// is showing.
enum : unsigned {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT = 57607,
    ID_APP_EXIT = 57665,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_EDIT_FIND = 57636,
    ID_EDIT_REPLACE = 57641,
    ID_VIEW_STATUS = 59393,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE = 57651,
    ID_APP_ABOUT = 57664,
    ID_OPT_OPEN_MENU = 40001,
    ID_OPT_FLOAT = 40002,
    ID_OPT_NARROW = 40003,
    ID_OPT_MAXIMISE = 40004,
    ID_OPT_SCREENSHOT = 40005,
    ID_OPT_LOCKED = 40006,
    ID_TIMELINE = 32915,
    ID_TC_MODE = 32938,
    ID_TC_START = 1125,
    ID_ZOOM_IN = 32916,
    ID_ZOOM_OUT = 32917,
    ID_PLAY = 32918,
    ID_STOP = 32919,
};

// Fills the resource singleton that the frames read back by id.
void RegisterResources() {
    auto& res = CGVPResources::Instance();
    auto menu = std::make_shared<GVPMenu>();
    // Popup returns a reference to the nested menu and Item returns the menu it was called on, so
    // calls chain on one line.
    GVPMenu& file = menu->Popup("&File");
    file.Item("&New\tCtrl+N", ID_FILE_NEW).Item("&Open...\tCtrl+O", ID_FILE_OPEN);
    file.Item("&Close", ID_FILE_CLOSE).Item("&Save\tCtrl+S", ID_FILE_SAVE).Separator();
    file.Item("&Print...\tCtrl+P", ID_FILE_PRINT).Separator();
    file.Item("Recent File", 57616).Separator().Item("E&xit", ID_APP_EXIT);
    GVPMenu& edit = menu->Popup("&Edit");
    edit.Item("&Undo\tCtrl+Z", ID_EDIT_UNDO).Item("&Redo\tCtrl+Y", ID_EDIT_REDO).Separator();
    edit.Item("Cu&t\tCtrl+X", ID_EDIT_CUT).Item("&Copy\tCtrl+C", ID_EDIT_COPY);
    edit.Item("&Paste\tCtrl+V", ID_EDIT_PASTE).Separator();
    edit.Item("&Find...\tCtrl+F", ID_EDIT_FIND).Item("R&eplace...", ID_EDIT_REPLACE);
    GVPMenu& view = menu->Popup("&View");
    view.Item("&Toolbars", 59392).Item("&Status Bar", ID_VIEW_STATUS);
    GVPMenu& options = menu->Popup("&Options");
    GVPMenu& demo = options.Popup("&Demo");
    demo.Item("&Open a Menu", ID_OPT_OPEN_MENU).Item("&Float the Toolbar", ID_OPT_FLOAT);
    demo.Item("&Narrow the Frame", ID_OPT_NARROW).Item("&Maximise a Child", ID_OPT_MAXIMISE);
    options.Separator().Item("Save a &Screenshot", ID_OPT_SCREENSHOT);
    options.Item("&Locked Setting", ID_OPT_LOCKED);
    GVPMenu& window = menu->Popup("&Window");
    window.Item("&Cascade", ID_WINDOW_CASCADE).Item("&Tile", ID_WINDOW_TILE);
    window.Item("Windows", 35000);
    menu->Popup("&Help").Item("&About...", ID_APP_ABOUT);
    // Registered under 2, the id DemoFrame passes to CreateMenuBar.
    res.SetMenu(2, menu);

    GVPToolBarResource standard;
    // The 0 entries sit between groups of buttons: file, clipboard, undo, print and find, then
    // about.
    standard.ids = {
        ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT,   ID_EDIT_COPY, ID_EDIT_PASTE,
        0,           ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_FILE_PRINT, ID_EDIT_FIND, 0,
        ID_APP_ABOUT};
    // Icons are keyed by command id. Only real buttons get a name here, so the 0 entries have
    // none.
    standard.iconNames = {{ID_FILE_NEW, "document-new"},     {ID_FILE_OPEN, "document-open"},
                          {ID_FILE_SAVE, "document-save"},   {ID_EDIT_CUT, "edit-cut"},
                          {ID_EDIT_COPY, "edit-copy"},       {ID_EDIT_PASTE, "edit-paste"},
                          {ID_EDIT_UNDO, "edit-undo"},       {ID_EDIT_REDO, "edit-redo"},
                          {ID_FILE_PRINT, "document-print"}, {ID_EDIT_FIND, "edit-find"},
                          {ID_APP_ABOUT, "help-about"}};
    res.SetToolBar(2, standard);

    GVPToolBarResource timeline;
    // ID_TC_MODE and ID_TC_START have no icon names because ChildFrame::OnCreateControl builds a
    // combo box and an edit field for them.
    timeline.ids = {ID_TIMELINE, 0,           ID_PLAY, ID_STOP,    0,
                    ID_ZOOM_IN,  ID_ZOOM_OUT, 0,       ID_TC_MODE, ID_TC_START};
    timeline.iconNames = {{ID_TIMELINE, "view-calendar-timeline"},
                          {ID_PLAY, "media-playback-start"},
                          {ID_STOP, "media-playback-stop"},
                          {ID_ZOOM_IN, "zoom-in"},
                          {ID_ZOOM_OUT, "zoom-out"}};
    // Id 188 is the toolbar each ChildFrame loads in its constructor.
    res.SetToolBar(188, timeline);

    // Each text is a long description, a newline, then a short name, for example "Find text" and
    // "Find".
    const std::pair<unsigned, const char*> strings[] = {
        {ID_FILE_NEW, "Create a new document\nNew"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {ID_EDIT_CUT, "Cut the selection to the clipboard\nCut"},
        {ID_EDIT_COPY, "Copy the selection to the clipboard\nCopy"},
        {ID_EDIT_PASTE, "Insert the clipboard's contents\nPaste"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {ID_EDIT_REDO, "Redo the last undone action\nRedo"},
        {ID_EDIT_FIND, "Find text\nFind"},
        {ID_APP_ABOUT, "Show the program's version\nAbout"},
        {ID_TIMELINE, "Show the timeline\nTimeline"},
        {ID_PLAY, "Play the show\nPlay"},
        {ID_STOP, "Stop the show\nStop"},
        {ID_ZOOM_IN, "Zoom in\nZoom In"},
        {ID_ZOOM_OUT, "Zoom out\nZoom Out"},
    };
    for (const auto& [id, text] : strings)
        res.SetString(id, text);
}

// Binds keys to the same command ids the menu and toolbars use.
GVPAcceleratorTable Accelerators() {
    using platform::qt::VK_F1;
    // Ctrl combined with kVirtKey, so each letter below is taken as a key code with Ctrl held. F1
    // further down has no modifier.
    const std::uint8_t ctrl = GVPAccel::kVirtKey | GVPAccel::kControl;
    return {
        {ctrl, 'N', std::uint16_t(ID_FILE_NEW)},
        {ctrl, 'O', std::uint16_t(ID_FILE_OPEN)},
        {ctrl, 'S', std::uint16_t(ID_FILE_SAVE)},
        {ctrl, 'P', std::uint16_t(ID_FILE_PRINT)},
        {ctrl, 'Z', std::uint16_t(ID_EDIT_UNDO)},
        {ctrl, 'Y', std::uint16_t(ID_EDIT_REDO)},
        {ctrl, 'X', std::uint16_t(ID_EDIT_CUT)},
        {ctrl, 'C', std::uint16_t(ID_EDIT_COPY)},
        {ctrl, 'V', std::uint16_t(ID_EDIT_PASTE)},
        {ctrl, 'F', std::uint16_t(ID_EDIT_FIND)},
        {GVPAccel::kVirtKey, std::uint16_t(VK_F1), std::uint16_t(ID_APP_ABOUT)},
    };
}

// An MDI child with its own command bars: a timeline toolbar over a text view, whose combo and
// edit state it keeps in mode_ and start_.
class ChildFrame : public CGVPMDIChildWnd {
public:
    // The status label belongs to the frame and is shared by every child.
    explicit ChildFrame(QLabel* status) : status_(status) {
        // Chooses theme 1 only when no paint manager is current, so a child does not replace a
        // theme the frame already selected.
        if (!CGVPPaintManager::GetCurrent())
            CGVPPaintManager::SelectTheme(1);
        SetUpCommandBars();
        // Added at index 0, the index FindBarControl later fetches with GetToolBar(0).
        CGVPToolBar* bar = GetCommandBars()->AddToolBar("Standard", 0);
        if (bar && bar->LoadToolBar(188, true)) {
            // Only the timeline button gets a changed style; the other buttons keep the one the
            // resource gave them.
            if (auto* b = dynamic_cast<CGVPControlButton*>(
                    bar->GetControls()->FindControlById(ID_TIMELINE)))
                b->SetStyle(3);
            // Requests a fresh layout because a button's style changed after the bar was loaded.
            bar->SetPendingLayout();
        }
        auto* text = new QPlainTextEdit;
        text->setPlainText("Sequence 1\n  00:00.00  Lights up\n  00:05.12  Fountain on\n");
        SetCentralWidget(text);
        // Empty text falls back to "Ready", the same rule the frame's hook uses.
        statusHook = [this](const QString& t) { status_->setText(t.isEmpty() ? "Ready" : t); };
    }
    // Returning true with pControl and controlType set replaces a resource id with a custom
    // control. Returning false leaves that id to the bar.
    bool OnCreateControl(GVP_CREATE_CONTROL_INFO& info) override {
        if (info.nID == ID_TC_START) {
            CGVPControlEdit* edit = CGVPControlEdit::CreateObject();
            // The edit is 160 wide and shows its caption as a label beside the field.
            edit->SetWidth(160);
            edit->SetCaption("Timecode Start:");
            edit->ShowLabel(true);
            info.pControl = edit;
            info.controlType = gvpControlEdit;
            return true;
        }
        // The three entries give indices 0 to 2, which mode_ stores. The list drops 150 wide,
        // wider than the 140 box.
        if (info.nID == ID_TC_MODE) {
            CGVPControlComboBox* combo = CGVPControlComboBox::CreateObject();
            combo->AddString("Timecode - Internal");
            combo->AddString("Timecode - Jam Sync");
            combo->AddString("Timecode - Reset Mode");
            combo->SetDropWidth(150);
            combo->SetWidth(140);
            info.pControl = combo;
            info.controlType = gvpControlComboBox;
            return true;
        }
        return false;
    }
    // The id tells which concrete control sent the notification, so the static casts below depend
    // on the ids matching OnCreateControl.
    bool OnNotify(unsigned id, platform::qt::ControlNotify& n) override {
        auto* control = static_cast<CGVPControl*>(n.control);
        if (id == ID_TC_MODE) {
            // Picking "Timecode - Jam Sync" gives index 1, shown as "Timecode mode 1".
            mode_ = static_cast<CGVPControlComboBox*>(control)->GetCurSel();
            status_->setText(QString("Timecode mode %1").arg(mode_));
            // A result of 1 with a return of true marks the notification handled.
            n.result = 1;
            return true;
        }
        if (id == ID_TC_START) {
            start_ = static_cast<CGVPControlEdit*>(control)->GetEditText();
            status_->setText("Start time " + start_);
            n.result = 1;
            return true;
        }
        return false;
    }
    // Writes the stored mode_ and start_ back into the controls on every update, so the controls
    // show the child's state.
    bool OnUpdateCommand(unsigned id, platform::qt::CommandUi& ui) override {
        // While the mouse manager is tracking, the two controls are reported handled without being
        // rewritten, and every other id is left unhandled.
        if (CGVPMouseManager::GetMouseManager()->IsTracking())
            return id == ID_TC_MODE || id == ID_TC_START;
        if (id == ID_TC_MODE) {
            if (auto* combo = dynamic_cast<CGVPControlComboBox*>(FindBarControl(id)))
                combo->SelectListItem(mode_);
            ui.Enable(true);
            return true;
        }
        if (id == ID_TC_START) {
            if (auto* edit = dynamic_cast<CGVPControlEdit*>(FindBarControl(id)))
                edit->SetEditText(start_);
            ui.Enable(true);
            return true;
        }
        return false;
    }
    // Only the five timeline buttons are claimed. The combo and edit report through OnNotify
    // instead.
    bool HasCommandHandler(unsigned id) const override {
        return id == ID_TIMELINE || id == ID_PLAY || id == ID_STOP || id == ID_ZOOM_IN ||
               id == ID_ZOOM_OUT;
    }
    // Play, for example, shows "Command 32918".
    bool OnCommand(unsigned id) override {
        if (!HasCommandHandler(id))
            return false;
        status_->setText(QString("Command %1").arg(id));
        return true;
    }

private:
    // Returns null when there are no command bars, no bar at index 0, or no control with that id.
    CGVPControl* FindBarControl(unsigned id) const {
        CGVPCommandBar* bar = GetCommandBars() ? GetCommandBars()->GetToolBar(0) : nullptr;
        return bar ? bar->GetControls()->FindControlById(id) : nullptr;
    }
    QLabel* status_;
    int mode_ = 0;
    QString start_ = "00:00:00.00";
};

// The main MDI frame: menu bar, Standard toolbar, status label, accelerators, and the demo actions
// that the menu and command-line options share.
class DemoFrame : public CGVPMDIFrameWnd {
public:
    DemoFrame() {
        setWindowTitle("Command Bars Demo");
        // Must come before the first GetCommandBars call below.
        SetUpCommandBars();
        status_ = new QLabel("Ready");
        status_->setContentsMargins(4, 2, 4, 2);
        AddEdgeWindow(status_, 1);
        GetCommandBars()->CreateMenuBar("Menu Bar", 2);
        // May be null; FloatToolbar checks standard_ before using it.
        standard_ = GetCommandBars()->AddToolBar("Standard", 0);
        if (standard_)
            standard_->LoadToolBar(2, true);
        CGVPPaintManager::SelectTheme(2);
        GetSystemColorTable().SetPlainColors(true);
        SetAccelerators(Accelerators());
        statusHook = [this](const QString& t) { status_->setText(t.isEmpty() ? "Ready" : t); };
        // The recent-file list is given as a callable returning the paths, not as a fixed list.
        GetCommandBars()->SetRecentFiles({[] {
            return QStringList{"/shows/Fountain & Lights.ksf", "/shows/Parade.ksf"};
        }});
    }

    // Each child receives the shared status label. count_ numbers the titles "Show 1", "Show 2"
    // and so on.
    QMdiSubWindow* NewChild() {
        auto* child = new ChildFrame(status_);
        QMdiSubWindow* sub = MdiClient()->addSubWindow(child);
        sub->setWindowTitle(QString("Show %1").arg(++count_));
        sub->resize(520, 260);
        sub->show();
        return sub;
    }
    // Ids not listed, such as cut, copy, paste, redo, replace and the locked setting, are left to
    // the base class.
    bool HasCommandHandler(unsigned id) const override {
        switch (id) {
        case ID_FILE_NEW:
        case ID_FILE_OPEN:
        case ID_FILE_CLOSE:
        case ID_FILE_SAVE:
        case ID_FILE_PRINT:
        case ID_APP_EXIT:
        case ID_EDIT_UNDO:
        case ID_EDIT_FIND:
        case ID_VIEW_STATUS:
        case ID_WINDOW_CASCADE:
        case ID_WINDOW_TILE:
        case ID_APP_ABOUT:
        case ID_OPT_OPEN_MENU:
        case ID_OPT_FLOAT:
        case ID_OPT_NARROW:
        case ID_OPT_MAXIMISE:
        case ID_OPT_SCREENSHOT:
            return true;
        default:
            return CGVPMDIFrameWnd::HasCommandHandler(id);
        }
    }
    // Only the status bar item is handled; its check mark follows the label's visibility.
    bool OnUpdateCommand(unsigned id, platform::qt::CommandUi& ui) override {
        if (id == ID_VIEW_STATUS) {
            ui.SetCheck(status_->isVisible() ? 1 : 0);
            return true;
        }
        return false;
    }
    // The base class gets the first chance at every command. A listed id then always reports
    // "Command N", even when, like Open or Save, nothing more happens.
    bool OnCommand(unsigned id) override {
        if (CGVPMDIFrameWnd::OnCommand(id))
            return true;
        if (!HasCommandHandler(id))
            return false;
        status_->setText(QString("Command %1").arg(id));
        switch (id) {
        case ID_FILE_NEW:
            NewChild();
            break;
        case ID_FILE_CLOSE:
            if (auto* sub = CurrentChild())
                sub->close();
            break;
        case ID_APP_EXIT:
            close();
            break;
        case ID_VIEW_STATUS:
            status_->setVisible(!status_->isVisible());
            // Recomputes the layout so the space of the hidden or shown label is handed out again.
            RecalcLayout();
            break;
        case ID_WINDOW_CASCADE:
            MdiClient()->cascadeSubWindows();
            break;
        case ID_WINDOW_TILE:
            MdiClient()->tileSubWindows();
            break;
        case ID_OPT_OPEN_MENU:
            // Deferred to the event loop, so the menu opens after the current command has
            // finished.
            QTimer::singleShot(0, this, [this] { OpenMenu(); });
            break;
        case ID_OPT_FLOAT:
            FloatToolbar();
            break;
        case ID_OPT_NARROW:
            Narrow();
            break;
        case ID_OPT_MAXIMISE:
            MaximiseChild();
            break;
        case ID_OPT_SCREENSHOT:
            Screenshot("commandbars-demo.png");
            break;
        default:
            break;
        }
        return true;
    }

    // Puts the menu bar into tracking mode, then drops down its first control, the File popup.
    void OpenMenu() {
        CGVPMenuBar* bar = GetMenuBar();
        if (!bar)
            return;
        bar->SetTrackingMode(1, false, false);
        if (CGVPControl* file = bar->GetControl(0))
            bar->SetPopuped(file->GetIndex(), false);
    }
    // Floats the bar near the frame's top right. In a 900-wide frame with a 300-wide bar it lands
    // at x 560, y 140 in frame coordinates, mapped to the screen.
    void FloatToolbar() {
        if (!standard_)
            return;
        GetCommandBars()->FloatCommandBar(standard_);
        standard_->move(mapToGlobal(QPoint(width() - standard_->width() - 40, 140)));
        standard_->show();
        // Recomputes the layout so the frame reclaims the space the docked bar used.
        RecalcLayout();
    }
    // Keeps the height and makes the frame 240 wide, narrow enough that the toolbar wraps.
    void Narrow() { resize(240, height()); }
    void MaximiseChild() {
        if (auto* sub = CurrentChild())
            sub->showMaximized();
    }
    // Window 0 grabs the whole screen. The result goes to stderr: it fails when there is no
    // primary screen or the image cannot be saved.
    static void Screenshot(const QString& path) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const bool ok = screen && screen->grabWindow(0).save(path);
        std::fprintf(stderr, "%s %s\n", ok ? "saved" : "could not save", qPrintable(path));
    }

private:
    QLabel* status_ = nullptr;
    CGVPToolBar* standard_ = nullptr;
    // Only ever increases, so a closed child's number is not reused.
    int count_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Command bars demo");
    parser.addHelpOption();
    QCommandLineOption openMenu("open-menu", "Open the File menu.");
    QCommandLineOption floatBar("float", "Float the Standard toolbar.");
    QCommandLineOption narrow("narrow", "Narrow the frame so that the toolbar wraps.");
    QCommandLineOption maximise("maximise", "Maximise the active child.");
    QCommandLineOption screenshot("screenshot", "Save a whole-screen screenshot and quit.", "file");
    parser.addOptions({openMenu, floatBar, narrow, maximise, screenshot});
    // Qt's process() exits on --help or on an unknown option.
    parser.process(app);

    // Created before resources and frames and lives until main returns.
    CGVPToolkit toolkit;
    RegisterResources();
    int result = 0;
    {
        DemoFrame frame;
        frame.setGeometry(20, 20, 900, 640);
        frame.show();
        frame.NewChild();
        frame.NewChild();
        frame.RecalcLayout();
        // The frame is each timer's context object. At 300 ms the child is maximised first, then
        // the frame narrowed, then the toolbar floated.
        QTimer::singleShot(300, &frame, [&] {
            if (parser.isSet(maximise))
                frame.MaximiseChild();
            if (parser.isSet(narrow))
                frame.Narrow();
            if (parser.isSet(floatBar))
                frame.FloatToolbar();
        });
        // Opens the menu later than the other options, after they have changed the layout.
        QTimer::singleShot(700, &frame, [&] {
            if (parser.isSet(openMenu))
                frame.OpenMenu();
        });
        // Runs at 1500 ms, after both earlier timers; closing the frame then ends exec.
        if (parser.isSet(screenshot))
            QTimer::singleShot(1500, &frame, [&] {
                DemoFrame::Screenshot(parser.value(screenshot));
                frame.close();
            });
        result = app.exec();
        // Ends any mouse tracking before the frame is destroyed.
        CGVPMouseManager::GetMouseManager()->EndTracking();
    }
    CGVPPaintManager::ReleaseGlobalPaintManager();
    return result;
}
