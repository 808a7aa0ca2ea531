/*
 * Tests of the Pactwright application layer: how command-line arguments become a file to open,
 * which folders the open dialog and new protocols use, how the recent-file list is kept in its own
 * profile section and survives a restart, and how an unreadable profile is reported once and left
 * untouched. The AppFolders fixture gives its tests a fresh folder from mkdtemp and removes it
 * afterwards. The help tests read the syntax page and the shipped protocols from the source tree
 * under VELMORA_SOURCE_DIR and check the page's examples, keywords, anchors and device rows
 * against them.
 */
#include "pactwright/core/item_rows.h"
#include "pactwright/core/pactwright_app.h"
#include "platform/profile.h"
#include "script/protocol.h"
#include "tests/support/scripted_ui.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using pactwright::CPactwrightApp;

TEST(PactwrightApp, TheCommandLineNamesAFileUnlessItIsTheSwitchE) {
    // Each case's arguments map to the expected file: several arguments are joined with single
    // spaces, so {"My", "Protocol.pcl"} must give "My Protocol.pcl".
    struct Case {
        std::vector<std::string> args;
        const char* file; // null: nothing opens
    } cases[] = {
        {{}, nullptr},
        {{"-e"}, nullptr},
        {{"-E"}, nullptr},
        {{"-edit", "x.pcl"}, nullptr},
        {{"/e"}, nullptr},
        {{"/E"}, nullptr},
        {{"/etc/x.pcl"}, "/etc/x.pcl"}, // a Linux path, not the switch
        {{"-x"}, "-x"},
        {{"My", "Protocol.pcl"}, "My Protocol.pcl"},
        {{"/e", "x"}, "/e x"},
    };
    for (const auto& c : cases) {
        const auto file = CPactwrightApp::FileOfCommandLine(c.args);
        // The first check is that a file is named exactly when the case names one; the text is
        // compared only when both sides have a file.
        EXPECT_EQ(file.has_value(), c.file != nullptr) << (c.file ? c.file : "none");
        if (file && c.file) {
            EXPECT_EQ(*file, c.file);
        }
    }
}

struct AppFolders : ::testing::Test {
    AppFolders() {
        // mkdtemp rewrites the XXXXXX of this writable array in place and creates the folder, so
        // each test gets its own folder.
        char tmpl[] = "/tmp/pactwright-app-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~AppFolders() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(AppFolders, TheOpenDialogStartsInTheInstallationsProtocolFolder) {
    fs::create_directories(dir / "Utilities");
    // With no protocol folder yet, the expected answer is dir/Protocol; once PROTOCOL exists, that
    // spelling is what must come back.
    EXPECT_EQ(CPactwrightApp::DefaultFolderFor(dir / "Utilities"), (dir / "Protocol").string());
    fs::create_directories(dir / "PROTOCOL");
    EXPECT_EQ(CPactwrightApp::DefaultFolderFor(dir / "Utilities"), (dir / "PROTOCOL").string());
}

TEST_F(AppFolders, NewProtocolsAreSavedInMyProtocols) {
    fs::create_directories(dir / "PROTOCOL");
    // The protocol folder itself is used until a "my protocols" folder exists inside it; an empty
    // folder name gives an empty answer.
    EXPECT_EQ(CPactwrightApp::NewProtocolFolderFor((dir / "PROTOCOL").string()),
              (dir / "PROTOCOL").string()); // none there: the protocol folder
    fs::create_directories(dir / "PROTOCOL" / "my protocols");
    EXPECT_EQ(CPactwrightApp::NewProtocolFolderFor((dir / "PROTOCOL").string()),
              (dir / "PROTOCOL" / "my protocols").string());
    EXPECT_EQ(CPactwrightApp::NewProtocolFolderFor(""), "");
}

TEST_F(AppFolders, RecentFilesLiveInTheirOwnProfileSection) {
    const fs::path profile = dir / "pactwright.ini";
    {
        // The inner scope ends this app before the second one is made, so the second sees only
        // what was written to the profile.
        CPactwrightApp app;
        app.SetProfilePath(profile);
        // Traced: a to e give e, d, c, b once the four-entry limit drops a; adding b again moves
        // it to the front rather than duplicating it, giving b, e, d, c.
        for (const char* path : {"/a.pcl", "/b.pcl", "/c.pcl", "/d.pcl", "/e.pcl", "/b.pcl"})
            app.AddRecentFile(path);
        EXPECT_EQ(app.RecentFiles().Entries(),
                  (std::vector<std::string>{"/b.pcl", "/e.pcl", "/d.pcl", "/c.pcl"}));
    }
    CPactwrightApp again;
    again.SetProfilePath(profile);
    again.LoadRecentFiles();
    EXPECT_EQ(again.RecentFiles().Entries(),
              (std::vector<std::string>{"/b.pcl", "/e.pcl", "/d.pcl", "/c.pcl"}));
    // File1 holds the newest entry.
    EXPECT_EQ(platform::GetProfileString(profile, "Recent File List", "File1", ""), "/b.pcl");
    again.RemoveRecentFile("/e.pcl");
    // With three entries left, File4 must read as empty rather than fall back to the default "x".
    EXPECT_EQ(platform::GetProfileString(profile, "Recent File List", "File4", "x"), "");
    // The scratch item keeps its default name.
    EXPECT_EQ(again.Scratch().m_strName, "New Command");
}

// A profile that cannot be read is never replaced by the recent list alone, and is told at
// start-up with its path and reason, once.
TEST_F(AppFolders, AProfileThatCannotBeReadOrWrittenIsToldAndKept) {
    const fs::path profile = dir / "pactwright.ini";
    const struct {
        const char* name;
        std::function<void()> make;
        std::string told;
    } cases[] = {
        {"a folder in its place", [&] { fs::create_directories(profile / "kept"); },
         " cannot be read: Is a directory."},
        {"binary data",
         [&] { std::ofstream(profile, std::ios::binary) << std::string("\0\x01[Recent", 9); },
         " cannot be read: Not a text file."},
        {"a link into a folder that is a file",
         [&] {
             std::ofstream(dir / "blocker") << "kept\n";
             fs::create_symlink("blocker/pactwright.ini", profile);
         },
         " cannot be read: " + (dir / "blocker").string() + " is a file, not a folder."},
    };
    for (const auto& c : cases) {
        // The folder is emptied and made again, so no case sees what an earlier one left.
        fs::remove_all(dir);
        fs::create_directory(dir);
        c.make();
        testing_support::ScriptedUi ui;
        CPactwrightApp app;
        app.SetProfilePath(profile);
        // Exactly one message is expected, so the two later additions must not report the profile
        // again.
        app.LoadRecentFiles(); // told at start-up, and not again
        app.AddRecentFile("/a.pcl");
        app.AddRecentFile("/b.pcl");
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{"The settings file " + profile.string() + c.told})
            << c.name;
        EXPECT_EQ(app.RecentFiles().Entries(), (std::vector<std::string>{"/b.pcl", "/a.pcl"}));
        // Only the binary case leaves a regular file; its size staying at the 9 bytes written
        // shows the recent list was never saved over it.
        if (fs::is_regular_file(profile))
            EXPECT_EQ(fs::file_size(profile), 9u) << c.name;
    }
    // After the last case the link and the file it passes through are still as they were made.
    EXPECT_TRUE(fs::is_symlink(profile));
    std::ifstream blocker(dir / "blocker");
    std::string kept;
    std::getline(blocker, kept);
    EXPECT_EQ(kept, "kept");
}

std::string ReadText(const fs::path& path) {
    // An unreadable or missing file yields an empty string, which the later
    // ASSERT_FALSE(page.empty()) relies on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The help page of what a protocol author types: reached from Pactwright's help, its examples
// lines of the shipped protocols that read without a word, every parameter type named.
TEST(PactwrightHelp, TheSyntaxPageIsLinkedAndItsExamplesComeFromTheShippedProtocols) {
    testing_support::ScriptedUi ui;
    const fs::path help = fs::path(VELMORA_SOURCE_DIR) / "data" / "Help";
    EXPECT_NE(ReadText(help / "pactwright.html").find("<a href=\"pactwright-syntax.html\">"),
              std::string::npos);
    const std::string page = ReadText(help / "pactwright-syntax.html");
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find("<a href=\"pactwright.html\">"), std::string::npos);

    std::set<std::string> shipped;
    for (const auto& entry :
         fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "data" / "PROTOCOL")) {
        std::istringstream in(ReadText(entry.path()));
        for (std::string line; std::getline(in, line);) {
            // A trailing carriage return is dropped so lines of CRLF files match the page's lines.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            shipped.insert(line);
        }
    }
    auto unescape = [](std::string text) {
        // "&amp;" is replaced last so that "&amp;lt;" becomes "&lt;" and not "<"; each search
        // resumes after the inserted text.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                       {"&gt;", ">"},
                                       {"&quot;", "\""},
                                       {"&amp;", "&"}})
            for (std::size_t at = text.find(from); at != std::string::npos;
                 at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        return text;
    };
    int examples = 0;
    for (std::size_t at = page.find("<pre>"); at != std::string::npos;
         at = page.find("<pre>", at + 1)) {
        const std::size_t end = page.find("</pre>", at);
        ASSERT_NE(end, std::string::npos);
        // The offset 5 skips "<pre>" itself.
        std::istringstream in(unescape(page.substr(at + 5, end - at - 5)));
        for (std::string line; std::getline(in, line);) {
            if (line.empty())
                continue;
            ++examples;
            EXPECT_TRUE(shipped.count(line)) << line;
            // For a param line, the text after the first '=' must parse as parameter types and
            // give a description.
            if (line.rfind("param", 0) == 0) {
                CParam param;
                param.m_strText = line.substr(line.find('=') + 1);
                EXPECT_TRUE(param.ParseTypes()) << line;
                EXPECT_FALSE(param.m_strDescription.empty()) << line;
            }
        }
    }
    EXPECT_GE(examples, 30);
    EXPECT_TRUE(ui.Texts().empty());
    // Each parameter type keyword must appear at the start of some code element.
    for (std::string_view keyword : kParamTypeKeywords)
        EXPECT_NE(page.find("<code>" + std::string(keyword)), std::string::npos) << keyword;
    // Every link within the page has its target.
    for (std::size_t at = page.find("href=\"#"); at != std::string::npos;
         at = page.find("href=\"#", at + 1)) {
        // The offset 7 skips href="#, leaving the id up to the closing quote.
        const std::string id = page.substr(at + 7, page.find('"', at + 7) - at - 7);
        EXPECT_NE(page.find("id=\"" + id + "\""), std::string::npos) << id;
    }
}

// The syntax page explains every row of the device, with the name Velmora lists a protocol by
// as Velmora makes it, and says when Velmora reads protocols.
TEST(PactwrightHelp, TheSyntaxPageExplainsTheDeviceRows) {
    const std::string page =
        ReadText(fs::path(VELMORA_SOURCE_DIR) / "data" / "Help" / "pactwright-syntax.html");
    const std::size_t begin = page.find("<h2 id=\"device\">");
    ASSERT_NE(begin, std::string::npos);
    // If no later h2 follows, the length is huge and substr keeps everything to the end of the
    // page.
    const std::string section = page.substr(begin, page.find("<h2", begin + 1) - begin);
    testing_support::ScriptedUi ui;
    CProtocol lumen;
    ASSERT_TRUE(lumen.ReadDevice(
        (fs::path(VELMORA_SOURCE_DIR) / "data" / "PROTOCOL" / "LUMEN24.PCL").string()));
    std::string named; // the first cells of the table's rows
    // Collects the first cell of each table row, one per line, to search for headings.
    for (std::size_t at = section.find("<tr><td>"); at != std::string::npos;
         at = section.find("<tr><td>", at + 1))
        named += section.substr(at + 8, section.find("</td>", at) - at - 8) + "\n";
    // Every row heading of the device's first item must be named in the table.
    for (const pactwright::GridRow& row : pactwright::RowsOfItem(lumen, 0))
        EXPECT_NE(named.find(row.heading), std::string::npos) << row.heading;
    EXPECT_NE(section.find("<code>" + lumen.GetDisplayName() + "</code>"), std::string::npos);
    EXPECT_NE(section.find("Velmora reads protocols only when it starts"), std::string::npos);
}

} // namespace
