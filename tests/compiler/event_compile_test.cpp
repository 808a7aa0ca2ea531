/*
 * Exercises the event compiler end to end. Each test builds device protocols from text with
 * DeviceProtocol and AddProtocol, points the Link port at one with SetLinkProtocol, adds events to
 * the Default sequence, and checks what CompileFull, CompileAlone, CompilePortEvent,
 * MatchEventParameters or EvaluateTemplate return. Results are also read from shared state:
 * GetCompilerState() for error counts, the evaluated message and the highest firmware seen, sink_
 * for diagnostic lines, and ui_ for the message boxes shown and the answers and dialogs queued for
 * them. The lower-level calls need their context set first: SetCursor picks the event and
 * currentCommand picks the command before parameters are matched or a template is evaluated.
 */
#include "tests/compiler/event_compile_fixture.h"

#include "compiler/linked_resources.h"
#include "compiler/param_functions.h"

#include <functional>
#include <sstream>

namespace event_compile_testing {
namespace {

// A device protocol of one command "Go:Now": a port, then a byte; the message 01 02 and the
// byte. `extraDevice` and `extraCommand` add keys.
std::string DeviceProtocol(const std::string& model, const std::string& protocol,
                           const std::string& type, const std::string& extraCommand = "",
                           const std::string& message = "h01, h02, @byte(Param2)",
                           const std::string& supported = "1.00") {
    // The text is bracketed sections of key=value lines joined by CRLF: [Device], then the one
    // command [Go:Now]. extraCommand follows Param2 directly, with no header of its own, so bare
    // keys such as "Param3=..." join Go:Now. Text that begins with a blank line and "[Name]" opens
    // another command instead.
    std::ostringstream text;
    text << "[Device]\r\nMaker=Test\r\nModel=" << model << "\r\nSupported=" << supported
         << "\r\nType=" << type << "\r\nProtocol=" << protocol << "\r\n\r\n[Go:Now]\r\n"
         << "Supported=1.00\r\nMessage=" << message
         << "\r\nParam1=port, \"The port\"\r\nParam2=byte, \"A value\"\r\n"
         << extraCommand;
    return text.str();
}

// Local name for the fixture; Diagnostics hands it to each case's prepare step.
class EventCompile : public EventCompileTest {};

TEST_F(EventCompile, ExternalFramings) {
    // protocol and type fill the device keys. remote decides whether the link names the script
    // Remote.ksf before the protocol. frame holds the bytes expected after the common prefix.
    struct Case {
        const char* protocol;
        const char* type;
        bool remote;
        ByteString frame;
    };
    // Message 01 02 05, three bytes; this unit's address 3 (83 with bit 7), the linked one 7.
    const Case cases[] = {
        {"OstrelBus", "Backplane", false, {5, 4, 1, 2, 5, 4}},
        {"Brevant9", "Audio", true, {7, 6, 0x83, 7, 1, 2, 5, 0x49}},
        {"Brevant9", "Show Controller", false, {7, 6, 0x83, 0, 1, 2, 5, 0x45}},
        {"brevant9", "Audio", false, {6, 5, 0x83, 1, 2, 5, 0x45}},
        {"Serial", "Audio", false, {3, 1, 2, 5}},
        {"MIDI", "Show Controller", true, {3, 1, 2, 5}},
    };
    // n numbers the models, so each case adds its protocol under a new display name, starting with
    // Test_Frame0.
    int n = 0;
    // In the Brevant9 and OstrelBus frames, the first byte counts the bytes after it: 7 and then
    // seven bytes for Show Controller, 5 and then five for OstrelBus. Serial and MIDI put only a
    // count, 3, before 01 02 05, and the remote flag does not change that form.
    for (const Case& c : cases) {
        const std::string model = "Frame" + std::to_string(n++);
        ASSERT_NE(AddProtocol(model + ".pcl", DeviceProtocol(model, c.protocol, c.type)), nullptr);
        SetLinkProtocol(c.remote ? "Remote.ksf->Test_" + model : "Test_" + model);
        // Clearing leaves the event about to be added as the only one in the sequence.
        Sequence().m_poEventList.clear();
        CEvnt& event = AddEvent("Go", {"Link", "5"});
        // Every case shares the prefix 0, 13 and then the port index. Link is index 1 here, which
        // the remap below turns into 4.
        ByteString expected = {0, 13, 1};
        expected.insert(expected.end(), c.frame.begin(), c.frame.end());
        EXPECT_EQ(CompileFull(event), expected) << c.protocol << " " << c.type;
        EXPECT_EQ(GetCompilerState().errorCount, 0u) << sink_.All();
    }
    // A remap number (low 8 bits) stands for the port index.
    main_->m_pProduct->m_Ports[1].m_strRemap = "260";
    // After the loop, Link still uses the last case, remote MIDI, so the frame is the bare count
    // form. This event is appended after the loop's last one.
    CEvnt& event = AddEvent("Go", {"Link", "5"});
    // 260 is 256 + 4, so its low 8 bits give port index 4 in place of 1.
    EXPECT_EQ(CompileFull(event), (ByteString{0, 13, 4, 3, 1, 2, 5}));
    // A remap too large to read as a number leaves the port index at 1.
    main_->m_pProduct->m_Ports[1].m_strRemap = "99999999999999999999";
    EXPECT_EQ(CompileFull(event), (ByteString{0, 13, 1, 3, 1, 2, 5}));
}

TEST_F(EventCompile, SendCodeAndAnswer) {
    // Both extra commands carry these answer keys. In the compiled bytes they follow the message:
    // 1000 as E8 03, low byte first, then 3, and the 06 acknowledgement after a 1.
    const std::string answer = "Timeout=1000\r\nRetries=3\r\nMessageAck=h06\r\n";
    ASSERT_NE(AddProtocol("ack.pcl",
                          DeviceProtocol("Ack", "Serial", "Player", "") + "\r\n[Go:Later]\r\n" +
                              "Supported=6.4\r\nMessage=h09\r\nParam1=port, \"Port\"\r\n" + answer +
                              "\r\n[Go:Old]\r\nSupported=1.00\r\nMessage=h08\r\n" +
                              "Param1=port, \"Port\"\r\nParam2=\"old\", \"Old\"\r\n" + answer),
              nullptr);
    SetLinkProtocol("Test_Ack");
    // With only the port given, Go:Now (which needs a byte) and Go:Old (which needs the literal
    // "old") cannot match, so Go:Later is chosen.
    CEvnt& later = AddEvent("Go", {"Link"});
    // Port 1, a length of 1 and the message 09, then the answer keys. The second byte is 38 here
    // and 18 for Go:Old, so it follows the command chosen.
    EXPECT_EQ(CompileFull(later), (ByteString{0, 38, 1, 1, 9, 0xE8, 0x03, 3, 0, 1, 6}));
    ByteString alone;
    // CompileAlone leaves the answer keys out: only port, length and message remain, with 39 as
    // the second byte.
    ASSERT_TRUE(CompileAlone(later, alone));
    EXPECT_EQ(alone, (ByteString{0, 39, 1, 1, 9}));
    // The literal "old" as the second parameter selects Go:Old.
    CEvnt& old = AddEvent("Go", {"Link", "old"});
    EXPECT_EQ(CompileFull(old), (ByteString{0, 18, 1, 1, 8, 0xE8, 0x03, 3, 0, 1, 6}));
    ASSERT_TRUE(CompileAlone(old, alone));
    // Alone, Go:Old gets 13 as its second byte, the same as the plain frames in ExternalFramings.
    EXPECT_EQ(alone, (ByteString{0, 13, 1, 1, 8}));
    // The device command's version is what the download checks.
    EXPECT_EQ(GetCompilerState().highestFirmwareText, "6.4");
    // Go:Later, at 6.4, is the highest of the commands compiled; Go:Old is at 1.00.
    EXPECT_EQ(GetCompilerState().highestFirmwareCommand, "Go:Later");
    EXPECT_TRUE(GetCompilerState().highestFirmwareExternal);
}

// In both framings the first frame byte counts what follows it and must fit in one byte. That
// leaves room for 251 data bytes under Brevant9 and 253 under OstrelBus.
TEST_F(EventCompile, FrameLengthByteNeverPasses255) {
    ASSERT_NE(AddProtocol("long.pcl", DeviceProtocol("Long", "Brevant9", "Show Controller", "",
                                                     "@string(Param2)")),
              nullptr);
    ASSERT_NE(AddProtocol("long2.pcl",
                          DeviceProtocol("Long2", "OstrelBus", "Backplane", "", "@string(Param2)")),
              nullptr);
    // bytes(n) makes n comma-separated 1s, which the string type reads as n bytes; bytes(3) is
    // "1,1,1".
    auto bytes = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += i ? ",1" : "1";
        return text;
    };
    // Finds the protocol by its display name, loads its commands and retypes Param2 of the first
    // command as a string.
    auto setStringParam = [this](const char* display) {
        CProtocol* protocol = nullptr;
        ASSERT_TRUE(app_.App().m_poProList.FindProtocol(display, protocol, false));
        ASSERT_TRUE(protocol->LoadCommands());
        CParam& param = protocol->m_poCmndList.front()->m_Params[1];
        param.m_strText = "string, \"Bytes\"";
        // The group count and alternatives left from the byte type are cleared, so ParseTypes
        // works from the new text alone.
        param.m_nGroupCount = 0;
        param.m_Or = {};
        ASSERT_TRUE(param.ParseTypes());
    };
    // Param2 of these commands takes a string of bytes instead of one byte.
    setStringParam("Test_Long");
    setStringParam("Test_Long2");

    SetLinkProtocol("Test_Long");
    CEvnt& fits = AddEvent("Go", {"Link", bytes(251)});
    // 3 prefix bytes, 4 bytes before the data (the two counts, 83 and 00, as in ExternalFramings),
    // 251 data bytes and 1 final byte. The first count is then 1 + 1 + 1 + 251 + 1 = 255.
    EXPECT_EQ(CompileFull(fits).size(), 3u + 4u + 251u + 1u);
    EXPECT_EQ(GetCompilerState().errorCount, 0u);
    // One more data byte makes that count 256, the number named in the error.
    CEvnt& tooLong = AddEvent("Go", {"Link", bytes(252)});
    EXPECT_TRUE(CompileFull(tooLong).empty());
    // errorCount was 0 after the first event and is not reset, so 1 is this event's single error.
    EXPECT_EQ(GetCompilerState().errorCount, 1u);
    // Event 2, because the event that fits stays ahead of it in the sequence.
    EXPECT_TRUE(sink_.Has("Error: Sequence Default, Event 2: Event [Go:Now] is too long to be "
                          "sent: its frame would hold 256 bytes, at most 255 fit"))
        << sink_.All();
    ByteString alone;
    // The live send refuses the same event.
    EXPECT_FALSE(CompileAlone(tooLong, alone));

    SetLinkProtocol("Test_Long2");
    CEvnt& ostrel = AddEvent("Go", {"Link", bytes(253)});
    // OstrelBus puts 2 bytes before the data, so 253 data bytes give a first count of 1 + 253 + 1
    // = 255, and 254 data bytes would pass it.
    EXPECT_EQ(CompileFull(ostrel).size(), 3u + 2u + 253u + 1u);
    CEvnt& ostrelLong = AddEvent("Go", {"Link", bytes(254)});
    EXPECT_TRUE(CompileFull(ostrelLong).empty());
}

// CompilePortEvent returns 1 when the event stays internal and 0 when it goes out to the device on
// the port, as the three cases show.
TEST_F(EventCompile, PortEventsOfTheEventsProtocolStayInternal) {
    SetLinkProtocol("Brevant_Pelvane_2");
    // "Msgout" names a port first, and the events protocol accepts it: internal.
    CEvnt& msgout = AddEvent("Msgout", {"Link", "Hello"});
    SetCursor(msgout);
    EXPECT_EQ(CompilePortEvent(*main_), 1);
    // The datastring "Hello" is encoded as H, i, 13, as in ParameterTypes, after port 1 and the
    // length 3.
    EXPECT_EQ(CompileFull(msgout), (ByteString{0x31, 1, 3, 'H', 'i', 13}));
    // A device command through the same port is external.
    CEvnt& play = AddEvent("Play", {"Link", "1"});
    SetCursor(play);
    EXPECT_EQ(CompilePortEvent(*main_), 0);
    // No port named first: internal at once.
    CEvnt& on = AddEvent("On", {"Lamp"});
    SetCursor(on);
    EXPECT_EQ(CompilePortEvent(*main_), 1);
}

TEST_F(EventCompile, NoEventProtocolIsAnEmptyCommandList) {
    // With no events protocol, no internal command can match, so On gives the generic error and no
    // bytes.
    app_.App().m_posEventProtocol = nullptr;
    CEvnt& on = AddEvent("On", {"Lamp"});
    EXPECT_TRUE(CompileFull(on).empty());
    EXPECT_TRUE(sink_.Has("Error: Sequence Default, Event 1: [On] is not supported as an internal "
                          "event"))
        << sink_.All();
    // The port check still reports internal, since On names no port.
    SetCursor(on);
    EXPECT_EQ(CompilePortEvent(*main_), 1);
}

TEST_F(EventCompile, Templates) {
    // A command built in code with a byte and a word parameter, belonging to no protocol.
    CCmnd command("T:T");
    command.m_nParamCount = 2;
    command.m_Params[0].m_strText = "byte";
    command.m_Params[1].m_strText = "word";
    ASSERT_TRUE(command.m_Params[0].ParseTypes());
    ASSERT_TRUE(command.m_Params[1].ParseTypes());
    CEvnt& event = AddEvent("T", {"7", "h1234"});
    SetCursor(event);
    // currentCommand points at this local, which lives only to the end of the test.
    GetCompilerState().currentCommand = &command;
    // 7 fills Param1 and h1234 fills Param2, read as hex, so Param2 encodes as 34 12, low byte
    // first.
    ASSERT_EQ(MatchEventParameters(*main_, 0), 1);
    // First case: @msglength(2) gives 6, the number of bytes in the finished message, and
    // @checksum(3,4) sums bytes 3 and 4, 'B' 0x42 + 'O' 0x4F = 0x91.
    struct {
        const char* text;
        ByteString bytes;
    } cases[] = {
        {"h02, @msglength(2), \"BO\", @checksum(3,4), h03", {2, 6, 'B', 'O', 0x91, 3}},
        {"Param2", {0x34}},
        {"param1   h10,,h11", {7, 0x10, 0x11}},
        {"\"AB CD\"", {'A', 'B', ' ', 'C', 'D'}},
        {"@byte(Param1)h10", {7, 0x10}},
        {"\"\", zz, 256", {}},
        {"@msglength(9), 1", {0, 1}},
        {"@word(Param2)  @msgposition()", {0x34, 0x12, 3}},
    };
    // Bare Param2 gives its low byte 0x34. Parameter names match without case, and spaces and
    // empty items between commas separate like commas. The empty string, zz and 256 add no bytes.
    // @msgposition() gives its own 1-based position, 3, after the two word bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(EvaluateTemplate(*main_, c.text), c.bytes) << c.text;
        // EvaluateTemplate also leaves its bytes in the compiler state's message.
        EXPECT_EQ(GetCompilerState().message, c.bytes) << c.text;
    }
}

// One parameter type against event texts: accepted or not, and what it encoded.
TEST_F(EventCompile, ParameterTypes) {
    // Used by the time types: bytetime "1.5" is 1 × 30 + 5 = 35, "8.16" would be 256 and is
    // refused, and wordtime 10 s is 300, sent as 2C 01.
    main_->m_wFrameRate = 3; // 30 frames per second
    struct Case {
        const char* type;
        const char* text;
        bool accepted;
        ByteString value;
    };
    // byte(a,b) ranges include both ends, and byte(n) accepts n alone. word 999 is E7 03 low byte
    // first, while qornetvalue 300 is 01 2C high byte first after FF. Among contains parts the
    // last value is kept: "tb" gives 2, and "x" with a default part gives 9, not 1. "ALL" matches
    // in any case and adds no bytes. timestring and trackstring pad each field to two digits, so
    // "3" becomes "03".
    const Case cases[] = {
        {"byte(1,16)", "16", true, {16}},
        {"byte(1,16)", "17", false, {}},
        {"byte(1,16)", "0", false, {}},
        {"byte(1, 16)", "h10", true, {16}},
        {"byte", "256", false, {}},
        {"byte(20)", "20", true, {20}},
        {"byte(20)", "21", false, {}},
        {"word(1,999)", "999", true, {0xE7, 0x03}},
        {"word(1,999)", "1000", false, {}},
        {"word", "99999999999999999999", false, {}},
        {"contains(R:0,r:0)&byte(1,20)", "R5", true, {5}},
        {"contains(R:0,r:0)&byte(1,20)", "5", false, {}},
        {"contains(t:1,b:2)", "tb", true, {2}},
        {"contains(t:1,b:2)", "t", true, {1}},
        {"contains(t:1,b:2)", "x", false, {}},
        {"contains(x:1)&contains(default:9)", "x", true, {9}},
        {"contains(x:,y:3)", "xy", true, {3}},
        {"\"ALL\"", "all", true, {}},
        {"\"ALL\"", "some", false, {}},
        {"string", "65,66", true, {65, 66}},
        {"string", "xyz", false, {}},
        {"bytetime", "1.5", true, {35}},
        {"bytetime", "9", true, {9}},
        {"bytetime", "8.16", false, {}},
        {"bytetime", "1.x", false, {}},
        {"bytetime", "99999999999999999999.1", false, {}},
        {"wordtime", "00:10.00", true, {0x2C, 0x01}},
        {"time", "01:02:03.04", true, {1, 2, 3, 4}},
        {"time", "25:00:00.00", false, {}},
        {"framestring", "123", true, {'1', '2', '3'}},
        {"timestring", "2:03.04", true, {'0', '2', '0', '3', '0', '4'}},
        {"trackstring", "12-3", true, {'1', '2', '0', '3'}},
        {"ipaddress", "10.0.0.1", true, {10, 0, 0, 1}},
        {"qornetvalue", "300", true, {0xFF, 0x01, 0x2C}},
        {"input|flag", "Ready", true, {66}},
        {"input|flag", "button", true, {128}},
        {"output", "Siren", true, {1}},
        {"output", "Nothing", false, {}},
        {"var", "Count", true, {0}},
        {"port", "aux", true, {2}},
        {"sequence", "Default", true, {0}},
        {"datastring", "Hello", true, {'H', 'i', 13}},
        {"lcdstring", "Banner", true, {'W', 'e', 'l', 'c', 'o', 'm', 'e'}},
        {"porttyperemote", "Link", false, {}},
        {"byte", "", false, {}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty sequence, so its event is event 1.
        Sequence().m_poEventList.clear();
        CEvnt& event = AddEvent("T", {c.text});
        SetCursor(event);
        // A fresh command per case, so types parsed for an earlier case do not carry over.
        CCmnd command("T:T");
        command.m_nParamCount = 1;
        command.m_Params[0].m_strText = c.type;
        ASSERT_TRUE(command.m_Params[0].ParseTypes()) << c.type;
        GetCompilerState().currentCommand = &command;
        CurrentParamValues()[0] = {0xEE}; // left from an earlier event: cleared at the start
        // MatchEventParameters gives 1 on a match and 0 otherwise.
        EXPECT_EQ(MatchEventParameters(*main_, 0), c.accepted ? 1 : 0) << c.type << " " << c.text;
        // Values are compared only for accepted cases.
        if (c.accepted) {
            EXPECT_EQ(CurrentParamValues()[0], c.value) << c.type << " " << c.text;
        }
    }
}

TEST_F(EventCompile, Labels) {
    CEvnt& nearJump = AddEvent("Goto", {"Target"});
    AddEvent("Nop", {});
    CEvnt& skipped = AddEvent("Nop", {});
    // An event with m_strSkip set is left out of the jump distance.
    skipped.m_strSkip = ";";
    AddEvent("Nop", {}, "Target");
    // Target is the fourth event, but the skipped third one does not count, so one event lies
    // between jump and label and the near form carries 1.
    EXPECT_EQ(CompileFull(nearJump), (ByteString{0x01, 1}));

    // Only the word form reaches 128 events on.
    Sequence().m_poEventList.clear();
    CEvnt& farJump = AddEvent("Goto", {"Far"});
    // 128 events now lie between jump and label, more than the byte form's 127 named in the IfOn
    // diagnostic, so the word form carries 128, 0, low byte first.
    for (int i = 0; i < 128; ++i)
        AddEvent("Nop", {});
    AddEvent("Nop", {}, "Far");
    EXPECT_EQ(CompileFull(farJump), (ByteString{0x02, 128, 0}));
    EXPECT_EQ(GetCompilerState().errorCount, 0u) << sink_.All();
}

TEST_F(EventCompile, RemoteResources) {
    // The link names Remote.ksf before the protocol, so FarLamp is sought among that script's
    // outputs.
    SetLinkProtocol("Remote.ksf->Brevant_9_Bit_Control");
    CEvnt& on = AddEvent("On", {"Link", "FarLamp"});
    EXPECT_EQ(CompileFull(on), (ByteString{0, 13, 1, 6, 5, 0x83, 7, 0x10, 0, 0x4D}));
    EXPECT_EQ(GetCompilerState().errorCount, 0u) << sink_.All();
    EXPECT_TRUE(GetCompilerState().linkedResources);
    // The script resolved without a message box.
    EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(EventCompile, ClosedLinkedScript) {
    // Until the opener below retitles remote_, no script resolves under the name Other.ksf, so
    // compiling asks to open it.
    SetLinkProtocol("Other.ksf->Brevant_9_Bit_Control");
    CEvnt& first = AddEvent("On", {"Link", "FarLamp"});
    CEvnt& second = AddEvent("On", {"Link", "FarLamp"});

    // No: compiles on, the remote parameter is not found.
    ui_.QueueAnswer(platform::MsgResult::No);
    // With No, the compile goes on; the remote parameter then fails without aborting.
    CompileFull(first);
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_EQ(ui_.boxes.front().text,
              "The script Other.ksf is not currently loaded.  It is needed to compile remote "
              "resources.  May I open it now?");
    EXPECT_EQ(ui_.boxes.front().buttons, platform::MsgButtons::YesNoCancel);
    EXPECT_TRUE(sink_.Has("       Event [On:RemoteOutput] - An Output of the linked script was "
                          "not found as parameter 2: \"FarLamp\""))
        << sink_.All();
    EXPECT_EQ(main_->m_nAbortRequested, 0);
    EXPECT_FALSE(GetCompilerState().linkedResources);
    // The event tries several commands, with and without report: one question for all.
    EXPECT_EQ(ui_.boxes.size(), 1u);

    // Yes: the opener opens it (here: the remote script gets that title), and the second event
    // then finds it without asking.
    ui_.Clear();
    // ui_.Clear drops the earlier boxes, so asked counts only this compile's question.
    ui_.QueueAnswer(platform::MsgResult::Yes);
    std::vector<std::string> opened;
    // Records each path asked for and hands back remote_ under the name the link expects.
    app_.App().entries.openScript = [this, &opened](const std::string& path) {
        opened.push_back(path);
        remote_->SetTitle("Other.ksf");
        return remote_.get();
    };
    CompileFull(first);
    const std::size_t asked = ui_.boxes.size();
    // Reset so the second event's count is its own.
    GetCompilerState().errorCount = 0;
    // 10 bytes, the same length as the RemoteResources frame.
    EXPECT_EQ(CompileFull(second).size(), 3u + 4u + 2u + 1u);
    EXPECT_EQ(GetCompilerState().errorCount, 0u) << sink_.All();
    EXPECT_EQ(ui_.boxes.size(), asked);
    EXPECT_EQ(opened, (std::vector<std::string>{"Other.ksf"}));
    // The opener held a reference to the local `opened`, so it is replaced before that local goes
    // away.
    app_.App().entries.openScript = [](const std::string&) -> CVLDoc* { return nullptr; };
}

TEST_F(EventCompile, LinkedScriptLocatedByHand) {
    SetLinkProtocol("Gone.ksf->Brevant_9_Bit_Control");
    CEvnt& on = AddEvent("On", {"Link", "FarLamp"});
    // Only /shows/Remote.ksf loads; any other path gives null, which drives the manual search and,
    // later, the load failure.
    app_.App().entries.openScript = [this](const std::string& path) -> CVLDoc* {
        return path == "/shows/Remote.ksf" ? remote_.get() : nullptr;
    };
    ui_.QueueAnswer(platform::MsgResult::Yes);
    // Answers the file dialog: checks its title and filter, picks Remote.ksf, and returns true to
    // accept.
    ui_.QueueDialog([](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CFileOpenDlg&>(request);
        EXPECT_EQ(dialog.title, "Open File");
        EXPECT_EQ(dialog.filterName, "Velmora files (*.ksf)");
        EXPECT_EQ(dialog.filterMask, "*.ksf");
        dialog.path = "/shows/Remote.ksf";
        return true;
    });
    EXPECT_FALSE(CompileFull(on).empty());
    EXPECT_EQ(GetCompilerState().errorCount, 0u) << sink_.All();
    // Box 0 is the open question and box 1 the request to locate the file.
    ASSERT_GE(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[1].text, "The script Gone.ksf could not be found in the default "
                                 "directory.  Please locate it manually.");
    // The port now names the script chosen, with its product's remote protocol.
    EXPECT_EQ(main_->m_pProduct->m_Ports[1].m_strProtocol, "Remote.ksf->Brevant_9_Bit_Control");
    EXPECT_TRUE(sink_.Has("The Script Remote.ksf has replaced Gone.ksf for this Product Wizard "
                          "Connection!"));
    app_.App().entries.openScript = [](const std::string&) -> CVLDoc* { return nullptr; };

    // A file that does not load: its name in the box, and no script.
    SetLinkProtocol("Gone.ksf->Brevant_9_Bit_Control");
    ui_.Clear();
    ui_.QueueAnswer(platform::MsgResult::Yes);
    ui_.QueueDialog([](platform::DialogRequest& request) {
        // The opener returns null for Broken.ksf, so the chosen file does not load.
        dynamic_cast<CFileOpenDlg&>(request).path = "/shows/Broken.ksf";
        return true;
    });
    // ResolveLinkedScript is called directly, so the cursor must name the event first.
    SetCursor(on);
    EXPECT_EQ(ResolveLinkedScript(*main_), nullptr);
    // Three boxes: the open question, the locate request and the load failure.
    ASSERT_EQ(ui_.boxes.size(), 3u);
    EXPECT_EQ(ui_.boxes[2].text, "Unable to successfully load Broken.ksf");

    // Within the same event nothing more is asked; the next event asks again, and Cancel
    // stops the compile.
    EXPECT_EQ(ResolveLinkedScript(*main_), nullptr);
    EXPECT_EQ(ui_.boxes.size(), 3u);
    // Clears the memory of the declined script, as moving to the next event does, so the next call
    // asks again.
    ForgetDeclinedLinkedScript();
    ui_.Clear();
    ui_.QueueAnswer(platform::MsgResult::Cancel);
    EXPECT_EQ(ResolveLinkedScript(*main_), nullptr);
    // Cancel sets the abort flag and yields no script.
    EXPECT_EQ(main_->m_nAbortRequested, 1);
}

// Every event diagnostic of the event compile, each with the fault that causes it.
TEST_F(EventCompile, Diagnostics) {
    // Diag adds Go:Future at 99.99, Bare whose parameters lack descriptions, and two Mix commands
    // taking one and two parameters.
    ASSERT_NE(
        AddProtocol("diag.pcl", DeviceProtocol("Diag", "Serial", "Player",
                                               "\r\n[Go:Future]\r\nSupported=99.99\r\nMessage=1\r\n"
                                               "Param1=port, \"Port\"\r\nParam2=\"future\"\r\n"
                                               "\r\n[Bare:Bare]\r\nSupported=1.00\r\nMessage=1\r\n"
                                               "Param1=port\r\nParam2=byte\r\n"
                                               "\r\n[Mix:Short]\r\nSupported=1.00\r\nMessage=1\r\n"
                                               "Param1=port, \"Port\"\r\n"
                                               "\r\n[Mix:Long]\r\nSupported=1.00\r\nMessage=2\r\n"
                                               "Param1=port, \"Port\"\r\n"
                                               "Param2=byte, \"A value\"\r\n")),
        nullptr);
    // New marks its device 99.99 while Go:Now stays 1.00; the diagnostics case shows that the
    // device version alone refuses it, naming Test_New.
    ASSERT_NE(AddProtocol("new.pcl", DeviceProtocol("New", "Serial", "Player", "", "h01", "99.99")),
              nullptr);
    // prepare is optional. lines is the full, ordered list of sink texts, blank entries included.
    struct Case {
        const char* name;
        std::function<void(EventCompile&)> prepare;
        std::string event;
        std::vector<std::string> params;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"unknown internal event",
         nullptr,
         "Bogus",
         {},
         {"Error: Sequence Default, Event 1: [Bogus] is not supported by the Harnel16 as an "
          "internal event",
          "Error: Sequence Default, Event 1: [Bogus] is not supported as an internal event"}},
        {"parameter not found",
         nullptr,
         "On",
         {"Nothing"},
         {"Error: Sequence Default, Event 1: ",
          "       Event [On:Output] - A valid Output was not found as parameter 1: \"Nothing\"", "",
          "       Event [On:Flag] - A valid Flag was not found as parameter 1: \"Nothing\"", ""}},
        // What the event names is told: a sequence or a label that is not there.
        {"a sequence that is not there",
         nullptr,
         "Start",
         {"Nosuch"},
         {"Error: Sequence Default, Event 1: ",
          "       Event [Start:Sequence] - A valid Sequence was not found as parameter 1: "
          "\"Nosuch\"",
          ""}},
        {"a label that is not there",
         nullptr,
         "IfOn",
         {"Button", "Nowhere"},
         {"Error: Sequence Default, Event 1: ",
          "       Event [IfOn:Jump] - A label further on in this sequence ( at most 127 events "
          "on ) was not found as parameter 2: \"Nowhere\"",
          ""}},
        {"one parameter too many",
         nullptr,
         "Nop",
         {"Extra"},
         {"Error: Sequence Default, Event 1: Event [Nop] takes no parameters, but parameter 1 "
          "is \"Extra\"",
          ""}},
        {"a parameter no command of the event takes",
         [](EventCompile& t) { t.SetLinkProtocol("Test_Diag"); },
         "Mix",
         {"Link", "5", "x"},
         {"Error: Sequence Default, Event 1: Event [Mix] takes at most 2 parameters, but "
          "parameter 3 is \"x\"",
          "", ""}},
        {"a parameter only one command of the event takes",
         [](EventCompile& t) { t.SetLinkProtocol("Test_Diag"); },
         "Mix",
         {"Link", "zz"},
         {"Error: Sequence Default, Event 1: ",
          "       Event [Mix:Short] takes 1 parameter, but parameter 2 is \"zz\"", "",
          "       Event [Mix:Long] - A value was not found as parameter 2: \"zz\"", ""}},
        {"duplicate label",
         nullptr,
         "Goto",
         {"Twice"},
         {"Error: Sequence Default, Event 1: ", "Error: [Goto:Near] Duplicate Label Found", "",
          "Error: [Goto:Far] Duplicate Label Found", ""}},
        {"conditional in chase mode",
         [](EventCompile& t) {
             t.Sequence().m_nChaseOn = 1;
             // Relabels the second Nop from twice to Once, so Twice is no longer a duplicate and
             // only the chase warning is reported.
             t.Sequence().m_poEventList.back()->m_strLabel = "Once";
         },
         "IfOn",
         {"Button", "Twice"},
         {"Warning: Sequence Default, Event 1: Conditional Statements used with Timecode Chase "
          "Mode"}},
        {"unknown protocol",
         [](EventCompile& t) { t.SetLinkProtocol("Nothing_Known"); },
         "Play",
         {"Link"},
         {"Error: [Nothing_Known] is an unknown or invalid protocol for port Link"}},
        {"unknown device command",
         [](EventCompile& t) { t.SetLinkProtocol("Test_Diag"); },
         "Fly",
         {"Link"},
         {"Error: Sequence Default, Event 1: Event [Fly] is not supported by the Test_Diag "
          "protocol"}},
        {"device parameter without description",
         [](EventCompile& t) { t.SetLinkProtocol("Test_Diag"); },
         "Bare",
         {"Link", "zz"},
         {"Error: Sequence Default, Event 1: ",
          "       Event [Bare:Bare] - Parameter 2 failed parameter check ( no specific error "
          "message ) was not found as parameter 2: \"zz\"",
          ""}},
        {"device protocol too new",
         [](EventCompile& t) { t.SetLinkProtocol("Test_New"); },
         "Go",
         {"Link", "1"},
         {"Error: Sequence Default, Event 1: ",
          "       Event [Test_New] is only supported by SCU Version 99.99 firmware and above"}},
    };
    for (const Case& c : cases) {
        Sequence().m_poEventList.clear();
        // Chase mode and the link are reset on every case, so one case's prepare does not leak
        // into the next.
        Sequence().m_nChaseOn = 0;
        SetLinkProtocol("None");
        CEvnt& event = AddEvent(c.event, c.params);
        // Two Nops labelled Twice and twice follow every event. Goto Twice reports them as
        // duplicates, so labels compare without case.
        AddEvent("Nop", {}, "Twice");
        AddEvent("Nop", {}, "twice");
        // prepare runs after the events exist, so it can change them.
        if (c.prepare)
            c.prepare(*this);
        // Only this compile's lines are compared.
        sink_.lines.clear();
        CompileFull(event);
        std::vector<std::string> texts;
        for (const CompileMessage& line : sink_.lines)
            texts.push_back(line.text);
        EXPECT_EQ(texts, c.lines) << c.name;
    }
}

// A template that names a parameter or byte line its command does not have would send the
// message a byte short: the event does not compile, and the error names the command and line.
TEST_F(EventCompile, ALineTheCommandDoesNotHaveIsAnError) {
    // An empty error means the case must compile to `sent`.
    struct Case {
        const char* message;
        const char* messageAck;
        const char* byte2;
        const char* error; // empty: compiles to `sent`
        ByteString sent = {};
    };
    // The event's parameters are 5 and 6.
    const Case cases[] = {
        {"h01 @complex(Byte2)", "", "@byte(Param2) + 1", "", {1, 6}},
        {"h01 @complex( byte2 ) PARAM3", "", "@lsb(Param3)", "", {1, 6, 6}},
        {"h01 @complex(Byte5)", "", "1",
         "Command [Go:Now] refers to Byte5 in its Message, but "
         "has only 2 byte lines"},
        {"h01 @byte(Param7)", "", "1",
         "Command [Go:Now] refers to Param7 in its Message, but "
         "has only 3 parameters"},
        {"h01 param7", "", "1",
         "Command [Go:Now] refers to Param7 in its Message, but has "
         "only 3 parameters"},
        {"h01 @complex(Byte2)", "", "@lsb(Param4) + 1",
         "Command [Go:Now] refers to Param4 in "
         "its Byte2, but has only 3 parameters"},
        {"h01", "@decstring(Param9,2)", "1",
         "Command [Go:Now] refers to Param9 in its "
         "MessageAck, but has only 3 parameters"},
    };
    // The parameters Link, 5, 6 make Param2 5 and Param3 6. Byte2 "@byte(Param2) + 1" gives 6, and
    // "@lsb(Param3)" and PARAM3 give 6 each, with names and spaces inside @complex( ) read without
    // case. Only Byte1 and Byte2 exist, so Byte5 is out of range, and Param4 and up exceed the
    // three parameters.
    int n = 0;
    for (const Case& c : cases) {
        const std::string model = "Lines" + std::to_string(n++);
        // The extra text adds Param3, Byte1, Byte2 and MessageAck to Go:Now itself.
        ASSERT_NE(
            AddProtocol(model + ".pcl",
                        DeviceProtocol(model, "Serial", "Player",
                                       std::string("Param3=byte, \"Another\"\r\n"
                                                   "Byte1=h10\r\nByte2=") +
                                           c.byte2 + "\r\nMessageAck=" + c.messageAck + "\r\n",
                                       c.message)),
            nullptr);
        SetLinkProtocol("Test_" + model);
        Sequence().m_poEventList.clear();
        CEvnt& event = AddEvent("Go", {"Link", "5", "6"});
        sink_.lines.clear();
        // Error count and sink are reset, so each case's totals are its own.
        GetCompilerState().errorCount = 0;
        const ByteString body = CompileFull(event);
        ByteString alone;
        // An empty error text marks a case that must compile.
        if (*c.error == '\0') {
            EXPECT_EQ(GetCompilerState().errorCount, 0u) << c.message << "\n" << sink_.All();
            EXPECT_TRUE(CompileAlone(event, alone)) << c.message;
            // Wrapped as 0, 13, port 1, and a length byte equal to the size of the sent message.
            ByteString expected = {0, 13, 1, static_cast<std::uint8_t>(c.sent.size())};
            expected.insert(expected.end(), c.sent.begin(), c.sent.end());
            EXPECT_EQ(body, expected) << c.message;
            continue;
        }
        std::vector<std::string> texts;
        for (const CompileMessage& line : sink_.lines)
            texts.push_back(line.text);
        EXPECT_EQ(texts, std::vector<std::string>{"Error: Sequence Default, Event 1: " +
                                                  std::string(c.error)})
            << c.message;
        EXPECT_EQ(GetCompilerState().errorCount, 1u) << c.message;
        // The whole event is dropped, not sent a byte short.
        EXPECT_TRUE(body.empty()) << c.message << ": no short message";
        EXPECT_FALSE(CompileAlone(event, alone)) << c.message << ": the live send refuses it";
    }
}

TEST_F(EventCompile, FirmwareLimitRefusesNewerCommands) {
    // Adds a device command marked 99.99; the check below is on the events protocol.
    ASSERT_NE(AddProtocol("future.pcl",
                          "[Device]\r\nMaker=Test\r\nModel=Future\r\nSupported=1.00\r\n"
                          "Protocol=Serial\r\n\r\n[Go:Future]\r\nSupported=99.99\r\n"
                          "Message=1\r\nParam1=port, \"Port\"\r\n"),
              nullptr);
    // An events-protocol command marked 99.99 is refused with the firmware line.
    CProtocol* events = app_.App().m_posEventProtocol;
    ASSERT_NE(events, nullptr);
    // The change goes through the app's events protocol itself, so it stays until undone after the
    // check.
    for (const auto& command : events->m_poCmndList)
        if (command->GetName() == "Nop:Nop")
            command->m_strSupported = "99.99";
    CEvnt& nop = AddEvent("Nop", {});
    CompileFull(nop);
    EXPECT_TRUE(sink_.Has("       Event [Nop:Nop] is only supported by SCU Version 99.99 "
                          "firmware and above"))
        << sink_.All();
    // With Nop:Nop refused, Nop has no command left to match, so the generic internal-event error
    // follows.
    EXPECT_TRUE(sink_.Has("Error: Sequence Default, Event 1: [Nop] is not supported as an "
                          "internal event"));
    // Puts Nop:Nop back to 1.00.
    for (const auto& command : events->m_poCmndList)
        if (command->GetName() == "Nop:Nop")
            command->m_strSupported = "1.00";
}

} // namespace
} // namespace event_compile_testing
