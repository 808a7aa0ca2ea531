/*
 * Builds the lists and help texts for the event editor's wizards. Event names come from the
 * internal event protocol and from the port protocols, and each one is tagged with kInternal,
 * kExternal or kBoth. The document's named resources are tagged with a 7-character kind prefix.
 * Both lists are kept sorted without regard to A–Z case through InsertSorted, and the Find helpers
 * choose the highlighted entry. The variation and parameter help walk the same protocols and stop
 * after kMaxVariations names.
 */
#include "views/sequences/event_editor/event_wizard_lists.h"

#include "script/protocol_list.h"
#include "script/text_utils.h"
#include "script/vl_doc.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace eventwizard {

namespace {

// Only ASCII A–Z are lowered and every other byte is left as it is, so all the no-case comparisons
// below ignore case for those letters only.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// The comparison is on unsigned bytes after lowering, so a byte of 0x80 or above sorts after every
// ASCII letter.
bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Lower(x)) < static_cast<unsigned char>(Lower(y));
    });
}

// The port protocols a script's events can come from: ports within the product's count whose
// protocol is set and known.
std::vector<const CProtocol*> PortProtocols(CVLDoc& doc) {
    std::vector<const CProtocol*> protocols;
    // With no product there are no ports, so the list stays empty.
    if (!doc.m_pProduct)
        return protocols;
    const CProduct& product = *doc.m_pProduct;
    // The loop is bounded by both the product's port count and kMaxPorts, so a count larger than
    // the array never indexes past it.
    for (int i = 0; i < product.m_wPorts && i < CProduct::kMaxPorts; ++i) {
        const std::string& name = product.m_Ports[static_cast<std::size_t>(i)].m_strProtocol;
        CProtocol* protocol = nullptr;
        // A port whose protocol is "None" (in any case), or whose protocol FindProtocol does not
        // find, adds nothing.
        if (!EqualNoCase(name, "None") &&
            doc.Services().Protocols().FindProtocol(name, protocol, false) && protocol)
            protocols.push_back(protocol);
    }
    return protocols;
}

const CProtocol* PortProtocolOf(CVLDoc& doc, const CEvnt& event, bool& isPort) {
    // The port is found through the event's first parameter, and a negative result means the event
    // is not on a port.
    const int port = doc.FindPort(event.GetParam(0));
    // isPort can be true while the result is null, when the port's protocol is not found. Callers
    // use this to tell "a port with no known protocol" apart from "not a port".
    isPort = port >= 0 && doc.m_pProduct;
    if (!isPort)
        return nullptr;
    CProtocol* protocol = nullptr;
    doc.Services().Protocols().FindProtocol(
        doc.m_pProduct->m_Ports[static_cast<std::size_t>(port)].m_strProtocol, protocol, false);
    return protocol;
}

// One help line: the name, then the text over at most two tab-indented lines.
void AppendSplit(std::string& out, const std::string& name, const std::string& text,
                 std::size_t width) {
    out += name;
    out += "\r\n\t";
    // An empty tail keeps the help to one indented line. Every line ends with CRLF.
    const SplitText split = SplitTextAtBlank(text, width);
    out += split.head;
    if (!split.tail.empty()) {
        out += "\r\n\t";
        out += split.tail;
    }
    out += "\r\n";
}

std::string Format(const char* pattern, int value) {
    char buffer[96];
    // The output is cut at 95 characters. The pattern must take exactly one int.
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// This caps the names collected by VariationsText and by DataFieldHelp.
constexpr std::size_t kMaxVariations = 20;

} // namespace

// The entries must already be sorted by LessNoCase. upper_bound puts the new entry after any
// entries that match it without regard to case, so equal entries keep the order they were inserted
// in.
void InsertSorted(std::vector<std::string>& entries, std::string entry) {
    const auto at = std::upper_bound(
        entries.begin(), entries.end(), entry,
        [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
    entries.insert(at, std::move(entry));
}

// This is a linear scan in list order. An empty prefix matches entry 0 of a non-empty list.
int FindPrefix(const std::vector<std::string>& entries, std::string_view prefix) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (StartsNoCase(entries[i], prefix))
            return static_cast<int>(i);
    return -1;
}

int FindExact(const std::vector<std::string>& entries, std::string_view text) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (EqualNoCase(entries[i], text))
            return static_cast<int>(i);
    return -1;
}

// The prefixes are tried in order, and an earlier prefix wins even if a later one matches an entry
// nearer the top.
int FindTyped(const std::vector<std::string>& entries, const std::vector<std::string>& prefixes,
              std::string_view typed) {
    for (const std::string& prefix : prefixes) {
        const int found = FindPrefix(entries, prefix + std::string(typed));
        if (found >= 0)
            return found;
    }
    return -1;
}

// Each category appears once. A category seen under the other prefix is replaced by a kBoth entry.
// For example, kInternal+"Start" from the internal protocol becomes kBoth+"Start" when a port
// protocol also has "Start".
void AddProtocolEvents(std::vector<std::string>& entries, const CProtocol& protocol, bool builtIn) {
    const std::string own(builtIn ? kInternal : kExternal);
    const std::string other(builtIn ? kExternal : kInternal);
    for (const auto& command : protocol.m_poCmndList) {
        const std::string name = command->GetCategory();
        if (FindExact(entries, own + name) >= 0)
            continue;
        const int otherAt = FindExact(entries, other + name);
        if (otherAt >= 0) {
            entries.erase(entries.begin() + otherAt);
            InsertSorted(entries, std::string(kBoth) + name);
        } else if (FindExact(entries, std::string(kBoth) + name) < 0) {
            InsertSorted(entries, own + name);
        }
    }
}

EventsList BuildEventsList(CVLDoc& doc, const CEvnt& event) {
    EventsList list;
    // The internal protocol goes first, and its display name is the label unless a later step
    // replaces it.
    if (const CProtocol* internal = doc.Services().EventProtocol()) {
        list.label = internal->GetDisplayName();
        AddProtocolEvents(list.entries, *internal, true);
    }
    bool isPort = false;
    const CProtocol* portProtocol = PortProtocolOf(doc, event, isPort);
    // If the event is not on a port, every port protocol is merged in. If the port's protocol is
    // unknown, only the internal entries remain.
    if (!isPort) {
        list.label = kAllEventsLabel;
        for (const CProtocol* protocol : PortProtocols(doc))
            AddProtocolEvents(list.entries, *protocol, false);
    } else if (portProtocol) {
        list.specific = portProtocol;
        list.label = portProtocol->GetDisplayName();
        AddProtocolEvents(list.entries, *portProtocol, false);
    }
    // The highlight is the first entry that starts with a tag followed by the event's name, trying
    // kInternal, then kExternal, then kBoth. It stays -1 when none match.
    for (std::string_view prefix : {kInternal, kExternal, kBoth}) {
        list.highlighted = FindPrefix(list.entries, std::string(prefix) + event.m_strEvent);
        if (list.highlighted >= 0)
            break;
    }
    return list;
}

std::string VariationsText(CVLDoc& doc, const CProtocol* specific, std::string_view entry) {
    // The first kBoth.size() characters are dropped as the tag. An entry no longer than that gives
    // an empty name.
    const std::string name(entry.size() > kBoth.size() ? entry.substr(kBoth.size()) : "");
    struct Variation {
        std::string name, description;
    };
    std::vector<Variation> collected;
    const auto collect = [&](const CProtocol& protocol) {
        for (const auto& command : protocol.m_poCmndList) {
            // collected is shared across protocols, so once the cap is reached every later
            // protocol returns at once.
            if (collected.size() >= kMaxVariations)
                return;
            if (!EqualNoCase(command->GetCategory(), name))
                continue;
            // A variation is kept once per name and description pair, with both compared without
            // regard to case.
            const bool seen =
                std::any_of(collected.begin(), collected.end(), [&](const Variation& v) {
                    return EqualNoCase(v.name, command->m_strName) &&
                           EqualNoCase(v.description, command->m_strDescription);
                });
            if (!seen)
                collected.push_back({command->m_strName, command->m_strDescription});
        }
    };
    if (const CProtocol* internal = doc.Services().EventProtocol())
        collect(*internal);
    if (specific)
        collect(*specific);
    else
        for (const CProtocol* protocol : PortProtocols(doc))
            collect(*protocol);

    std::string text = name + " Variations\r\n\r\n";
    for (const Variation& v : collected) {
        // An empty name ends the text, so no later variation is shown.
        if (v.name.empty())
            break;
        AppendSplit(text, v.name,
                    v.description.empty() ? "No Description Available" : v.description, 50);
    }
    return text;
}

DataHelp DataFieldHelp(CVLDoc& doc, const CEvnt& event, int parameter) {
    DataHelp help;
    // The event name is cut to 200 characters so that the label, with its fixed words and number,
    // fits the 300-byte buffer.
    char label[300];
    std::snprintf(label, sizeof label, "Event: %s- Help for parameter %d",
                  event.m_strEvent.substr(0, 200).c_str(), parameter);
    help.label = label;

    std::vector<const CProtocol*> sources;
    const CProtocol* internal = doc.Services().EventProtocol();
    // Parameter 1 is looked up in the internal protocol and every port protocol. Other parameters
    // use the port's protocol, or the internal protocol when the event is not on a port. A port
    // with an unknown protocol gives no help text.
    if (parameter == 1) {
        if (internal)
            sources.push_back(internal);
        for (const CProtocol* protocol : PortProtocols(doc))
            sources.push_back(protocol);
    } else {
        bool isPort = false;
        const CProtocol* portProtocol = PortProtocolOf(doc, event, isPort);
        if (isPort) {
            if (portProtocol)
                sources.push_back(portProtocol);
        } else if (internal) {
            sources.push_back(internal);
        }
    }
    std::vector<std::string> names;
    for (const CProtocol* protocol : sources)
        for (const auto& command : protocol->m_poCmndList) {
            // The break leaves only the inner loop, but each later protocol breaks on its first
            // command.
            if (names.size() >= kMaxVariations)
                break;
            if (!EqualNoCase(command->GetCategory(), event.m_strEvent) ||
                FindExact(names, command->m_strName) >= 0)
                continue;
            names.push_back(command->m_strName);
            std::string text;
            // parameter is counted from 1. For example, parameter 3 against a command with 2
            // parameters gives "This event does not require parameter 3".
            if (command->m_nParamCount < parameter)
                text = command->m_nParamCount == 0
                           ? "This event does not require any parameters"
                           : Format("This event does not require parameter %d", parameter);
            else {
                text = command->m_Params[static_cast<std::size_t>(parameter - 1)].m_strDescription;
                if (text.empty())
                    text = "No parameter help available";
            }
            AppendSplit(help.text, command->m_strName, text, 65);
        }
    return help;
}

namespace {

// The resources of one kind: name and comment.
struct Resource {
    // These views point into the document's strings and are valid only while those strings stay
    // unchanged.
    std::string_view name, comment;
};

// The 7-character prefix selects one kind. Flag, input, output, port and var need a product. An
// unknown prefix gives an empty list.
std::vector<Resource> ResourcesOf(const CVLDoc& doc, std::string_view prefix) {
    std::vector<Resource> out;
    const auto products = [&](const auto& array, int count) {
        // The loop is bounded by both the product's count and the array size.
        for (int i = 0; i < count && i < static_cast<int>(array.size()); ++i)
            out.push_back({array[static_cast<std::size_t>(i)].m_strName,
                           array[static_cast<std::size_t>(i)].m_strComment});
    };
    const CProduct* product = doc.m_pProduct.get();
    if (prefix == "Data:  ")
        for (const auto& s : doc.m_poDataStrList)
            out.push_back({s->m_strName, s->m_strComment});
    else if (prefix == "LCD:   ")
        for (const auto& s : doc.m_poLcdStrList)
            out.push_back({s->m_strName, s->m_strComment});
    else if (prefix == "Seq:   ")
        for (const auto& s : doc.m_poSeqList)
            out.push_back({s->m_strName, s->m_strDescription});
    else if (product && prefix == "Flag:  ")
        products(product->m_Flags, product->m_wFlags);
    else if (product && prefix == "Input: ")
        products(product->m_Inputs, product->m_wInputs);
    else if (product && prefix == "Output:")
        products(product->m_Outputs, product->m_wOutputs);
    else if (product && prefix == "Port:  ")
        products(product->m_Ports, product->m_wPorts);
    else if (product && prefix == "Var:   ")
        products(product->m_Vars, product->m_wVars);
    return out;
}

// Where the highlight starts for an event when no name is preset.
const char* StartPrefixForEvent(std::string_view event) {
    // std::find compares event names case-sensitively, so "ifon" gets no prefix.
    static const std::array<std::pair<const char*, std::vector<std::string_view>>, 5> kinds{{
        {"Input: ", {"IfOn", "IfOff"}},
        {"Output:", {"On", "Off", "Blink", "Pulse", "Toggle"}},
        {"LCD:   ", {"Display"}},
        {"Seq:   ", {"Start", "Stop", "Pause", "Reset"}},
        {"Var:   ",
         {"SetVarEQ", "AddVar", "SubVar", "IfVarEQ", "IfVarNE", "IfVarLT", "IfVarGT", "IfVarLE",
          "IfVarGE", "ShowVar", "SendVar", "SendAsciiDec", "SendAsciiHex", "PutVar", "SaveVar",
          "RestoreVar"}},
    }};
    for (const auto& [prefix, names] : kinds)
        if (std::find(names.begin(), names.end(), event) != names.end())
            return prefix;
    return nullptr; // "Msgout" and every other event: the list's first entry
}

} // namespace

// Every kind in kResourcePrefixes is merged into one sorted list. A preset is searched for under
// each prefix of kPresetOrder and turns on the comment. Without a preset, the highlight is the
// first entry of the event's kind, or entry 0 when the event has no kind. It is -1 when nothing
// matches or the list is empty.
ResourceList BuildResourceList(const CVLDoc& doc, std::string_view preset,
                               std::string_view eventName) {
    ResourceList list;
    for (const char* prefix : kResourcePrefixes)
        for (const Resource& r : ResourcesOf(doc, prefix))
            InsertSorted(list.entries, prefix + std::string(r.name));
    if (!preset.empty()) {
        for (const char* prefix : kPresetOrder) {
            list.highlighted = FindPrefix(list.entries, prefix + std::string(preset));
            if (list.highlighted >= 0)
                break;
        }
        list.showComment = true;
        return list;
    }
    const char* start = StartPrefixForEvent(eventName);
    list.highlighted = start ? FindPrefix(list.entries, start) : (list.entries.empty() ? -1 : 0);
    return list;
}

std::string ResourceComment(const CVLDoc& doc, std::string_view entry) {
    // Entries are a 7-character prefix followed by the name, so 7 characters or fewer leaves no
    // name. Names are compared exactly here, with case counted.
    if (entry.size() <= 7)
        return {};
    const std::string_view prefix = entry.substr(0, 7);
    const std::string_view name = entry.substr(7);
    for (const Resource& r : ResourcesOf(doc, prefix))
        if (r.name == name)
            return std::string(r.comment);
    return {};
}

int ResourceDialogHeight(std::string_view comment) {
    // Each newline in the comment adds 16 to the base of 262. For example, a comment with two
    // newlines gives 294.
    return 262 + 16 * static_cast<int>(std::count(comment.begin(), comment.end(), '\n'));
}

} // namespace eventwizard
