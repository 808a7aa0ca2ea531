/*
 * Turns a protocol into the text of its file, with its comment lines put back when given, and
 * finds parameter or byte lines left empty before lines that are set. PutProtocol walks the model
 * once in the order the file is written and hands each piece to an output object.
 * WriteProtocolText runs that walk twice: first with TextSize to count the characters, then with
 * TextCopy to copy them into a string already of that size. The two walks must give the same
 * pieces in the same order, so TextSize and TextCopy have to agree on how long each piece is.
 */
#include "pactwright/core/protocol_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace pactwright {

// Writes the same "key=value" plus CR LF form that TextCopy::Line writes.
void WriteLine(std::string& out, std::string_view key, std::string_view value) {
    out.append(key).append("=").append(value).append("\r\n");
}

void WriteLine(std::string& out, std::string_view key) {
    out.append(key).append("\r\n");
}

namespace {

// The reader takes a value that is empty after its leading blanks and tabs, or starts with ';'
// there, as missing.
bool ReadsAsMissing(std::string_view value) {
    // For example, "  ;x" and "\t" read as missing, while " a" does not.
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    return i == value.size() || value[i] == ';';
}

// Index n holds the key of line n+1. The sizes tie these arrays to kMaxParams and kMaxBytes, which
// is why the loops below stop at those limits.
constexpr std::array<std::string_view, CCmnd::kMaxParams> kParamKeys = {
    "param1", "param2", "param3", "param4", "param5",
    "param6", "param7", "param8", "param9", "param10"};
constexpr std::array<std::string_view, CCmnd::kMaxBytes> kByteKeys = {
    "byte1",  "byte2",  "byte3",  "byte4",  "byte5",  "byte6",  "byte7",
    "byte8",  "byte9",  "byte10", "byte11", "byte12", "byte13", "byte14",
    "byte15", "byte16", "byte17", "byte18", "byte19", "byte20"};

// The file's lines, given to `out` as Line(key, value), Line(key), Section(name, before, rest)
// and Raw(lines), with the comment lines of `comments` (when given) before the lines they belong
// to. The text is some thirty short lines per command: it is measured first, then copied into
// a text of its exact size, which costs less than appending each piece.
template <typename Out>
void PutProtocol(const CProtocol& p, const ProtocolComments* comments, Out& out) {
    // With no comments given, this and every other Raw call are skipped, and the plain text is
    // written.
    auto before = [&](DeviceLine line) {
        if (comments)
            out.Raw(comments->Before(line));
    };
    auto line = [&](DeviceLine at, std::string_view key, const std::string& value) {
        before(at);
        out.Line(key, value);
    };
    // "[Device]\r\n" written as a key: the header and one empty line.
    before(DeviceLine::Header);
    out.Line("[Device]\r\n");
    line(DeviceLine::Version, "Version", p.m_strVersion);
    line(DeviceLine::Date, "Date", p.m_strDate);
    line(DeviceLine::Description, "Description", p.m_strDescription);
    line(DeviceLine::Location, "Location", p.m_strLocation);
    line(DeviceLine::Author, "Author", p.m_strAuthor);
    line(DeviceLine::Maker, "Maker", p.m_strMaker);
    line(DeviceLine::Model, "Model", p.m_strModel);
    line(DeviceLine::Supported, "Supported", p.m_strSupported);
    line(DeviceLine::Type, "Type", p.m_strType);
    line(DeviceLine::Interface, "Interface", p.m_strInterface);
    line(DeviceLine::DataBits, "DataBits", p.m_strDataBits);
    line(DeviceLine::StopBits, "StopBits", p.m_strStopBits);
    line(DeviceLine::Parity, "Parity", p.m_strParity);
    line(DeviceLine::BaudRate, "BaudRate", p.m_strBaudRate);
    line(DeviceLine::Protocol, "Protocol", p.m_strProtocol);
    line(DeviceLine::BrevantType, "BrevantType", p.m_strBrevantType);
    // Address is written only when it has a value. PlacedIn drops its comments when it is empty,
    // so they are not left without their line.
    if (!p.m_strAddress.empty())
        line(DeviceLine::Address, "Address", p.m_strAddress);

    for (const auto& c : p.m_poCmndList) {
        auto commandLine = [&](CommandLine at, std::string_view key, const std::string& value) {
            if (comments)
                out.Raw(comments->Before(*c, at));
            out.Line(key, value);
        };
        auto putIfSet = [&](CommandLine at, std::string_view key, const std::string& value) {
            if (!value.empty())
                commandLine(at, key, value);
        };
        // With no comments, both views are empty and the section is the blank line and "[name]"
        // alone.
        out.Section(c->m_strName,
                    comments ? comments->Before(*c, CommandLine::Header) : std::string_view(),
                    comments ? comments->HeaderRest(*c) : std::string_view());
        // Description and message are written even when empty. The five keys given to putIfSet are
        // written only when set, and PlacedIn clears their comments in the same cases.
        commandLine(CommandLine::Description, "description", c->m_strDescription);
        putIfSet(CommandLine::Supported, "supported", c->m_strSupported);
        putIfSet(CommandLine::Retries, "retries", c->m_strRetries);
        putIfSet(CommandLine::Timeout, "timeout", c->m_strTimeout);
        putIfSet(CommandLine::MessageAck, "messageack", c->m_strMessageAck);
        putIfSet(CommandLine::CompletionAck, "completionack", c->m_strCompletionAck);
        // A count above kMaxParams writes only the first kMaxParams lines, the same limit the
        // comments use.
        for (int n = 0; n < c->m_nParamCount && n < CCmnd::kMaxParams; ++n) {
            if (comments)
                out.Raw(comments->BeforeParam(*c, n));
            out.Line(kParamKeys[static_cast<std::size_t>(n)],
                     c->m_Params[static_cast<std::size_t>(n)].m_strText);
        }
        for (int n = 0; n < c->m_nByteCount && n < CCmnd::kMaxBytes; ++n) {
            if (comments)
                out.Raw(comments->BeforeByte(*c, n));
            out.Line(kByteKeys[static_cast<std::size_t>(n)],
                     c->m_strBytes[static_cast<std::size_t>(n)]);
        }
        commandLine(CommandLine::Message, "message", c->m_strMessage);
    }
    // Comment lines below the last written line end the text.
    if (comments)
        out.Raw(comments->AtEnd());
}

class TextSize {
public:
    // Adds 3 for the '=' and CR LF: "Version" with "1.0" counts 7 + 3 + 3 = 13.
    void Line(std::string_view key, std::string_view value) {
        size_ += key.size() + value.size() + 3;
    }
    void Line(std::string_view key) { size_ += key.size() + 2; }
    // "\r\n", the lines before it, "[name]", the rest of the header line, "\r\n"
    void Section(std::string_view name, std::string_view before, std::string_view rest) {
        // Adds 6 for the two CR LF pairs and the brackets. A command "Ping" with no comments
        // counts 10: "\r\n[Ping]\r\n".
        size_ += name.size() + 6 + before.size() + rest.size();
    }
    void Raw(std::string_view lines) { size_ += lines.size(); }
    std::size_t Size() const { return size_; }

private:
    std::size_t size_ = 0;
};

// Writes into a text already of the size TextSize measured.
class TextCopy {
public:
    // The text must already hold the size TextSize measured; each call moves at_ forward by
    // exactly what it wrote.
    explicit TextCopy(std::string& text) : at_(text.data()) {}
    void Line(std::string_view key, std::string_view value) {
        Put(key);
        *at_++ = '=';
        Put(value);
        End();
    }
    void Line(std::string_view key) {
        Put(key);
        End();
    }
    void Section(std::string_view name, std::string_view before, std::string_view rest) {
        End();
        Put(before);
        *at_++ = '[';
        Put(name);
        *at_++ = ']';
        Put(rest);
        End();
    }
    void Raw(std::string_view lines) { Put(lines); }
    const char* At() const { return at_; }

private:
    // Skips the copy for an empty piece; the pointer still moves by its size, which is zero.
    void Put(std::string_view piece) {
        if (!piece.empty())
            std::memcpy(at_, piece.data(), piece.size());
        at_ += piece.size();
    }
    void End() {
        *at_++ = '\r';
        *at_++ = '\n';
    }

    char* at_;
};

} // namespace

// Measures first, then allocates once and fills the string in place.
std::string WriteProtocolText(const CProtocol& p, const ProtocolComments* comments) {
    TextSize size;
    PutProtocol(p, comments, size);
    std::string out(size.Size(), '\0');
    TextCopy copy(out);
    PutProtocol(p, comments, copy);
    // Checks that the copy ended exactly where the measured size ends, so a change to one output
    // class without the other shows up here.
    assert(copy.At() == out.data() + out.size());
    return out;
}

std::vector<EmptyLineGap> FindEmptyLineGaps(const CProtocol& protocol) {
    std::vector<EmptyLineGap> gaps;
    for (const auto& c : protocol.m_poCmndList) {
        // Looks only at the first line that reads as missing. It gives that line's 1-based number
        // when some later line is set, and nothing otherwise.
        auto scan = [&](int count, bool param, auto textOf) {
            for (int n = 0; n < count; ++n) {
                if (!ReadsAsMissing(textOf(n)))
                    continue;
                for (int later = n + 1; later < count; ++later) {
                    if (!ReadsAsMissing(textOf(later))) {
                        // For example, params "a", "", "b" give a gap at 2, and "a", "", "" give
                        // none.
                        gaps.push_back({c.get(), param, n + 1});
                        return;
                    }
                }
                return;
            }
        };
        scan(std::min(c->m_nParamCount, CCmnd::kMaxParams), true, [&](int n) -> const std::string& {
            return c->m_Params[static_cast<std::size_t>(n)].m_strText;
        });
        scan(std::min(c->m_nByteCount, CCmnd::kMaxBytes), false, [&](int n) -> const std::string& {
            return c->m_strBytes[static_cast<std::size_t>(n)];
        });
    }
    return gaps;
}

} // namespace pactwright
