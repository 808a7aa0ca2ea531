// The settings of the profile: read once at start-up, written whole whenever one changes.
#include "app/vl_app.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/ui_services.h"
#include "script/profile_numbers.h"

#include <string>

namespace {

// Section names shared by LoadSettings and WriteSettings, so that a key is read from the same
// section it is written to.
constexpr const char* kGeneral = "General";
constexpr const char* kTools = "Tools";
constexpr const char* kSerialPorts = "Serial Ports";
constexpr const char* kRecentFiles = "Recent File List";
// Ports are keyed "COM1" to "COM8"; SetSerialPortPath refuses numbers outside 1..8, and
// SerialPortPath does not read the profile for them.
constexpr int kSerialPortCount = 8;

// The spelling WriteSettings puts for every flag it saves.
const char* Bool(bool value) {
    return value ? "TRUE" : "FALSE";
}

} // namespace

// Every value comes from one ProfileFile. An empty path skips the load, so each value takes its
// default. A failed load marks the profile unreadable, which stops later writes, but reading still
// goes on and takes whatever the ProfileFile gives.
void CVLApp::LoadSettings() {
    platform::ProfileFile profile;
    if (!m_ProfilePath.empty() && !profile.Load(m_ProfilePath))
        ProfileUnreadable(profile.LoadError());
    if (!profile.PutBack().empty())
        platform::ShowMessage("A save of the settings file " + m_ProfilePath.string() +
                                  " did not finish: the settings it held before that save have "
                                  "been put back.",
                              platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);

    m_bNewFileAtStartup = profile.GetBool(kGeneral, "New File At Startup", true);
    m_bAlwaysPopupEventList = profile.GetBool(kGeneral, "Always Popup Event List", true);
    m_wPopupDelay =
        static_cast<std::uint16_t>(ReadProfileNumber(profile, kGeneral, "Popup Window Delay"));
    m_strFontFace = profile.GetString(kGeneral, "Font Face", "Arial");
    m_wFontPointSize =
        static_cast<std::uint16_t>(ReadProfileNumber(profile, kGeneral, "Font Point Size"));
    // Any text but "Frames" means time, in any letter case, and a missing key reads as "Time". For
    // the start timecode a missing key means added, and any text other than "Added" means not
    // added.
    m_bEventsInFrames =
        platform::EqualsNoCase(profile.GetString(kGeneral, "View Events", "Time"), "Frames");
    m_bTimecodeStartAdded = platform::EqualsNoCase(
        profile.GetString(kGeneral, "View Events Start Timecode", "Added"), "Added");
    m_bSpreadsheetHints = profile.GetBool(kGeneral, "Spreadsheet Hints", true);

    m_strToolName1 = profile.GetString(kTools, "User Defined Name 1", "&Calculator");
    m_strToolPath1 = profile.GetString(kTools, "User Defined Path 1", "C:\\Windows\\Calc.Exe");
    m_strToolName2 = profile.GetString(kTools, "User Defined Name 2", "");
    m_strToolPath2 = profile.GetString(kTools, "User Defined Path 2", "");

    m_Download.Load(profile);
    m_poQuenlowList.Load(profile);
    // A cached count; SaveSettings refreshes it before each save.
    m_nNumQuenlows = static_cast<std::int32_t>(m_poQuenlowList.GetCount());

    // Only keys with a path enter the map, so a port with no entry is absent from m_SerialPorts
    // rather than mapped to an empty path.
    m_SerialPorts.clear();
    for (int n = 1; n <= kSerialPortCount; ++n) {
        const std::string path = platform::ToForwardSlashes(
            profile.GetString(kSerialPorts, "COM" + std::to_string(n), ""));
        if (!path.empty())
            m_SerialPorts[n] = path;
    }

    // Keys File1 up to FilekSize are read in order. Empty or refused entries are skipped, so the
    // list closes its gaps and can be shorter than kSize.
    auto& recent = m_RecentFiles.MutableEntries();
    recent.clear();
    for (std::size_t i = 1; i <= CRecentFileList::kSize; ++i) {
        // A copy listed by an earlier version stays off the list.
        const std::string path = profile.GetString(kRecentFiles, "File" + std::to_string(i), "");
        if (CRecentFileList::Lists(path))
            recent.push_back(path);
    }
}

void CVLApp::SaveSettings() {
    // Refreshed before the hook, so that the hook also sees the current count.
    m_nNumQuenlows = static_cast<std::int32_t>(m_poQuenlowList.GetCount());
    // A set hook takes the place of the write entirely; with no hook and no profile path, nothing
    // is saved.
    if (m_SaveSettingsHook) {
        m_SaveSettingsHook(*this);
        return;
    }
    if (!m_ProfilePath.empty())
        WriteSettings();
}

bool CVLApp::LoadProfileForUpdate(platform::ProfileFile& profile) {
    // Once the profile is marked unreadable, no further load is tried in this run, so nothing can
    // be written over the file.
    if (m_bProfileUnreadable)
        return false;
    if (profile.Load(m_ProfilePath))
        return true;
    ProfileUnreadable(profile.LoadError());
    return false;
}

void CVLApp::ProfileUnreadable(const std::string& reason) {
    // The flag is set before the message, so the warning appears at most once per run.
    if (m_bProfileUnreadable)
        return;
    m_bProfileUnreadable = true;
    platform::ShowMessage("The settings file " + m_ProfilePath.string() + " cannot be read: " +
                              reason + ".\nSettings will not be saved until Velmora is restarted.",
                          platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
}

bool CVLApp::SaveProfile(const platform::ProfileFile& profile) {
    if (profile.Save(m_ProfilePath)) {
        m_strProfileWriteError.clear();
        return true;
    }
    const std::string reason = profile.SaveError();
    // The same failure twice in a row is reported once. A success clears the remembered reason, so
    // the same failure after a success is reported again.
    if (reason == m_strProfileWriteError)
        return false;
    m_strProfileWriteError = reason;
    platform::ShowMessage("The settings file " + m_ProfilePath.string() +
                              " cannot be written: " + reason +
                              ".\nThe file is left as it was; the settings are written again at "
                              "the next change.",
                          platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
    return false;
}

void CVLApp::WriteSettings() {
    // Read afresh so that what was edited by hand since start-up stays.
    platform::ProfileFile profile;
    if (!LoadProfileForUpdate(profile))
        return;
    auto put = [&](const char* section, const std::string& key, const std::string& value) {
        profile.SetString(section, key, value);
    };
    put(kGeneral, "New File At Startup", Bool(m_bNewFileAtStartup));
    put(kGeneral, "Always Popup Event List", Bool(m_bAlwaysPopupEventList));
    put(kGeneral, "Spreadsheet Hints", Bool(m_bSpreadsheetHints));
    put(kGeneral, "Popup Window Delay", std::to_string(m_wPopupDelay));
    put(kGeneral, "View Events", m_bEventsInFrames ? "Frames" : "Time");
    put(kGeneral, "View Events Start Timecode", m_bTimecodeStartAdded ? "Added" : "Not Added");

    put(kTools, "User Defined Name 1", m_strToolName1);
    put(kTools, "User Defined Path 1", m_strToolPath1);
    put(kTools, "User Defined Name 2", m_strToolName2);
    put(kTools, "User Defined Path 2", m_strToolPath2);

    m_Download.Save(profile);
    m_poQuenlowList.Save(profile);
    // Recent files go in only when flagged, and the flag is cleared only when the save succeeds,
    // so after a failed write they are written again at the next save.
    if (m_bRecentFilesUnsaved)
        PutRecentFiles(profile);
    if (SaveProfile(profile))
        m_bRecentFilesUnsaved = false;
}

bool CVLApp::SetSerialPortPath(int n, const std::string& path) {
    // An out-of-range port changes nothing. An in-range one updates the map first, so with no
    // profile path the call succeeds from memory alone.
    if (n < 1 || n > kSerialPortCount)
        return false;
    m_SerialPorts[n] = path;
    if (m_ProfilePath.empty())
        return true;
    platform::ProfileFile profile;
    if (!LoadProfileForUpdate(profile))
        return false;
    // Only this one key is changed in a freshly loaded profile; every other setting in the file
    // stays as it is on disk.
    profile.SetString(kSerialPorts, "COM" + std::to_string(n), path);
    return SaveProfile(profile);
}

std::string CVLApp::SerialPortPath(int n) const {
    // Read at every lookup: a mapping changed by hand in the profile takes effect at the next
    // listing or opening of a port, without a restart.
    if (!m_ProfilePath.empty() && n >= 1 && n <= kSerialPortCount)
        return platform::ToForwardSlashes(
            platform::GetProfileString(m_ProfilePath, kSerialPorts, "COM" + std::to_string(n), ""));
    // Reached with no profile path or with n outside 1..8; a port without an entry gives an empty
    // string.
    const auto it = m_SerialPorts.find(n);
    return it == m_SerialPorts.end() ? std::string() : it->second;
}
