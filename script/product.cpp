#include "script/product.h"

#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A profile value as it arrives in the fixed text area: at most 255 characters.
std::string ReadText(const platform::ProfileFile& profile, std::string_view section,
                     std::string_view key, std::string_view defaultValue) {
    std::string value = profile.GetString(section, key, defaultValue);
    if (value.size() >= CProduct::kValueArea)
        value.resize(CProduct::kValueArea - 1);
    return value;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// An entry is a name (or protocol) up to the first ',' or ';'. After a ',' the first 'N' fixes
// it, unless a 'Y' or ';' comes first; after a ';' the rest is a remark.
void ParseEntry(std::string_view value, std::string& name, std::int32_t& fixed) {
    size_t stop = value.find_first_of(",;");
    name = TrimRight(value.substr(0, stop));
    fixed = 0;
    if (stop == std::string_view::npos || value[stop] == ';')
        return;
    for (char c : value.substr(stop + 1)) {
        if (c == 'N' || c == 'n') {
            fixed = 1;
            return;
        }
        if (c == 'Y' || c == 'y' || c == ';')
            return;
    }
}

// A list is kept as written; its first item is the default setting.
void ParseList(std::string_view value, std::string& list, std::string& defaultItem) {
    list = value;
    defaultItem = TrimRight(value.substr(0, value.find(',')));
}

// Reads the whole text of an open file, to its end as a stream reads it, but never more than
// `limit` bytes; answers why it could not, or nothing. A file that grows while it is read is
// refused as one that was too large from the start.
std::string ReadToEnd(const platform::FileHandle& file, std::size_t sizeHint, std::size_t limit,
                      std::string& text) {
    // One byte more than the size, so that the read that meets the end is the second, not a
    // third after a regrown buffer.
    text.resize(std::min(sizeHint, limit) + 1);
    std::size_t got = 0;
    for (;;) {
        int error = 0;
        got += platform::ReadFully(file, text.data() + got, text.size() - got, &error);
        if (error)
            return std::strerror(EIO);
        if (got < text.size())
            break; // the end of the file
        if (got > limit)
            return platform::TooLargeReason(got, limit, "a product file");
        text.resize(std::min(text.size() * 2, limit + 1));
    }
    text.resize(got);
    return {};
}

// The last section or entry the counts promise, in the order product files are written, when
// the file does not have it: the file ends early (cut short in a copy or a download), and what
// it lacks would otherwise surface later as empty names and protocols. Empty when whole.
std::string MissingTail(const platform::ProfileFile& profile, const CProduct& p) {
    struct Entry {
        const char* section;
        const char* keyWord;
        std::uint16_t count;
    };
    if (p.m_wEvents > 0) {
        const std::string key = "Event" + std::to_string(p.m_wEvents);
        if (!profile.Find("Events", key))
            return "[Events] " + key;
        return {};
    }
    if (p.m_wPorts > 0) {
        const std::string section = "Port" + std::to_string(p.m_wPorts - 1);
        if (!profile.HasSection(section))
            return "[" + section + "]";
        return {};
    }
    const Entry entries[] = {{"Vars", "Var", p.m_wVars},
                             {"Flags", "Flag", p.m_wFlags},
                             {"Outputs", "Output", p.m_wOutputs},
                             {"Inputs", "Input", p.m_wInputs}};
    for (const Entry& e : entries) {
        if (e.count == 0)
            continue;
        const std::string key = e.keyWord + std::to_string(e.count);
        if (!profile.Find(e.section, key))
            return "[" + std::string(e.section) + "] " + key;
        return {};
    }
    return {};
}

struct CountRule {
    const char* key;
    int limit;
    const char* message;
    std::uint16_t CProduct::*member;
};

const CountRule kCountRules[] = {
    {"Inputs", CProduct::kMaxInputs, "Read Product:  Number of Inputs has exceeded maximum",
     &CProduct::m_wInputs},
    {"Outputs", CProduct::kMaxOutputs, "Read Product:  Number of Outputs has exceeded maximum",
     &CProduct::m_wOutputs},
    {"Flags", CProduct::kMaxFlags, "Read Product:  Number of Flags has exceeded maximum",
     &CProduct::m_wFlags},
    {"Vars", CProduct::kMaxVars, "Read Product:  Number of Vars has exceeded maximum",
     &CProduct::m_wVars},
    {"Ports", CProduct::kMaxPorts, "Read Product:  Number of Ports has exceeded maximum",
     &CProduct::m_wPorts},
};

// The number a key gives an entry of a numbered list: `keyWord` (no case) followed by the
// number as a lookup spells it ("Input7", never "Input07" or "Input+7"); 0 for any other key.
std::size_t EntryNumber(std::string_view key, std::string_view keyWord) {
    if (key.size() <= keyWord.size() || key.size() > keyWord.size() + 3 ||
        !platform::EqualsNoCase(key.substr(0, keyWord.size()), keyWord))
        return 0;
    const std::string_view digits = key.substr(keyWord.size());
    if (digits.front() == '0')
        return 0;
    std::size_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number;
}

// Entries 1 to `count` of a numbered list section in one pass over its lines: each entry takes
// the value of the first line with its key, as a lookup key by key finds it, or an empty text
// when the section has none. `take(index, value)` gets each entry once, the value clipped to
// the text area.
template <typename Take>
void ReadNumbered(const platform::ProfileFile& profile, std::string_view section,
                  std::string_view keyWord, std::size_t count, Take take) {
    static_assert(CProduct::kMaxEvents >= CProduct::kMaxInputs &&
                  CProduct::kMaxEvents >= CProduct::kMaxOutputs);
    count = std::min<std::size_t>(count, CProduct::kMaxEvents);
    std::bitset<CProduct::kMaxEvents> taken;
    for (const auto& line : profile.SectionKeyValues(section)) {
        const std::size_t number = EntryNumber(line.key, keyWord);
        if (number == 0 || number > count || taken[number - 1])
            continue;
        taken[number - 1] = true;
        take(number - 1, line.value.substr(0, CProduct::kValueArea - 1));
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!taken[i])
            take(i, std::string_view());
}

template <size_t N>
void ReadResources(const platform::ProfileFile& profile, const char* section, const char* keyWord,
                   std::uint16_t count, std::array<CProductResource, N>& entries) {
    ReadNumbered(profile, section, keyWord, std::min<std::size_t>(count, N),
                 [&](std::size_t i, std::string_view value) {
                     ParseEntry(value, entries[i].m_strName, entries[i].m_nFixedName);
                 });
}

// The keys of a port section, read in one pass over its lines: each the value of the first
// line with that key, clipped to the text area, as a lookup key by key finds it; empty when
// the section has none.
class PortKeys {
public:
    enum Key {
        kName,
        kRemap,
        kProtocol,
        kInterface,
        kBaudRates,
        kDataBits,
        kStopBits,
        kParity,
        kAddress,
        kKeyCount
    };

    PortKeys(const platform::ProfileFile& profile, const std::string& section) {
        static constexpr std::string_view kNames[kKeyCount] = {"Name",      "Remap",     "Protocol",
                                                               "Interface", "BaudRates", "DataBits",
                                                               "StopBits",  "Parity",    "Address"};
        for (const auto& line : profile.SectionKeyValues(section)) {
            for (int k = 0; k < kKeyCount; ++k) {
                if (!m_Found[k] && platform::EqualsNoCase(line.key, kNames[k])) {
                    m_Found[k] = true;
                    m_Values[k] = line.value.substr(0, CProduct::kValueArea - 1);
                    break;
                }
            }
        }
    }
    std::string_view Get(Key key) const { return m_Values[key]; }

private:
    std::array<std::string_view, kKeyCount> m_Values{};
    std::array<bool, kKeyCount> m_Found{};
};

template <size_t N>
void CopyResources(const std::array<CProductResource, N>& from, std::uint16_t count,
                   std::array<CProductResource, N>& to) {
    for (size_t i = 0; i < count && i < N; ++i) {
        to[i].m_strName = from[i].m_strName;
        to[i].m_nFixedName = from[i].m_nFixedName;
    }
}

template <size_t N>
void ApplyResources(const std::array<CProductResource, N>& from, std::uint16_t count,
                    std::array<CProductResource, N>& to) {
    for (size_t i = 0; i < N; ++i) {
        if (i < count) {
            to[i].m_nFixedName = from[i].m_nFixedName;
            if (to[i].m_nFixedName || to[i].m_strName.empty())
                to[i].m_strName = from[i].m_strName;
        } else {
            to[i] = CProductResource{};
        }
    }
}

void CopyPortSettings(const CProductPort& from, CProductPort& to) {
    to.m_strRemap = from.m_strRemap;
    to.m_strInterface = from.m_strInterface;
    to.m_strBaudRate = from.m_strBaudRate;
    to.m_strDataBits = from.m_strDataBits;
    to.m_strStopBits = from.m_strStopBits;
    to.m_strParity = from.m_strParity;
    to.m_strScsiAddress = from.m_strScsiAddress;
    to.m_nFixedName = from.m_nFixedName;
    to.m_nFixedProtocol = from.m_nFixedProtocol;
}

} // namespace

bool CProduct::ReadProductFile(const std::string& path) {
    const std::string cannotOpen = "Read Product:  Could not open " + path + " for reading";
    // The file must be a regular file that can be opened for reading; a FIFO is not waited
    // for. It is read through the handle that checked it: start-up reads every product.
    std::string text;
    // The file is held while it is read, never while a box says why it was not: a save of it,
    // by this program or another, waits on that hold.
    const std::string why = [&] {
        std::string reason;
        struct stat info {};
        const platform::FileHandle file = platform::OpenRegularFile(path, &reason, &info);
        if (!file.IsOpen())
            return reason;
        if (std::string tooLarge = platform::TooLargeReason(
                static_cast<std::uintmax_t>(info.st_size), kMaxFileSize, "a product file");
            !tooLarge.empty())
            return tooLarge;
        platform::WaitCursor wait;
        return ReadToEnd(file, static_cast<std::size_t>(info.st_size), kMaxFileSize, text);
    }();
    if (!why.empty()) {
        platform::ShowMessage(cannotOpen + ": " + why);
        return false;
    }
    // Start-up reads every product one after the other: the line table of one is kept for
    // the next, so that the allocator does not give its memory back and take it again per file.
    thread_local platform::ProfileFile profile;
    profile.Parse(std::move(text));
    if (!ReadProfile(profile, path))
        return false;
    if (const std::string missing = MissingTail(profile, *this); !missing.empty()) {
        platform::ShowMessage("Read Product:  " + path + " is cut short: its counts call for " +
                              missing + ", which the file does not have");
        return false;
    }
    return true;
}

bool CProduct::ReadProfile(const platform::ProfileFile& profile, const std::string& path) {
    if (!profile.Find("Configuration", "Version")) {
        platform::ShowMessage(path +
                              " is an invalid Product configuration file.  Version=x.xx missing");
        return false;
    }

    m_strName = ReadText(profile, "Product", "Name", "");
    m_strFilePath = path;
    m_strHelpFile = ReadText(profile, "Product", "HelpFile", "");
    m_strRemoteProtocol = ReadText(profile, "Product", "RemoteProtocol", "");
    m_strLcd = ReadText(profile, "Product", "Lcd", "");

    // Each count is checked as written, before it is narrowed to 16 bits, so that a count past
    // the limit can never wrap round to an acceptable one.
    for (const auto& rule : kCountRules) {
        int value = profile.GetInt("Product", rule.key, 0);
        if (value < 0 || value > rule.limit) {
            platform::ShowMessage(rule.message);
            return false;
        }
        this->*rule.member = static_cast<std::uint16_t>(value);
    }
    // Memory has no limit of its own; it is held to what 16 bits can store.
    int memory = profile.GetInt("Product", "Memory", kDefaultMemory);
    m_wMemory = static_cast<std::uint16_t>(std::clamp(memory, 0, 0xFFFF));
    int events = profile.GetInt("Product", "Events", 0);
    if (events < 0 || events > kMaxEvents) {
        platform::ShowMessage("Read Product:  Number of Commands has exceeded maximum");
        return false;
    }
    m_wEvents = static_cast<std::uint16_t>(events);

    ReadResources(profile, "Inputs", "Input", m_wInputs, m_Inputs);
    ReadResources(profile, "Outputs", "Output", m_wOutputs, m_Outputs);
    ReadResources(profile, "Flags", "Flag", m_wFlags, m_Flags);
    ReadResources(profile, "Vars", "Var", m_wVars, m_Vars);

    for (int i = 0; i < m_wPorts; ++i) {
        CProductPort& port = m_Ports[static_cast<size_t>(i)];
        const PortKeys keys(profile, "Port" + std::to_string(i));
        ParseEntry(keys.Get(PortKeys::kName), port.m_strName, port.m_nFixedName);
        port.m_strRemap = keys.Get(PortKeys::kRemap);
        ParseEntry(keys.Get(PortKeys::kProtocol), port.m_strProtocol, port.m_nFixedProtocol);
        port.m_strInterface = keys.Get(PortKeys::kInterface);
        if (platform::EqualsNoCase(port.m_strInterface, "Serial")) {
            ParseList(keys.Get(PortKeys::kBaudRates), port.m_strBaudRates, port.m_strBaudRate);
            ParseList(keys.Get(PortKeys::kDataBits), port.m_strDataBitsList, port.m_strDataBits);
            ParseList(keys.Get(PortKeys::kStopBits), port.m_strStopBitsList, port.m_strStopBits);
            ParseList(keys.Get(PortKeys::kParity), port.m_strParityList, port.m_strParity);
        } else if (platform::EqualsNoCase(port.m_strInterface, "SCSI")) {
            ParseList(keys.Get(PortKeys::kAddress), port.m_strAddressList, port.m_strScsiAddress);
        }
    }

    ReadNumbered(profile, "Events", "Event", m_wEvents,
                 [&](std::size_t i, std::string_view value) { m_strEventNames[i] = value; });
    return true;
}

void CProduct::CopyHeader(const CProduct& from) {
    m_strName = from.m_strName;
    m_strFilePath = from.m_strFilePath;
    m_strHelpFile = from.m_strHelpFile;
    m_strRemoteProtocol = from.m_strRemoteProtocol;
    m_strLcd = from.m_strLcd;
    m_wInputs = from.m_wInputs;
    m_wOutputs = from.m_wOutputs;
    m_wFlags = from.m_wFlags;
    m_wVars = from.m_wVars;
    m_wPorts = from.m_wPorts;
    m_wMemory = from.m_wMemory;
    m_wEvents = from.m_wEvents;
}

void CProduct::CopyDefinition(const CProduct& from) {
    CopyHeader(from);

    CopyResources(from.m_Inputs, m_wInputs, m_Inputs);
    CopyResources(from.m_Outputs, m_wOutputs, m_Outputs);
    CopyResources(from.m_Flags, m_wFlags, m_Flags);
    CopyResources(from.m_Vars, m_wVars, m_Vars);
    for (size_t i = 0; i < m_wPorts && i < m_Ports.size(); ++i) {
        CopyPortSettings(from.m_Ports[i], m_Ports[i]);
        m_Ports[i].m_strName = from.m_Ports[i].m_strName;
        m_Ports[i].m_strProtocol = from.m_Ports[i].m_strProtocol;
    }
    for (size_t i = 0; i < m_wEvents && i < m_strEventNames.size(); ++i)
        m_strEventNames[i] = from.m_strEventNames[i];
}

void CProduct::ApplyFrom(const CProduct& from) {
    CopyHeader(from);

    ApplyResources(from.m_Inputs, m_wInputs, m_Inputs);
    ApplyResources(from.m_Outputs, m_wOutputs, m_Outputs);
    ApplyResources(from.m_Flags, m_wFlags, m_Flags);
    ApplyResources(from.m_Vars, m_wVars, m_Vars);
    for (size_t i = 0; i < m_Ports.size(); ++i) {
        CProductPort& port = m_Ports[i];
        if (i >= m_wPorts) {
            // A port the product does not have keeps nothing of the script's old one.
            port = CProductPort{};
            continue;
        }
        const CProductPort& source = from.m_Ports[i];
        CopyPortSettings(source, port);
        if (port.m_nFixedName || port.m_strName.empty())
            port.m_strName = source.m_strName;
        if (port.m_nFixedProtocol || port.m_strProtocol.empty())
            port.m_strProtocol = source.m_strProtocol;
    }
    for (size_t i = 0; i < m_strEventNames.size(); ++i)
        m_strEventNames[i] = i < m_wEvents ? from.m_strEventNames[i] : std::string();
}

void CProdList::Add(std::unique_ptr<CProduct> product) {
    if (product)
        m_Products.push_back(std::move(product));
}

std::optional<CProdList::Position> CProdList::FindByName(std::string_view name) const {
    for (size_t i = 0; i < m_Products.size(); ++i)
        if (m_Products[i]->m_strName == name)
            return i;
    return std::nullopt;
}

std::optional<CProdList::Position> CProdList::FindByNameNoCase(std::string_view name) const {
    for (size_t i = 0; i < m_Products.size(); ++i)
        if (platform::EqualsNoCase(m_Products[i]->m_strName, name))
            return i;
    return std::nullopt;
}

std::vector<std::string> CProdList::Names() const {
    std::vector<std::string> names;
    names.reserve(m_Products.size());
    for (const auto& p : m_Products)
        names.push_back(p->m_strName);
    return names;
}
