/*
 * Describes every kind of view in one constant table of fifteen rows and hands out its rows three
 * ways: by a named reference bound at build time, by looking up a class name at run time, or as
 * the whole span. The predicates at the top become the rows' `offered` members, and `Offered`
 * calls them with the script, so whether a product shows a view is decided here. Rows with no
 * predicate, such as the data strings and the compile window, are offered to every script. Each
 * named reference is found through `RowOf`, so it follows its class wherever the row stands in the
 * table.
 */
#include "script/view_kind.h"

#include "platform/document.h"
#include "platform/paths.h"
#include "script/vl_doc.h"

#include <array>

namespace {

using Title = ViewKind::Title;
using Placement = ViewKind::Frame::Placement;

// What a script's product must have for a view to be offered.
bool OffersInputs(const CVLDoc& doc) {
    // A script with no product yet offers none of these views, and neither does a product whose
    // count is zero. Testing the pointer first keeps `Offered` from reaching through a missing
    // product.
    return doc.m_pProduct && doc.m_pProduct->m_wInputs > 0;
}
// The same rule, applied to the product's outputs count.
bool OffersOutputs(const CVLDoc& doc) {
    return doc.m_pProduct && doc.m_pProduct->m_wOutputs > 0;
}
// The same rule again, for flags; variables and ports follow below.
bool OffersFlags(const CVLDoc& doc) {
    return doc.m_pProduct && doc.m_pProduct->m_wFlags > 0;
}
bool OffersVars(const CVLDoc& doc) {
    return doc.m_pProduct && doc.m_pProduct->m_wVars > 0;
}
bool OffersPorts(const CVLDoc& doc) {
    return doc.m_pProduct && doc.m_pProduct->m_wPorts > 0;
}
// LCD strings depend on a name, not a count. The view is offered only when the product names an
// LCD that is neither empty nor "None", so "none" or "NONE" hides it as well.
bool OffersLcd(const CVLDoc& doc) {
    return doc.m_pProduct && !doc.m_pProduct->m_strLcd.empty() &&
           !platform::EqualsNoCase(doc.m_pProduct->m_strLcd, "None");
}

// The inputs' frame; the cross reference and the timecode triggers keep their placement in the
// same record.
constexpr ViewKind::Frame kInputsRecord{.placement = Placement::Script,
                                        .windowKind = CVLDoc::kWinInput,
                                        .titlePrefix = "Inputs of ",
                                        .width = 550,
                                        .height = 400};

// In the order the program makes their templates.
constexpr std::array<ViewKind, 15> kKinds{{
    {.className = "CSeqListView",
     .title = Title::Script,
     .titlePrefix = "Sequences of ",
     .sequenceOverview = true,
     .cellTips = true,
     .table = {.offered = true, .edited = true, .printSubtitle = "Sequence List"},
     .docTemplate = {.member = "m_pScriptTmp",
                     .resources = 3,
                     .frameClass = "CSeqListMDIChildWnd",
                     .registered = true,
                     .keys = true},
     .frame = {.placement = Placement::Script,
               .windowKind = CVLDoc::kWinSequenceList,
               .titlePrefix = "Sequences of ",
               .width = 630,
               .height = 230}},
    {.className = "CDatView",
     .docTemplate = {.member = "m_pDatTmp",
                     .resources = 6,
                     .image = true,
                     .frameClass = "CMDIChildWnd",
                     .registered = true,
                     .icon = "application-octet-stream"}},
    {.className = "CDatHexView",
     .imageDump = true,
     .docTemplate = {.member = "m_pDatHexTmp",
                     .resources = 6,
                     .image = true,
                     .frameClass = "CMDIChildWnd",
                     .icon = "application-octet-stream"}},
    {.className = "CInputView",
     .title = Title::Script,
     .titlePrefix = "Inputs of ",
     .cellTips = true,
     .table = {.offered = true, .edited = true, .printSubtitle = "Inputs"},
     .docTemplate = {.member = "m_pInputTmp",
                     .resources = 146,
                     .frameClass = "CInputMDIChildWnd",
                     .icon = "view-list-details"},
     .frame = kInputsRecord,
     .offered = OffersInputs},
    {.className = "COutputView",
     .title = Title::Script,
     .titlePrefix = "Outputs of ",
     .cellTips = true,
     .table = {.offered = true, .edited = true, .printSubtitle = "Outputs"},
     .docTemplate = {.member = "m_pOutputTmp",
                     .resources = 146,
                     .frameClass = "COutputMDIChildWnd",
                     .icon = "view-list-details"},
     .frame = {.placement = Placement::Script,
               .windowKind = CVLDoc::kWinOutput,
               .titlePrefix = "Outputs of ",
               .width = 550,
               .height = 400},
     .offered = OffersOutputs},
    {.className = "CFlagView",
     .title = Title::Script,
     .titlePrefix = "Flags of ",
     .cellTips = true,
     .table = {.offered = true, .edited = true, .printSubtitle = "Flags"},
     .docTemplate = {.member = "m_pFlagTmp",
                     .resources = 146,
                     .frameClass = "CFlagMDIChildWnd",
                     .icon = "view-list-details"},
     .frame = {.placement = Placement::Script,
               .windowKind = CVLDoc::kWinFlag,
               .titlePrefix = "Flags of ",
               .width = 550,
               .height = 400},
     .offered = OffersFlags},
    {.className = "CVarView",
     .title = Title::Script,
     .titlePrefix = "Vars of ",
     .cellTips = true,
     .table = {.offered = true, .edited = true, .printSubtitle = "Variables"},
     .docTemplate = {.member = "m_pVarTmp",
                     .resources = 146,
                     .frameClass = "CVarMDIChildWnd",
                     .icon = "view-list-details"},
     .frame = {.placement = Placement::Script,
               .windowKind = CVLDoc::kWinVar,
               .titlePrefix = "Vars of ",
               .width = 550,
               .height = 400},
     .offered = OffersVars},
    {.className = "CPortView",
     .title = Title::Script,
     .titlePrefix = "Ports of ",
     .cellTips = true,
     .table = {.offered = true, .edited = true, .printSubtitle = "Ports"},
     .docTemplate = {.member = "m_pPortTmp",
                     .resources = 146,
                     .frameClass = "CPortMDIChildWnd",
                     .icon = "view-list-details"},
     .frame = {.placement = Placement::Script,
               .windowKind = CVLDoc::kWinPort,
               .titlePrefix = "Ports of ",
               .width = 775,
               .height = 425},
     .offered = OffersPorts},
    {.className = "CDataStrView",
     .title = Title::Script,
     .titlePrefix = "Data Strings of ",
     .cellTips = true,
     .table = {.offered = true, .edited = true, .printSubtitle = "Data Strings"},
     .docTemplate = {.member = "m_pDataStrTmp",
                     .resources = 148,
                     .frameClass = "CDataStrMDIChildWnd"},
     .frame = {.placement = Placement::Script,
               .windowKind = CVLDoc::kWinDataString,
               .titlePrefix = "Data Strings of ",
               .width = 780,
               .height = 400}},
    {.className = "CLcdStrView",
     .title = Title::Script,
     .titlePrefix = "LCD Strings of ",
     .cellTips = true,
     .table = {.offered = true, .edited = true, .printSubtitle = "LCD Strings"},
     .docTemplate = {.member = "m_pLcdStrTmp",
                     .resources = 148,
                     .frameClass = "CLcdStrMDIChildWnd"},
     .frame = {.placement = Placement::Script,
               .windowKind = CVLDoc::kWinLcdString,
               .titlePrefix = "LCD Strings of ",
               .width = 780,
               .height = 400},
     .offered = OffersLcd},
    {.className = "CEvntView",
     .title = Title::Subject,
     .eventEditor = true,
     .cellTips = true,
     // Print Grid prints the events under the script's name with no subtitle.
     .table = {.offered = true, .edited = true},
     .docTemplate = {.member = "m_pEventTmp",
                     .resources = 147,
                     .frameClass = "CEvntMDIChildWnd",
                     .keys = true,
                     .icon = "view-calendar-list"},
     .frame = {.placement = Placement::Sequence, .width = 780, .height = 170}},
    {.className = "CCompileView",
     .compileOutput = true,
     .cellTips = true,
     .docTemplate = {.member = "m_pCompileTmp",
                     .resources = 4,
                     .frameClass = "CCompileMDIChildWnd",
                     .icon = "run-build"},
     .frame = {.placement = Placement::Script,
               .windowKind = CVLDoc::kWinCompile,
               .titlePrefix = "Compile/Download of ",
               .width = 790,
               .height = 500}},
    {.className = "CXRefView",
     .title = Title::Sortable,
     .titlePrefix = "Cross Reference of ",
     .cellTips = true,
     .table = {.offered = true, .printSubtitle = "Cross Reference"},
     .docTemplate = {.member = "m_pXRefTmp",
                     .resources = 146,
                     .frameClass = "CInputMDIChildWnd",
                     .icon = "view-list-details"},
     .frame = kInputsRecord},
    {.className = "CsmpteView",
     .title = Title::Sortable,
     .titlePrefix = "Timecode Triggers of ",
     .sequenceOverview = true,
     .cellTips = true,
     .table = {.offered = true, .printSubtitle = "Timecode Triggers"},
     .docTemplate = {.member = "m_psmpteTmp",
                     .resources = 146,
                     .frameClass = "CInputMDIChildWnd",
                     .icon = "view-list-details"},
     .frame = kInputsRecord},
    {.className = "CVwTimeline",
     .docTemplate = {.member = "m_pTimeTmp",
                     .resources = 149,
                     .frameClass = "CFrTimeline",
                     .keys = true,
                     .icon = "view-calendar-timeline"},
     .frame = {.placement = Placement::Sequence, .width = 780, .height = 500}},
}};

} // namespace

namespace {

// The row of the kind of views of class `className`. A class the table does not hold stops the
// build: a named kind is found by the class it names, never by where its row stands.
consteval std::size_t RowOf(std::string_view className) {
    // `found` starts at the table's size, which no row index can equal, so it means "no row yet".
    std::size_t found = kKinds.size();
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        // The names are compared as text contents, not by where their characters are stored.
        if (kKinds[i].className != className)
            continue;
        // A second match throws. A throw cannot be evaluated at build time, so a `consteval` call
        // that reaches it stops the build instead of quietly picking one of the two rows.
        if (found != kKinds.size())
            throw "two rows for one view class";
        found = i;
    }
    // No match fails the build the same way, so a misspelled class in the references below is
    // caught before the program runs.
    if (found == kKinds.size())
        throw "no row for this view class";
    // For example, "CEvntView" passes rows 0 to 9 and matches row 10, so its reference is
    // `kKinds[10]`.
    return found;
}

} // namespace

// Each reference is fixed to its row at build time, so reordering `kKinds` moves no reference. All
// fifteen classes are looked up here, which means no two rows can share a class name.
const ViewKind& kSequenceListKind = kKinds[RowOf("CSeqListView")];
const ViewKind& kImageKind = kKinds[RowOf("CDatView")];
const ViewKind& kImageDumpKind = kKinds[RowOf("CDatHexView")];
const ViewKind& kInputKind = kKinds[RowOf("CInputView")];
const ViewKind& kOutputKind = kKinds[RowOf("COutputView")];
const ViewKind& kFlagKind = kKinds[RowOf("CFlagView")];
const ViewKind& kVarKind = kKinds[RowOf("CVarView")];
const ViewKind& kPortKind = kKinds[RowOf("CPortView")];
const ViewKind& kDataStringKind = kKinds[RowOf("CDataStrView")];
const ViewKind& kLcdStringKind = kKinds[RowOf("CLcdStrView")];
const ViewKind& kEventEditorKind = kKinds[RowOf("CEvntView")];
const ViewKind& kCompileViewKind = kKinds[RowOf("CCompileView")];
// The cross reference and the timecode triggers share `kInputsRecord` with the inputs. Their
// frames therefore keep their placement in the inputs' window record and start at 550 by 400.
const ViewKind& kXRefKind = kKinds[RowOf("CXRefView")];
const ViewKind& kSmpteKind = kKinds[RowOf("CsmpteView")];
// The timeline's frame keeps its placement in the record of the sequence it shows, like the event
// editor's, and starts at 780 by 500.
const ViewKind& kTimelineKind = kKinds[RowOf("CVwTimeline")];

// A linear scan that returns the first row whose class matches. The lookups above guarantee class
// names are unique, so the first match is the only one.
const ViewKind* FindViewKind(std::string_view className) {
    // Returning the address of a row of the static table is fine: the pointer stays valid for the
    // whole run.
    for (const ViewKind& kind : kKinds)
        if (kind.className == className)
            return &kind;
    // An unknown or empty class name gives null. `HasRole` then answers false and `ViewTitle`
    // gives an empty title.
    return nullptr;
}

// The kind is found by the class name the view reports. A view whose `ViewClassName` the table
// does not hold has no kind and no roles.
const ViewKind* KindOf(const platform::View& view) {
    return FindViewKind(view.ViewClassName());
}

// A view over the static array, in the order the program makes the templates, starting with the
// sequence list and ending with the timeline. It stays valid for the whole run.
std::span<const ViewKind> AllViewKinds() {
    return kKinds;
}
