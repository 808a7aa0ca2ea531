// The ParamN and ByteN lines a command's templates name. The compiler gives a reference to a
// line the command does not have no bytes at all, so the message goes out a byte short; the
// compiler reports such references and the protocol editor asks about them before it saves.
#pragma once

#include "script/protocol.h"
#include "script/text_utils.h"

#include <string>
#include <string_view>
#include <vector>

// Cuts a message template into its items as the compiler reads them: at ',' and blanks outside
// quotes and parentheses, an item ending with the ')' that closes its outermost '('. `take` gets
// each item, empty ones too, as a view into `text`: an item is always one run of it.
template <typename Take> void ForEachTemplateItem(std::string_view text, Take&& take) {
    bool inQuotes = false;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (inQuotes) {
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth > 0)
                --depth;
            if (depth == 0) {
                take(text.substr(start, i + 1 - start));
                start = i + 1;
            }
        } else if (depth == 0 &&
                   (c == ',' || (static_cast<unsigned char>(c) <= ' ' && IsNameWhiteSpace(c)))) {
            take(text.substr(start, i - start));
            start = i + 1;
        }
    }
    take(text.substr(start));
}

// A ParamN or ByteN named where the command has no such line.
struct MissingLineReference {
    std::string where; // "Message", "MessageAck", "CompletionAck", or the byte line "Byte2"
    bool param = true; // a ParamN, else a ByteN
    int line = 0;      // 1-based
};

// The lines the command's Message, MessageAck and CompletionAck name, and those named by the
// byte lines that "@complex" calls in them take, beyond the command's parameter or byte-line
// count; each missing line once, at the first place that names it. Names are read as the
// compiler reads them: "Param1".."Param10" and "Byte1".."Byte20", blanks trimmed, no case.
std::vector<MissingLineReference> FindMissingLineReferences(const CCmnd& command);

// 1-based n when `name` is exactly prefix + n for n from 1 to count, written as "Param%d" writes
// it (no leading zero), without regard to case (`prefix` is given in small letters); else 0.
int NumberedLineName(std::string_view name, std::string_view prefix, int count);

// "Param7" or "Byte5".
std::string MissingLineName(const MissingLineReference& reference);
// How many lines of that kind the command has: "no parameters", "only 1 byte line",
// "only 3 parameters".
std::string LineCountText(const CCmnd& command, bool param);
