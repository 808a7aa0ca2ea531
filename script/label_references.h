// Which data fields of an event name a label: one rule for every place that renames a label
// together with the jumps that name it (Replace in the event grids, the DOS import).
//
// A parameter names a label when some command of the event's category types it as one (a
// "bytelabel" or "wordlabel" term in any of its groups), in the events protocol or in the
// protocol of the port the event's first parameter names: the commands the compiler may match
// the event to. A plain string that happens to spell a label names none. Only the commands the
// protocols hold are looked at; a protocol whose commands are not loaded contributes none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CEvnt;
class CProduct;
class CProList;
class CProtocol;

// Where the commands of an event are looked for.
struct LabelProtocols {
    CProtocol* events = nullptr;         // the events protocol
    const CProList* protocols = nullptr; // the protocols ports may name
    const CProduct* product = nullptr;   // the script's ports
};

// One parameter of an event as the compiler reads it (CEvnt::GetParam): which data field holds
// it (0 for Data1 to 3 for Data4) and where in that field's text.
struct EventParamSpan {
    int parameter = 0; // 0 to 9
    int field = 0;
    std::size_t start = 0;
    std::size_t length = 0;
};

// The parameters of `event`, in the compiler's order.
std::vector<EventParamSpan> EventParamSpans(const CEvnt& event);

// Bit p set for each parameter p of `event` that names a label.
unsigned LabelParameters(const CEvnt& event, const LabelProtocols& where);

// The data fields of `event` that hold a parameter naming a label, whatever label it names
// (bit 0 for Data1 to bit 3 for Data4).
unsigned LabelFields(const CEvnt& event, const LabelProtocols& where);

// Whether two label texts name the same label, as the compiler compares them (no case, in the
// script's code page).
bool SameLabel(std::string_view a, std::string_view b);

// The data fields of `event` that name the label `label` (bit 0 for Data1 to bit 3 for Data4).
unsigned FieldsNamingLabel(const CEvnt& event, std::string_view label, const LabelProtocols& where);

// Each parameter of `event` that names the label `label` made `renamed`; answers the data
// fields changed (bit 0 for Data1 to bit 3 for Data4).
unsigned RenameLabelReferences(CEvnt& event, std::string_view label, std::string_view renamed,
                               const LabelProtocols& where);
