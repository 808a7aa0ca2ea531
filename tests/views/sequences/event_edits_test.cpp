// The edit model without a window: the paste (where the events go, the replace question, the
// blocks refused before anything changes) and the one hint each change sends.
#include "platform/update_hint.h"
#include "script/event.h"
#include "script/event_clipboard.h"
#include "script/sequence.h"
#include "tests/views/sequences/event_fixtures.h"
#include "views/sequences/core/event_edits.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each event gets the time 00:44.00 so that pasted rows can be told apart from the sequence's own
// rows at 00:01.00. The events are local, but the returned bytes do not depend on them.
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

// rows holds the sequence after the paste as "label@time" strings. asked records whether the
// replace question was put at all.
struct Pasted {
    std::vector<std::string> rows; // label@time
    eventedits::PasteOutcome outcome;
    bool asked = false;
};

// Each call starts from a new sequence of A, B and C at 00:01.00, so the cases cannot affect one
// another. The confirm callback records that it ran and answers with replace. A non-null time
// replaces the times that came with the pasted events.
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
    // The callback captures pasted by reference, which is fine because both live only for this
    // call.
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

// A run of two rows is asked about: yes replaces it, and no inserts before the row at position.
// With one replaceable row no question is put and the paste is inserted. In every case
// outcome.first equals the position.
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

// Each block is refused before the confirm callback runs, even with replaceable 2 and replace
// true, so the rows stay as they were and no question is put.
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
    // The sequence holds kMaxPasteRows minus one events. With one pasted event and the grid's
    // empty row that comes to kMaxPasteRows plus one rows, one too many.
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

namespace {

// The hints a document's views hear.
struct Listener : platform::View {
    struct Heard {
        unsigned what, fields;
        std::vector<int> events;
    };
    // Only EventsChanged hints are recorded; every other hint is ignored.
    void OnUpdate(platform::View*, long hint, void* object) override {
        if (const auto* changed = platform::hints::As<hints::EventsChanged>(hint, object))
            heard.push_back({changed->what, changed->fields,
                             std::vector<int>(changed->events.begin(), changed->events.end())});
    }
    std::vector<Heard> heard;
};

struct EditModelTest : ::testing::Test {
    // AddJumps types the Goto's parameter as a label, so its "top" refers to the label Top even
    // though the case differs. The On event's "Lamp" names an output and must not follow a label
    // rename.
    EditModelTest() {
        app.AddJumps();
        auto& events = seq().m_poEventList;
        for (const char* label : {"Top", "", ""}) {
            events.push_back(std::make_unique<CEvnt>());
            events.back()->m_strLabel = label;
        }
        events[1]->m_strEvent = "Goto";
        events[1]->m_strData1 = "top";
        events[2]->m_strEvent = "On";
        events[2]->m_strData1 = "Lamp"; // an output named like no label
        doc->AddView(&listener);
        // The modified flag is cleared so that each check afterwards sees only changes made by the
        // test.
        doc->SetModifiedFlag(false);
    }
    // The listener is removed in the destructor body, while both the document and the listener
    // still exist. app is declared before doc because MakeScript reads it.
    ~EditModelTest() override { doc->RemoveView(&listener); }
    CSeq& seq() { return *doc->m_poSeqList[0]; }

    eventtest::FixtureServices app;
    std::unique_ptr<CVLDoc> doc = eventtest::MakeScript(app);
    Listener listener;
};

// One hint a change, naming its events and fields; nothing for a text the event holds already,
// nothing stored for a refused one.
TEST_F(EditModelTest, EachChangeSendsOneHintNamingWhatChanged) {
    using Hint = hints::EventsChanged;
    std::string text = "0:02.00";
    // A false result means the text was taken. "0:02.00" is stored in normalized form, one hint
    // names event 2 and the Time field, the document is marked modified, and the sequence is
    // flagged for compile.
    EXPECT_FALSE(eventedits::SetText(*doc, seq(), 2, eventedits::kTimeColumn, text, {}));
    EXPECT_EQ(seq().m_poEventList[2]->m_strTime, "00:02.00");
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].what, Hint::kTexts);
    EXPECT_EQ(listener.heard[0].fields, Hint::kTime);
    EXPECT_EQ(listener.heard[0].events, std::vector<int>{2});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(seq().m_nNeedsCompile, 1);

    text = "00:02.00";
    // The event already holds this time, so no hint is sent, and the count checked further down
    // stays at 1.
    eventedits::SetText(*doc, seq(), 2, eventedits::kTimeColumn, text, {});
    text = "Lamp;";
    EXPECT_EQ(eventedits::SetText(*doc, seq(), 2, eventedits::kData1Column, text, {}).message,
              "A data field must not contain ';' outside double quotes.");
    text = "x";
    EXPECT_EQ(eventedits::SetText(*doc, seq(), 2, eventedits::kData3Column, text, {}).message,
              "Data2 cannot be empty while Data3 holds a value");
    // The two refused texts sent no hint either.
    EXPECT_EQ(listener.heard.size(), 1u);

    // A label renamed by Replace takes the Goto that names it along, not the output.
    text = "Finale";
    // The final true argument lets the label rename carry the jumps that name it. The single hint
    // lists the label's event and the Goto, and includes both the label and the Data1 fields.
    EXPECT_FALSE(
        eventedits::SetText(*doc, seq(), 0, eventedits::kLabelColumn, text, {}, nullptr, true));
    EXPECT_EQ(seq().m_poEventList[1]->m_strData1, "Finale");
    EXPECT_EQ(seq().m_poEventList[2]->m_strData1, "Lamp");
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[1].events, (std::vector<int>{0, 1}));
    EXPECT_EQ(listener.heard[1].fields & (Hint::kLabel | Hint::kData1),
              Hint::kLabel | Hint::kData1);

    // The skip mark from what the model holds.
    eventedits::ToggleSkip(*doc, seq(), 1);
    // Two toggles bring the mark back to empty. Each toggle sends its own hint, so the hint count
    // grows from 2 to 4.
    eventedits::ToggleSkip(*doc, seq(), 1);
    EXPECT_EQ(seq().m_poEventList[1]->m_strSkip, "");
    ASSERT_EQ(listener.heard.size(), 4u);
    EXPECT_EQ(listener.heard[3].fields, Hint::kSkip);
}

} // namespace
