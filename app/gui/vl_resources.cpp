/*
 * Builds the program's menus, standard toolbar, accelerator tables and command strings, and stores
 * each under its id in the shared CGVPResources instance. Small helpers add the groups of items
 * that several menus share, so the frame's, the scripts' and the images' menus list those groups
 * alike. ScriptMenu makes one menu per kind of script window, differing in the Edit popup, the
 * timeline's View items and the Online commands. RegisterVelmoraResources has to run before any
 * window asks for these ids; the shell description in the frame calls it before it names them.
 */
#include "app/gui/vl_resources.h"

#include "views/sequences/frames/event_frames.h"

#include "platform/qt/virtual_keys.h"

#include <iterator>
#include <memory>

using namespace vl_ids;

namespace {

// The two items that open every File menu: the frame's, each script window's and each image
// window's.
void AddFileOpening(GVPMenu& file) {
    file.Item("&New\tCtrl+N", kFileNew).Item("&Open...\tCtrl+O", kFileOpen);
}

// The end of every File menu. The single "Recent File" item (kFileMru1) marks where the
// recent-file list goes; the frame leaves that list to be rebuilt each time the menu opens.
void AddFileEnd(GVPMenu& file) {
    file.Separator().Item("&Upload Script from Unit", kUploadScript);
    file.Item("Upload &DAT from Unit", kUploadDat).Separator();
    file.Item("P&rint Setup...", kFilePrintSetup).Separator();
    file.Item("Recent File", kFileMru1).Separator().Item("E&xit", kAppExit);
}

// The frame itself handles both commands, so they work from the frame's, the scripts' and the
// images' menus alike.
void AddOptions(GVPMenu& options) {
    options.Item("&General...", kGeneralOptions).Item("&Communications...", kCommunications);
}

// The two user-tool labels are only initial texts: the frame's update handlers replace each one
// with the text, and set the enabled state, that UserToolItem derives from the tool's configured
// name and path.
void AddTools(GVPMenu& tools) {
    tools.Item("&User Defined Tools...", kUserTools).Separator();
    tools.Item("User Defined Tool 1", kUserTool1).Item("User Defined Tool 2", kUserTool2);
    tools.Separator().Item("&Lumaquill...", kLumaquill);
    tools.Item("&Time Calculator...", kTimeCalculator).Item("&Pactwright...", kPactwright);
}

void AddViewBars(GVPMenu& view) {
    view.Item("&Toolbar", kViewToolbar).Item("&Status Bar", kViewStatusBar);
}

// The frame enables Show Control Help only while a help file is found in the application's
// directory.
void AddHelp(GVPMenu& help) {
    help.Item("&Show Control Help", kShowControlHelp).Separator();
    help.Item("&About VELMORA...", kAppAbout);
}

// The frame's own menu, shown while no script window is active.
GVPMenuPtr FrameMenu() {
    // Has no Close, Save or Print items, since no document is active while this menu shows.
    auto menu = std::make_shared<GVPMenu>();
    GVPMenu& file = menu->Popup("&File");
    AddFileOpening(file);
    file.Item("&Script Wizard...", kScriptWizard);
    AddFileEnd(file);
    AddViewBars(menu->Popup("&View"));
    AddOptions(menu->Popup("&Options"));
    AddTools(menu->Popup("&Tools"));
    AddHelp(menu->Popup("&Help"));
    return menu;
}

// What the script's windows differ in: their Edit menu and the commands they run online.
enum class ScriptWindow { Sequences, Compile, Tables, Events, Strings, Timeline };

// Used by the sequence, event and timeline windows, so those three share one set of property ids.
void AddSequenceProperties(GVPMenu& edit) {
    GVPMenu& properties = edit.Popup("&Sequence Properties");
    // The shown texts come from the update handlers each time the menu opens.
    properties.Item("PM_AUTOSTART", kAutostart).Item("PM_LOOP", kLoop);
    properties.Item("PM_RESTART", kRestart).Item("PM_SMPTE", kTimecodeStart).Separator();
    properties.Item("PM_START", kStartTrigger).Item("PM_STOP", kStopTrigger);
    properties.Item("PM_PAUSE", kPauseTrigger).Item("PM_RESET", kResetTrigger).Separator();
    // Six consecutive ids from kIndentLevel1, level 0 to 5; the shell lists the same six as view
    // commands. For example, "Indent 3 Levels" gets kIndentLevel1 + 3.
    GVPMenu& indentation = properties.Popup("Indentation");
    // Levels 0 and 1 are added apart because their wording differs; the loop supplies the plural
    // forms 2 to 5.
    indentation.Item("Do Not Indent", kIndentLevel1);
    indentation.Item("Indent 1 Level", kIndentLevel1 + 1);
    for (unsigned level = 2; level <= 5; ++level)
        indentation.Item(QStringLiteral("Indent %1 Levels").arg(level), kIndentLevel1 + level);
}

void AddFindReplace(GVPMenu& edit) {
    edit.Item("&Find\tCtrl+F", kEditFind).Item("R&eplace\tCtrl+H", kEditReplace);
}

void AddClipboard(GVPMenu& edit, const char* cut, const char* copy, const char* paste) {
    edit.Item(cut, kEditCut).Item(copy, kEditCopy).Item(paste, kEditPaste);
}

// A Compile window gets no Edit popup at all, while a Tables window gets one that holds only Find
// and Replace.
void AddEdit(GVPMenu& menu, ScriptWindow kind) {
    if (kind == ScriptWindow::Compile)
        return;
    GVPMenu& edit = menu.Popup("&Edit");
    switch (kind) {
    case ScriptWindow::Sequences:
        AddClipboard(edit, "Cu&t Sequences\tCtrl+X", "&Copy Sequences\tCtrl+C",
                     "&Paste Sequences\tCtrl+V");
        edit.Separator().Item("&Insert Sequence\tCtrl+Y", kInsertSequence);
        edit.Item("&Delete Sequence(s)\tCtrl+D", kDeleteSequences).Separator();
        edit.Item("Sequence E&vents\tEnter", kSequenceEvents);
        AddSequenceProperties(edit);
        break;
    case ScriptWindow::Events:
    case ScriptWindow::Timeline:
        AddClipboard(edit, "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V");
        edit.Separator().Item("&Insert Event\tCtrl+Y", kInsertEvent);
        edit.Item("&Delete Event(s)\tCtrl+D", kDeleteEvents);
        // Only the timeline window offers Move Event.
        if (kind == ScriptWindow::Timeline)
            edit.Item("Move Event", kMoveEvent);
        edit.Separator();
        AddSequenceProperties(edit);
        break;
    case ScriptWindow::Strings:
        AddClipboard(edit, "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V");
        edit.Separator().Item("&Insert String\tCtrl+Y", kInsertString);
        edit.Item("&Delete String(s)\tCtrl+D", kDeleteStrings).Separator();
        edit.Item("&LCD Wizard", kLcdWizard);
        break;
    case ScriptWindow::Tables:
    case ScriptWindow::Compile:
        break;
    }
    // Adds a separator only when something precedes Find. Tables adds nothing before it, so its
    // Edit menu starts directly with Find; the other kinds end in a separator here.
    if (!edit.items.empty())
        edit.Separator();
    AddFindReplace(edit);
}

// The script's resource views, listed in the same order in every kind of script window.
void AddScriptViews(GVPMenu& view) {
    view.Item("&Inputs...", kInputs).Item("&Outputs...", kOutputs).Item("&Flags...", kFlags);
    view.Item("&Variables...", kVariables).Item("&Ports...", kPorts);
    view.Item("&Data Strings...", kDataStrings).Item("&LCD Strings...", kLcdStrings);
    view.Separator().Item("&X-Reference", kXReference).Item("&SMPTE Triggers", kSmpteTriggers);
}

void AddWindow(GVPMenu& window) {
    window.Item("&Cascade", kWindowCascade).Item("&Tile", kWindowTile);
    window.Item("&Arrange Icons", kWindowArrange).Item("Windows", kWindowList);
}

// The menu of a script's windows (3, 4, 146-149), by kind of window.
GVPMenuPtr ScriptMenu(ScriptWindow kind) {
    // Keeps one order of popups for every kind: File, Edit (when present), View, Script, Options,
    // Tools, Window and Help. Only AddEdit, the timeline block and the Online popup depend on
    // `kind`.
    auto menu = std::make_shared<GVPMenu>();
    GVPMenu& file = menu->Popup("&File");
    AddFileOpening(file);
    file.Item("&Script Wizard...", kScriptWizard).Item("&Close", kFileClose);
    file.Item("&Save\tCtrl+S", kFileSave).Item("Save &As...", kFileSaveAs).Separator();
    file.Item("&Print...\tCtrl+P", kFilePrint).Item("Print Pre&view...", kFilePrintPreview);
    file.Item("Print &Grid", kPrintGrid);
    AddFileEnd(file);

    AddEdit(*menu, kind);

    GVPMenu& view = menu->Popup("&View");
    AddScriptViews(view);
    view.Separator().Item("&AutoSize Columns", kAutoSizeColumns);
    view.Item("&Events in Frames", kEventsInFrames);
    view.Item("Events with Timecode Start", kEventsWithTimecode).Separator();
    // Timeline, Zoom In and Zoom Out appear only in the timeline window's View menu.
    if (kind == ScriptWindow::Timeline) {
        view.Item("&Timeline", kTimeline).Item("Zoom &In", kZoomIn).Item("Zoom &Out", kZoomOut);
        view.Separator();
    }
    AddViewBars(view);

    GVPMenu& script = menu->Popup("&Script");
    script.Item("&Compile Script and Download", kCompileScript).Separator();
    script.Item("&CueList", kCueList).Item("&Real Time Wizard", kRealTimeWizard);
    script.Item("&Monitor...", kMonitor);

    GVPMenu& options = menu->Popup("&Options");
    options.Item("&Script...", kCfgScript).Item("&Unit...", kCfgUnit);
    options.Item("S&MPTE...", kCfgSmpte).Item("C&ompiler...", kCompilerOptions).Separator();
    AddOptions(options);

    GVPMenu& tools = menu->Popup("&Tools");
    GVPMenu& online = tools.Popup("Online...");
    // F7 is always kRunNow, labelled for an event in the event and timeline windows and for a
    // sequence elsewhere. Reset Sequence is listed only outside the event windows, but F8 stays in
    // the frame's accelerator table.
    if (kind == ScriptWindow::Events || kind == ScriptWindow::Timeline) {
        online.Item("&Execute Event Now\tF7", kRunNow);
    } else {
        online.Item("&Start Sequence Now\tF7", kRunNow);
        online.Item("&Reset Sequence Now\tF8", kResetSequence);
    }
    tools.Separator();
    AddTools(tools);

    AddWindow(menu->Popup("&Window"));
    AddHelp(menu->Popup("&Help"));
    return menu;
}

// The menu of a compiled image's windows (6).
GVPMenuPtr ImageMenu() {
    // Has no Edit or Script popup. Its File menu shows kCompileScript as "Download DAT" with
    // kDownloadDatDescription, and the frame swaps the compile description and tooltip for the
    // download ones while a compiled image is active.
    auto menu = std::make_shared<GVPMenu>();
    GVPMenu& file = menu->Popup("&File");
    AddFileOpening(file);
    file.Item("&Close", kFileClose).Separator();
    file.Item("&Save\tCtrl+S", kFileSave).Item("Save &As...", kFileSaveAs).Separator();
    // The script's command, which in an image's window downloads the image as it is.
    file.Item("&Download DAT", kCompileScript, kDownloadDatDescription)
        .Item("&File Status", kFileStatus);
    AddFileEnd(file);
    GVPMenu& view = menu->Popup("&View");
    view.Item("&View Compiled Data", kViewCompiledData).Separator();
    AddViewBars(view);
    AddOptions(menu->Popup("&Options"));
    AddTools(menu->Popup("&Tools"));
    AddWindow(menu->Popup("&Window"));
    AddHelp(menu->Popup("&Help"));
    return menu;
}

GVPToolBarResource StandardToolBar() {
    GVPToolBarResource bar;
    // Each 0 falls between groups of buttons. Every nonzero id here has an entry in iconNames
    // below.
    bar.ids = {kFileNew,
               kFileOpen,
               kFileSave,
               0,
               kEditCut,
               kEditCopy,
               kEditPaste,
               0,
               kFilePrint,
               kPrintGrid,
               0,
               kShowControlHelp,
               kContextHelp,
               0,
               kRunNow,
               kResetSequence,
               kAutoSizeColumns,
               kEventsInFrames,
               kCompileScript};
    // Names from the desktop icon theme, one for each button id listed above.
    bar.iconNames = {{kFileNew, "document-new"},
                     {kFileOpen, "document-open"},
                     {kFileSave, "document-save"},
                     {kEditCut, "edit-cut"},
                     {kEditCopy, "edit-copy"},
                     {kEditPaste, "edit-paste"},
                     {kFilePrint, "document-print"},
                     {kPrintGrid, "document-print-preview"},
                     {kShowControlHelp, "help-contents"},
                     {kContextHelp, "help-whatsthis"},
                     {kRunNow, "media-playback-start"},
                     {kResetSequence, "media-skip-backward"},
                     {kAutoSizeColumns, "zoom-fit-best"},
                     {kEventsInFrames, "view-list-details"},
                     {kCompileScript, "run-build-install"}};
    return bar;
}

// The base table that every window uses; EditingAccelerators copies it and appends to it.
GVPAcceleratorTable FrameAccelerators() {
    using platform::qt::VK_F1;
    const std::uint8_t ctrl = GVPAccel::kVirtKey | GVPAccel::kControl;
    // Each table entry stores its command as a uint16_t, so every command id used here has to fit
    // in 16 bits.
    const auto cmd = [](unsigned id) { return std::uint16_t(id); };
    return {
        {ctrl, 'N', cmd(kFileNew)},
        {ctrl, 'O', cmd(kFileOpen)},
        {ctrl, 'S', cmd(kFileSave)},
        {ctrl, 'P', cmd(kFilePrint)},
        {ctrl, 'X', cmd(kEditCut)},
        {ctrl, 'C', cmd(kEditCopy)},
        {ctrl, 'V', cmd(kEditPaste)},
        {ctrl, 'F', cmd(kEditFind)},
        {ctrl, 'H', cmd(kEditReplace)},
        {GVPAccel::kVirtKey, std::uint16_t(VK_F1), cmd(kHelp)},
        {GVPAccel::kVirtKey, std::uint16_t(VK_F1 + 6), cmd(kRunNow)},
        {GVPAccel::kVirtKey, std::uint16_t(VK_F1 + 7), cmd(kResetSequence)},
    };
}

// The frame's table with the clipboard's second keys and the window's insert and delete.
GVPAcceleratorTable EditingAccelerators(unsigned insert, unsigned remove) {
    using platform::qt::VK_DELETE;
    using platform::qt::VK_INSERT;
    // Control and Shift entries carry kVirtKey too, like the frame's own Control entries.
    const std::uint8_t ctrl = GVPAccel::kVirtKey | GVPAccel::kControl;
    const std::uint8_t shift = GVPAccel::kVirtKey | GVPAccel::kShift;
    GVPAcceleratorTable table = FrameAccelerators();
    // Ctrl+Insert, Shift+Delete and Shift+Insert are second keys for copy, cut and paste. Ctrl+Y
    // and Ctrl+D run whatever insert and delete command the window passes in, for example
    // kInsertEvent and kDeleteEvents for an event window.
    const GVPAccel more[] = {
        {ctrl, std::uint16_t(VK_INSERT), std::uint16_t(kEditCopy)},
        {shift, std::uint16_t(VK_DELETE), std::uint16_t(kEditCut)},
        {shift, std::uint16_t(VK_INSERT), std::uint16_t(kEditPaste)},
        {ctrl, 'Y', std::uint16_t(insert)},
        {ctrl, 'D', std::uint16_t(remove)},
    };
    // Appended after the frame's entries, so each editing table holds every frame key as well.
    table.insert(table.end(), std::begin(more), std::end(more));
    return table;
}

} // namespace

// The compile window's menu is ScriptMenu(Compile), which differs from the sequence window's menu
// only in having no Edit popup.
void RegisterVelmoraResources() {
    CGVPResources& res = CGVPResources::Instance();
    res.SetMenu(kFrameMenu, FrameMenu());
    res.SetMenu(kScriptMenu, ScriptMenu(ScriptWindow::Sequences));
    res.SetMenu(kCompileMenu, ScriptMenu(ScriptWindow::Compile));
    res.SetMenu(kImageMenu, ImageMenu());
    res.SetMenu(kTableMenu, ScriptMenu(ScriptWindow::Tables));
    res.SetMenu(kEventMenu, ScriptMenu(ScriptWindow::Events));
    res.SetMenu(kStringMenu, ScriptMenu(ScriptWindow::Strings));
    res.SetMenu(kTimelineMenu, ScriptMenu(ScriptWindow::Timeline));
    res.SetToolBar(kStandardToolBar, StandardToolBar());
    RegisterEventFrameResources();
    res.SetAccelerators(kFrameAccelerators, FrameAccelerators());
    // The script table gives Ctrl+Y and Ctrl+D to sequences, while the event and timeline tables
    // give them to events.
    res.SetAccelerators(kScriptAccelerators,
                        EditingAccelerators(kInsertSequence, kDeleteSequences));
    res.SetAccelerators(kEventAccelerators, EditingAccelerators(kInsertEvent, kDeleteEvents));
    res.SetAccelerators(kTimelineAccelerators, EditingAccelerators(kInsertEvent, kDeleteEvents));
    // Each text holds two parts, separated by a newline: a sentence and then the command's short
    // name.
    const std::pair<unsigned, const char*> strings[] = {
        {kFileNew, "Create a new script\nNew"},
        {kFileOpen, "Open an existing script or compiled file\nOpen"},
        {kFileClose, "Close the active script\nClose"},
        {kFileSave, "Save the active script\nSave"},
        {kFileSaveAs, "Save the active script with a new name\nSave As"},
        {kFilePrint, "Print the active view\nPrint"},
        {kFilePrintPreview, "Show the printed pages\nPrint Preview"},
        {kFilePrintSetup, "Change the printer and printing options\nPrint Setup"},
        {kEditCut, "Cut the selection to the clipboard\nCut"},
        {kEditCopy, "Copy the selection to the clipboard\nCopy"},
        {kEditPaste, "Insert the clipboard's contents\nPaste"},
        {kEditFind, "Find text in the table\nFind"},
        {kEditReplace, "Replace text in the table\nReplace"},
        {kPrintGrid, "Print the active table\nPrint Grid"},
        {kShowControlHelp, "Show the help's contents\nShow Control Help"},
        {kContextHelp, "Help on a command or window\nHelp"},
        {kRunNow, "Start the current sequence or run the current event\nRun Now"},
        {kResetSequence, "Reset the current sequence\nReset Sequence"},
        {kAutoSizeColumns, "Fit the columns to their contents\nAutoSize Columns"},
        {kEventsInFrames, "Show event times in frames\nEvents in Frames"},
        {kCompileScript, "Compile the script and download it to the unit\nCompile and Download"},
        {kUploadScript, "Read the script stored in the unit\nUpload Script"},
        {kUploadDat, "Read the compiled show stored in the unit\nUpload DAT"},
        {kAppExit, "Quit the program, asking to save scripts\nExit"},
        {kAppAbout, "Show the program's version\nAbout"},
        {kViewToolbar, "Show or hide the toolbar\nToolbar"},
        {kViewStatusBar, "Show or hide the status bar\nStatus Bar"},
        {kWindowCascade, "Arrange the windows overlapped\nCascade"},
        {kWindowTile, "Arrange the windows side by side\nTile"},
        {kInputs, "Show the script's inputs\nInputs"},
        {kOutputs, "Show the script's outputs\nOutputs"},
        {kFlags, "Show the script's flags\nFlags"},
        {kVariables, "Show the script's variables\nVariables"},
        {kPorts, "Show the script's ports\nPorts"},
        {kDataStrings, "Show the script's data strings\nData Strings"},
        {kLcdStrings, "Show the script's LCD strings\nLCD Strings"},
        {kXReference, "Show where the script uses its resources\nX-Reference"},
        {kSmpteTriggers, "Show the sequences' timecode triggers\nSMPTE Triggers"},
        {kViewCompiledData, "Show the compiled image as a dump\nView Compiled Data"},
        {kFileStatus, "Show the image's size and checksum\nFile Status"},
        {kCommunications, "Choose how to reach the show controller\nCommunications"},
        {kCueList, "Run the script's sequences from a cue list\nCueList"},
        {kRealTimeWizard, "Record events live from the keyboard\nReal Time Wizard"},
    };
    // Each text is converted from UTF-8 before it is stored under its command id.
    for (const auto& [id, text] : strings)
        res.SetString(id, QString::fromUtf8(text));
}
