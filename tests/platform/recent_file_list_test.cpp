#include "platform/recent_file_list.h"

#include "tests/support/killed_save.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

using List = std::vector<std::string>;

TEST(RecentFileList, NewestFirstWithoutRepeatsAndAtMostFour) {
    CRecentFileList recent;
    for (const char* path : {"a", "b", "c", "d", "e"})
        recent.Add(path);
    EXPECT_EQ(recent.Entries(), (List{"e", "d", "c", "b"}));
    recent.Add("c"); // an entry opened again moves to the front
    EXPECT_EQ(recent.Entries(), (List{"c", "e", "d", "b"}));
    recent.Remove("e");
    recent.Remove("absent");
    EXPECT_EQ(recent.Entries(), (List{"c", "d", "b"}));
}

// Neither a document without a file (an empty path) nor a copy the program keeps of a file's old
// contents joins the list: by the copy's name, or by another name of it that its mark line tells.
TEST(RecentFileList, ListsNoEmptyPathAndNoKeptCopy) {
    namespace fs = std::filesystem;
    char folderName[] = "/tmp/recent-files-XXXXXX";
    const fs::path folder = ::mkdtemp(folderName);
    const fs::path file = folder / "show.ksf";
    std::ofstream(file) << "[Unit]\r\n";
    const fs::path copy = folder / ".show.ksf.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(copy, file, "[Unit]\r\n");
    fs::create_hard_link(copy, folder / "restore.ksf");
    CRecentFileList recent;
    recent.Add("a");
    for (const fs::path& path : {fs::path(), copy, folder / "restore.ksf"}) {
        recent.Add(path.string());
        EXPECT_EQ(recent.Entries(), List{"a"}) << path;
    }
    recent.Add(file.string());
    EXPECT_EQ(recent.Entries(), (List{file.string(), "a"}));
    fs::remove_all(folder);
}

} // namespace
