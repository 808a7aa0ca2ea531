#include "script/protocol_references.h"

#include "platform/paths.h"
#include "script/text_utils.h"

#include <algorithm>

namespace {

// 1-based n when the text, trimmed, is prefix + n for n from 1 to count (no case); else 0.
int NumberedLine(std::string_view text, std::string_view prefix, int count) {
    const std::string name = NormalizeName(text, true);
    if (name.size() <= prefix.size() ||
        !platform::EqualsNoCase(std::string_view(name).substr(0, prefix.size()), prefix))
        return 0;
    // The number as it is written for n: digits only, no leading zero.
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    if (digits.size() > 2 || digits.front() == '0')
        return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n <= count ? n : 0;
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

// The arguments of a call, cut at commas outside parentheses.
std::vector<std::string_view> Arguments(std::string_view text) {
    std::vector<std::string_view> arguments;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (text[i] == ',' && depth == 0)) {
            arguments.push_back(text.substr(start, i - start));
            start = i + 1;
        } else if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            --depth;
        }
    }
    return arguments;
}

class Scanner {
public:
    explicit Scanner(const CCmnd& command) : command_(command) {}

    // A message template, cut into items as the compiler cuts it.
    void Template(std::string_view text, const std::string& where) {
        ForEachTemplateItem(text, [&](const std::string& item) { Item(item, where); });
    }

    std::vector<MissingLineReference> Result() { return std::move(missing_); }

private:
    void Item(std::string_view item, const std::string& where) {
        if (item.empty())
            return;
        if (item.front() == '@') {
            const std::size_t open = item.find('(');
            if (open != std::string_view::npos)
                Call(item.substr(0, open), item, open, where);
            return;
        }
        Param(NumberedLine(item, "Param", CCmnd::kMaxParams), where);
    }

    // The call whose name is `name` and whose '(' stands at `open` in `text`.
    void Call(std::string_view name, std::string_view text, std::size_t open,
              const std::string& where) {
        const std::size_t close = ClosingParenthesis(text, open);
        if (close == std::string_view::npos)
            return; // the compiler yields nothing for it
        const std::string_view arguments = text.substr(open + 1, close - open - 1);
        if (platform::EqualsNoCase(name, "@complex")) {
            // Inside a byte line "@complex" yields nothing and names no line.
            if (!inByteLine_)
                ByteLine(NumberedLine(arguments, "Byte", CCmnd::kMaxBytes), where);
            return;
        }
        for (std::string_view argument : Arguments(arguments)) {
            if (const int n = NumberedLine(argument, "Param", CCmnd::kMaxParams))
                Param(n, where);
            else
                Expression(argument, where);
        }
    }

    // The '@' calls in an expression (a byte line, or an argument).
    void Expression(std::string_view text, const std::string& where) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '@')
                continue;
            std::size_t end = i + 1;
            while (end < text.size() && IsAsciiAlnum(text[end]))
                ++end;
            if (end == text.size() || text[end] != '(')
                continue;
            Call(text.substr(i, end - i), text, end, where);
            const std::size_t close = ClosingParenthesis(text, end);
            if (close == std::string_view::npos)
                return;
            i = close;
        }
    }

    void Param(int n, const std::string& where) {
        if (n > 0 && n > command_.m_nParamCount)
            Add(true, n, where);
    }

    void ByteLine(int n, const std::string& where) {
        if (n <= 0)
            return;
        if (n > command_.m_nByteCount) {
            Add(false, n, where);
            return;
        }
        // Each byte line is looked into once.
        if (scannedBytes_[static_cast<std::size_t>(n - 1)])
            return;
        scannedBytes_[static_cast<std::size_t>(n - 1)] = true;
        inByteLine_ = true;
        Expression(command_.m_strBytes[static_cast<std::size_t>(n - 1)],
                   "Byte" + std::to_string(n));
        inByteLine_ = false;
    }

    void Add(bool param, int n, const std::string& where) {
        const bool known = std::any_of(missing_.begin(), missing_.end(), [&](const auto& m) {
            return m.param == param && m.line == n;
        });
        if (!known)
            missing_.push_back({where, param, n});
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
