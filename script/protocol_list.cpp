#include "script/protocol_list.h"

#include "platform/paths.h"
#include "script/text_utils.h"

#include <algorithm>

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

std::vector<ProtocolFileEntry> ListProtocolFiles(const std::filesystem::path& folder) {
    // Each file's name is taken once, not at every comparison of the sort: start-up lists
    // hundreds of protocols. The listing's own word on each entry's type is kept, so that a
    // regular file is read without asking for its status once more.
    std::vector<ProtocolFileEntry> entries;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (platform::EqualsNoCase(path.extension().string(), ".pcl")) {
            std::error_code typeError;
            const bool regular = it->is_regular_file(typeError);
            entries.push_back({path, path.filename().string(), regular && !typeError});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const ProtocolFileEntry& a, const ProtocolFileEntry& b) {
                  return platform::LessNoCase(a.name, b.name);
              });
    return entries;
}
