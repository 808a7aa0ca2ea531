// The protocol files of the installation: every one loads without a message, and their
// commands are ones the event compiler can use.
#include "platform/paths.h"
#include "script/protocol.h"
#include "script/protocol_list.h"
#include "script/text_utils.h"
#include "tests/script/definition_snapshot.h"
#include "tests/support/scripted_ui.h"

#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// The protocol files are read from the source tree's data directory, so the tests see the files
// exactly as installed.
const std::filesystem::path kProtocolDir =
    std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "PROTOCOL";

// Loads the installation's protocols as start-up does: PROTOCOL, then PROTOCOL/My Protocols.
class ShippedProtocols : public ::testing::Test {
protected:
    // Each directory's .pcl files are loaded in sorted order, so the list and the pinned snapshot
    // keep a stable order; a failed ReadDevice or LoadCommands stops the setup and the test body
    // is skipped.
    void SetUp() override {
        for (const auto& dir : {kProtocolDir, kProtocolDir / "My Protocols"}) {
            for (const auto& path : platform::ListFilesSorted(dir, ".pcl")) {
                auto protocol = std::make_unique<CProtocol>();
                ASSERT_TRUE(protocol->ReadDevice(path.string())) << path;
                ASSERT_TRUE(protocol->LoadCommands()) << path;
                list.AddTail(std::move(protocol));
            }
        }
        // Any message box raised while loading fails the setup, and the first box's text is shown.
        ASSERT_TRUE(ui.boxes.empty()) << ui.Texts().front();
    }
    // Searches with the flag that also admits the event protocol; on a miss it records a failure
    // and returns a static default protocol, so callers can keep checking without a null pointer.
    const CProtocol& Find(const char* name) {
        CProtocol* pos = nullptr;
        EXPECT_TRUE(list.FindProtocol(name, pos, true)) << name;
        static CProtocol none;
        return pos ? *pos : none;
    }
    // Collects the categories of all commands, and duplicates collapse into one entry.
    static std::set<std::string> Categories(const CProtocol& p) {
        std::set<std::string> out;
        for (const auto& c : p.m_poCmndList)
            out.insert(c->GetCategory());
        return out;
    }
    testing_support::ScriptedUi ui;
    CProList list;
};

// The items of a message template: cut at ',' and blanks outside quotes and parentheses.
std::vector<std::string> TemplateItems(const std::string& text) {
    // Separators are only honoured outside quotes and at parenthesis depth 0, so for h02
    // @byte(Param1, 2) "A B" the items are h02, @byte(Param1, 2) and "A B". Quote characters stay
    // in the item, and empty items from repeated separators are dropped.
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    int depth = 0;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && c == '(')
            ++depth;
        if (!quoted && c == ')')
            --depth;
        if (!quoted && depth == 0 && (c == ',' || c == ' ')) {
            if (!item.empty())
                items.push_back(item);
            item.clear();
        } else {
            item.push_back(c);
        }
    }
    if (!item.empty())
        items.push_back(item);
    return items;
}

// A plain byte in the notations the files use: decimal or h-prefixed hexadecimal.
bool IsByteValue(const std::string& item) {
    // At most three characters: either h plus up to two hex digits, or up to three decimal digits,
    // so h1F gives 31 while 256 fails on value and h100 fails on length.
    if (item.empty() || item.size() > 3)
        return false;
    bool hex = item[0] == 'h';
    std::size_t start = hex ? 1 : 0;
    // A lone "h" has no digits and is rejected.
    if (start == item.size())
        return false;
    int value = 0;
    for (std::size_t i = start; i < item.size(); ++i) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(item[i])));
        int digit = (c >= '0' && c <= '9')          ? c - '0'
                    : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                    : -1;
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + digit;
    }
    return value <= 255;
}

// Every ParamN and ByteN a text names must exist in the command.
void CheckReferences(const CCmnd& c, const std::string& text) {
    for (const char* word : {"Param", "Byte"}) {
        const int limit = std::string(word) == "Param" ? c.m_nParamCount : c.m_nByteCount;
        // Finds every occurrence and reads the digits that follow, so Param12 gives 12; a word
        // with no digits after it gives 0, which fails the range check. The search is case
        // sensitive, so "@byte" does not match "Byte".
        for (std::size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + 1)) {
            std::size_t end = at + std::strlen(word);
            int n = 0;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                n = n * 10 + (text[end++] - '0');
            EXPECT_TRUE(n >= 1 && n <= limit) << c.GetName() << ": " << text;
        }
    }
}

bool IsTemplateItem(const CCmnd& c, const std::string& item) {
    static const std::set<std::string> functions = {
        "@byte",       "@word",    "@length", "@string",      "@decstring", "@hexstring",
        "@index",      "@hour",    "@minute", "@second",      "@frame",     "@track",
        "@trackindex", "@complex", "@barco",  "@checksum",    "@msg",       "@msgposition",
        "@lsb",        "@msb",     "@qornet", "@unitaddress", "@msglength"};
    // A function item needs a known name followed by a parenthesized argument list; the arguments
    // are not checked here, and TemplateItems never returns an empty item, so item[0] exists.
    if (item[0] == '@') {
        std::size_t open = item.find('(');
        return open != std::string::npos && item.back() == ')' &&
               functions.count(item.substr(0, open)) == 1;
    }
    // A quoted literal counts only with at least two characters between the quotes.
    if (item.size() >= 4 && item.front() == '"' && item.back() == '"')
        return true;
    // rfind at position 0 is a starts-with test.
    if (item.rfind("Param", 0) == 0)
        return true; // range checked by CheckReferences
    (void)c;
    return IsByteValue(item);
}

TEST_F(ShippedProtocols, ReadAsPinned) {
    // Everything the reader makes of the shipped protocol files: device settings, commands,
    // parameters with their parsed types, byte lines.
    std::string got;
    for (const auto& protocol : list)
        got += definition_snapshot::OfProtocol(*protocol);
    // An empty difference means the loaded protocols match the pinned snapshot text.
    EXPECT_EQ(definition_snapshot::DifferenceFromPinned("shipped_protocols.txt", got), "");
}

TEST_F(ShippedProtocols, CommandsAreUsableByTheCompiler) {
    std::set<std::string> names;
    for (const auto& p : list) {
        const std::string display = p->GetDisplayName();
        // Display names must be unique across both directories.
        EXPECT_TRUE(names.insert(display).second) << "two protocols named " << display;
        EXPECT_FALSE(p->m_poCmndList.empty()) << display;
        EXPECT_FALSE(p->m_strSupported.empty()) << display;
        std::set<std::string> commands;
        for (const auto& c : p->m_poCmndList) {
            const std::string where = display + " " + c->GetName();
            EXPECT_TRUE(commands.insert(c->GetName()).second) << "duplicate " << where;
            // NormalizeName must leave each command name unchanged, so names in the files are
            // already in normalized form.
            EXPECT_EQ(NormalizeName(c->GetName(), true), c->GetName()) << where;
            EXPECT_NE(c->GetName().find(':'), std::string::npos) << where;
            EXPECT_FALSE(c->m_strDescription.empty()) << where;
            EXPECT_FALSE(c->m_strSupported.empty()) << where;
            ASSERT_FALSE(c->m_strMessage.empty()) << where;
            for (const auto& item : TemplateItems(c->m_strMessage))
                EXPECT_TRUE(IsTemplateItem(*c, item)) << where << ": " << item;
            CheckReferences(*c, c->m_strMessage);
            // Each of the command's byte lines may only name existing parameters and bytes.
            for (int b = 0; b < c->m_nByteCount; ++b)
                CheckReferences(*c, c->m_strBytes[static_cast<std::size_t>(b)]);
            for (int n = 0; n < c->m_nParamCount; ++n) {
                const CParam& param = c->m_Params[static_cast<std::size_t>(n)];
                EXPECT_FALSE(param.m_strDescription.empty()) << where << " Param" << n + 1;
                // Every OR group of a parameter must hold at least one term.
                for (int g = 0; g < param.m_nGroupCount; ++g)
                    EXPECT_GT(param.m_Or[static_cast<std::size_t>(g)].m_nTermCount, 0) << where;
            }
            // Device commands are addressed to the port the device hangs on.
            if (display != CProList::kEventProtocolName) {
                // ASSERT ends the test at the first device command without parameters, before
                // m_Params[0] is read.
                ASSERT_GE(c->m_nParamCount, 1) << where;
                const COr& first = c->m_Params[0].m_Or[0];
                EXPECT_TRUE(first.m_And[0].m_nType == kTypePort ||
                            first.m_And[0].m_nType == kTypePortTypeRemote)
                    << where;
            }
        }
    }
    EXPECT_TRUE(names.count("Brevant_Pelvane_2"));
}

TEST_F(ShippedProtocols, EventProtocolIsFoundOnlyWhenAskedFor) {
    CProtocol* pos = nullptr;
    // Without the flag the event protocol is hidden from the search; with it, it is found.
    EXPECT_FALSE(list.FindProtocol("Brevant_Events", pos, false));
    ASSERT_TRUE(list.FindProtocol("Brevant_Events", pos, true));
    EXPECT_TRUE(platform::EqualsNoCase(std::filesystem::path(pos->m_strPath).filename().string(),
                                       "QOREVNTS.PCL"));
    // The test expects the lowercase, backslash-separated path to resolve, so lookups ignore case
    // and separator style.
    EXPECT_TRUE(platform::ResolveNoCase(VELMORA_SOURCE_DIR, "data\\protocol\\qorevnts.pcl"));
}

TEST_F(ShippedProtocols, EventProtocolHasEveryInternalEvent) {
    const CProtocol& events = Find("Brevant_Events");
    const std::set<std::string> have = Categories(events);
    for (const char* name :
         {"Nop",     "Goto",     "IfOn",       "IfOff",   "On",      "Off",          "Blink",
          "Pulse",   "Toggle",   "Display",    "Msgout",  "Start",   "Stop",         "Pause",
          "Reset",   "SetVarEQ", "AddVar",     "SubVar",  "IfVarEQ", "IfVarNE",      "IfVarLT",
          "IfVarGT", "IfVarLE",  "IfVarGE",    "ShowVar", "SendVar", "SendAsciiDec", "SendAsciiHex",
          "PutVar",  "SaveVar",  "RestoreVar", "OutPort", "ShwFlgs"})
        EXPECT_TRUE(have.count(name)) << name;

    // Each internal event has its own operation code: the first byte of its message.
    std::map<std::string, std::string> codes;
    // The first template item is taken as the operation code; emplace reports a repeat, and its
    // iterator then names the earlier command that holds the code.
    for (const auto& c : events.m_poCmndList) {
        std::string code = TemplateItems(c->m_strMessage).front();
        auto [it, fresh] = codes.emplace(code, c->GetName());
        EXPECT_TRUE(fresh) << code << " used by " << it->second << " and " << c->GetName();
    }
}

TEST_F(ShippedProtocols, DeviceEventsOfTheWizardAndTheDosImportExist) {
    const auto pelvane = Categories(Find("Brevant_Pelvane_2"));
    for (const char* name : {"Play", "SelectClip", "UnMute", "Reset"})
        EXPECT_TRUE(pelvane.count(name)) << name;
    const auto reelvox = Categories(Find("Brevant_Professional_Reelvox_(20_track)"));
    for (const char* name :
         {"Play", "SPlay", "PlayAndLoop", "SPlayAndLoop", "Stop", "Pause", "Mute", "UnMute"})
        EXPECT_TRUE(reelvox.count(name)) << name;
    // Also pins the device type and bus protocol read from two device files.
    EXPECT_EQ(Find("Brevant_9_Bit_Control").m_strType, "Show Controller");
    EXPECT_EQ(Find("Brevant_Ostrel_Backplane").m_strProtocol, "OstrelBus");
}

} // namespace
