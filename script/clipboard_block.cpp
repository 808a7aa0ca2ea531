/*
 * Encodes and decodes the private clipboard blocks: BlockWriter appends bytes, little-endian words
 * and length-prefixed texts capped at kMaxBlockText, and BlockReader consumes the same layout from
 * a span, checking what is left before each read. The event-record functions walk an event's nine
 * texts in one fixed order through Texts, so writing and reading line up field by field.
 */
#include "script/clipboard_block.h"

#include "script/event.h"
#include "script/writable_text.h"

#include "platform/one_line_text.h"

#include <algorithm>
#include <array>

namespace clipboard {

void BlockWriter::Word(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    // Low byte first: 0x1234 is written as 0x34 then 0x12, which BlockReader::Word joins back.
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void BlockWriter::Text(std::string_view text) {
    // A 300-byte text writes the length byte 255 and its first 255 bytes; the rest is dropped
    // without notice, which is why EventRecordCutsText is asked before a copy.
    const std::size_t n = std::min(text.size(), kMaxBlockText);
    bytes_.push_back(static_cast<std::uint8_t>(n));
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

bool BlockReader::Byte(std::uint8_t& value) {
    // position_ only advances after such a check, so it never passes the block's size and this
    // subtraction cannot wrap.
    if (block_.size() - position_ < 1)
        return false;
    value = block_[position_++];
    return true;
}

bool BlockReader::Word(std::uint16_t& value) {
    if (block_.size() - position_ < 2)
        return false;
    value = static_cast<std::uint16_t>(block_[position_] | (block_[position_ + 1] << 8));
    position_ += 2;
    return true;
}

bool BlockReader::Text(std::string& text) {
    std::uint8_t n = 0;
    // A length of 0 gives an empty text; a length past the block's end answers false before
    // anything is copied.
    if (!Byte(n) || block_.size() - position_ < n)
        return false;
    const auto* first = reinterpret_cast<const char*>(block_.data() + position_);
    text.assign(first, n);
    // A block may come from anywhere: its texts enter the model as typed texts do.
    platform::MakeOneLine(text);
    position_ += n;
    return true;
}

bool BlockReader::RawText(std::string_view& text) {
    std::uint8_t n = 0;
    if (!Byte(n) || block_.size() - position_ < n)
        return false;
    // The view points into the block, so it stays valid only while the block's bytes do.
    text = std::string_view(reinterpret_cast<const char*>(block_.data() + position_), n);
    position_ += n;
    return true;
}

namespace {

// The nine texts in record order, writable or not as the event is.
template <typename Event> auto Texts(Event& e) {
    return std::array{&e.m_strSkip,  &e.m_strLabel, &e.m_strTime,  &e.m_strEvent,  &e.m_strData1,
                      &e.m_strData2, &e.m_strData3, &e.m_strData4, &e.m_strComment};
}

} // namespace

void WriteEventRecord(BlockWriter& out, const CEvnt& event) {
    for (const std::string* text : Texts(event))
        out.Text(*text);
}

bool ReadEventRecord(BlockReader& in, CEvnt& event) {
    // Each text is checked while it is copied out of the block: a paste of many sequences reads
    // hundreds of thousands of them.
    static constexpr std::array<FileText, 8> kKinds = {
        FileText::Label, FileText::Time, FileText::EventName, FileText::Data,
        FileText::Data,  FileText::Data, FileText::LastData,  FileText::Comment};
    // The skip mark is read through Text and MakeOneLine; the other eight texts are read raw and
    // put into script-file form by AssignWritableText according to their kind.
    if (!in.Text(event.m_strSkip))
        return false;
    const auto texts = Texts(event);
    std::string_view raw;
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        if (!in.RawText(raw))
            return false;
        // texts[i + 1] skips the skip mark, so kKinds[0] (Label) pairs with m_strLabel and
        // kKinds[7] (Comment) with m_strComment.
        AssignWritableText(kKinds[i], *texts[i + 1], raw);
    }
    return true;
}

bool EventRecordCutsText(const CEvnt& event) {
    // The same limit Text cuts to, so this answers true exactly when a write would shorten a text.
    for (const std::string* text : Texts(event))
        if (text->size() > kMaxBlockText)
            return true;
    return false;
}

} // namespace clipboard
