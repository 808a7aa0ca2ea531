#include "script/protocol_references.h"

#include "platform/paths.h"
#include "script/text_utils.h"

#include <algorithm>

int NumberedLineName(std::string_view name, std::string_view prefix, int count) {
    // The number as it is written for n: one or two digits, no leading zero.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 2)
        return 0;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if ((name[i] | 0x20) != prefix[i])
            return 0;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.front() == '0')
        return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n <= count ? n : 0;
}

namespace {

// IsNameWhiteSpace, with the call saved for the characters above the blank, which no white
// space is: most of a template.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ' && IsNameWhiteSpace(c);
}

// 1-based n when the text, trimmed, is prefix + n for n from 1 to count (no case; `prefix` is
// given in small letters); else 0. Read as the normalised name would be: a blank inside the
// text turns to '_' there, which neither a letter of the prefix nor a digit matches.
int NumberedLine(std::string_view text, std::string_view prefix, int count) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return NumberedLineName(text.substr(first, last - first), prefix, count);
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The position of the ')' that closes the '(' at `open`, or npos.
std::size_t ClosingParenthesis(std::string_view text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return std::string_view::npos;
}

// Each argument of a call, cut at commas outside parentheses.
template <typename Take> void ForEachArgument(std::string_view text, Take&& take) {
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',' && depth == 0) {
            take(text.substr(start, i - start));
            start = i + 1;
        } else if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            --depth;
        }
    }
    take(text.substr(start));
}

class Scanner {
public:
    explicit Scanner(const CCmnd& command) : command_(command) {}

    // A message template, cut into items as the compiler cuts it.
    void Template(std::string_view text, std::string_view where) {
        ForEachTemplateItem(text, [&](std::string_view item) { Item(item, where); });
    }

    std::vector<MissingLineReference> Result() { return std::move(missing_); }

private:
    void Item(std::string_view item, std::string_view where) {
        if (item.empty())
            return;
        if (item.front() == '@') {
            const std::size_t open = item.find('(');
            if (open != std::string_view::npos)
                Call(item.substr(0, open), item, open, where);
            return;
        }
        Param(NumberedLine(item, "param", CCmnd::kMaxParams), where);
    }

    // The call whose name is `name` and whose '(' stands at `open` in `text`. The position of
    // its closing ')', or npos when there is none.
    std::size_t Call(std::string_view name, std::string_view text, std::size_t open,
                     std::string_view where) {
        const std::size_t close = ClosingParenthesis(text, open);
        if (close == std::string_view::npos)
            return close; // the compiler yields nothing for it
        const std::string_view arguments = text.substr(open + 1, close - open - 1);
        if (platform::EqualsNoCase(name, "@complex")) {
            // Inside a byte line "@complex" yields nothing and names no line.
            if (!inByteLine_)
                ByteLine(NumberedLine(arguments, "byte", CCmnd::kMaxBytes), where);
            return close;
        }
        ForEachArgument(arguments, [&](std::string_view argument) {
            if (const int n = NumberedLine(argument, "param", CCmnd::kMaxParams))
                Param(n, where);
            else
                Expression(argument, where);
        });
        return close;
    }

    // The '@' calls in an expression (a byte line, or an argument).
    void Expression(std::string_view text, std::string_view where) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '@')
                continue;
            std::size_t end = i + 1;
            while (end < text.size() && IsAsciiAlnum(text[end]))
                ++end;
            if (end == text.size() || text[end] != '(')
                continue;
            const std::size_t close = Call(text.substr(i, end - i), text, end, where);
            if (close == std::string_view::npos)
                return;
            i = close;
        }
    }

    void Param(int n, std::string_view where) {
        if (n > 0 && n > command_.m_nParamCount)
            Add(true, n, where);
    }

    void ByteLine(int n, std::string_view from) {
        if (n <= 0)
            return;
        if (n > command_.m_nByteCount) {
            Add(false, n, from);
            return;
        }
        // Each byte line is looked into once.
        if (scannedBytes_[static_cast<std::size_t>(n - 1)])
            return;
        scannedBytes_[static_cast<std::size_t>(n - 1)] = true;
        inByteLine_ = true;
        const std::string where = "Byte" + std::to_string(n);
        Expression(command_.m_strBytes[static_cast<std::size_t>(n - 1)], where);
        inByteLine_ = false;
    }

    void Add(bool param, int n, std::string_view where) {
        const bool known = std::any_of(missing_.begin(), missing_.end(), [&](const auto& m) {
            return m.param == param && m.line == n;
        });
        if (!known)
            missing_.push_back({std::string(where), param, n});
    }

    const CCmnd& command_;
    std::array<bool, CCmnd::kMaxBytes> scannedBytes_{};
    bool inByteLine_ = false;
    std::vector<MissingLineReference> missing_;
};

} // namespace

std::vector<MissingLineReference> FindMissingLineReferences(const CCmnd& command) {
    Scanner scanner(command);
    scanner.Template(command.m_strMessage, "Message");
    scanner.Template(command.m_strMessageAck, "MessageAck");
    scanner.Template(command.m_strCompletionAck, "CompletionAck");
    return scanner.Result();
}

std::string MissingLineName(const MissingLineReference& reference) {
    return (reference.param ? "Param" : "Byte") + std::to_string(reference.line);
}

std::string LineCountText(const CCmnd& command, bool param) {
    const int count = std::max(0, param ? command.m_nParamCount : command.m_nByteCount);
    const std::string noun = param ? "parameter" : "byte line";
    if (count == 0)
        return "no " + noun + "s";
    return "only " + std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
