// What each kind of the script's views is, described once, one row a kind: the class name a
// script stores for it, the title the script gives its frame, the roles the script, the compiler
// and the windows ask of a view (the compile window, the event editor of a sequence, ...), the
// main window's table commands it offers, the template that shows it, its frame's placement and
// whether a script offers it. Code asks a view's kind for a role; it never compares class names.
#pragma once

#include <string>
#include <string_view>

#include <span>

class CVLDoc;
namespace platform {
class View;
}

struct ViewKind {
    // The class name stored in script files ("CEvntView").
    std::string_view className;
    // How the script titles the view's frame.
    enum class Title {
        None,     // the view titles itself
        Script,   // `titlePrefix` and the script's name
        Sortable, // the same, and how to sort the table
        Subject,  // "[subject] of script"
    } title = Title::None;
    std::string_view titlePrefix;
    bool compileOutput = false;    // the script's compile window: the compiler writes to it
    bool eventEditor = false;      // edits the events of the sequence it shows
    bool sequenceOverview = false; // lists the sequences: shown again when one's start changes
    bool cellTips = false;         // its grid's cell tips follow "Spreadsheet Hints"
    bool imageDump = false;        // the dump of a compiled image

    // The main window's table commands a view of the kind offers, if `offered`: Find and AutoSize
    // Columns (the view's own column fit); Replace, which replaces in an `edited` table and only
    // finds in any other; Print Grid, which prints the grid under the script's name, its first
    // author and `printSubtitle`. A kind without them leaves them to the main window, which
    // does nothing with them.
    struct Table {
        bool offered = false;
        bool edited = false;
        std::string_view printSubtitle;
    } table;

    // The document template that shows views of the kind.
    struct Template {
        std::string_view member;     // its name in the program ("m_pInputTmp")
        int resources = 0;           // the id of its menu, keys and icon
        bool image = false;          // a compiled image's views; otherwise a script's
        std::string_view frameClass; // the class of its child frames
        bool registered = false;     // among the program's document kinds (File New, Open)
        bool keys = false;           // its resources bring accelerators beside the menu
        std::string_view icon;       // the desktop theme's icon of its resources, if any
    } docTemplate;

    // Where the frame keeps its placement.
    struct Frame {
        enum class Placement {
            None,     // nowhere
            Script,   // the script's record of `windowKind`
            Sequence, // the record of the sequence it shows
        } placement = Placement::None;
        int windowKind = -1;          // CVLDoc::WindowKind, for Script
        std::string_view titlePrefix; // the first title, for a view without one of its own
        int width = 0;                // the first size
        int height = 0;
    } frame;

    // Whether a script's product offers the view (null: always).
    bool (*offered)(const CVLDoc& doc) = nullptr;
};

// The kind of the views of class `className`, or null for a view the script does not know.
const ViewKind* FindViewKind(std::string_view className);
// The kind of `view`, or null.
const ViewKind* KindOf(const platform::View& view);
// Every kind, in the order the program makes their templates.
std::span<const ViewKind> AllViewKinds();
// Whether the script `doc` offers views of `kind`.
inline bool Offered(const ViewKind& kind, const CVLDoc& doc) {
    return !kind.offered || kind.offered(doc);
}

// Every kind, by identity: a view is opened, and asked for, by its kind.
extern const ViewKind& kSequenceListKind;
extern const ViewKind& kEventEditorKind;
extern const ViewKind& kInputKind;
extern const ViewKind& kOutputKind;
extern const ViewKind& kFlagKind;
extern const ViewKind& kVarKind;
extern const ViewKind& kPortKind;
extern const ViewKind& kDataStringKind;
extern const ViewKind& kLcdStringKind;
extern const ViewKind& kXRefKind;
extern const ViewKind& kSmpteKind;
extern const ViewKind& kCompileViewKind;
extern const ViewKind& kImageKind; // the listing of a compiled image
extern const ViewKind& kImageDumpKind;
extern const ViewKind& kTimelineKind;

// Whether `view` is of a kind with the role `role` (a member of ViewKind).
inline bool HasRole(const platform::View& view, bool ViewKind::*role) {
    const ViewKind* kind = KindOf(view);
    return kind && kind->*role;
}
