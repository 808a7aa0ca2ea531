#include "platform/safe_copy_check.h"

#include "platform/replace_file.h"
#include "platform/ui_services.h"

#include <ctime>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string When(const struct timespec& time) {
    struct tm local {};
    char text[32];
    if (::localtime_r(&time.tv_sec, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return "an unknown time";
    return text;
}

// What was found: the newest copy first, and each older one said to be older.
std::string Found(const std::string& path, const std::vector<LeftCopy>& copies) {
    std::string text = "A save of " + path + " did not finish. What the file held before " +
                       (copies.size() > 1 ? "the newest such save" : "that save") + " (begun " +
                       When(copies.front().began) + ") is kept in " + copies.front().path.string() +
                       ".";
    for (std::size_t i = 1; i < copies.size(); ++i)
        text += "\nAn older save that did not finish either (begun " + When(copies[i].began) +
                ") left " + copies[i].path.string() + "; it goes with the newer one.";
    return text;
}

std::string Question(const std::string& path, const std::vector<LeftCopy>& copies) {
    const std::string name = fs::path(path).filename().string();
    const std::string copy = copies.size() > 1 ? "the copies are" : "the copy is";
    return Found(path, copies) + "\n\nPut that back into " + name + "?\n\nYes: " + name +
           " gets its old contents back, and " + copy + " removed.\nNo: " + name +
           " opens as it is now, and " + copy + " removed once it has opened.\nCancel: nothing " +
           "changes, and " + name + " is not opened.";
}

} // namespace

bool SafeCopyCheck::Offer(const std::string& path) {
    letGo_.clear();
    const std::vector<LeftCopy> copies = TidyLeftSaves(path);
    if (copies.empty())
        return true;
    if (!Ui().CanAsk()) {
        ShowMessage(Found(path, copies) + "\nThe file is not opened: open it in the window to " +
                        "put that back or to keep the file as it is now.",
                    MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    switch (ShowMessage(Question(path, copies), MsgButtons::YesNoCancel, MsgIcon::Question, 2)) {
    case MsgResult::Yes: {
        const SaveOutcome saved = SaveFile(path, copies.front().old);
        if (!saved.Ok()) {
            ShowMessage("The old contents of " + path + " could not be put back.\n" + saved.where +
                            ": " + saved.reason + "\nThey are still kept in " +
                            copies.front().path.string() + ".",
                        MsgButtons::Ok, MsgIcon::Exclamation);
            return false;
        }
        for (const LeftCopy& copy : copies)
            ::unlink(copy.path.c_str());
        return true;
    }
    case MsgResult::No:
        for (const LeftCopy& copy : copies)
            letGo_.push_back(copy.path);
        return true;
    default:
        return false;
    }
}

void SafeCopyCheck::Settle() {
    for (const fs::path& copy : letGo_)
        ::unlink(copy.c_str());
    letGo_.clear();
}

} // namespace platform
