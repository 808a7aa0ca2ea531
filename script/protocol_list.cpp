#include "script/protocol_list.h"

#include "platform/paths.h"
#include "script/text_utils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

CProtocol* CProList::AddTail(std::unique_ptr<CProtocol> protocol) {
    CProtocol* position = protocol.get();
    m_List.push_back(std::move(protocol));
    return position;
}

bool CProList::HasArrow(std::string_view text) {
    return text.find('>') != std::string_view::npos;
}

bool CProList::FindProtocol(std::string_view name, CProtocol*& position, bool includeEvents) const {
    position = nullptr;
    std::string sought = HasArrow(name) ? TextAfterLastArrow(name) : std::string(name);
    for (const auto& protocol : m_List) {
        std::string display = protocol->GetDisplayName();
        if (!includeEvents && platform::EqualsNoCase(display, kEventProtocolName))
            continue;
        if (platform::EqualsNoCase(display, sought)) {
            position = protocol.get();
            return true;
        }
    }
    return false;
}

std::vector<ProtocolFileEntry> ListProtocolFiles(const std::filesystem::path& folder,
                                                 std::string* reason) {
    // Start-up lists hundreds of protocols: the folder is read with the system's own listing,
    // each file's name is taken once, not at every comparison of the sort, and the listing's
    // word on each entry's type is kept, so that a regular file is read without asking for its
    // status once more.
    std::vector<ProtocolFileEntry> entries;
    if (reason)
        reason->clear();
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) {
        if (reason)
            *reason = std::strerror(errno);
        return entries;
    }
    // A listing that fails part way is told as well: what it held so far is no whole folder.
    errno = 0;
    std::string prefix = folder.native();
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        // The name's extension as a path tells it: after its last '.', which must not be the
        // name's first character (".pcl" alone is a hidden file without one).
        const std::size_t dot = name.rfind('.');
        if (dot == std::string_view::npos || dot == 0 ||
            !platform::EqualsNoCase(name.substr(dot), ".pcl"))
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A link is followed, as opening it would.
            struct stat info {};
            regular =
                ::fstatat(::dirfd(listing), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        entries.push_back({prefix + entry->d_name, std::string(name), regular});
        errno = 0;
    }
    if (errno != 0 && reason)
        *reason = std::strerror(errno);
    ::closedir(listing);
    std::sort(entries.begin(), entries.end(),
              [](const ProtocolFileEntry& a, const ProtocolFileEntry& b) {
                  return platform::LessNoCase(a.name, b.name);
              });
    return entries;
}
