// The pieces under the driver: name and label lookups, trigger conditions, event times, the
// sequence header, port settings and the reporters.
#include "compile_fixture.h"

#include "compiler/config_compile.h"
#include "compiler/name_lookups.h"
#include "compiler/sequence_compile.h"
#include "compiler/show_image.h"
#include "script/protocol.h"
#include "script/time_conversions.h"

namespace compile_testing {
namespace {

// The lookups and reporters read the document, view, sequence and event from the shared compiler
// state, so SetUp points that state at the fixture's objects.
class PartsTest : public CompileTest {
protected:
    void SetUp() override {
        CompileTest::SetUp();
        sequence_ = &AddSequence("Main");
        GetCompilerState().document = doc_.get();
        GetCompilerState().compileView = &view_;
        GetCompilerState().currentSequence = sequence_;
    }
    // Events with the given labels ("-" marks a skipped event); the cursor on event `current`.
    void Events(const std::vector<std::string>& labels, int current) {
        sequence_->m_poEventList.clear();
        for (const auto& label : labels) {
            CEvnt& event = AddEvent(*sequence_, "0", "Nop");
            if (label.starts_with("-")) {
                event.m_strSkip = "REM";
                event.m_strLabel = label.substr(1);
            } else {
                event.m_strLabel = label;
            }
        }
        GetCompilerState().currentEventIndex = current;
    }
    CSeq* sequence_ = nullptr;
};

TEST_F(PartsTest, NamesAreFoundWithoutRegardToCaseFirstEntryWinning) {
    CProduct& product = *doc_->m_pProduct;
    product.m_Inputs[0].m_strName = "Start";
    product.m_Inputs[1].m_strName = "Stop";
    product.m_Inputs[2].m_strName = "start";
    // "START" matches both "Start" and "start"; the result is the one for the first entry,
    // reported as 128.
    EXPECT_EQ(FindInput(*doc_, "START"), 128);
    EXPECT_EQ(FindInput(*doc_, "Reset"), -1);
    EXPECT_EQ(FindFlag(*doc_, "Flag3"), 66);
    EXPECT_EQ(FindOutput(*doc_, "output1"), 0);
    EXPECT_EQ(FindVariable(*doc_, "VAR2"), 1);
    // Names beyond the product's count are not there.
    EXPECT_EQ(FindInput(*doc_, "Input33"), -1);
    AddSequence("Second");
    // Sequences are found by their index in the list: Second comes after Main.
    EXPECT_EQ(FindSequence(*doc_, "second"), 1);
    doc_->m_poDataStrList.push_back(std::make_unique<CDataStr>("Hello", "\"hi\"", ""));
    doc_->m_poLcdStrList.push_back(std::make_unique<CLcdStr>("Banner", "\"x\"", ""));
    EXPECT_EQ(FindDataString(*doc_, "HELLO"), 0);
    EXPECT_EQ(FindLcdString(*doc_, "banner"), 0);
    // Data string names are not searched when looking up LCD strings.
    EXPECT_EQ(FindLcdString(*doc_, "Hello"), -1);
    // Case folding here covers these single high bytes as well, not only ASCII letters.
    EXPECT_TRUE(EqualsNoCase("\xC9t\xE9", "\xE9T\xC9"));
}

TEST_F(PartsTest, LabelsCountTheEventsToPassOverGoingForwardOnly) {
    struct Case {
        std::vector<std::string> labels;
        int current;
        const char* label;
        int byteOffset;
        int wordOffset;
    };
    // The cases show the rules: skipped events are neither counted nor matched; a label behind or
    // on the current event, an empty label or a missing one gives -1 and 0; a label used twice
    // gives -3 for both. Example: with events "", "-Loop", "", "Loop" and the cursor on 0, only
    // event 2 lies between, giving 1.
    const std::vector<Case> cases = {
        {{"", "-", "Next"}, 0, "Next", 0, 0},
        {{"", "", "", "Next"}, 0, "Next", 2, 2},
        {{"Back", "", ""}, 1, "Back", -1, 0},
        {{"Here", ""}, 0, "Here", -1, 0},
        {{"Loop", "", "Loop"}, 1, "Loop", -3, -3},
        {{"", "-Loop", "", "Loop"}, 0, "Loop", 1, 1},
        {{"", ""}, 0, "", -1, 0},
        {{"", ""}, 0, "Missing", -1, 0},
    };
    for (const Case& c : cases) {
        Events(c.labels, c.current);
        EXPECT_EQ(FindLabelByteOffset(c.label), c.byteOffset) << c.label;
        EXPECT_EQ(FindLabelWordOffset(c.label), c.wordOffset) << c.label;
    }
    // With 127 events passed the byte offset is still 127; with 128 it becomes -2, while the word
    // offset keeps counting.
    for (int between : {127, 128}) {
        // Between+1 empty labels: event 0 holds the cursor, the next `between` events are passed
        // over, then comes Far.
        std::vector<std::string> labels(static_cast<std::size_t>(between) + 1);
        labels.push_back("Far");
        Events(labels, 0);
        EXPECT_EQ(FindLabelByteOffset("far"), between == 127 ? 127 : -2);
        EXPECT_EQ(FindLabelWordOffset("far"), between);
    }
}

TEST_F(PartsTest, IdenticalEventSearchGivesTheFirstStoredCopy) {
    CEvnt& event = AddEvent(*sequence_, "0", "Nop");
    GetCompilerState().currentEvent = &event;
    event.m_bsCompiled = {1, 2, 3};
    // With no stored events there is nothing to match, giving -1.
    EXPECT_EQ(FindIdenticalCompiledEvent(), -1);
    for (std::uint16_t offset : {100, 200}) {
        auto original = std::make_unique<COriginalEvent>();
        original->m_wOffset = offset;
        original->m_bsCode = {1, 2, 3};
        GetCompilerState().originalEvents.push_back(std::move(original));
    }
    // Both stored copies match, and the offset of the first one stored is the result.
    EXPECT_EQ(FindIdenticalCompiledEvent(), 100);
    event.m_bsCompiled = {1, 2};
    // The bytes {1, 2} are only a prefix of the stored code, and that is no match.
    EXPECT_EQ(FindIdenticalCompiledEvent(), -1);
}

TEST_F(PartsTest, TriggerConditionBytes) {
    struct Case {
        const char* io;
        std::uint16_t combine;
        const char* variable;
        std::uint16_t comparison;
        const char* value;
        int expected;
    };
    // Each case with an empty variable or an empty value gives 0, even with an input named.
    const std::vector<Case> cases = {
        {"", CTrigger::Or, "Var1", CTrigger::EQ, "5", 13},
        {"Input1", CTrigger::And, "Var1", CTrigger::EQ, "5", 1},
        {"Input1", CTrigger::Or, "Var1", CTrigger::NE, "5", 8},
        {"Input1", CTrigger::And, "Var1", CTrigger::GT, "Var2", 0x85},
        {"", CTrigger::And, "Var1", CTrigger::LT, "5", 9},
        {"", CTrigger::And, "Var1", CTrigger::GE, "5", 12},
        {"Input1", CTrigger::And, "Var1", CTrigger::LE, "5", 4},
        {"Input1", CTrigger::And, "", CTrigger::LE, "", 0},
        {"", CTrigger::And, "Var1", CTrigger::EQ, "", 0},
        {"", CTrigger::And, "", CTrigger::EQ, "5", 0},
        {"", CTrigger::And, "Var1", CTrigger::EQ, "abc", 7},
    };
    for (const Case& c : cases) {
        // The same Start trigger is reused, and every field is set again on each case so that
        // nothing carries over from the case before.
        CTrigger& trigger = sequence_->m_aTriggers[CSeq::Start];
        trigger.m_strIoName = c.io;
        trigger.m_wCombine = c.combine;
        trigger.m_strVariable = c.variable;
        trigger.m_wComparison = c.comparison;
        trigger.m_strValue = c.value;
        EXPECT_EQ(EncodeTriggerCondition(*doc_, CSeq::Start), c.expected)
            << c.io << "/" << c.variable << "/" << c.value;
    }
}

TEST_F(PartsTest, EventTimesInFramesAndMinuteTexts) {
    struct Case {
        const char* text;
        std::uint16_t frameRate;
        int frames;
        unsigned errors;
    };
    // Frame rate code 3 counts 30 frames a second here: "1:30" is 90 × 30 = 2700, "1:2:3" is (60 +
    // 2) × 30 + 3 = 1863, and "36:24.15" is 2184 × 30 + 15 = 65535, the largest value. A bare
    // number is already frames, the digits after the point are frames, stray spaces are dropped
    // with one error, and an overflowing number is held at 65535 with an error.
    const std::vector<Case> cases = {
        {"1:30", 3, 2700, 0},    {"1:30.00", 3, 2700, 0},      {"0:0.100", 3, 100, 0},
        {"90", 3, 90, 0},        {"1:2:3", 3, 1863, 0},        {"1.2.3", 3, 0, 1},
        {"1 2", 3, 12, 1},       {"1  2", 3, 12, 1}, // one error for the time, however many stray
                                                     // characters
        {"00:10.00", 2, 300, 0}, {"00:01.15", 2, 45, 0},       {"36:24.15", 3, 65535, 0},
        {"65535", 3, 65535, 0},  {"99999999999", 3, 65535, 1},
    };
    for (const Case& c : cases) {
        doc_->m_wFrameRate = c.frameRate;
        CEvnt& event = AddEvent(*sequence_, c.text, "Nop");
        GetCompilerState().currentEvent = &event;
        GetCompilerState().errorCount = 0;
        CompileEventTime(*doc_);
        // Two bytes are always written, even when the time has an error.
        ASSERT_EQ(event.m_bsCompiled.size(), 2u);
        // When the time is in error and no frame count is expected, the bytes are not checked.
        if (c.errors == 0 || c.frames != 0) {
            EXPECT_EQ(event.m_bsCompiled[0] | (event.m_bsCompiled[1] << 8), c.frames) << c.text;
        }
        EXPECT_EQ(GetCompilerState().errorCount, c.errors) << c.text;
    }
}

// The text an event moved to a frame is written with compiles as that frame at every rate, and
// every frame an event can hold has one; at 29.97 the plain frames-to-text conversion is one
// frame off now and then.
TEST_F(PartsTest, AFramesEventTimeTextCompilesAsThatFrame) {
    CEvnt& event = AddEvent(*sequence_, "0", "Nop");
    GetCompilerState().currentEvent = &event;
    // Each of the four frame rate codes; code 2 is the 29.97 rate.
    for (std::uint16_t code = 0; code < 4; ++code) {
        doc_->m_wFrameRate = code;
        const double rate = doc_->GetFrameRate();
        int plainOff = 0;
        // Every frame at 29.97, where the texts skip; a sample of the others.
        const long long step = code == 2 ? 1 : 13;
        // Above frame 65500 every frame is tried, whatever the step.
        for (long long frame = 0; frame <= 65535; frame += frame >= 65500 ? 1 : step) {
            event.m_strTime = EventTimeTextOfFrame(frame, rate);
            // At 29.97 frame 65535 has no valid text, so nothing is compiled for it.
            if (code == 2 && frame == 65535) {
                EXPECT_EQ(event.m_strTime, ""); // 36:26.21 is past the last valid time
                continue;
            }
            // Each text read back gives the frame it was made from.
            ASSERT_EQ(EventTimeFrame(event.m_strTime, rate), frame) << rate << " " << frame;
            // This counts the frames where the plain conversion gives another text; the check
            // after the loop expects such frames only at 29.97.
            const bool off = event.m_strTime != FramesToMinSecText(double(frame), rate);
            plainOff += off;
            // The compiler itself on every text the plain conversion misses, and a sample.
            if (!off && frame % 61 != 0 && frame < 65500)
                continue;
            GetCompilerState().errorCount = 0;
            CompileEventTime(*doc_);
            ASSERT_EQ(GetCompilerState().errorCount, 0u) << rate << " " << frame;
            ASSERT_EQ(event.m_bsCompiled[0] | (event.m_bsCompiled[1] << 8), frame)
                << rate << " " << event.m_strTime;
        }
        EXPECT_EQ(plainOff > 0, code == 2) << rate;
    }
    // Frames outside 0 to 65535 give an empty text.
    EXPECT_EQ(EventTimeTextOfFrame(-1, 30.0), "");
    EXPECT_EQ(EventTimeTextOfFrame(65536, 30.0), "");
    EXPECT_EQ(EventTimeTextOfFrame(508, 29.97), "00:16.28");
}

TEST_F(PartsTest, SequenceHeaderFields) {
    sequence_->m_nRestart = 1;
    sequence_->m_nAutoStart = 1;
    sequence_->m_nFreezeWhileWaiting = 1;
    sequence_->m_aTriggers[CSeq::Stop].m_nGoesOn = 0;
    sequence_->m_nChaseOn = 1;
    sequence_->m_nChaseMode = 1;
    sequence_->m_anChaseStart = {1, 0, 0, 5};
    sequence_->m_wRestartLockout = 0x1234;
    CTrigger& start = sequence_->m_aTriggers[CSeq::Start];
    start.m_strIoName = "Input2";
    start.m_strVariable = "Var3";
    start.m_strValue = "Var4";
    CTrigger& reset = sequence_->m_aTriggers[CSeq::Reset];
    reset.m_strIoName = "output5";
    reset.m_strVariable = "Var1";
    reset.m_strValue = "300";
    AddEvent(*sequence_, "0", "Nop");
    AddEvent(*sequence_, "0", "Nop").m_strSkip = "REM";
    AddEvent(*sequence_, "0", "Nop");
    CompileSequenceHeader(*doc_);
    const ByteString& h = sequence_->m_bsHeader;
    ASSERT_EQ(h.size(), 25u);
    // The first field counts the sequence's events: two, since the REM event is left out.
    EXPECT_EQ(h[0] | (h[1] << 8), 2);
    EXPECT_EQ(h[2], 0x01 | 0x04 | 0x08 | 0x10 | 0x40 | 0x80);
    // The restart lockout is stored low byte first.
    EXPECT_EQ(h[3] | (h[4] << 8), 0x1234);
    EXPECT_EQ(h[5], 0x81);
    EXPECT_EQ(h[6], 129);
    EXPECT_EQ(h[11], 1);
    EXPECT_EQ(h[12], 4);
    EXPECT_EQ(h[13], 3);
    EXPECT_EQ(h[14], 2);
    EXPECT_EQ(h[15], 0xFF);
    EXPECT_EQ(h[16], 0xFF);
    // The reset value 300 does not fit a byte, so only its low byte (44) is kept and one error is
    // counted.
    EXPECT_EQ(h[19], 300 & 0xFF);
    EXPECT_EQ(h[20], 0);
    EXPECT_EQ(h[21], 3);
    const int frames = 3600 * 30 + 5;
    // The last three bytes hold a 24-bit frame count, 3600 × 30 + 5 = 108005, which fits the chase
    // start {1, 0, 0, 5} as one hour and five frames at 30 a second.
    EXPECT_EQ(h[22] | (h[23] << 8) | (h[24] << 16), frames);
    EXPECT_EQ(GetCompilerState().errorCount, 1u) << "the reset literal 300";
}

TEST_F(PartsTest, PortSettingsBytesAndSlots) {
    AddEvent(*sequence_, "0", "Nop");
    CProduct& product = *doc_->m_pProduct;
    auto set = [&](int port, const char* protocol, const char* baud, const char* parity,
                   const char* data, const char* stop) {
        product.m_Ports[port].m_strProtocol = protocol;
        product.m_Ports[port].m_strBaudRate = baud;
        product.m_Ports[port].m_strParity = parity;
        product.m_Ports[port].m_strDataBits = data;
        product.m_Ports[port].m_strStopBits = stop;
    };
    // Ports 0 to 3 share one protocol, port 3 with its baud set to "OFF"; port 4 has none and a
    // baud rate that is not valid.
    const char* ostrel = "Brevant_Ostrel_Backplane";
    set(0, ostrel, "31250", "N", "8", "1");
    set(1, ostrel, "19200", "E", "7", "2");
    set(2, ostrel, "38400", "N", "8", "1");
    set(3, ostrel, "OFF", "N", "8", "1");
    set(4, "None", "1234", "N", "8", "1");
    product.m_Ports[2].m_strRemap = "16";
    product.m_Ports[2].m_strErrorSequence = "main";
    Compile();
    const std::vector<std::uint8_t> image = DocImage();
    // The offset where the port tables start in an image of one sequence; the indexes below read
    // each port's block at steps of 17 bytes.
    const std::size_t p = show_image::PortTables(1);
    EXPECT_EQ(image[p + 0], 6);
    EXPECT_EQ(image[p + 1], 0xCD);
    EXPECT_EQ(image[p + 2], 4) << "the remapped port leaves its own slot";
    EXPECT_EQ(image[p + 16], 6);
    EXPECT_EQ(image[p + 3], 0x07);
    EXPECT_EQ(image[p + 4], 4);
    EXPECT_EQ(image[p + 17 + 16], 0);
    EXPECT_EQ(image[p + 17 + 2], 2);
    EXPECT_EQ(image[p + 34 + 16], 0);
    EXPECT_EQ(image[p + 34 + 2], 0xFF);
    EXPECT_EQ(view_.Find("Error: [1234] is an invalid baud rate for port 4.  It is not "
                         "supported by Tarnix"),
              nullptr);
    // The baud error for port 4 takes the form that names the document's product; the other form
    // is not posted.
    EXPECT_NE(view_.Find("Error: [1234] is an invalid baud rate for port 4 on the Harnel4"),
              nullptr);
}

TEST(ListContainsNameTest, OnlyTheFirstTenNormalisedItemsCount) {
    // Eleven items; only the first ten are searched, so 230400 is not found.
    const std::string eleven = "300,1200,2400,4800,9600,19200,31250,38400,57600, 115200 ,230400";
    EXPECT_TRUE(ListContainsName(eleven, "300"));
    EXPECT_TRUE(ListContainsName(eleven, "115200"));
    EXPECT_FALSE(ListContainsName(eleven, "230400"));
    // Items are trimmed of spaces and compared without regard to case.
    EXPECT_TRUE(ListContainsName("n,e, o", "O"));
    EXPECT_FALSE(ListContainsName("", "9600"));
}

// At frame rate code 0 the byte is the frequency divided by 24: 6120 / 24 = 255, the largest that
// fits; 6121 goes over and 240.9 / 24 gives 10. Out of range or negative values leave 255 and
// count an error.
TEST_F(PartsTest, ExternalClockIsFrequencyOverFrameRate) {
    AddEvent(*sequence_, "0", "Nop");
    doc_->m_wClockSource = 1;
    doc_->m_wFrameRate = 0;
    for (const auto& [text, expected, errors] : std::vector<std::tuple<const char*, int, unsigned>>{
             {"6120", 255, 0u}, {"6121", 255, 1u}, {"240.9", 10, 0u}, {"-24", 255, 1u}}) {
        doc_->m_strExternalFrequency = text;
        Compile();
        EXPECT_EQ(DocImage()[10], expected) << text;
        EXPECT_EQ(GetCompilerState().errorCount, errors) << text;
    }
}

TEST_F(PartsTest, ReportersCountPostAndTagLines) {
    // A second sequence also named Main, so the reports can show which sequence of that name they
    // point to.
    CSeq& twin = AddSequence("Main");
    GetCompilerState().currentSequence = &twin;
    GetCompilerState().currentEventIndex = 4;
    twin.m_nNeedsCompile = 0;
    ReportEventError("bad");
    // An event error flags the current sequence for compiling again.
    EXPECT_EQ(twin.m_nNeedsCompile, 1);
    ASSERT_EQ(view_.lines.size(), 1u);
    // The event index 4 is shown as Event 5, counted from one.
    EXPECT_EQ(view_.lines[0].text, "Error: Sequence Main, Event 5: bad");
    EXPECT_EQ(view_.lines[0].resource, 0) << "the first sequence of that name";
    EXPECT_EQ(view_.lines[0].event, 4);

    ReportEventWarning("");
    EXPECT_EQ(view_.lines.back().text, "Warning: Sequence Main, Event 5: ");
    EXPECT_EQ(GetCompilerState().warningCount, 0u);

    ReportParameterNotFound("On:Output", "A valid Output", 0);
    EXPECT_EQ(view_.lines.back().text,
              "       Event [On:Output] - A valid Output was not found as parameter 1");
    EXPECT_EQ(view_.lines.back().kind, 11);
    EXPECT_EQ(view_.lines.back().param, 0);
    EXPECT_EQ(view_.lines.back().colour, kColourRed);

    CCmnd command("Fancy:Thing");
    command.m_strSupported = "7.50";
    GetCompilerState().currentCommand = &command;
    ReportFirmwareRequirement();
    EXPECT_EQ(
        view_.lines.back().text,
        "       Event [Fancy:Thing] is only supported by SCU Version 7.50 firmware and above");
    // One error is counted up to here.
    EXPECT_EQ(GetCompilerState().errorCount, 1u);

    // A sequence no longer in the list: counted, not shown.
    CSeq gone("Gone", 1);
    GetCompilerState().currentSequence = &gone;
    const std::size_t shown = view_.lines.size();
    // A sequence not in the list has its error counted but posts no line.
    ReportSequenceError("lost");
    EXPECT_EQ(view_.lines.size(), shown);
    EXPECT_EQ(GetCompilerState().errorCount, 2u);

    GetCompilerState().resourceIndex = 7;
    ReportOutputWarning("dup");
    EXPECT_EQ(view_.lines.back().text, "Warning: dup");
    EXPECT_EQ(view_.lines.back().kind, 3);
    // The output warning carries the state's resource index and is shown in orange.
    EXPECT_EQ(view_.lines.back().resource, 7);
    EXPECT_EQ(view_.lines.back().colour, kColourOrange);

    ReportUnitError(std::string(5000, 'x'));
    // Over-long text is cut to kMaxMessageText.
    EXPECT_EQ(view_.lines.back().text.size(), kMaxMessageText);

    // A view that goes away is forgotten.
    {
        RecordingCompileView shortLived;
        GetCompilerState().compileView = &shortLived;
    }
    // The view clears the state's pointer to itself when it goes away, so the post that follows
    // reaches no view.
    EXPECT_EQ(GetCompilerState().compileView, nullptr);
    PostCompileMessage("nobody listens");

    // Without a view nothing is shown, but the counts still change.
    GetCompilerState().compileView = nullptr;
    ReportConfigurationError("quiet");
    // No new line was posted, so the last line is still the one cut short above.
    EXPECT_EQ(view_.lines.back().text.size(), kMaxMessageText);
    // Four errors in all: one up to the firmware line, then one each for the lost sequence, the
    // unit and the configuration.
    EXPECT_EQ(GetCompilerState().errorCount, 4u);
}

} // namespace
} // namespace compile_testing
