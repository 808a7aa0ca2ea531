// Every command of every shipped protocol compiles for an event written the way a user would
// write it for that command: internal commands from the events protocol, the others sent out
// of a port set to their protocol.
#include "tests/compiler/event_compile_fixture.h"

#include "compiler/name_lookups.h"
#include "compiler/param_functions.h"
#include "script/protocol_references.h"
#include "script/text_utils.h"
#include "script/value_parsers.h"

#include <clocale>
#include <locale>

namespace event_compile_testing {
namespace {

// The lower bound of a "byte" or "word" range, or 1 without one.
std::string RangeSample(const std::string& range) {
    // A range is read as "low,high", and only the text before the comma is used: for "10,20" the
    // text "10" goes through NormalizeName and ParseWordValue and the number comes back as decimal
    // text. With no comma at all, including an empty argument, the sample is "1".
    const std::size_t comma = range.find(',');
    if (comma == std::string::npos)
        return "1";
    return std::to_string(ParseWordValue(NormalizeName(range.substr(0, comma), false)));
}

class ShippedProtocols : public EventCompileTest {
protected:
    // A text that the first Or-group of the parameter accepts: the keys of its "contains"
    // terms, then what its other term takes.
    std::string Sample(const CParam& param) {
        // Only the first Or-group is looked at, so every parameter walked here needs at least one
        // group.
        const COr& group = param.m_Or[0];
        std::string keys;
        std::string rest;
        // For a group with the contains terms "abc" and "xyz" and an input term, this builds "a" +
        // "x" + "Button", giving "axButton". If a group has more than one term of another kind,
        // the last one wins.
        for (int a = 0; a < group.m_nTermCount; ++a) {
            const CAnd& term = group.m_And[static_cast<std::size_t>(a)];
            if (term.m_nType == kTypeContains)
                keys += term.m_strArg.substr(0, 1);
            else
                rest = TermSample(term);
        }
        return keys + rest;
    }

    // Each term type gets one fixed text. Label types answer "Here", the label that
    // CompileEveryCommand gives the second Nop, so label parameters have a target.
    std::string TermSample(const CAnd& term) {
        switch (term.m_nType) {
        case kTypeInput:
            return "Button";
        case kTypeOutput:
            return "Lamp";
        case kTypeFlag:
            return "Ready";
        case kTypeVar:
            return "Count";
        case kTypePort:
        case kTypePortTypeRemote:
            return "Link";
        case kTypeSequence:
            return "Default";
        case kTypeRemoteOutput:
            return "FarLamp";
        case kTypeRemoteFlag:
            return "FarFlag";
        case kTypeRemoteVar:
            return "FarVar";
        case kTypeRemoteSequence:
            return "FarShow";
        case kTypeRemoteInput:
            // The remote input and remote port cases read the first entry of the remote product's
            // lists, so that product must have at least one input and one port.
            return remote_->m_pProduct->m_Inputs[0].m_strName;
        case kTypeRemotePort:
            return remote_->m_pProduct->m_Ports[0].m_strName;
        case kTypeDataString:
            return "Hello";
        case kTypeLcdString:
            return "Banner";
        case kTypeString:
            // A string term with no argument gets "65,66"; otherwise the argument itself is the
            // sample.
            return term.m_strArg.empty() ? "65,66" : term.m_strArg;
        case kTypeByte:
        case kTypeWord:
            return RangeSample(term.m_strArg);
        case kTypeByteLabel:
        case kTypeWordLabel:
            return "Here";
        case kTypeByteTime:
            return "1.5";
        case kTypeWordTime:
            return "00:10.00";
        case kTypeTime:
            return "01:02:03.04";
        case kTypeFrameString:
            return "1234";
        case kTypeTimeString:
            return "1:02:03.04";
        case kTypeTrackString:
            return "12-3";
        case kTypeIpAddress:
            return "10.0.0.1";
        case kTypeQornetValue:
            return "300";
        // Any type not listed gets "?".
        default:
            return "?";
        }
    }

    // Compiles every command; answers a line per command that failed.
    std::vector<std::string> CompileEveryCommand() {
        std::vector<std::string> failures;
        int commands = 0;
        for (const auto& protocol : app_.App().m_poProList) {
            // A protocol whose commands will not load is reported and skipped, and the walk goes
            // on with the next one.
            if (!protocol->LoadCommands()) {
                failures.push_back("cannot load " + protocol->m_strPath);
                continue;
            }
            // Commands of the event protocol are compiled as internal events. Every other protocol
            // first gets a link port set to it, so its commands have somewhere to be sent.
            const bool internal = protocol.get() == app_.App().m_posEventProtocol;
            if (!internal) {
                // The 9-bit bus reaches another controller: its port links to that script.
                SetLinkProtocol(EqualsNoCase(protocol->m_strProtocol, "Brevant9")
                                    ? "Remote.ksf->" + protocol->GetDisplayName()
                                    : protocol->GetDisplayName());
            }
            for (const auto& command : protocol->m_poCmndList) {
                ++commands;
                // The sequence is emptied for each command, so its event, a plain Nop and a Nop
                // labelled "Here" are the only events it holds.
                Sequence().m_poEventList.clear();
                std::vector<std::string> params;
                for (int p = 0; p < command->m_nParamCount; ++p)
                    params.push_back(Sample(command->m_Params[static_cast<std::size_t>(p)]));
                CEvnt& event = AddEvent(command->GetCategory(), params);
                AddEvent("Nop", {});
                AddEvent("Nop", {}, "Here");

                // The sink and the error count are reset before each compile, so a failure line
                // carries only this command's messages.
                sink_.lines.clear();
                GetCompilerState().errorCount = 0;
                const ByteString body = CompileFull(event);
                const std::string what = protocol->GetDisplayName() + " " + command->GetName();
                if (GetCompilerState().errorCount != 0 || body.empty())
                    failures.push_back(what + ":\n" + sink_.All());

                // The command itself accepts the event (an earlier variant of the category
                // may have taken it above) and its message yields bytes.
                SetCursor(event);
                GetCompilerState().currentCommand = command.get();
                if (!MatchEventParameters(*main_, 0) ||
                    EvaluateTemplate(*main_, command->m_strMessage).empty())
                    failures.push_back(what + ": its own parameters or message");

                // The event is compiled a third time on its own, and this must also succeed with a
                // non-empty result.
                ByteString alone;
                if (!CompileAlone(event, alone) || alone.empty())
                    failures.push_back(what + ": compiled alone");
            }
        }
        // This guard stops the walk from passing when few commands were loaded at all.
        if (commands < 100)
            failures.push_back("only " + std::to_string(commands) + " commands walked");
        return failures;
    }
};

TEST_F(ShippedProtocols, EveryCommandCompiles) {
    const std::vector<std::string> failures = CompileEveryCommand();
    // The failures are printed in full, so one run lists every broken command rather than the
    // first one.
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
    // Nothing may have been recorded in ui_.boxes during the whole walk.
    EXPECT_TRUE(ui_.boxes.empty());
}

// The compile refuses a template that names a parameter or byte line its command lacks; no
// shipped protocol has one.
TEST_F(ShippedProtocols, NoCommandNamesALineItDoesNotHave) {
    std::vector<std::string> found;
    int commands = 0;
    for (const auto& protocol : app_.App().m_poProList) {
        // Here a protocol that fails to load stops the test at once, unlike the compile walk,
        // which only records it.
        ASSERT_TRUE(protocol->LoadCommands()) << protocol->m_strPath;
        for (const auto& command : protocol->m_poCmndList) {
            ++commands;
            for (const MissingLineReference& line : FindMissingLineReferences(*command))
                found.push_back(protocol->m_strPath + " " + command->GetName() + ": " + line.where +
                                " names " + MissingLineName(line));
        }
    }
    EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
    EXPECT_GE(commands, 100);
}

// This numpunct swaps the roles of '.' and ',' and groups digits in threes. Any text read or
// written through the global C++ locale would then see "1.5" differently.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Versions ("6.4"), rates (29.97) and values are read without the locale's help.
TEST_F(ShippedProtocols, DecimalCommaLocaleChangesNothing) {
    // Each run compiles two timing values and then every command, and it also records the highest
    // firmware times ten as one byte. The last entry is how the version reading is compared across
    // locales.
    auto compileAll = [this] {
        std::vector<ByteString> bodies;
        main_->m_wFrameRate = 2; // 29.97
        for (const char* text : {"1.5", "00:10.00"}) {
            Sequence().m_poEventList.clear();
            CEvnt& event = AddEvent("T", {text});
            SetCursor(event);
            CCmnd command("T:T");
            command.m_nParamCount = 1;
            // The type is chosen by the second character: "1.5" has '.' there and becomes
            // bytetime, while "00:10.00" has '0' there and becomes wordtime.
            command.m_Params[0].m_strText = text[1] == '.' ? "bytetime" : "wordtime";
            command.m_Params[0].ParseTypes();
            GetCompilerState().currentCommand = &command;
            MatchEventParameters(*main_, 0);
            bodies.push_back(CurrentParamValues()[0]);
        }
        // The highest firmware is reset first, so the recorded byte comes only from this run's
        // walk.
        GetCompilerState().highestFirmware = 0;
        CompileEveryCommand();
        bodies.push_back(
            ByteString{static_cast<std::uint8_t>(GetCompilerState().highestFirmware * 10)});
        return bodies;
    };
    const std::vector<ByteString> expected = compileAll();
    // The ASSERTs come before any locale change, so a failing one never leaves the global locale
    // altered.
    ASSERT_EQ(expected[0], (ByteString{34}));         // 1 x 29.97 + 5 frames, cut
    // The value 300 is 0x012C, and it is stored with the low byte first.
    ASSERT_EQ(expected[1], (ByteString{0x2C, 0x01})); // 10 x 29.97 = 299.7, rounded
    const std::locale saved;
    // The C locale name is copied into a std::string, because the pointer that setlocale returns
    // may be overwritten by later calls.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    // This combined locale has no name, so std::locale::global leaves the C library locale alone.
    // That is why the C locale is switched separately below.
    std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    EXPECT_EQ(compileAll(), expected);
    // When the system lacks this locale, setlocale returns null and this part is skipped.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(compileAll(), expected);
    }
    // Both the C++ and the C locales are restored, so later tests run under the locale they
    // started with.
    std::locale::global(saved);
    std::setlocale(LC_ALL, savedC.c_str());
}

} // namespace
} // namespace event_compile_testing
