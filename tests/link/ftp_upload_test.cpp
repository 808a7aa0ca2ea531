/*
 * Tests UploadByFtp against a local FTP server that the test support starts with Python's
 * pyftpdlib, in writable or read-only mode. The tests check the bytes the server received, the log
 * lines and their colours, and the failures for a refused login, a refused put and a bad device.
 * They also check that the FTP library is loaded only by the first upload, and that
 * DownloadCompiledScript with an Ethernet device sends over FTP without touching the serial port.
 * The fixture's Log collects every log line so the tests can compare texts and colours.
 */
#include "link/ftp_upload.h"

#include "link/ftp_library.h"
#include "link/script_transfer.h"
#include "tests/link/link_fixtures.h"
#include "tests/support/ftp_server.h"
#include "tests/support/mapped_libraries.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using showlink::LogColour;

using testing_support::FtpServer;

struct Ftp : ::testing::Test {
    void SetUp() override {
        // Machines without pyftpdlib skip these tests rather than fail them, since no server could
        // be started.
        if (!testing_support::PythonHasFtpServer()) {
            GTEST_SKIP() << testing_support::kFtpPython
                         << " has no pyftpdlib module (Debian package python3-pyftpdlib)";
        }
        // Tests choose a device by its index in this list: 0 is expected to log in and upload, 1
        // is refused at login, and 2 has an address with a path in it that must end in an ERROR
        // line.
        devices.AddTail({"Stage Left", "show", "127.0.0.1", "secret"});
        devices.AddTail({"Wrong Login", "show", "127.0.0.1", "guess"});
        devices.AddTail({"Bad Address", "show", "127.0.0.1/../etc", "secret"});
    }
    showlink::TransferLog Log() {
        // The callback captures this, so the fixture must outlive every upload that logs through
        // it.
        return [this](const std::string& text, LogColour colour) {
            lines.push_back({text, colour});
        };
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            out.push_back(l.text);
        }
        return out;
    }

    CQuenlowList devices;
    std::vector<link_tests::LoggedLine> lines;
};

std::vector<std::uint8_t> BinaryImage() {
    // Multiples of 7 become 0x0D and other multiples of 11 become 0x0A, so a text-mode transfer
    // that rewrote line endings would change the image. For example, index 77 gives 0x0D because 7
    // is tested first, and index 256 is truncated to 0.
    std::vector<std::uint8_t> image(5000);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i % 7 == 0 ? 0x0D : (i % 11 == 0 ? 0x0A : i));
    }
    return image;
}

TEST_F(Ftp, UploadSendsTheImageInBinaryAsLoadDat) {
    FtpServer server(true);
    ASSERT_TRUE(server.ready);
    testing_support::ScriptedUi ui;
    const auto image = BinaryImage();
    EXPECT_TRUE(showlink::UploadByFtp(devices, 0, "SHOW.dat", image.data(), image.size(), Log(),
                                      server.port));
    EXPECT_EQ(server.Uploaded(), image);
    // The first line is an empty string that opens each session in the log.
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"", "Opening FTP Connection with Stage Left...",
                                        "Connected to Stage Left! Downloading SHOW.dat...",
                                        "SHOW.dat was successfully downloaded to Stage Left!",
                                        "FTP Session Closed."}));
    for (const auto& l : lines) {
        EXPECT_EQ(l.colour, LogColour::Default);
    }
    EXPECT_GT(ui.paintPumps, 0) << "the session's waits repaint the windows";
}

TEST_F(Ftp, RefusedLoginAndRefusedPutAreRedLines) {
    FtpServer server(false); // read-only: the put is refused
    ASSERT_TRUE(server.ready);
    const auto image = BinaryImage();
    EXPECT_FALSE(showlink::UploadByFtp(devices, 1, "SHOW.dat", image.data(), image.size(), Log(),
                                       server.port));
    // Exactly three lines are expected: the blank line, the opening line and the error. The error
    // must carry some reason after the "ERROR: " prefix.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text, "Opening FTP Connection with Wrong Login...");
    EXPECT_EQ(lines[2].text.rfind("ERROR: ", 0), 0u);
    EXPECT_GT(lines[2].text.size(), 7u);
    EXPECT_EQ(lines[2].colour, LogColour::Red);

    // Device 0 logs in, but the read-only server refuses the put, so the last line names the file
    // and device in red and nothing is stored.
    lines.clear();
    EXPECT_FALSE(showlink::UploadByFtp(devices, 0, "SHOW.dat", image.data(), image.size(), Log(),
                                       server.port));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "Failed to download SHOW.dat to Stage Left!");
    EXPECT_EQ(lines.back().colour, LogColour::Red);
    EXPECT_TRUE(server.Uploaded().empty());
}

TEST_F(Ftp, UnknownDeviceOrAddressSendsNothing) {
    const std::uint8_t byte = 1;
    // Indices -1 and 3 fall outside the three devices, and 2 is the bad address. No server is
    // started here, so each case must end on a red ERROR line.
    for (int index : {-1, 3, 2}) {
        lines.clear();
        EXPECT_FALSE(showlink::UploadByFtp(devices, index, "SHOW.dat", &byte, 1, Log(), 1));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().colour, LogColour::Red);
        EXPECT_EQ(lines.back().text.rfind("ERROR: ", 0), 0u);
    }
}

// The FTP library and all it brings load with the first upload, not with the program; one that
// cannot be loaded is named in the log.
TEST_F(Ftp, TheLibraryLoadsWithTheFirstUpload) {
    // The threadsafe style runs the child in a fresh process, so libcurl's mappings reflect only
    // this upload. The child exits 0 only if nothing matching libcurl was mapped before and
    // something was after, and it prints any earlier mappings to stderr.
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a process of its own, loaded afresh
    EXPECT_EXIT(
        {
            const auto before = testing_support::MappedFiles("libcurl");
            const std::uint8_t byte = 1;
            showlink::UploadByFtp(devices, 2, "SHOW.dat", &byte, 1, Log(), 1);
            const auto after = testing_support::MappedFiles("libcurl");
            for (const auto& file : before)
                std::cerr << "loaded before the upload: " << file << "\n";
            std::exit(before.empty() && !after.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    std::string error;
    EXPECT_FALSE(showlink::LoadFtpLibrary("libvelmora-no-such-ftp.so.4", error));
    EXPECT_NE(error.find("libvelmora-no-such-ftp.so.4"), std::string::npos) << error;
}

TEST_F(Ftp, CompileDownloadByEthernetNeverOpensTheSerialPort) {
    FtpServer server(true);
    ASSERT_TRUE(server.ready);
    testing_support::ScriptedUi ui;
    link_tests::MemoryApplication app;
    link_tests::EmulatedPort port;
    app.devices = devices;
    // The serial emulator checked below must see no request for this Ethernet download to pass.
    app.settings.commMethod = 1;
    app.settings.ethernetDevice = 0;
    link_tests::FakeScript script(1234);
    // SetFtpPort returns the port it replaces, and that port is restored straight after so later
    // code uses it again. EXPECT_TRUE does not return early, so the restore always runs.
    const int previous = showlink::SetFtpPort(server.port);
    EXPECT_TRUE(showlink::DownloadCompiledScript(script, app));
    showlink::SetFtpPort(previous);
    EXPECT_EQ(server.Uploaded(), script.Image()); // from memory, unpatched
    EXPECT_TRUE(script.Has("SHOW.dat was successfully downloaded to Stage Left!"));
    EXPECT_TRUE(port.emulator.Requests().empty());

    // Device 7 does not exist, so the download fails with exactly one red line in the script's
    // log.
    app.settings.ethernetDevice = 7;
    link_tests::FakeScript other;
    EXPECT_FALSE(showlink::DownloadCompiledScript(other, app));
    ASSERT_EQ(other.lines.size(), 1u);
    EXPECT_EQ(other.lines[0].colour, LogColour::Red);
}

} // namespace
