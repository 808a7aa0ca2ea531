#include "pactwright/core/protocol_comments.h"

#include "platform/paths.h"
#include "script/protocol_references.h"

#include <algorithm>
#include <vector>

namespace pactwright {

namespace {

constexpr std::size_t Index(DeviceLine line) {
    return static_cast<std::size_t>(line);
}
constexpr std::size_t Index(CommandLine line) {
    return static_cast<std::size_t>(line);
}

// The [Device] keys as the reader looks them up.
struct DeviceKey {
    std::string_view key;
    DeviceLine line;
};
constexpr DeviceKey kDeviceKeys[] = {
    {"Version", DeviceLine::Version},
    {"Date", DeviceLine::Date},
    {"Description", DeviceLine::Description},
    {"Location", DeviceLine::Location},
    {"Author", DeviceLine::Author},
    {"Maker", DeviceLine::Maker},
    {"Model", DeviceLine::Model},
    {"Supported", DeviceLine::Supported},
    {"Type", DeviceLine::Type},
    {"Interface", DeviceLine::Interface},
    {"DataBits", DeviceLine::DataBits},
    {"StopBits", DeviceLine::StopBits},
    {"Parity", DeviceLine::Parity},
    {"BaudRate", DeviceLine::BaudRate},
    {"Protocol", DeviceLine::Protocol},
    {"BrevantType", DeviceLine::BrevantType},
    {"Address", DeviceLine::Address},
};

struct CommandKey {
    std::string_view key;
    CommandLine line;
};
constexpr CommandKey kCommandKeys[] = {
    {"Description", CommandLine::Description}, {"Supported", CommandLine::Supported},
    {"Retries", CommandLine::Retries},         {"Timeout", CommandLine::Timeout},
    {"MessageAck", CommandLine::MessageAck},   {"CompletionAck", CommandLine::CompletionAck},
    {"Message", CommandLine::Message},
};

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Blanks the reader passes over before a header or a key; a form feed or a vertical tab is
// no such blank, but a line where only they and blanks stand before its ';' is a comment all
// the same, for the reader takes no key from it.
bool IsCommentBlank(char c) {
    return IsBlankOrTab(c) || c == '\f' || c == '\v';
}

// Whether a line of `text` has a header whose ']' is followed by more than its line end: the
// rest is kept. Headers are few; this runs over their brackets only.
bool HasHeaderRest(std::string_view text) {
    for (std::size_t close = text.find(']'); close != std::string_view::npos;
         close = text.find(']', close + 1)) {
        if (close + 1 < text.size() && text[close + 1] != '\r' && text[close + 1] != '\n')
            return true;
    }
    return false;
}

// Where each of a command's numbered lines (parameters or byte lines) went: `texts` are the
// lines now. A line's comments stay with its text where that text still stands; otherwise
// they go with the first line that has its text and has no comments of its own; otherwise,
// when the line was edited, with the line of its number. A line whose text and number are
// both taken is gone (removed), and its comments with it.
template <std::size_t N>
std::array<std::string, N> PlaceNumbered(const std::array<std::string, N>& before,
                                         const std::array<std::string, N>& oldTexts, int oldCount,
                                         const std::vector<const std::string*>& texts) {
    std::array<std::string, N> placed;
    const std::size_t olds = static_cast<std::size_t>(oldCount);
    const std::size_t news = texts.size();
    std::vector<int> target(olds, -1);
    std::vector<bool> taken(news, false);
    for (std::size_t j = 0; j < olds; ++j) {
        if (j < news && *texts[j] == oldTexts[j]) {
            target[j] = static_cast<int>(j);
            taken[j] = true;
        }
    }
    for (std::size_t j = 0; j < olds; ++j) {
        if (target[j] >= 0)
            continue;
        for (std::size_t k = 0; k < news; ++k) {
            if (!taken[k] && *texts[k] == oldTexts[j]) {
                target[j] = static_cast<int>(k);
                taken[k] = true;
                break;
            }
        }
    }
    for (std::size_t j = 0; j < olds; ++j) {
        if (target[j] < 0 && j < news && !taken[j]) {
            target[j] = static_cast<int>(j);
            taken[j] = true;
        }
    }
    for (std::size_t j = 0; j < olds; ++j)
        if (target[j] >= 0)
            placed[static_cast<std::size_t>(target[j])] = before[j];
    return placed;
}

} // namespace

bool CommandComments::Empty() const {
    if (!headerRest.empty())
        return false;
    for (const std::string& lines : before)
        if (!lines.empty())
            return false;
    for (const std::string& lines : params.before)
        if (!lines.empty())
            return false;
    for (const std::string& lines : bytes.before)
        if (!lines.empty())
            return false;
    return true;
}

ProtocolComments ProtocolComments::Read(std::string_view text, const CProtocol& protocol) {
    ProtocolComments out;
    if (text.find(';') == std::string_view::npos && text.find('\f') == std::string_view::npos &&
        text.find('\v') == std::string_view::npos && !HasHeaderRest(text))
        return out;      // no comment line, nothing after a header's name
    std::string pending; // comment lines and the blank lines after the first of them
    bool commented = false;
    // Ties the pending comments to the line `where` (a function that answers its comments)
    // stands for; blank lines before the first comment line go with nothing.
    auto tie = [&](auto&& where) {
        if (commented)
            where() += pending;
        pending.clear();
        commented = false;
    };

    // The sections as the reader finds them: [Device] is the first header whose name begins
    // with "Device"; every header after it is a command, up to a header without a name. The
    // keys of a section end at any line that begins with '['.
    enum class In { Nothing, Device, Command };
    In in = In::Nothing;
    bool deviceFound = false;
    bool commandsEnded = false;
    std::size_t commandHeaders = 0;
    const CCmnd* command = nullptr;
    // Only a command with comments gets an entry.
    auto comments = [&]() -> Command& { return out.commands_[command]; };

    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view line = text.substr(pos, end - pos);
        // A line ends at CR LF, CR or LF.
        pos = end;
        if (pos < text.size())
            pos += text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;

        std::size_t first = 0;
        while (first < line.size() && IsBlankOrTab(line[first]))
            ++first;
        std::size_t mark = first;
        while (mark < line.size() && IsCommentBlank(line[mark]))
            ++mark;
        if (mark == line.size() || line[mark] == ';') {
            // A form feed or a vertical tab is kept as a comment's would be.
            if (first < line.size())
                commented = true;
            if (commented)
                pending.append(line).append("\r\n");
            continue;
        }
        if (line[first] == '[') {
            in = In::Nothing;
            const std::size_t close = line.find(']', first + 1);
            if (close == std::string_view::npos)
                continue;
            const std::string_view name = line.substr(first + 1, close - first - 1);
            if (!deviceFound) {
                if (name.size() >= 6 && platform::EqualsNoCase(name.substr(0, 6), "Device")) {
                    deviceFound = true;
                    in = In::Device;
                    tie([&]() -> std::string& { return out.device_[Index(DeviceLine::Header)]; });
                }
                continue;
            }
            if (commandsEnded || name.empty()) {
                commandsEnded = true;
                continue;
            }
            const std::size_t at = commandHeaders++;
            if (at < protocol.m_poCmndList.size()) {
                in = In::Command;
                command = protocol.m_poCmndList[at].get();
                tie([&]() -> std::string& {
                    return comments().before[Index(CommandLine::Header)];
                });
                if (close + 1 < line.size()) {
                    comments().headerRest = line.substr(close + 1);
                    comments().nameRead = command->m_strName;
                }
            }
            continue;
        }
        // A key line ties only the comments above it, and most lines have none.
        if (!commented)
            continue;
        std::size_t equals = first;
        while (equals < line.size() && line[equals] != '=' && line[equals] != ';')
            ++equals;
        if (equals == line.size() || line[equals] != '=')
            continue;
        // Blanks before the '=' belong to the key, as the reader has it.
        const std::string_view key = line.substr(first, equals - first);
        if (in == In::Device) {
            for (const DeviceKey& known : kDeviceKeys)
                if (platform::EqualsNoCase(key, known.key))
                    tie([&]() -> std::string& { return out.device_[Index(known.line)]; });
        } else if (in == In::Command) {
            for (const CommandKey& known : kCommandKeys)
                if (platform::EqualsNoCase(key, known.key))
                    tie([&]() -> std::string& { return comments().before[Index(known.line)]; });
            if (const int n = NumberedLineName(key, "param", CCmnd::kMaxParams);
                n > 0 && n <= command->m_nParamCount)
                tie([&]() -> std::string& {
                    return comments().params.before[static_cast<std::size_t>(n - 1)];
                });
            if (const int n = NumberedLineName(key, "byte", CCmnd::kMaxBytes);
                n > 0 && n <= command->m_nByteCount)
                tie([&]() -> std::string& {
                    return comments().bytes.before[static_cast<std::size_t>(n - 1)];
                });
        }
    }
    if (commented)
        out.end_ = std::move(pending);

    // The texts of the numbered lines, by which their comments follow them when lines move.
    for (auto& [c, tied] : out.commands_) {
        tied.params.count = std::min(c->m_nParamCount, CCmnd::kMaxParams);
        for (std::size_t n = 0; n < static_cast<std::size_t>(tied.params.count); ++n)
            tied.params.texts[n] = c->m_Params[n].m_strText;
        tied.bytes.count = std::min(c->m_nByteCount, CCmnd::kMaxBytes);
        for (std::size_t n = 0; n < static_cast<std::size_t>(tied.bytes.count); ++n)
            tied.bytes.texts[n] = c->m_strBytes[n];
    }
    return out;
}

ProtocolComments ProtocolComments::PlacedIn(const CProtocol& protocol) const {
    ProtocolComments out;
    out.device_ = device_;
    if (protocol.m_strAddress.empty()) // written only with a value
        out.device_[Index(DeviceLine::Address)].clear();
    out.end_ = end_;
    for (const auto& owned : protocol.m_poCmndList) {
        const auto found = commands_.find(owned.get());
        if (found == commands_.end())
            continue;
        const CCmnd& c = *owned;
        const Command& old = found->second;
        Command placed;
        placed.before = old.before;
        // A renamed command's header is its new name alone.
        if (c.m_strName == old.nameRead) {
            placed.headerRest = old.headerRest;
            placed.nameRead = old.nameRead;
        }
        // Written only with a value.
        const std::pair<CommandLine, const std::string*> optional[] = {
            {CommandLine::Supported, &c.m_strSupported},
            {CommandLine::Retries, &c.m_strRetries},
            {CommandLine::Timeout, &c.m_strTimeout},
            {CommandLine::MessageAck, &c.m_strMessageAck},
            {CommandLine::CompletionAck, &c.m_strCompletionAck},
        };
        for (const auto& [line, value] : optional)
            if (value->empty())
                placed.before[Index(line)].clear();

        std::vector<const std::string*> texts;
        placed.params.count = std::min(c.m_nParamCount, CCmnd::kMaxParams);
        for (std::size_t n = 0; n < static_cast<std::size_t>(placed.params.count); ++n) {
            placed.params.texts[n] = c.m_Params[n].m_strText;
            texts.push_back(&c.m_Params[n].m_strText);
        }
        placed.params.before =
            PlaceNumbered(old.params.before, old.params.texts, old.params.count, texts);
        texts.clear();
        placed.bytes.count = std::min(c.m_nByteCount, CCmnd::kMaxBytes);
        for (std::size_t n = 0; n < static_cast<std::size_t>(placed.bytes.count); ++n) {
            placed.bytes.texts[n] = c.m_strBytes[n];
            texts.push_back(&c.m_strBytes[n]);
        }
        placed.bytes.before =
            PlaceNumbered(old.bytes.before, old.bytes.texts, old.bytes.count, texts);
        if (!placed.Empty())
            out.commands_.emplace(&c, std::move(placed));
    }
    return out;
}

void ProtocolComments::Forget(const CCmnd* command) {
    commands_.erase(command);
}

CommandComments ProtocolComments::Of(const CCmnd& command) const {
    const auto found = commands_.find(&command);
    return found == commands_.end() ? CommandComments() : found->second;
}

void ProtocolComments::Give(const CCmnd& command, CommandComments comments) {
    if (comments.Empty())
        commands_.erase(&command);
    else
        commands_[&command] = std::move(comments);
}

void ProtocolComments::Clear() {
    *this = ProtocolComments();
}

bool ProtocolComments::Empty() const {
    if (!end_.empty() || !commands_.empty())
        return false;
    for (const std::string& lines : device_)
        if (!lines.empty())
            return false;
    return true;
}

std::string_view ProtocolComments::Before(DeviceLine line) const {
    return device_[Index(line)];
}

std::string_view ProtocolComments::Before(const CCmnd& command, CommandLine line) const {
    const auto found = commands_.find(&command);
    return found == commands_.end() ? std::string_view() : found->second.before[Index(line)];
}

std::string_view ProtocolComments::BeforeParam(const CCmnd& command, int index) const {
    const auto found = commands_.find(&command);
    if (found == commands_.end() || index < 0 || index >= CCmnd::kMaxParams)
        return {};
    return found->second.params.before[static_cast<std::size_t>(index)];
}

std::string_view ProtocolComments::HeaderRest(const CCmnd& command) const {
    const auto found = commands_.find(&command);
    return found == commands_.end() ? std::string_view() : found->second.headerRest;
}

std::string_view ProtocolComments::BeforeByte(const CCmnd& command, int index) const {
    const auto found = commands_.find(&command);
    if (found == commands_.end() || index < 0 || index >= CCmnd::kMaxBytes)
        return {};
    return found->second.bytes.before[static_cast<std::size_t>(index)];
}

} // namespace pactwright
