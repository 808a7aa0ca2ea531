// The paste both event editors make, without a window: where the events go, the replace question,
// and the blocks refused before anything changes.
#include "script/event.h"
#include "script/event_clipboard.h"
#include "script/sequence.h"
#include "views/sequences/core/event_edits.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Block(const std::vector<std::string>& labels) {
    std::vector<CEvnt> events(labels.size());
    std::vector<const CEvnt*> listed;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        events[i].m_strLabel = labels[i];
        events[i].m_strTime = "00:44.00";
        listed.push_back(&events[i]);
    }
    return clipboard::WriteEventsBlock(listed);
}

struct Pasted {
    std::vector<std::string> rows; // label@time
    eventedits::PasteOutcome outcome;
    bool asked = false;
};

Pasted Paste(std::span<const std::uint8_t> bytes, std::size_t position, std::size_t replaceable,
             bool replace, const std::string* time = nullptr) {
    CSeq seq("S", 1);
    for (const char* label : {"A", "B", "C"}) {
        auto event = std::make_unique<CEvnt>();
        event->m_strLabel = label;
        event->m_strTime = "00:01.00";
        seq.m_poEventList.push_back(std::move(event));
    }
    Pasted pasted;
    eventedits::PastePlace place;
    place.position = position;
    place.replaceable = replaceable;
    place.confirmReplace = [&] {
        pasted.asked = true;
        return replace;
    };
    place.time = time;
    pasted.outcome = eventedits::PasteEvents(seq, bytes, place);
    for (const auto& event : seq.m_poEventList)
        pasted.rows.push_back(event->m_strLabel + "@" + event->m_strTime);
    return pasted;
}

using Rows = std::vector<std::string>;

TEST(EventEdits, PasteGoesWhereItIsToldAndReplacesOnlyWhenAllowed) {
    const std::vector<std::uint8_t> xy = Block({"X", "Y"});
    const std::string time = "00:02.00";
    struct Case {
        const char* name;
        std::size_t position, replaceable;
        bool replace;
        const std::string* time;
        Rows rows;
        bool asked;
    } cases[] = {
        {"a run replaced", 0, 2, true, nullptr, Rows{"X@00:44.00", "Y@00:44.00", "C@00:01.00"},
         true},
        {"a run kept", 1, 2, false, nullptr,
         Rows{"A@00:01.00", "X@00:44.00", "Y@00:44.00", "B@00:01.00", "C@00:01.00"}, true},
        {"one row is never asked about", 0, 1, true, nullptr,
         Rows{"X@00:44.00", "Y@00:44.00", "A@00:01.00", "B@00:01.00", "C@00:01.00"}, false},
        {"at the end, at a time", 3, 0, false, &time,
         Rows{"A@00:01.00", "B@00:01.00", "C@00:01.00", "X@00:02.00", "Y@00:02.00"}, false},
    };
    for (const Case& c : cases) {
        const Pasted pasted = Paste(xy, c.position, c.replaceable, c.replace, c.time);
        EXPECT_EQ(pasted.rows, c.rows) << c.name;
        EXPECT_EQ(pasted.asked, c.asked) << c.name;
        EXPECT_TRUE(pasted.outcome.changed) << c.name;
        EXPECT_EQ(pasted.outcome.first, c.position) << c.name;
        EXPECT_EQ(pasted.outcome.message, "") << c.name;
    }
}

TEST(EventEdits, ARefusedBlockChangesNothingAndAsksNothing) {
    const Rows untouched{"A@00:01.00", "B@00:01.00", "C@00:01.00"};
    const std::uint8_t sequences[] = {0, 0, 0};
    const std::uint8_t unknown[] = {9, 0, 0};
    struct Case {
        std::span<const std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {{}, "Error obtaining data from Clipboard"},
        {sequences, "Cannot Paste sequences into events"},
        {unknown, "Unknown data.  Cannot Paste into events"},
    };
    for (const Case& c : cases) {
        const Pasted pasted = Paste(c.bytes, 1, 2, true);
        EXPECT_EQ(pasted.outcome.message, c.message);
        EXPECT_FALSE(pasted.outcome.changed) << c.message;
        EXPECT_FALSE(pasted.asked) << c.message;
        EXPECT_EQ(pasted.rows, untouched) << c.message;
    }
}

TEST(EventEdits, APasteBeyondTheGridsRowsIsRefusedWhole) {
    CSeq seq("S", 1);
    for (std::size_t i = 0; i + 1 < clipboard::kMaxPasteRows; ++i)
        seq.m_poEventList.push_back(std::make_unique<CEvnt>());
    eventedits::PastePlace place;
    // One row for each event and the empty row: one more event does not fit.
    const eventedits::PasteOutcome outcome = eventedits::PasteEvents(seq, Block({"X"}), place);
    EXPECT_EQ(outcome.message, "Pasting 1 events would exceed 32767 events");
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(seq.m_poEventList.size(), clipboard::kMaxPasteRows - 1);
}

} // namespace
