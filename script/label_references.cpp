/*
 * Finds which parameters and data fields of an event name a label, and renames them. LabelParams
 * collects the label-typed parameters of one protocol's commands. LabelParameters joins the bits
 * from the events protocol with those from the protocol of the port the event names.
 * EventParamSpans maps each parameter number to a data field and a range of that field's text.
 * LabelFields, FieldsNamingLabel and RenameLabelReferences combine the two, and a span counts only
 * when its parameter's bit is set.
 */
#include "script/label_references.h"

#include "platform/cp1252.h"
#include "platform/paths.h"
#include "script/event.h"
#include "script/product.h"
#include "script/protocol.h"
#include "script/protocol_list.h"
#include "script/text_utils.h"

#include <algorithm>

namespace {

// Bit p for each parameter p of a command of `category` in `protocol` with a label term.
unsigned LabelParams(const CProtocol* protocol, std::string_view category) {
    unsigned params = 0;
    if (!protocol || category.empty() || category.find(':') != std::string_view::npos)
        return params;
    const std::size_t length = category.size();
    for (const auto& command : protocol->m_poCmndList) {
        const std::string_view name = command->m_strName;
        // A command matches when its name is the category, or the category followed by ':' and
        // more. For "Send", both "Send" and "Send:Hex" match, while "Sender" does not.
        if (name.size() < length || (name.size() > length && name[length] != ':') ||
            !SameLabel(name.substr(0, length), category))
            continue;
        // Every count is clamped to its fixed array size, and group counts also to m_Or's size, so
        // a count read from a protocol never indexes past an array.
        const int count = std::clamp(command->m_nParamCount, 0, CCmnd::kMaxParams);
        for (int p = 0; p < count; ++p) {
            const CParam& param = command->m_Params[static_cast<std::size_t>(p)];
            const std::size_t groups = std::min<std::size_t>(
                static_cast<std::size_t>(std::clamp(param.m_nGroupCount, 0, CParam::kMaxGroups)),
                param.m_Or.size());
            for (std::size_t g = 0; g < groups; ++g) {
                const COr& group = param.m_Or[g];
                const int terms = std::clamp(group.m_nTermCount, 0, COr::kMaxTerms);
                for (int t = 0; t < terms; ++t) {
                    const std::uint16_t type = group.m_And[static_cast<std::size_t>(t)].m_nType;
                    // One label term in any group of the parameter is enough to mark it.
                    if (type == kTypeByteLabel || type == kTypeWordLabel)
                        params |= 1u << p;
                }
            }
        }
    }
    return params;
}

std::string& FieldOf(CEvnt& event, int field) {
    switch (field) {
    case 0:
        return event.m_strData1;
    case 1:
        return event.m_strData2;
    case 2:
        return event.m_strData3;
    default:
        return event.m_strData4;
    }
}

const std::string& FieldOf(const CEvnt& event, int field) {
    return FieldOf(const_cast<CEvnt&>(event), field);
}

} // namespace

bool SameLabel(std::string_view a, std::string_view b) {
    return platform::Cp1252EqualsNoCase(a, b);
}

std::vector<EventParamSpan> EventParamSpans(const CEvnt& event) {
    constexpr int kParams = 10;
    std::vector<EventParamSpan> spans;
    int n = 0;
    // Data1 to Data3 each give one parameter, numbered in turn, but only when not empty. With
    // Data1 empty, Data2 becomes parameter 0 and Data4's first word follows on.
    for (int field = 0; field < 3; ++field)
        if (const std::string& data = FieldOf(event, field); !data.empty())
            spans.push_back({n++, field, 0, data.size()});
    // Data4 split at white space outside double quotes, as CEvnt::GetParam reads it: each run
    // of white space ends a parameter, the last one runs to the end.
    const std::string& data4 = event.m_strData4;
    if (data4.empty() || n >= kParams)
        return spans;
    EventParamSpan span{n, 3, 0, 0};
    bool inQuotes = false;
    bool inBlanks = false;
    // For Data4 "A B" after one filled field, 'A' opens parameter 1 at 0, the blank closes it with
    // length 1, 'B' opens parameter 2 at 2, and the end gives it length 1. A blank inside a quoted
    // run splits nothing.
    for (std::size_t i = 0; i < data4.size(); ++i) {
        const char c = data4[i];
        // A blank at the very start of Data4 closes a parameter of length 0.
        if (!inQuotes && IsNameWhiteSpace(c)) {
            if (!inBlanks) {
                span.length = i - span.start;
                spans.push_back(span);
                // Once parameter 9 has been closed, nothing more is read and the rest of Data4 is
                // dropped.
                if (span.parameter + 1 >= kParams)
                    return spans;
                ++span.parameter;
                inBlanks = true;
            }
            continue;
        }
        if (inBlanks) {
            span.start = i;
            inBlanks = false;
        }
        if (c == '"')
            inQuotes = !inQuotes;
    }
    // Trailing white space leaves a last parameter of length 0, placed at the text's end.
    span.length = inBlanks ? 0 : data4.size() - span.start;
    if (inBlanks)
        span.start = data4.size();
    spans.push_back(span);
    return spans;
}

unsigned LabelParameters(const CEvnt& event, const LabelProtocols& where) {
    const std::string category = NormalizeName(event.m_strEvent, true);
    unsigned params = LabelParams(where.events, category);
    // The compiler sends an event whose first parameter names a port through the port's
    // protocol when the events protocol does not take it.
    if (where.product && where.protocols) {
        const std::string port = NormalizeName(event.GetParam(0), true);
        const int ports = std::min<int>(where.product->m_wPorts, CProduct::kMaxPorts);
        // Only the first port whose name matches the first parameter is tried. If its protocol is
        // not found, no later port is tried.
        for (int p = 0; p < ports; ++p) {
            const CProductPort& entry = where.product->m_Ports[static_cast<std::size_t>(p)];
            if (!platform::EqualsNoCase(entry.m_strName, port))
                continue;
            CProtocol* protocol = nullptr;
            if (where.protocols->FindProtocol(entry.m_strProtocol, protocol, false))
                params |= LabelParams(protocol, category);
            break;
        }
    }
    return params;
}

unsigned LabelFields(const CEvnt& event, const LabelProtocols& where) {
    const unsigned params = LabelParameters(event, where);
    unsigned fields = 0;
    // Spans are only worked out when some parameter names a label.
    if (params != 0)
        for (const EventParamSpan& span : EventParamSpans(event))
            if (params & (1u << span.parameter))
                fields |= 1u << span.field;
    return fields;
}

unsigned FieldsNamingLabel(const CEvnt& event, std::string_view label,
                           const LabelProtocols& where) {
    if (label.empty())
        return 0;
    unsigned fields = 0;
    const unsigned params = LabelParameters(event, where);
    if (params == 0)
        return 0;
    // A field's bit is set when any of its parameters names the label, and Data4 can hold several
    // such parameters.
    for (const EventParamSpan& span : EventParamSpans(event))
        if ((params & (1u << span.parameter)) &&
            SameLabel(
                NormalizeName(
                    std::string_view(FieldOf(event, span.field)).substr(span.start, span.length),
                    true),
                label))
            fields |= 1u << span.field;
    return fields;
}

unsigned RenameLabelReferences(CEvnt& event, std::string_view label, std::string_view renamed,
                               const LabelProtocols& where) {
    if (label.empty())
        return 0;
    const unsigned params = LabelParameters(event, where);
    if (params == 0)
        return 0;
    std::vector<EventParamSpan> spans = EventParamSpans(event);
    unsigned fields = 0;
    // From the last: a renamed word of Data4 leaves the places of the words before it.
    std::reverse(spans.begin(), spans.end());
    for (const EventParamSpan& span : spans) {
        if (!(params & (1u << span.parameter)))
            continue;
        std::string& text = FieldOf(event, span.field);
        if (!SameLabel(NormalizeName(std::string_view(text).substr(span.start, span.length), true),
                       label))
            continue;
        // In Data4 only the span's range is replaced. Data1 to Data3 hold a single parameter each,
        // so the whole text is replaced.
        if (span.field == 3)
            text.replace(span.start, span.length, renamed);
        else
            text = renamed;
        fields |= 1u << span.field;
    }
    return fields;
}
