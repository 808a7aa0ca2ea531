#include "script/writable_text.h"

#include "script/event.h"
#include "script/sequence.h"
#include "script/text_utils.h"
#include "script/trigger.h"

#include "platform/one_line_text.h"

#include <array>
#include <cstdint>

namespace {

// What the reader makes of a field of each kind, as flags.
enum : std::uint16_t {
    kTrim = 1 << 0,             // white space before and after is lost
    kLeadingBlanks = 1 << 1,    // blanks and tabs before are lost (a key's value)
    kWhiteAll = 1 << 2,         // white space ends the field: it becomes '_'
    kWhiteOutside = 1 << 3,     // white space outside double quotes ends it: becomes '_'
    kTabs = 1 << 4,             // a tab reads back as a blank
    kSemicolon = 1 << 5,        // a ';' anywhere starts a comment
    kSemicolonOutside = 1 << 6, // a ';' outside double quotes starts a comment
    kSemicolonFirst = 1 << 7,   // a first ';' makes the line a comment
    kBracket = 1 << 8,          // a '[' anywhere is dropped
    kBracketFirst = 1 << 9,     // a first '[' is passed over or opens a section
    kComma = 1 << 10,           // a ',' separates fields or is dropped
    kEquals = 1 << 11,          // a '=' ends a key
    kQuotesPaired = 1 << 12,    // a '"' without its pair runs on to the line's end
    kRowStart = 1 << 13,        // a first '*' reads as the skip mark, a first digit as the time
    kTrailingBlanks = 1 << 14   // blanks after are no loss: the file fills the column with them
};
// Every kind also ends at its first NUL: the tables of both programs show a text up to there, so
// what follows it would stay in the file unseen.

constexpr std::uint16_t Rules(FileText kind) {
    switch (kind) {
    case FileText::Label:
        return kTrim | kWhiteAll | kSemicolon | kBracket | kRowStart;
    case FileText::Time:
    case FileText::EventName:
        return kTrim | kWhiteAll | kSemicolon | kBracket;
    case FileText::Data:
        return kTrim | kWhiteOutside | kSemicolonOutside | kBracketFirst | kQuotesPaired;
    case FileText::LastData:
        return kTrim | kTrailingBlanks | kTabs | kSemicolonOutside | kBracketFirst | kQuotesPaired;
    case FileText::Comment:
        return 0;
    case FileText::KeyValue:
        return kLeadingBlanks | kSemicolonFirst;
    case FileText::TriggerWord:
        return kTrim | kWhiteAll | kSemicolon | kComma;
    case FileText::ResourceName:
        return kTrim | kWhiteOutside | kSemicolon;
    case FileText::PortField:
        return kTrim | kWhiteOutside | kSemicolon | kComma;
    case FileText::StringName:
        return kTrim | kWhiteOutside | kSemicolonFirst | kBracketFirst | kEquals;
    case FileText::StringData:
        return kTrim | kSemicolonOutside | kQuotesPaired;
    case FileText::StringComment:
        return kTrim;
    }
    return 0;
}

inline bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The characters any rule looks at; a text without them (and without white space at its ends)
// is writable as it stands, which is what nearly every text is.
constexpr std::array<bool, 256> kNoted = [] {
    std::array<bool, 256> noted{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r', ';', '[', ',', '=', '"', '\0'})
        noted[c] = true;
    return noted;
}();

// The position of the first character the file cannot hold as it stands in a field under
// `rules`, or npos.
std::size_t FirstUnwritable(std::uint16_t rules, std::string_view text) {
    if (text.empty())
        return std::string_view::npos;
    const char first = text.front();
    if (rules & kTrim) {
        if (IsWhite(first))
            return 0;
        std::size_t last = text.size() - 1;
        if (rules & kTrailingBlanks)
            while (last > 0 && text[last] == ' ')
                --last;
        if (IsWhite(text[last]))
            return last;
    }
    if ((rules & kLeadingBlanks) && (first == ' ' || first == '\t' || IsLineBreak(first)))
        return 0;
    if ((rules & (kSemicolonFirst | kSemicolon | kSemicolonOutside)) && first == ';')
        return 0;
    if ((rules & (kBracketFirst | kBracket)) && first == '[')
        return 0;
    if ((rules & kRowStart) && (first == '*' || IsDigit(first)))
        return 0;
    bool quoted = false;
    std::size_t openQuote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!kNoted[static_cast<unsigned char>(c)])
            continue;
        if (c == '\0')
            return i;
        if (c == '"') {
            if (!quoted)
                openQuote = i;
            quoted = !quoted;
        } else if (IsWhite(c)) {
            if ((rules & kWhiteAll) || ((rules & kWhiteOutside) && !quoted) || IsLineBreak(c) ||
                ((rules & kTabs) && c == '\t'))
                return i;
        } else if (c == ';') {
            if ((rules & kSemicolon) || ((rules & kSemicolonOutside) && !quoted))
                return i;
        } else if (c == '[') {
            if (rules & kBracket)
                return i;
        } else if (c == ',') {
            if (rules & kComma)
                return i;
        } else if (c == '=') {
            if (rules & kEquals)
                return i;
        }
    }
    if ((rules & kQuotesPaired) && quoted)
        return openQuote;
    return std::string_view::npos;
}

const char* Noun(FileText kind) {
    switch (kind) {
    case FileText::Label:
        return "A label";
    case FileText::Time:
        return "A time";
    case FileText::EventName:
        return "An event name";
    case FileText::Data:
    case FileText::LastData:
        return "A data field";
    case FileText::Comment:
    case FileText::StringComment:
        return "A comment";
    case FileText::KeyValue:
        return "A description";
    case FileText::TriggerWord:
        return "A trigger's name or value";
    case FileText::ResourceName:
        return "A name";
    case FileText::PortField:
        return "A port setting";
    case FileText::StringName:
        return "A string's name";
    case FileText::StringData:
        return "A string's data";
    }
    return "A text";
}

// The forms the file gives every text of its kind: white space trimmed, turned into '_' where
// it would end the field, tabs and line breaks made blanks where they would not.
void ApplyForms(std::uint16_t rules, std::string& text) {
    platform::EndAtNul(text);
    if (rules & kTrim)
        text = std::string(TrimWhiteSpace(text));
    bool quoted = false;
    for (char& c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!IsWhite(c))
            continue;
        else if ((rules & kWhiteAll) || ((rules & kWhiteOutside) && !quoted))
            c = '_';
        else if (IsLineBreak(c) || ((rules & kTabs) && c == '\t'))
            c = ' ';
    }
    if (rules & kLeadingBlanks) {
        std::size_t first = 0;
        while (first < text.size() && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        text.erase(0, first);
    }
}

// Each character the file cannot hold where it stands made a '_', on a text in its forms.
void ApplyReplacements(std::uint16_t rules, std::string& text) {
    bool quoted = false;
    for (char& c : text) {
        if (c == '"')
            quoted = !quoted;
        else if ((c == ';' && ((rules & kSemicolon) || ((rules & kSemicolonOutside) && !quoted))) ||
                 (c == '[' && (rules & kBracket)) || (c == ',' && (rules & kComma)) ||
                 (c == '=' && (rules & kEquals)))
            c = '_';
    }
    if (text.empty())
        return;
    if ((text[0] == ';' && (rules & kSemicolonFirst)) ||
        (text[0] == '[' && (rules & kBracketFirst)))
        text[0] = '_';
    if ((rules & kRowStart) && (text[0] == '*' || IsDigit(text[0])))
        text.insert(text.begin(), '_');
}

// The characters that make a text of `rules` worth a closer look, anywhere and at its start.
constexpr std::array<bool, 256> Attention(std::uint16_t rules) {
    std::array<bool, 256> table{};
    table['\r'] = table['\n'] = table['\0'] = true;
    if (rules & (kWhiteAll | kWhiteOutside))
        for (unsigned char c : {' ', '\t', '\v', '\f'})
            table[c] = true;
    if (rules & kTabs)
        table['\t'] = true;
    if (rules & (kSemicolon | kSemicolonOutside))
        table[';'] = true;
    if (rules & kBracket)
        table['['] = true;
    if (rules & kComma)
        table[','] = true;
    if (rules & kEquals)
        table['='] = true;
    if (rules & (kQuotesPaired | kWhiteOutside | kSemicolonOutside))
        table['"'] = true;
    return table;
}
constexpr std::array<bool, 256> FirstAttention(std::uint16_t rules) {
    std::array<bool, 256> table{};
    if (rules & (kTrim | kLeadingBlanks))
        for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
            table[c] = true;
    if (rules & (kSemicolon | kSemicolonOutside | kSemicolonFirst))
        table[';'] = true;
    if (rules & (kBracket | kBracketFirst))
        table['['] = true;
    if (rules & kRowStart) {
        table['*'] = true;
        for (unsigned char c = '0'; c <= '9'; ++c)
            table[c] = true;
    }
    return table;
}
template <FileText kind> constexpr std::array<bool, 256> kAttention = Attention(Rules(kind));
template <FileText kind>
constexpr std::array<bool, 256> kFirstAttention = FirstAttention(Rules(kind));

// The writer looks at every text of every event on each save: most texts hold none of the
// characters a rule looks at, and are passed in one plain scan.
// Whether the text holds anything a rule of its kind looks at; one that does not is writable.
template <FileText kind>
[[gnu::always_inline]] inline bool NeedsACloserLook(std::string_view text) {
    constexpr std::uint16_t rules = Rules(kind);
    const std::size_t size = text.size();
    if (size == 0)
        return false;
    const char* const data = text.data();
    bool closer = kFirstAttention<kind>[static_cast<unsigned char>(data[0])];
    if (rules & kTrim) {
        std::size_t last = size - 1;
        if (rules & kTrailingBlanks)
            while (last > 0 && data[last] == ' ')
                --last;
        closer |= IsWhite(data[last]);
    }
    // Texts are short: one pass without an early way out costs less than a test per byte.
    for (std::size_t i = 0; i < size; ++i)
        closer |= kAttention<kind>[static_cast<unsigned char>(data[i])];
    return closer;
}

template <FileText kind> [[gnu::always_inline]] inline bool MakeWritable(std::string& text) {
    return NeedsACloserLook<kind>(text) && MakeTextWritable(kind, text);
}

template <FileText kind> [[gnu::always_inline]] inline bool IsWritable(std::string_view text) {
    return !NeedsACloserLook<kind>(text) ||
           FirstUnwritable(Rules(kind), text) == std::string_view::npos;
}

// MakeWritable on a text while it is copied in: line breaks are among the characters looked at
// (every kind's table holds them), so a text that passes needs no line-break pass either.
template <FileText kind> bool AssignWritable(std::string& text, std::string_view source) {
    constexpr std::uint16_t rules = Rules(kind);
    const std::size_t size = source.size();
    text.resize(size);
    if (size == 0)
        return false;
    const char* const in = source.data();
    char* const out = text.data();
    bool closer = kFirstAttention<kind>[static_cast<unsigned char>(in[0])];
    if (rules & kTrim) {
        std::size_t last = size - 1;
        if (rules & kTrailingBlanks)
            while (last > 0 && in[last] == ' ')
                --last;
        closer |= IsWhite(in[last]);
    }
    for (std::size_t i = 0; i < size; ++i) {
        const char c = in[i];
        out[i] = c;
        closer |= kAttention<kind>[static_cast<unsigned char>(c)];
    }
    if (!closer)
        return false;
    platform::MakeOneLine(text);
    MakeTextWritable(kind, text);
    return text != source;
}

} // namespace

bool AssignWritableText(FileText kind, std::string& text, std::string_view source) {
    switch (kind) {
    case FileText::Label:
        return AssignWritable<FileText::Label>(text, source);
    case FileText::Time:
        return AssignWritable<FileText::Time>(text, source);
    case FileText::EventName:
        return AssignWritable<FileText::EventName>(text, source);
    case FileText::Data:
        return AssignWritable<FileText::Data>(text, source);
    case FileText::LastData:
        return AssignWritable<FileText::LastData>(text, source);
    case FileText::Comment:
        return AssignWritable<FileText::Comment>(text, source);
    default:
        text.assign(source);
        platform::MakeOneLine(text);
        MakeTextWritable(kind, text);
        return text != source;
    }
}

bool IsWritableText(FileText kind, std::string_view text) {
    return FirstUnwritable(Rules(kind), text) == std::string_view::npos;
}

std::string UnwritableTextMessage(FileText kind, std::string_view text, const char* noun) {
    const std::uint16_t rules = Rules(kind);
    std::string formed(text);
    ApplyForms(rules, formed);
    const std::size_t at = FirstUnwritable(rules, formed);
    if (at == std::string_view::npos)
        return {};
    const char c = formed[at];
    const std::string subject = noun ? noun : Noun(kind);
    const std::string character = std::string("'") + c + "'";
    if (c == '"')
        return subject + " must not contain a '\"' without its closing '\"'.";
    if (c == ';' && (rules & kSemicolonOutside))
        return subject + " must not contain ';' outside double quotes.";
    const bool anywhere = (c == ';' && (rules & kSemicolon)) || (c == '[' && (rules & kBracket)) ||
                          c == ',' || c == '=';
    if (at == 0 && !anywhere)
        return subject + " must not start with " + character + ".";
    return subject + " must not contain " + character + ".";
}

bool MakeTextWritable(FileText kind, std::string& text) {
    const std::uint16_t rules = Rules(kind);
    if (FirstUnwritable(rules, text) == std::string_view::npos)
        return false;
    const std::string before = text;
    platform::EndAtNul(text);
    if (rules & kQuotesPaired) {
        // A '"' that opens and never closes: the last one, which a '_' takes the place of.
        bool quoted = false;
        std::size_t open = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '"') {
                if (!quoted)
                    open = i;
                quoted = !quoted;
            }
        if (quoted)
            text[open] = '_';
    }
    ApplyForms(rules, text);
    ApplyReplacements(rules, text);
    return text != before;
}

bool MakeEventWritable(CEvnt& event) {
    bool changed = MakeWritable<FileText::Label>(event.m_strLabel);
    changed |= MakeWritable<FileText::Time>(event.m_strTime);
    changed |= MakeWritable<FileText::EventName>(event.m_strEvent);
    changed |= MakeWritable<FileText::Data>(event.m_strData1);
    changed |= MakeWritable<FileText::Data>(event.m_strData2);
    changed |= MakeWritable<FileText::Data>(event.m_strData3);
    changed |= MakeWritable<FileText::LastData>(event.m_strData4);
    changed |= MakeWritable<FileText::Comment>(event.m_strComment);
    return changed;
}

bool IsEventWritable(const CEvnt& event) {
    return IsWritable<FileText::Label>(event.m_strLabel) &&
           IsWritable<FileText::Time>(event.m_strTime) &&
           IsWritable<FileText::EventName>(event.m_strEvent) &&
           IsWritable<FileText::Data>(event.m_strData1) &&
           IsWritable<FileText::Data>(event.m_strData2) &&
           IsWritable<FileText::Data>(event.m_strData3) &&
           IsWritable<FileText::LastData>(event.m_strData4) &&
           IsWritable<FileText::Comment>(event.m_strComment);
}

bool MakeTriggerWritable(CTrigger& trigger) {
    bool changed = MakeTextWritable(FileText::TriggerWord, trigger.m_strIoName);
    changed |= MakeTextWritable(FileText::TriggerWord, trigger.m_strVariable);
    changed |= MakeTextWritable(FileText::TriggerWord, trigger.m_strValue);
    return changed;
}

bool MakeSequenceKeysWritable(CSeq& sequence) {
    bool changed = MakeSequenceNameWritable(sequence.m_strName);
    changed |= MakeTextWritable(FileText::KeyValue, sequence.m_strDescription);
    for (CTrigger& trigger : sequence.m_aTriggers)
        changed |= MakeTriggerWritable(trigger);
    return changed;
}

bool MakeSequenceWritable(CSeq& sequence) {
    bool changed = MakeSequenceKeysWritable(sequence);
    for (const auto& event : sequence.m_poEventList)
        changed |= MakeEventWritable(*event);
    return changed;
}
