#include "pactwright/core/pactwright_doc.h"

#include "pactwright/core/command_edits.h"
#include "pactwright/core/protocol_writer.h"
#include "platform/english_date.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "platform/safe_copy_check.h"
#include "platform/ui_services.h"
#include "script/dialog_requests.h"
#include "script/protocol_references.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace pactwright {

namespace {

// Reads the whole of the regular file at `path` into `bytes`; answers the message that says
// why it cannot (one box, naming the file and the system's reason; a file larger than a
// protocol file is read is refused by its size), or nothing. A pipe put in the file's place
// cannot block the read.
std::string ReadFileBytes(const std::string& path, std::string& bytes) {
    const auto cannotRead = [&path](const std::string& reason) {
        return "Read Protocol:  Could not read file\n" + path + ": " + reason;
    };
    std::string reason;
    struct stat info {};
    const platform::FileHandle file = platform::OpenRegularFile(path, &reason, &info);
    if (!file.IsOpen())
        return cannotRead(reason);
    if (std::string tooLarge = platform::TooLargeReason(static_cast<std::uintmax_t>(info.st_size),
                                                        CProtocol::kMaxFileSize, "a protocol file");
        !tooLarge.empty())
        return cannotRead(tooLarge);
    try {
        bytes.resize(static_cast<std::size_t>(info.st_size));
    } catch (const std::exception&) {
        return "Not enough memory to allocate File Buffer ( *m_hpbBuffer ).  "
               "Aborting File Operation...";
    }
    int error = 0;
    bytes.resize(platform::ReadFully(file, bytes.data(), bytes.size(), &error));
    if (error)
        return cannotRead(std::strerror(error));
    return {};
}

class WaitCursor {
public:
    WaitCursor() { platform::Ui().BeginWaitCursor(); }
    ~WaitCursor() { End(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void End() {
        if (on_) {
            on_ = false;
            platform::Ui().EndWaitCursor();
        }
    }

private:
    bool on_ = true;
};

// Holds back the plain boxes (OK only) shown while it is installed, so that a file with many
// parameters the reader cannot make sense of gives one box that lists them all instead of one
// box after another. Everything else goes on to the services it replaced.
class HeldBackBoxes : public platform::ForwardingUi {
public:
    HeldBackBoxes() : ForwardingUi(platform::Ui()), previous_(platform::SetUi(this)) {}
    ~HeldBackBoxes() override { Restore(); }
    HeldBackBoxes(const HeldBackBoxes&) = delete;
    HeldBackBoxes& operator=(const HeldBackBoxes&) = delete;

    platform::MsgResult MessageBox(const platform::MessageBoxRequest& request) override {
        if (request.buttons != platform::MsgButtons::Ok)
            return Next().MessageBox(request);
        texts_.push_back(request.text);
        return platform::MsgResult::Ok;
    }

    // Puts the replaced services back; then ShowHeldBack shows what was held back.
    void Restore() {
        if (installed_) {
            installed_ = false;
            platform::SetUi(previous_);
        }
    }

    // One box: a single text as it was; several one after another, with a first line that
    // the previous text shares given once, at most kListed lines.
    void ShowHeldBack() {
        Restore();
        if (texts_.empty())
            return;
        if (texts_.size() == 1) {
            platform::ShowMessage(texts_.front());
            texts_.clear();
            return;
        }
        std::vector<std::string> lines;
        std::string head;
        for (const std::string& text : texts_) {
            const std::size_t cut = text.find('\n');
            if (cut == std::string::npos) {
                lines.push_back(text);
                head.clear();
                continue;
            }
            if (head.empty() || text.compare(0, cut, head) != 0) {
                head = text.substr(0, cut);
                lines.push_back(head);
            }
            lines.push_back(text.substr(cut + 1));
        }
        texts_.clear();
        constexpr std::size_t kListed = 30;
        std::string box;
        for (std::size_t i = 0; i < lines.size() && i < kListed; ++i)
            box += (i ? "\n" : "") + lines[i];
        if (lines.size() > kListed)
            box += "\n... and " + std::to_string(lines.size() - kListed) + " more.";
        platform::ShowMessage(box);
    }

private:
    platform::UiServices* previous_;
    bool installed_ = true;
    std::vector<std::string> texts_;
};

} // namespace

CPactwrightDoc::CPactwrightDoc() {
    protocol_.SetReading(ProtocolReading::Lenient);
}

bool CPactwrightDoc::OnNewDocument() {
    if (!platform::Document::OnNewDocument())
        return false;
    CProtocol& p = protocol_;
    p.m_strPath = "MyProtocol.pcl";
    p.m_strVersion = "Your Revision Number";
    p.m_strDate = platform::EnglishDateNow("%A, %B %d, %Y");
    p.m_strDescription = "Name of Protocol as it will appear in Velmora";
    p.m_strLocation = "Local";
    p.m_strAuthor = "Your Name";
    p.m_strMaker = "Brand";
    p.m_strModel = "Specific Model Number";
    p.m_strSupported = "5.00";
    p.m_strInterface = "Serial";
    p.m_strType = "Video Switcher, for example";
    p.m_strDataBits = "8";
    p.m_strStopBits = "1";
    p.m_strParity = "N";
    p.m_strBaudRate = "9600";
    p.m_strProtocol = "Custom";
    p.m_strBrevantType.clear();
    p.m_strAddress.clear();
    p.m_poCmndList.clear();
    haveFile_ = false;
    comments_.Clear();
    try {
        p.m_poCmndList.push_back(MakeMessageOutCommand());
    } catch (const std::bad_alloc&) {
        platform::ShowMessage("Failed to create MessageOut command.");
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CPactwrightDoc::OnOpenDocument(const std::string& path) {
    // The file is read once and the protocol is read from its bytes. A file that cannot be
    // read is one box that names it and says why.
    std::string bytes;
    if (const std::string error = ReadFileBytes(path, bytes); !error.empty()) {
        platform::ShowMessage(error);
        return false;
    }
    // A safe copy opened itself reads as the protocol it was made of; a protocol that a save
    // did not finish is told as that, with where its old text is.
    const std::optional<std::size_t> start = platform::ContentsStart(path, bytes);
    if (!start)
        return false;
    bytes.erase(0, *start);
    if (platform::RefusedAsCutOffSave(path, bytes))
        return false;
    // The reader shows its own message.
    if (!protocol_.ReadDevice(path, bytes))
        return false;
    WaitCursor wait;
    HeldBackBoxes boxes;
    const bool loaded = protocol_.LoadCommands(bytes);
    wait.End();
    boxes.ShowHeldBack();
    if (!loaded) {
        platform::ShowMessage("File " + path + " could not be read successfully!");
        return false;
    }
    try {
        fileModelText_ = WriteProtocolText(protocol_);
        comments_ = ProtocolComments::Read(bytes, protocol_);
        fileBytes_ = std::move(bytes);
        haveFile_ = true;
    } catch (const std::bad_alloc&) {
        haveFile_ = false; // a save then writes the protocol afresh
        comments_.Clear();
    }
    SetModifiedFlag(false);
    SetPathName(path);
    if (onPathChosen)
        onPathChosen(path);
    return true;
}

void CPactwrightDoc::OnOpenedFromCopy() {
    // A copy renamed by hand offers no file: it keeps its own name.
    if (!RecoveredFor().empty())
        protocol_.m_strPath = RecoveredFor();
}

bool CPactwrightDoc::OnSaveDocument(const std::string& path) {
    for (const EmptyLineGap& gap : FindEmptyLineGaps(protocol_)) {
        const std::string line = (gap.param ? "Param" : "Byte") + std::to_string(gap.line);
        const std::string text =
            "In the command \"" + gap.command->m_strName + "\", " + line +
            " is empty while a later one is not.\nVelmora stops reading at an empty " +
            (gap.param ? "Param" : "Byte") + ", so " + line +
            " and every one after it will be lost when Velmora reads the file.\n\n"
            "Save anyway?";
        if (platform::ShowMessage(text, platform::MsgButtons::OkCancel,
                                  platform::MsgIcon::Exclamation) != platform::MsgResult::Ok)
            return false;
    }

    if (!ConfirmMissingLines())
        return false;

    WaitCursor wait;
    std::string text;        // the writer's text of the protocol
    std::string commented;   // the same with the file's comment lines
    ProtocolComments placed; // those comment lines where the text has them
    bool unedited = false;
    try {
        text = WriteProtocolText(protocol_);
        // Unedited, the file is written as it was read: the writer's text would drop what the
        // model does not hold (unknown keys) and change key order, case and line ends.
        unedited = haveFile_ && text == fileModelText_;
        if (!unedited && !comments_.Empty()) {
            placed = comments_.PlacedIn(protocol_);
            commented = WriteProtocolText(protocol_, &placed);
        }
    } catch (const std::bad_alloc&) {
        wait.End();
        platform::ShowMessage("File " + path + " could not be written to memory successfully!");
        return false;
    }
    const std::string_view written = unedited          ? std::string_view(fileBytes_)
                                     : !placed.Empty() ? std::string_view(commented)
                                                       : std::string_view(text);
    const platform::SaveOutcome saved = SaveContents(path, written);
    if (saved.Declined())
        return false;
    if (!saved.Ok()) {
        wait.End();
        const std::string reason = "\n" + saved.where + ": " + saved.reason;
        if (saved.result == platform::ReplaceResult::WriteFailed)
            platform::ShowMessage(
                "File " + path + " could not be written to successfully!" + reason +
                (saved.MayBeFull() ? "\n\nThe Drive could be full.  Try another Drive!" : ""));
        else
            platform::ShowMessage("File " + path + " could not be opened for writing!" + reason);
        return false;
    }
    if (!unedited) {
        try {
            fileBytes_ = written;
            fileModelText_ = std::move(text);
            comments_ = std::move(placed);
            haveFile_ = true;
        } catch (const std::bad_alloc&) {
            haveFile_ = false;
            comments_.Clear();
        }
    }
    wait.End();
    SetModifiedFlag(false);
    return true;
}

void CPactwrightDoc::RemoveCommand(std::size_t index) {
    auto& list = protocol_.m_poCmndList;
    if (index >= list.size())
        return;
    comments_.Forget(list[index].get());
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

CommandComments CPactwrightDoc::CommentsOf(std::size_t index) const {
    const auto& list = protocol_.m_poCmndList;
    return index < list.size() ? comments_.Of(*list[index]) : CommandComments();
}

CCmnd* CPactwrightDoc::AppendCommand(std::unique_ptr<CCmnd> command, CommandComments comments) {
    command->m_strName = FreeCommandName(protocol_, command->m_strName);
    CCmnd* added = command.get();
    protocol_.m_poCmndList.push_back(std::move(command));
    comments_.Give(*added, std::move(comments));
    return added;
}

bool CPactwrightDoc::ConfirmMissingLines() const {
    std::string lines;
    for (const auto& command : protocol_.m_poCmndList)
        for (const MissingLineReference& line : FindMissingLineReferences(*command))
            lines += "In the command \"" + command->m_strName + "\", the " + line.where +
                     " refers to " + MissingLineName(line) + ", but the command has " +
                     LineCountText(*command, line.param) + ".\n";
    if (lines.empty())
        return true;
    const std::string text = lines +
                             "Velmora sends nothing for a line the command does not have, so it "
                             "refuses to compile an event that uses such a command.\n\n"
                             "Save anyway?";
    return platform::ShowMessage(text, platform::MsgButtons::OkCancel,
                                 platform::MsgIcon::Exclamation) == platform::MsgResult::Ok;
}

std::string CPactwrightDoc::ProposedSaveName() const {
    if (!GetPathName().empty())
        return GetPathName();
    // Opened from a kept copy: the file the copy was made for, where it is.
    if (!RecoveredFor().empty())
        return RecoveredFor();
    // The File Name row says what the protocol is to be called; only its name counts, the
    // folder is where Velmora reads the user's own protocols.
    std::string name =
        std::filesystem::path(platform::ToForwardSlashes(protocol_.m_strPath)).filename().string();
    if (name.empty()) {
        name = GetTitle().substr(0, 8);
        const std::size_t cut = name.find_first_of(" #%;/\\");
        if (cut != std::string::npos)
            name.resize(cut);
    }
    if (newFileFolder.empty() || name.empty())
        return name;
    return (std::filesystem::path(newFileFolder) / name).string();
}

bool CPactwrightDoc::PromptSaveFileName(std::string& name) {
    CSaveAsDlg dialog;
    dialog.title = "File Save As";
    dialog.filter = "Protocol files (*.pcl)";
    dialog.defaultExtension = ".pcl";
    dialog.path = name;
    if (GetPathName().empty())
        dialog.TellOlderContents(*this);
    if (!platform::Ui().RunDialog(dialog) || dialog.path.empty())
        return false;
    dialog.NoteAgreement(*this);
    name = dialog.path;
    return true;
}

bool CPactwrightDoc::DoSave(const std::string& name, bool replace) {
    const SinceCopyCommand command(*this);
    std::string path = name;
    if (path.empty()) {
        path = ProposedSaveName();
        if (!PromptSaveFileName(path))
            return false;
    }
    // A failed save leaves whatever file had the name untouched: nothing is deleted here.
    if (!OnSaveDocument(path))
        return false;
    if (replace) {
        // The File Name row shows where the protocol now is.
        protocol_.m_strPath = path;
        SetPathName(path);
        if (onPathChosen)
            onPathChosen(path);
        UpdateAllViews(nullptr);
    }
    return true;
}

bool CPactwrightDoc::OnFileSave() {
    // A read-only file, also for the super-user, goes to Save As.
    if (platform::SavesInPlace(GetPathName()))
        return DoSave(GetPathName(), true);
    return DoSave({}, true);
}

bool CPactwrightDoc::OnFileSaveAs() {
    return DoSave({}, true);
}

} // namespace pactwright
