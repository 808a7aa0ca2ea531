#include "app/vl_app.h"

#include "app/command_line.h"
#include "app/my_multi_doc_template.h"
#include "compiler/compile_main.h"
#include "compiler/compiler_state.h"
#include "compiler/event_compile.h"
#include "link/reproducer_download.h"
#include "link/script_archive.h"
#include "link/serial_link.h"
#include "link/vl_doc_link.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/replace_file.h"
#include "platform/safe_copy_check.h"
#include "platform/serial_device.h"
#include "platform/ui_services.h"
#include "script/text_utils.h"
#include "script/vl_doc.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// The file of the built-in event protocol in the PROTOCOL folder.
constexpr std::string_view kEventProtocolFile = "QOREVNTS.PCL";

// `folder` and `reason`, when there is a reason, name the folder that could not be listed.
void ShowLoadError(const std::string& what, const fs::path& folder = {},
                   const std::string& reason = {}) {
    platform::ShowMessage(
        "Error Loading " + what + ":  Invalid File or Settings may be Out of Range" +
        (reason.empty() ? std::string() : "\n" + folder.string() + ": " + reason));
}

// A definition file that cannot be loaded is told in one box: its reader's message, which says
// why, goes below the "Error Loading" line instead of in boxes of its own.
void ShowFileLoadError(const std::string& path,
                       const std::vector<platform::MessageBoxRequest>& why) {
    platform::ShowMessage("Error Loading " + path +
                          ":  Invalid File or Settings may be Out of Range" +
                          (why.empty() ? std::string() : "\n" + why.front().text));
}

// A definition file that another program held for longer than the wait (its save, say): told as
// held, in place of what its reader says of a file it could not read.
void ShowHeldFile(const std::string& path) {
    platform::ShowMessage(path + ": " + platform::kHeldForRead, platform::MsgButtons::Ok,
                          platform::MsgIcon::Exclamation);
}

// Holds back the plain boxes (an OK button alone) its readers show while it lives; questions
// still go to the user.
class HeldMessages : public platform::ForwardingUi {
public:
    HeldMessages() : ForwardingUi(platform::Ui()), previous_(platform::SetUi(this)) {}
    ~HeldMessages() override { platform::SetUi(previous_); }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    platform::MsgResult MessageBox(const platform::MessageBoxRequest& request) override {
        if (request.buttons != platform::MsgButtons::Ok)
            return Next().MessageBox(request);
        boxes.push_back(request);
        return platform::MsgResult::Ok;
    }
    // Shows the boxes held, as they came (for a file that loaded after all).
    static void Show(const std::vector<platform::MessageBoxRequest>& boxes) {
        for (const platform::MessageBoxRequest& box : boxes)
            platform::Ui().MessageBox(box);
    }

    std::vector<platform::MessageBoxRequest> boxes;

private:
    platform::UiServices* previous_;
};

// A device is looked up by its name, and the first file that defines it is the one used: each
// further file that defines it (not the same file under another name) is named in one box, so
// that a protocol saved into My Protocols beside the shipped one is not edited in vain.
void ReportUnusedProtocols(const CProList& protocols) {
    // Names are compared without regard to case: keyed by their lower-case form, hashed, as
    // start-up reads hundreds of them.
    std::unordered_map<std::string, const CProtocol*> used;
    used.reserve(protocols.GetCount());
    std::string lines;
    for (const auto& protocol : protocols) {
        std::string key = protocol->GetDisplayName();
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        const auto [first, added] = used.try_emplace(std::move(key), protocol.get());
        if (added)
            continue;
        std::error_code ec;
        if (fs::equivalent(first->second->m_strPath, protocol->m_strPath, ec))
            continue;
        lines += "\n" + protocol->m_strPath + ":  " + first->second->GetDisplayName() +
                 " is read from " + first->second->m_strPath;
    }
    if (!lines.empty())
        platform::ShowMessage("Protocol Files Not Used:  each defines a device that an earlier "
                              "file defines" +
                              lines);
}

// Every entry of `folder` named *.cfg, sorted as the regular files are listed: a folder, a FIFO
// or a broken link of that name is a product file gone wrong, which the reader then reports
// with its reason instead of it vanishing from the list unremarked. A folder that cannot be
// listed gives `reason` the system's word.
std::vector<fs::path> ProductFilesIn(const fs::path& folder, std::string& reason) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (platform::EqualsNoCase(it->path().extension().string(), ".cfg"))
            files.push_back(it->path());
    if (ec)
        reason = ec.message();
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return platform::LessNoCase(a.filename().string(), b.filename().string());
    });
    return files;
}

// A descriptor of the folder for opening its files by name, or -1 (they are then opened by
// their paths).
int OpenFolder(const fs::path& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Whether the protocol file at `path` begins as a save that did not finish leaves it
// (platform::BeginsAsSaveUnderWay). One the reader refuses by its size keeps that reason.
bool CutOffBySave(const std::string& path) {
    struct stat info {};
    const platform::FileHandle file = platform::OpenRegularFile(path, nullptr, &info);
    if (!file.IsOpen() || static_cast<std::uintmax_t>(info.st_size) > CProtocol::kMaxFileSize)
        return false;
    char head[platform::kCopyMarkRoom];
    const std::size_t count = platform::ReadFully(file, head, sizeof head);
    return platform::BeginsAsSaveUnderWay({head, count});
}

LocalClockTime SystemLocalTime() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    return {local.tm_hour, local.tm_sec};
}

} // namespace

CVLApp::CVLApp() {
    // The ways into the compiler and the link; tests put their own in place of any of them.
    entries.compile = [](CVLDoc& doc) { compiler::CompileMain(doc); };
    entries.checkPortEvent = [](CVLDoc& doc, CSeq& sequence, CEvnt& event) {
        return CheckPortEventOf(doc, sequence, event);
    };
    entries.openScript = [this](const std::string& path) { return OpenDocumentFile(path); };
    entries.localTime = &SystemLocalTime;
    entries.countComPorts = [] { return ::CountComPorts(); };
    entries.comPortFailure = [](int port) { return ::ComPortFailure(port); };
    entries.chooseCommMethod = [](CVLDoc& doc, const std::string& message) {
        return showlink::ChooseCommMethod(doc, message);
    };
    entries.downloadCompiledScript = [](CVLDoc& doc) {
        return showlink::DownloadCompiledScript(doc);
    };
    entries.downloadSmpte = [](CVLDoc& doc, bool inlineDownload, bool loadTriggers, bool full) {
        return showlink::DownloadReproducerSystem(doc, inlineDownload, loadTriggers, full);
    };
    entries.storeArchive = [](CVLDoc& doc, CSerialLink& link) {
        showlink::StoreArchive(doc, link);
    };
}

CVLApp::~CVLApp() {
    ExitInstance();
}

// ---- Start-up ----

bool CVLApp::LoadProducts() {
    const std::string pattern = m_strAppDir + "/PRODUCTS/*.cfg";
    const auto folder = platform::ResolveNoCase(m_strAppDir, "PRODUCTS");
    std::string reason;
    const std::vector<fs::path> files =
        folder ? ProductFilesIn(*folder, reason) : std::vector<fs::path>{};
    if (files.empty() || !reason.empty())
        ShowLoadError(pattern, folder.value_or(fs::path()), reason);
    if (files.empty())
        return false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0 && m_nProducts >= kMaxProducts)
            break;
        const std::string path = files[i].string();
        std::unique_ptr<CProduct> product;
        try {
            // Every member has its own initialiser: zeroing the 85 KB first would only be
            // written over again.
            product = std::make_unique_for_overwrite<CProduct>();
        } catch (const std::bad_alloc&) {
            platform::ShowMessage("Not enough memory to allocate new Product in Product List ( "
                                  "*pProduct ).");
            continue;
        }
        if (LoadProductFile(path, std::move(product)) == DefinitionRead::Held)
            m_UnreadDefinitions.push_back({{path, files[i].filename().string(), true}, true});
    }
    return true;
}

CVLApp::DefinitionRead CVLApp::LoadProductFile(const std::string& path,
                                               std::unique_ptr<CProduct> product, bool wait) {
    bool read = false;
    std::vector<platform::MessageBoxRequest> why;
    const platform::HeldFileWatch watch;
    std::optional<platform::HeldFileNoWait> noWait;
    if (!wait)
        noWait.emplace();
    {
        HeldMessages held;
        read = product->ReadProductFile(path);
        why = std::move(held.boxes);
    }
    if (read) {
        // A file that loads after all keeps its reader's words, each in its own box.
        HeldMessages::Show(why);
        m_poProdList.Add(std::move(product));
        ++m_nProducts;
        return DefinitionRead::Loaded;
    }
    if (noWait && noWait->Held())
        return DefinitionRead::Held;
    if (watch.Held()) {
        ShowHeldFile(path);
        return DefinitionRead::Held;
    }
    ShowFileLoadError(path, why);
    return DefinitionRead::Invalid;
}

CVLApp::DefinitionRead CVLApp::LoadProtocolFile(const ProtocolFileEntry& file, int folder,
                                                bool atStart) {
    std::unique_ptr<CProtocol> protocol;
    try {
        protocol = std::make_unique_for_overwrite<CProtocol>(); // as a product, not zeroed first
    } catch (const std::bad_alloc&) {
        platform::ShowMessage(
            "Not enough memory to allocate new Protocol in Protocol List ( *pProtocol ).");
        return DefinitionRead::Invalid;
    }
    bool read = false;
    std::vector<platform::MessageBoxRequest> why;
    const auto readDevice = [&] {
        HeldMessages held;
        read = protocol->ReadDevice(file.path, file.regular ? folder : -1, file.name);
        why = std::move(held.boxes);
    };
    // A file held past the wait is waited for once: not again by the look for a cut-off save.
    const platform::HeldFileWatch watch;
    readDevice();
    const bool events = platform::EqualsNoCase(file.name, kEventProtocolFile);
    if (!read && !watch.Held() && CutOffBySave(file.path)) {
        // Told as an open tells it, with where the old contents are: at start-up offered back
        // where somebody answers (the file stays as it is unless the answer is Yes), said where
        // nobody does; when a script needs it later, said, since a compile asks nothing.
        const bool offered = atStart && platform::OfferLeftCopies(file.path);
        if (!offered || CutOffBySave(file.path)) {
            if (offered || !atStart)
                platform::TellCutOffSave(file.path);
            m_bEventProtocolTold = m_bEventProtocolTold || events;
            return DefinitionRead::CutOff;
        }
        readDevice();
    }
    if (read) {
        HeldMessages::Show(why);
        m_poProList.AddTail(std::move(protocol));
        ++m_nProtocols;
        return DefinitionRead::Loaded;
    }
    if (watch.Held()) {
        ShowHeldFile(file.path);
        m_bEventProtocolTold = m_bEventProtocolTold || events;
        return DefinitionRead::Held;
    }
    ShowFileLoadError(file.path, why);
    return DefinitionRead::Invalid;
}

bool CVLApp::LoadProtocols() {
    const std::string pattern = m_strAppDir + "/PROTOCOL/*.pcl";
    const auto folder = platform::ResolveNoCase(m_strAppDir, "PROTOCOL");
    std::string reason;
    const std::vector<ProtocolFileEntry> files =
        folder ? ListProtocolFiles(*folder, &reason) : std::vector<ProtocolFileEntry>{};
    if (files.empty() || !reason.empty())
        ShowLoadError(pattern, folder.value_or(fs::path()), reason);
    if (files.empty())
        return false;
    // The files are opened by their names in the folder, which is looked up once.
    const platform::FileHandle opened(OpenFolder(*folder));
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0 && m_nProtocols >= kMaxProtocols)
            break;
        LoadProtocolAtStart(files[i], opened.Get());
    }
    return true;
}

void CVLApp::LoadProtocolAtStart(const ProtocolFileEntry& file, int folder) {
    const DefinitionRead read = LoadProtocolFile(file, folder, true);
    if (read == DefinitionRead::Held || read == DefinitionRead::CutOff)
        m_UnreadDefinitions.push_back({file, false});
}

std::string CVLApp::ReadUnreadDefinitions(bool products, bool wait) {
    std::string unread;
    for (auto it = m_UnreadDefinitions.begin(); it != m_UnreadDefinitions.end();) {
        if (it->product != products) {
            ++it;
            continue;
        }
        // Found held after a wait of this command: told then, and not waited for again.
        if (products && wait && HeldInThisCommand(it->file.path)) {
            if (unread.empty())
                unread = it->file.path;
            ++it;
            continue;
        }
        DefinitionRead read = DefinitionRead::Invalid;
        if (products) {
            std::unique_ptr<CProduct> product;
            try {
                product = std::make_unique_for_overwrite<CProduct>();
            } catch (const std::bad_alloc&) {
                platform::ShowMessage("Not enough memory to allocate new Product in Product List "
                                      "( *pProduct ).");
                return it->file.path;
            }
            read = m_nProducts < kMaxProducts
                       ? LoadProductFile(it->file.path, std::move(product), wait)
                       : DefinitionRead::Invalid;
            if (read == DefinitionRead::Held && wait)
                NoteHeldInThisCommand(it->file.path);
        } else if (m_nProtocols < kMaxProtocols) {
            // Its folder was open at start-up only: opened by its path now.
            read = LoadProtocolFile(it->file, -1, false);
        }
        if (read == DefinitionRead::Held || read == DefinitionRead::CutOff) {
            if (unread.empty())
                unread = it->file.path;
            ++it;
            continue;
        }
        // Read, or now wrong in a way of its own, which has been told as start-up tells it.
        it = m_UnreadDefinitions.erase(it);
    }
    if (!products && !m_posEventProtocol) {
        CProtocol* events = nullptr;
        if (m_poProList.FindProtocol(CProList::kEventProtocolName, events, true) && events) {
            m_posEventProtocol = events;
            events->LoadCommands();
        }
    }
    return unread;
}

std::string CVLApp::ReadUnreadProducts() {
    return ReadUnreadDefinitions(true, true);
}

void CVLApp::ReadFreeUnreadProducts() {
    ReadUnreadDefinitions(true, false);
}

std::string CVLApp::ReadDefinitionsFor(CVLDoc& doc) {
    // The protocols of the script's ports, and the event protocol.
    std::vector<CProtocol*> needed{m_posEventProtocol};
    bool missing = !m_posEventProtocol && m_bEventProtocolTold;
    if (doc.m_pProduct) {
        const CProduct& product = *doc.m_pProduct;
        for (std::size_t i = 0; i < product.m_wPorts && i < product.m_Ports.size(); ++i) {
            const std::string& name = product.m_Ports[i].m_strProtocol;
            if (platform::EqualsNoCase(TrimWhiteSpace(name), "None"))
                continue;
            CProtocol* protocol = nullptr;
            if (m_poProList.FindProtocol(name, protocol, false) && protocol)
                needed.push_back(protocol);
            else
                missing = true;
        }
    }
    bool unreadProtocols = false;
    for (const UnreadDefinition& file : m_UnreadDefinitions)
        unreadProtocols = unreadProtocols || !file.product;
    if (missing && unreadProtocols) {
        // One of the files start-up could not read may define it: a file still held or cut off
        // stops the compile, told once, rather than each event as an error of the script's.
        if (std::string unread = ReadUnreadDefinitions(false, true); !unread.empty())
            return unread;
        return ReadDefinitionsFor(doc);
    }
    // Commands are read when first needed: a file held, or cut off by a save, since start-up is
    // told once here, as that. Any other fault of a file is told by the events that use it.
    for (CProtocol* protocol : needed) {
        if (!protocol || protocol->IsLoaded())
            continue;
        std::vector<platform::MessageBoxRequest> why;
        bool loaded = false;
        {
            HeldMessages held;
            loaded = protocol->LoadCommands();
            why = std::move(held.boxes);
        }
        if (!loaded && protocol->CommandsRefused()) {
            HeldMessages::Show(why);
            return protocol->m_strPath;
        }
    }
    return {};
}

void CVLApp::FindEventProtocol() {
    CProtocol* events = nullptr;
    if (m_poProList.FindProtocol(CProList::kEventProtocolName, events, true) && events) {
        m_posEventProtocol = events;
        events->LoadCommands();
        return;
    }
    m_posEventProtocol = nullptr;
    // A file another program held, or one a save did not finish, has been told as that: it may
    // well be valid.
    if (m_bEventProtocolTold)
        return;
    platform::ShowMessage("Brevant's Event Protocol " + m_strAppDir + "/PROTOCOL/" +
                          std::string(kEventProtocolFile) + " was not found or invalid");
}

void CVLApp::ChangeIntoScripts() {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec)
        return;
    const bool program = platform::FindNoCase(here, "velmora").has_value() ||
                         platform::FindNoCase(here, "VELMORA.EXE").has_value();
    if (!program || !platform::ResolveNoCase(here, "Utilities/IMPORT.FLT"))
        return;
    if (const auto scripts = platform::ResolveNoCase(here, "SCRIPTS"))
        fs::current_path(*scripts, ec);
}

bool CVLApp::InitInstance(AppShell& shell) {
    m_pShell = &shell;
    std::error_code ec;
    m_StartDirectory = fs::current_path(ec);
    m_strAppDir = platform::InstallDirectory();
    if (m_ProfilePath.empty())
        m_ProfilePath = platform::DefaultProfilePath();
    m_nNextGridId = 1000;

    if (!LoadDeviceDefinitions())
        return false;
    if (!m_pImportTable) {
        try {
            m_pImportTable = std::make_unique<CImportTable>();
        } catch (const std::bad_alloc&) {
            platform::ShowMessage(
                "Not enough memory to allocate new Import Table ( *pImportTable ).");
        }
    }
    ChangeIntoScripts();

    m_pScriptTmp = std::make_unique<CMyMultiDocTemplate>(*this, shell.ScriptFrames());
    m_pCompileTmp = shell.CompileTemplate();
    if (!m_pCompileTmp) {
        platform::ShowMessage(
            "Not enough memory to allocate Compile View ( *m_pCompileTmp ).  Aborting...");
        return false;
    }

    platform::SetSerialPortLookup([this](int n) { return SerialPortPath(n); });
    platform::SetSerialPortStore(
        [this](int n, const std::string& path) { return SetSerialPortPath(n, path); });
    m_bHooksInstalled = true;

    if (!shell.CreateMainFrame())
        return false;
    LoadSettings();
    return true;
}

bool CVLApp::LoadDeviceDefinitions() {
    m_UnreadDefinitions.clear();
    if (!LoadProducts())
        return false;
    if (!LoadProtocols())
        return false;
    FindEventProtocol();
    // User protocols: the first one loads whatever the count, each further one while the two
    // folders together hold fewer than the limit.
    if (const auto mine = platform::ResolveNoCase(m_strAppDir, "PROTOCOL/My Protocols")) {
        // No file there is no word; a folder that cannot be listed is told, and start-up goes on.
        std::string reason;
        const std::vector<ProtocolFileEntry> files = ListProtocolFiles(*mine, &reason);
        if (!reason.empty())
            ShowLoadError(m_strAppDir + "/PROTOCOL/My Protocols/*.pcl", *mine, reason);
        const platform::FileHandle opened(files.empty() ? -1 : OpenFolder(*mine));
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (i > 0 && m_nProtocols >= kMaxProtocols)
                break;
            LoadProtocolAtStart(files[i], opened.Get());
        }
    }
    ReportUnusedProtocols(m_poProList);
    return true;
}

int CVLApp::ProcessCommandLine(const CommandLineInfo& info) {
    m_wNewDocMode = kNewAskProduct;
    m_bBatch = false;
    switch (info.kind) {
    case CommandLineInfo::kNone:
        if (m_bNewFileAtStartup) {
            m_wNewDocMode = kNewDefaultProduct;
            OnFileNew();
        }
        break;
    case CommandLineInfo::kCompile:
        return RunBatchCompile(CommandLinePath(info.path));
    case CommandLineInfo::kOpen:
        OpenDocumentFile(CommandLinePath(info.path));
        break;
    default:
        break;
    }
    return -1;
}

std::string CVLApp::CommandLinePath(const std::string& path) const {
    if (path.empty() || m_StartDirectory.empty() || fs::path(path).is_absolute())
        return path;
    return (m_StartDirectory / path).lexically_normal().string();
}

int CVLApp::RunBatchCompile(const std::string& path) {
    m_bBatch = true;
    struct BatchEnd {
        CVLApp& app;
        ~BatchEnd() { app.m_bBatch = false; }
    } end{*this};

    if (!OpenDocumentFile(path))
        return kBatchNotOpened;
    CVLDoc* doc = ActiveScript();
    if (!doc) {
        platform::ShowMessage("Command failed.");
        return kBatchNotOpened;
    }

    // The compile reports nothing back: watch the download to learn whether the image went out.
    bool attempted = false;
    bool downloaded = false;
    struct Restore {
        Entries& entries;
        std::function<bool(CVLDoc&)> download;
        ~Restore() { entries.downloadCompiledScript = std::move(download); }
    } restore{entries, entries.downloadCompiledScript};
    entries.downloadCompiledScript = [&](CVLDoc& script) {
        attempted = true;
        downloaded = restore.download(script);
        return downloaded;
    };
    GetCompilerState().errorCount = 0;
    doc->CompileScript();

    // Compile errors, or an image that could not be written (nothing went out then).
    if (GetCompilerState().errorCount > 0 || !GetCompilerState().imageNotWritten.empty())
        return kBatchCompileFailed;
    if (downloaded)
        return kBatchDownloaded;
    if (attempted || doc->m_nCompiledOK)
        return kBatchNotDownloaded;
    return kBatchCompileFailed;
}

int CVLApp::ExitInstance() {
    if (m_pScriptTmp)
        m_pScriptTmp->CloseAllDocuments();
    m_pScriptTmp.reset();
    m_pCompileTmp = nullptr;
    if (m_bHooksInstalled) {
        m_bHooksInstalled = false;
        platform::SetSerialPortLookup({});
        platform::SetSerialPortStore({});
    }
    m_pShell = nullptr;
    return 0;
}

// ---- Documents ----

CVLDoc* CVLApp::OpenDocumentFile(const std::string& path) {
    if (!m_pScriptTmp)
        return nullptr;
    if (path.empty())
        return m_pScriptTmp->OpenDocumentFile(std::string());
    // The script changes into its own folder when it opens: a relative name must not depend
    // on that.
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec)
        full = path;
    const std::string fullPath = full.lexically_normal().string();
    // A retrieved script goes by its stored name alone until it is saved, and the recent-file
    // list names it so.
    CVLDoc* open = m_pScriptTmp->FindOpenDocument(fullPath);
    if (!open)
        open = m_pScriptTmp->FindOpenDocument(path);
    if (open) {
        if (!open->Views().empty())
            open->Views().front()->ActivateFrame();
        return open;
    }
    m_bImportKsx = platform::EqualsNoCase(full.extension().string(), ".ksx");
    CVLDoc* doc = m_pScriptTmp->OpenDocumentFile(fullPath);
    m_bImportKsx = false;
    if (doc && doc->AddToRecentFiles())
        AddRecentFile(doc->GetPathName());
    return doc;
}

void CVLApp::AddRecentFile(const std::string& path) {
    m_RecentFiles.Add(path);
    RecentFilesEdited();
}

void CVLApp::RemoveRecentFile(const std::string& path) {
    m_RecentFiles.Remove(path);
    RecentFilesEdited();
}

void CVLApp::RecentFilesEdited() {
    platform::ProfileFile profile;
    if (!m_ProfilePath.empty() && LoadProfileForUpdate(profile)) {
        PutRecentFiles(profile);
        // A list that could not be written goes with the next settings write.
        m_bRecentFilesUnsaved = !SaveProfile(profile);
    }
    if (m_pShell)
        m_pShell->RecentFilesChanged();
}

void CVLApp::PutRecentFiles(platform::ProfileFile& profile) const {
    const auto& recent = m_RecentFiles.Entries();
    for (std::size_t i = 0; i < CRecentFileList::kSize; ++i)
        profile.SetString("Recent File List", "File" + std::to_string(i + 1),
                          i < recent.size() ? recent[i] : std::string());
}

CVLDoc* CVLApp::OnFileNew() {
    CVLDoc* doc = OpenDocumentFile(std::string());
    m_wNewDocMode = kNewAskProduct;
    return doc;
}

CVLDoc* CVLApp::OnScriptWizard() {
    m_wNewDocMode = kNewScriptWizard;
    CVLDoc* doc = OnFileNew();
    m_wNewDocMode = kNewAskProduct;
    return doc;
}

CVLDoc* CVLApp::OnUploadScriptFromUnit() {
    // A new script in upload mode, filled from the archive the controller holds.
    m_wNewDocMode = kNewUploadFromUnit;
    CVLDoc* doc = OpenDocumentFile(std::string());
    m_wNewDocMode = kNewAskProduct;
    if (!doc)
        return nullptr;
    // The columns take the retrieved script's widths, or fit it as an opened file's do: not the
    // widths its list was given while still empty.
    doc->m_awColWidths = CVLDoc::kDefaultColWidths;
    if (showlink::RetrieveArchive(*doc) && doc->AddToRecentFiles())
        AddRecentFile(doc->GetPathName());
    doc->UpdateViewTitles();
    // The reading of the retrieved script is over: the status bar goes back to its idle text.
    platform::Ui().SetStatusText(std::string());
    return doc;
}

void CVLApp::CloseDocument(CVLDoc* doc) {
    if (m_pScriptTmp)
        m_pScriptTmp->CloseDocument(doc);
}

CVLDoc* CVLApp::ActiveScript() const {
    if (!m_pShell)
        return nullptr;
    return dynamic_cast<CVLDoc*>(m_pShell->ActiveDocument());
}
