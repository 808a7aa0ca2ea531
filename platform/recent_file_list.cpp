/*
 * Keeps recent paths newest first, at most kSize, refusing empty paths and safe copies.
 */
#include "platform/recent_file_list.h"

#include "platform/replace_file.h"

#include <algorithm>

bool CRecentFileList::Lists(const std::string& path) {
    return !path.empty() && platform::CopiedFilePath(path).empty() && !platform::IsSafeCopy(path);
}

void CRecentFileList::Add(const std::string& path) {
    if (!Lists(path))
        return;
    // Removing first keeps each path once: re-adding moves it to the front.
    Remove(path);
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > kSize)
        entries_.resize(kSize);
}

void CRecentFileList::Remove(const std::string& path) {
    std::erase(entries_, path);
}
