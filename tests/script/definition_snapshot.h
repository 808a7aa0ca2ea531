// Products and protocols as text, field by field, for pinning what the readers make of a file:
// every text a reader fills, the counts, and a parameter's parsed groups. Table entries are
// listed where they are not empty, with their index, so an entry read into the wrong place or
// beyond a count shows too. The file path is given by its name alone.
#pragma once

#include "script/product.h"
#include "script/protocol.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace definition_snapshot {

// Writes "key=value" and a newline; section headers pass a key and value that bracket the name,
// e.g. "[Product" and "X]" give "[Product=X]".
inline void Line(std::string& s, const std::string& key, const std::string& value) {
    s.append(key).append("=").append(value).append("\n");
}

// Keeps only the last path component, so a snapshot does not carry the directory the file was read
// from.
inline std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Entries are numbered from 1 and written when they have a name, a comment or a fixed name; an
// empty comment shows as two spaces between the bars, e.g. "Input1=A |  | fixed 0".
template <std::size_t N>
void Resources(std::string& s, const char* kind, const std::array<CProductResource, N>& entries) {
    for (std::size_t i = 0; i < N; ++i) {
        const CProductResource& r = entries[i];
        if (!r.m_strName.empty() || !r.m_strComment.empty() || r.m_nFixedName)
            Line(s, kind + std::to_string(i + 1),
                 r.m_strName + " | " + r.m_strComment + " | fixed " +
                     std::to_string(r.m_nFixedName));
    }
}

inline std::string OfProduct(const CProduct& p) {
    std::string s;
    Line(s, "[Product", p.m_strName + "]");
    Line(s, "File", FileName(p.m_strFilePath));
    Line(s, "HelpFile", p.m_strHelpFile);
    Line(s, "RemoteProtocol", p.m_strRemoteProtocol);
    Line(s, "Lcd", p.m_strLcd);
    // Seven counts on one line, space separated, in this fixed order.
    Line(s, "Counts",
         std::to_string(p.m_wInputs) + " " + std::to_string(p.m_wOutputs) + " " +
             std::to_string(p.m_wFlags) + " " + std::to_string(p.m_wVars) + " " +
             std::to_string(p.m_wPorts) + " " + std::to_string(p.m_wMemory) + " " +
             std::to_string(p.m_wEvents));
    Resources(s, "Input", p.m_Inputs);
    Resources(s, "Output", p.m_Outputs);
    Resources(s, "Flag", p.m_Flags);
    Resources(s, "Var", p.m_Vars);
    // Ports are numbered from 0, unlike resources and events, which start at 1.
    for (std::size_t i = 0; i < p.m_Ports.size(); ++i) {
        const CProductPort& port = p.m_Ports[i];
        const std::string fields[] = {
            port.m_strName,         port.m_strComment,    port.m_strRemap,
            port.m_strInterface,    port.m_strProtocol,   port.m_strBaudRate,
            port.m_strDataBits,     port.m_strStopBits,   port.m_strParity,
            port.m_strScsiAddress,  port.m_strBaudRates,  port.m_strDataBitsList,
            port.m_strStopBitsList, port.m_strParityList, port.m_strAddressList,
            port.m_strErrorSequence};
        // Each of the sixteen fields is followed by " | ", including the last; the port is written
        // if any field is non-empty or either fixed flag is set.
        std::string text;
        bool any = port.m_nFixedName || port.m_nFixedProtocol;
        for (const std::string& f : fields) {
            text += f + " | ";
            any = any || !f.empty();
        }
        if (any)
            Line(s, "Port" + std::to_string(i),
                 text + "fixed " + std::to_string(port.m_nFixedName) + " " +
                     std::to_string(port.m_nFixedProtocol));
    }
    // Only named events are written, numbered from 1.
    for (std::size_t i = 0; i < p.m_strEventNames.size(); ++i)
        if (!p.m_strEventNames[i].empty())
            Line(s, "Event" + std::to_string(i + 1), p.m_strEventNames[i]);
    return s;
}

// A parameter's groups: "type(arg) & type | type".
inline std::string Groups(const CParam& p) {
    // The raw count is printed even when it is larger than kMaxGroups, but the loop stops at
    // kMaxGroups so it reads only that many groups; two one-term groups give "2: A(x) | B(y)".
    std::string out = std::to_string(p.m_nGroupCount) + ":";
    for (int g = 0; g < p.m_nGroupCount && g < CParam::kMaxGroups; ++g) {
        out += g ? " |" : "";
        const COr& group = p.m_Or[static_cast<std::size_t>(g)];
        for (int t = 0; t < group.m_nTermCount; ++t) {
            const CAnd& term = group.m_And[static_cast<std::size_t>(t)];
            out += t ? " & " : " ";
            out += std::string(kParamTypeKeywords[term.m_nType]) + "(" + term.m_strArg + ")";
        }
    }
    return out;
}

inline std::string OfProtocol(const CProtocol& p) {
    std::string s;
    Line(s, "[Protocol", p.GetDisplayName() + "]");
    Line(s, "File", FileName(p.m_strPath));
    Line(s, "Loaded", p.IsLoaded() ? "yes" : "no");
    Line(s, "Version", p.m_strVersion);
    Line(s, "Date", p.m_strDate);
    Line(s, "Description", p.m_strDescription);
    Line(s, "Location", p.m_strLocation);
    Line(s, "Author", p.m_strAuthor);
    Line(s, "Maker", p.m_strMaker);
    Line(s, "Model", p.m_strModel);
    Line(s, "Supported", p.m_strSupported);
    Line(s, "Interface", p.m_strInterface);
    Line(s, "Type", p.m_strType);
    Line(s, "DataBits", p.m_strDataBits);
    Line(s, "StopBits", p.m_strStopBits);
    Line(s, "Parity", p.m_strParity);
    Line(s, "BaudRate", p.m_strBaudRate);
    Line(s, "Address", p.m_strAddress);
    Line(s, "Protocol", p.m_strProtocol);
    Line(s, "BrevantType", p.m_strBrevantType);
    // Commands are written in list order, each with its own header line.
    for (const auto& c : p.m_poCmndList) {
        Line(s, "[Command", c->m_strName + "]");
        Line(s, "Description", c->m_strDescription);
        Line(s, "Supported", c->m_strSupported);
        Line(s, "Message", c->m_strMessage);
        Line(s, "Retries", c->m_strRetries);
        Line(s, "Timeout", c->m_strTimeout);
        Line(s, "MessageAck", c->m_strMessageAck);
        Line(s, "CompletionAck", c->m_strCompletionAck);
        Line(s, "Counts", std::to_string(c->m_nParamCount) + " " + std::to_string(c->m_nByteCount));
        for (std::size_t n = 0; n < c->m_Params.size(); ++n) {
            const CParam& param = c->m_Params[n];
            // A parameter is written if it has text or any group.
            if (!param.m_strText.empty() || param.m_nGroupCount)
                Line(s, "Param" + std::to_string(n + 1),
                     param.m_strText + " -> " + Groups(param) + " \"" + param.m_strDescription +
                         "\"");
        }
        for (std::size_t n = 0; n < c->m_strBytes.size(); ++n)
            if (!c->m_strBytes[n].empty())
                Line(s, "Byte" + std::to_string(n + 1), c->m_strBytes[n]);
    }
    return s;
}

// The first line where two snapshots differ, for a readable failure.
inline std::string FirstDifference(const std::string& want, const std::string& got) {
    std::size_t line = 1, start = 0;
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
        if (want[i] != got[i]) {
            const auto cut = [&](const std::string& s) {
                return s.substr(start, s.find('\n', start) - start);
            };
            return "line " + std::to_string(line) + ":\n  pinned: " + cut(want) +
                   "\n  read:   " + cut(got);
        }
        if (want[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    // If one string is a prefix of the other, only the line reached is reported, and equal strings
    // answer empty.
    return want.size() == got.size() ? "" : "lengths differ after line " + std::to_string(line);
}

// Compares a snapshot with the pinned one in tests/script/data; answers the difference, empty
// when they are equal. With VELMORA_REPIN set, the snapshot becomes the pinned one (for a
// change of the shipped files made on purpose).
inline std::string DifferenceFromPinned(const std::string& pinnedFile, const std::string& got) {
    const std::filesystem::path path =
        std::filesystem::path(VELMORA_SOURCE_DIR) / "tests" / "script" / "data" / pinnedFile;
    // Only the variable's presence is checked, so any value repins; the pinned file is overwritten
    // and the empty answer lets the test pass.
    if (std::getenv("VELMORA_REPIN")) {
        std::ofstream(path, std::ios::binary) << got;
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    // A missing pinned file is reported as the difference.
    if (!in)
        return "no pinned snapshot " + path.string();
    // Reads the whole pinned file as bytes, the same binary mode it is written in.
    const std::string want{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return FirstDifference(want, got);
}

} // namespace definition_snapshot
