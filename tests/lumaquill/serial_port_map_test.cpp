// COM1 to COM4 come from the main program's profile, read again at every lookup.
#include "lumaquill/serial_port_map.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(SerialPortMap, AMappingChangedByHandIsTheOneUsed) {
    const fs::path dir = fs::path(::testing::TempDir()) / "lumaquill_port_map";
    fs::create_directories(dir);
    const fs::path profile = dir / "velmora.ini";
    const platform::SerialPortLookup lookup = dmx::SerialPortsFromProfile(profile);
    EXPECT_EQ(lookup(1), "") << "no profile: the default device";
    std::ofstream(profile) << "[Serial Ports]\r\nCOM1=/dev/ttyUSB0\r\nCOM5=/dev/ttyUSB4\r\n";
    EXPECT_EQ(lookup(1), "/dev/ttyUSB0");
    EXPECT_EQ(lookup(5), "") << "this program has COM1 to COM4";
    std::ofstream(profile) << "[serial ports]\r\ncom1=\\dev\\ttyACM0\r\n";
    EXPECT_EQ(lookup(1), "/dev/ttyACM0");
    fs::remove_all(dir);
}

// A profile the program cannot read is told at start-up, once, with the devices used instead;
// it is never written. One that is missing or reads is not told.
TEST(SerialPortMap, AnUnreadableProfileIsToldWithTheDevicesUsed) {
    const fs::path dir = fs::path(::testing::TempDir()) / "lumaquill_unreadable";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string binary = std::string("\x7f"
                                           "ELF") +
                               std::string(2, '\0') + "[Serial Ports]\nCOM1=/dev/ttyUSB0\n";
    EXPECT_EQ(dmx::ProfileStartUpText(dir / "velmora.ini"), "");
    std::ofstream(dir / "velmora.ini") << "[Serial Ports]\nCOM1=/dev/ttyUSB0\n";
    EXPECT_EQ(dmx::ProfileStartUpText(dir / "velmora.ini"), "");
    std::ofstream(dir / "velmora.ini", std::ios::binary) << binary;
    EXPECT_EQ(dmx::ProfileStartUpText(dir / "velmora.ini"),
              "The settings file " + (dir / "velmora.ini").string() +
                  " cannot be read: Not a text file.\nCOM1 to COM4 go to their default devices, "
                  "/dev/ttyS0 to /dev/ttyS3.");
    EXPECT_EQ(dmx::SerialPortsFromProfile(dir / "velmora.ini")(1), "");
    std::ofstream(dir / "velmora", std::ios::binary) << binary;
    EXPECT_NE(
        dmx::ProfileStartUpText(dir / "velmora" / "velmora.ini")
            .find(" cannot be read: " + (dir / "velmora").string() + " is a file, not a folder.\n"),
        std::string::npos);
    std::ifstream kept(dir / "velmora", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), binary);
    fs::remove_all(dir);
}

// A profile that a save did not finish (its first byte a NUL, its old text in a safe copy beside
// it) gets its old settings back at start-up, and that is told, once; the file keeps its mode.
TEST(SerialPortMap, AProfileASaveCutOffIsPutBackAndToldOnce) {
    const fs::path dir = fs::path(::testing::TempDir()) / "lumaquill_put_back";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path profile = dir / "velmora.ini";
    const std::string old = "[Serial Ports]\nCOM1=/dev/ttyUSB0\n";
    std::ofstream(profile, std::ios::binary) << std::string(1, '\0') << "[Serial Po";
    fs::permissions(profile, fs::perms(0644));
    struct stat st {};
    ASSERT_EQ(::stat(profile.c_str(), &st), 0);
    // The copy as a save writes it: its mark line, then the old text.
    std::ofstream(dir / ".velmora.ini.Ab12Cd.velmora-old", std::ios::binary)
        << std::string("\0velmora safe copy 1\0 ", 22) << st.st_dev << ' ' << st.st_ino << ' '
        << old.size() << " 1 0 1700000000 0\n"
        << old;
    EXPECT_EQ(dmx::ProfileStartUpText(profile),
              "A save of the settings file " + profile.string() +
                  " did not finish: the settings it held before that save have been put back.");
    std::ifstream back(profile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), old);
    ASSERT_EQ(::stat(profile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(fs::exists(dir / ".velmora.ini.Ab12Cd.velmora-old"));
    EXPECT_EQ(dmx::ProfileStartUpText(profile), "");
    EXPECT_EQ(dmx::SerialPortsFromProfile(profile)(1), "/dev/ttyUSB0");
    fs::remove_all(dir);
}

} // namespace
