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

std::vector<std::filesystem::path> ListProtocolFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (platform::EqualsNoCase(it->path().extension().string(), ".pcl"))
            files.push_back(it->path());
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return platform::LessNoCase(a.filename().string(), b.filename().string());
    });
    return files;
}
