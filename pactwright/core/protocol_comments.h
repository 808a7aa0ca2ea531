// The comment lines of a protocol file. The protocol model holds none of them, so a save that
// writes the model afresh puts them back from the file it was read from: each block of comment
// lines (with the blank lines among and after them) stays before the line below it, the
// [Device] header or one of its keys, a command's section header or one of its keys. Comments
// below the last such line stay at the end. A line that is no longer written (a removed
// command, an emptied key that is written only with a value) takes its comments with it.
// A command's header line keeps what follows its name's ']' (the reader ends the name there)
// while the command keeps the name it was read with.
#pragma once

#include "script/protocol.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pactwright {

// The lines of the [Device] section, in the order the writer writes them.
enum class DeviceLine {
    Header,
    Version,
    Date,
    Description,
    Location,
    Author,
    Maker,
    Model,
    Supported,
    Type,
    Interface,
    DataBits,
    StopBits,
    Parity,
    BaudRate,
    Protocol,
    BrevantType,
    Address,
    Count
};

// The lines of a command's section other than its parameters and byte lines.
enum class CommandLine {
    Header,
    Description,
    Supported,
    Retries,
    Timeout,
    MessageAck,
    CompletionAck,
    Message,
    Count
};

// The comment lines of one command, and the rest of its header line: what Copy takes with a
// command and Paste gives the pasted one.
class CommandComments {
public:
    bool Empty() const;

private:
    friend class ProtocolComments;
    template <std::size_t N> struct Numbered {
        std::array<std::string, N> before; // the comments before line n
        std::array<std::string, N> texts;  // the text line n had when they were tied to it
        int count = 0;                     // the lines the command has
    };
    std::array<std::string, static_cast<std::size_t>(CommandLine::Count)> before;
    Numbered<CCmnd::kMaxParams> params;
    Numbered<CCmnd::kMaxBytes> bytes;
    // What stood after the ']' that ends the name, and the name it was read with.
    std::string headerRest;
    std::string nameRead;
};

class ProtocolComments {
public:
    // The comments of `text`, the whole text of a protocol file, tied to the lines of
    // `protocol` as it was read from that text: its commands in the order of their sections.
    static ProtocolComments Read(std::string_view text, const CProtocol& protocol);

    // The comments as they go into the text written for `protocol` now. Those of commands that
    // are no longer in it, and of lines that are not written, are left out; a parameter or byte
    // line's comments follow its text when the lines moved (one was removed before it).
    ProtocolComments PlacedIn(const CProtocol& protocol) const;

    // Leaves out the comments of a command taken out of the protocol (before it is deleted).
    void Forget(const CCmnd* command);
    // The comments of `command`, to go with a copy of it; and a command taking such comments.
    CommandComments Of(const CCmnd& command) const;
    void Give(const CCmnd& command, CommandComments comments);
    void Clear();
    bool Empty() const;

    // The lines (each ending in CR LF) that go before a line of the text.
    std::string_view Before(DeviceLine line) const;
    std::string_view Before(const CCmnd& command, CommandLine line) const;
    std::string_view BeforeParam(const CCmnd& command, int index) const; // 0-based
    std::string_view BeforeByte(const CCmnd& command, int index) const;  // 0-based
    // What follows the ']' of the command's header line.
    std::string_view HeaderRest(const CCmnd& command) const;
    // The lines that end the text.
    std::string_view AtEnd() const { return end_; }

private:
    using Command = CommandComments;

    std::array<std::string, static_cast<std::size_t>(DeviceLine::Count)> device_;
    std::unordered_map<const CCmnd*, Command> commands_;
    std::string end_;
};

} // namespace pactwright
