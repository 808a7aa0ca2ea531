#include "compiler/compile_main.h"

#include "compiler/compiler_state.h"
#include "compiler/config_compile.h"
#include "compiler/diagnostics.h"
#include "compiler/popup_request.h"
#include "compiler/sequence_compile.h"
#include "compiler/show_image.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "platform/save_name.h"
#include "platform/ui_services.h"
#include "script/doc_list.h"
#include "script/download_settings.h"
#include "script/vl_doc.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace compiler {

namespace {

void ResetForRun(CVLDoc& doc) {
    CompilerState& state = GetCompilerState();
    state.firmwareLimit = kDefaultFirmwareLimit;
    state.highestFirmware = 0.0;
    state.highestFirmwareText.clear();
    state.highestFirmwareCommand.clear();
    state.highestFirmwareExternal = false;
    state.compileView = nullptr;
    state.linkedResources = false;
    state.originalEvents.clear();
    state.originalIndex.clear();
    state.originalIndexed = 0;
    state.document = &doc;
    state.currentSequence = nullptr;
    state.currentEvent = nullptr;
    state.currentCommand = nullptr;
    state.currentSequenceIndex = 0;
    state.currentEventIndex = 0;
    state.message.clear();
    state.expressionsAllowed = false;
    state.missingLines.clear();
    state.imageNotWritten.clear();
    state.sinceCopy = {};
    state.olderRefused = false;
}

// What the run's lines call the script: the contents opened from a kept copy are named as such
// where the file it was made for may hold newer ones.
std::string CompiledName(const CVLDoc& doc) {
    if (GetCompilerState().sinceCopy.MayBeNewer())
        return platform::ContentsFromCopyText(doc.RecoveredFor());
    return doc.GetPathName().empty() ? doc.GetTitle() : doc.GetPathName();
}

void PostBanner(const CVLDoc& doc) {
    if (doc.m_nOptimization) {
        PostCompileMessage(FormatCompileText("Velmora Tarnix Compressing Compiler Version %s",
                                             kCompilerVersionText));
        PostCompileMessage("Optimizing for Size");
    } else {
        PostCompileMessage(FormatCompileText("Velmora Tarnix Incremental Compiler Version %s",
                                             kCompilerVersionText));
        PostCompileMessage("Optimizing for Speed");
    }
    PostCompileMessage("");
    // Contents opened from a copy whose file has been saved since are no longer that file's.
    const std::string name = CompiledName(doc);
    PostCompileMessage(FormatCompileText("Compiling %s...", name.c_str()));
    PostCompileMessage("");
}

void FinishImage(CVLDoc& doc) {
    CompilerState& state = GetCompilerState();
    ShowImageWriter image(state);
    const std::size_t length = image.Length();
    image.PutWord(show_image::kLengthWord, static_cast<std::uint16_t>(length - 2));
    doc.m_wImageLength = static_cast<std::uint16_t>(length);
    image.PutWord(show_image::kChecksum,
                  ImageChecksum(std::span<const std::uint8_t>(state.image.data(), length)));
    if (doc.m_hpbShow.size() >= length)
        std::copy_n(state.image.begin(), length, doc.m_hpbShow.begin());
}

void ShowAbortPopup(const CVLDoc& doc) {
    CPopupDlg popup;
    popup.title = "Compile and Download";
    popup.message = "Compile aborted by user!";
    popup.delayTicks = doc.Services().PopupDelayTicks();
    platform::Ui().RunDialog(popup);
}

void PostLinkedScriptsCaution(const CVLDoc& doc) {
    std::string text = "Caution!  This Script used resource information from the following "
                       "Scripts:\n\n";
    const CDocList& scripts = doc.Services().OpenDocuments();
    for (std::size_t i = 0; i < scripts.GetCount(); ++i) {
        const CVLDoc* other = scripts.GetAt(i);
        if (other && other != &doc)
            text += other->GetTitle() + "\n";
    }
    text += "\nThese scripts need to be downloaded to their respective Show Control Units ";
    text += "in order for this Script to work properly.";
    PostCompileMessage(text, kColourOrange);
    if (!doc.Services().Settings().noCompilerPopups)
        platform::ShowMessage(text, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
}

// The summary follows the count; an image that could not be stored is told as itself, and
// nothing is downloaded after it.
void ReportOutcome(CVLDoc& doc, const std::string& remark) {
    const CompilerState& state = GetCompilerState();
    AppServices& services = doc.Services();
    const bool popups = !services.Settings().noCompilerPopups;
    if (state.errorCount == 0 && !state.imageNotWritten.empty()) {
        // Not the script's fault: the run says what stood in its way, and how it ends.
        const std::string text = "Script Compiled, but its image could not be written (" +
                                 state.imageNotWritten + "), so it was not downloaded.";
        if (popups)
            platform::ShowMessage(remark + text, platform::MsgButtons::Ok,
                                  platform::MsgIcon::Exclamation);
        PostCompileMessage(text, kColourRed);
        return;
    }
    if (state.errorCount > 0) {
        if (popups)
            platform::ShowMessage(
                remark + "Script Compiled with Errors.\nFix the errors and compile again.");
        PostCompileMessage("Script Compiled with Errors.  Fix the errors and compile again.",
                           kColourRed);
        return;
    }
    doc.m_nCompiledOK = 1;
    const std::string text =
        remark + (state.warningCount > 0 ? "Script Compiled Ok, but with Warnings."
                                         : "Script Compiled Successfully");
    const int ports = services.CountComPorts();
    const int devices = static_cast<int>(services.Devices().GetCount());
    if (ports <= 0 && devices <= 0) {
        if (popups)
            platform::ShowMessage(text);
        PostCompileMessage(text, kColourBlue);
        // The port tried and why it failed, so that the user can act on it.
        const std::string why = services.ComPortFailure(services.Settings().serialPort);
        PostCompileMessage("Script not Downloaded, Communications Offline" +
                               (why.empty() ? std::string() : " (" + why + ")"),
                           kColourRed);
        return;
    }
    if (services.ChooseCommMethod(doc, text)) {
        platform::WaitCursor wait;
        services.DownloadCompiledScript(doc);
    } else {
        PostCompileMessage("Script Not Downloaded, User Aborted Download.", kColourOrange);
    }
}

} // namespace

std::string LateNightRemark(int hour, int second) {
    if (hour < 1 || hour > 4)
        return {};
    switch (second) {
    case 4:
        return "Do you have any idea what time it is?\nYou should be sleeping right now!\n\n";
    case 9:
        return "If I had known you were going to stay up this late, I would have brought more "
               "Twinkies and Jolt Cola!\n\n";
    case 12:
        return "I hope you're getting paid well for staying up this late!\n\n";
    case 13:
        return "Maybe you wouldn't be here so late if you could program worth a darn!\n\n";
    case 27:
        return "Do you always program shows this late?\nLet me guess - you have an opening in a "
               "few hours!\n\n";
    case 32:
        return "I think you need more coffee or you're going\nto be face down on the keyboard "
               "soon!\n\n";
    case 35:
        return "Why are you working so late? After all, what's the \nworst thing that could "
               "happen if this isn't working by today? \n...Oh.\n\n";
    case 40:
        return "This would be working by now if they hadn't lied to you about the serial "
               "protocol, right?\n\n";
    case 45:
        return "Usually people up this late are on the Internet.\nGo ahead, I'll wait here.\n\n";
    case 56:
        return "Go to bed.  I'm getting sick of looking at your tired mug!\n\n";
    case 58:
        return "What the heck are you doing up?  It's not like you have a deadline!\n\n";
    default:
        return {};
    }
}

namespace {

// The script's file: the one it was opened from or saved as, or for contents opened from a kept
// copy the file that copy was made for, whose image they compile to.
const std::string& ScriptFile(const CVLDoc& doc) {
    return doc.GetPathName().empty() ? doc.RecoveredFor() : doc.GetPathName();
}

} // namespace

std::filesystem::path ImageFilePath(const CVLDoc& doc) {
    const std::string file = doc.GetScriptName() + ".DAT";
    const std::string& path = ScriptFile(doc);
    if (path.empty())
        return std::filesystem::path(file);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::filesystem::path(file) : folder / file;
}

bool IsScriptFile(const CVLDoc& doc, const std::filesystem::path& image) {
    const std::string& script = ScriptFile(doc);
    if (script.empty())
        return false;
    std::error_code ec;
    if (std::filesystem::equivalent(script, image, ec))
        return true;
    // A script copied to a case-blind volume later meets its image there: refuse the name too.
    const auto full = [](const std::filesystem::path& path) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        return (error ? path : absolute).lexically_normal().string();
    };
    return platform::EqualsNoCase(full(script), full(image));
}

bool WriteImageFile(const std::filesystem::path& path, const unsigned char* data,
                    std::size_t length, std::string* reason) {
    const platform::SaveOutcome saved = platform::SaveFile(
        path.string(), std::string_view(reinterpret_cast<const char*>(data), length));
    // Through a link, the reason names the file or folder behind it that refused.
    if (!saved.Ok() && reason)
        *reason = (saved.where == path.string() ? "" : saved.where + ": ") + saved.reason;
    return saved.Ok();
}

void CompileMain(CVLDoc& doc) {
    CompilerState& state = GetCompilerState();
    ResetForRun(doc);

    state.compileView = FindCompileView(doc);
    doc.CloseCompileErrorDialog();
    if (state.compileView)
        state.compileView->ClearMessages();
    platform::Ui().BeginWaitCursor();

    // Whether the file a kept copy was made for holds newer contents is read once, before
    // anything: the banner, the question, the image, the download and the archive offer all go
    // by this answer.
    state.sinceCopy = doc.RecoveredFileSince();
    PostBanner(doc);

    // A definition file the script needs that could not be read (another program holds it, or
    // a save of it did not finish) has been told, with why: the run stops there, rather than
    // count every event that uses it as an error of the script's.
    if (const std::string unread = doc.Services().ReadDefinitionsFor(doc); !unread.empty()) {
        PostCompileMessage(unread + " could not be read: the script was not compiled.", kColourRed);
        platform::Ui().EndWaitCursor();
        return;
    }
    // Older contents than their file's may be, or nobody can tell, go out as that file's image
    // only when the user says so: asked here, once, before the image is made.
    if (state.sinceCopy.MayBeNewer()) {
        const std::string imageName = doc.GetScriptName() + ".DAT";
        state.olderRefused = !platform::ConfirmOverNewer(
            doc.RecoveredFor(), state.sinceCopy,
            "Do you want to write " + imageName + " from these older contents and download it?",
            imageName + " is not written from these older contents, and nothing is downloaded.");
    }

    PostCompileMessage("Compiling Configuration...");
    state.errorCount = 0;
    state.warningCount = 0;
    state.bytesSaved = 0;
    ShowImageWriter(state).Clear();
    const bool imageHoldsTables = CompileConfiguration(doc);

    PostCompileMessage("");
    PostCompileMessage("Compiling Sequences...");
    doc.m_nCompileRunning = 1;
    doc.m_nAbortRequested = 0;
    const bool forSize = doc.m_nOptimization != 0;
    // Without the tables (too many sequences, already reported) there is nothing to compile
    // into; the run still ends with its summary.
    const std::size_t sequenceCount = imageHoldsTables ? doc.m_poSeqList.size() : 0;
    for (std::size_t i = 0; i < sequenceCount && !doc.m_nAbortRequested; ++i) {
        state.currentSequenceIndex = static_cast<int>(i);
        if (forSize)
            CompileSequenceForSize(doc);
        else
            CompileSequenceForSpeed(doc);
        platform::Ui().PumpMessages();
    }
    if (forSize && !doc.m_nAbortRequested)
        PostCompileMessage(
            FormatCompileText("Number of bytes saved by compiling for size: %u", state.bytesSaved));

    doc.m_nCompileRunning = 0;
    if (doc.m_nAbortRequested) {
        doc.m_nAbortRequested = 0;
        ShowAbortPopup(doc);
        platform::Ui().EndWaitCursor();
        return;
    }

    FinishImage(doc);
    if (doc.m_nMessages)
        PostCompileMessage(FormatCompileText("     Compiled script size: %u.",
                                             static_cast<unsigned>(doc.m_wImageLength)));

    if (state.errorCount == 0) {
        const std::string name = doc.GetScriptName();
        const std::filesystem::path imageFile = ImageFilePath(doc);
        // A write that fails is told as itself, in the window as from the command line: the
        // script compiled; what stood in the image's way is no error of the script's.
        const auto notWritten = [&](std::string why) { state.imageNotWritten = std::move(why); };
        if (state.olderRefused) {
            // Older contents than their file's: its image stays the newer contents' own.
            notWritten(imageFile.string() + ": " +
                       platform::SinceCopyFact(doc.RecoveredFor(), state.sinceCopy));
        } else if (IsScriptFile(doc, imageFile)) {
            // The image would replace the script itself: the run fails and the script stays.
            PostCompileMessage(FormatCompileText("Unable to write %s.DAT", name.c_str()),
                               kColourRed);
            notWritten(imageFile.string() + ": the image would replace the script");
        } else if (std::string reason;
                   WriteImageFile(imageFile, state.image.data(),
                                  static_cast<std::size_t>(state.imageLength), &reason)) {
            if (doc.GetPathName().empty()) {
                // A script never saved has no folder of its own: the image went into the
                // current one, which the line names.
                std::error_code ec;
                const std::filesystem::path shown = std::filesystem::absolute(imageFile, ec);
                PostCompileMessage("Writing " + (ec ? imageFile : shown).string());
            } else {
                PostCompileMessage(FormatCompileText("Writing %s.DAT", name.c_str()));
            }
        } else {
            // The run failed to store the image: what the unit would get is not what the folder
            // holds, so nothing is downloaded.
            std::error_code ec;
            const std::filesystem::path shown = std::filesystem::absolute(imageFile, ec);
            PostCompileMessage(
                "Unable to write " + (ec ? imageFile : shown).string() + ": " + reason, kColourRed);
            notWritten((ec ? imageFile : shown).string() + ": " + reason);
        }
        if (state.linkedResources && state.errorCount == 0 && state.imageNotWritten.empty())
            PostLinkedScriptsCaution(doc);
    }

    platform::Ui().EndWaitCursor();
    PostCompileMessage("");
    // The contents as the banner named them, the title of a file's own.
    std::string compiled = doc.GetTitle();
    if (state.sinceCopy.MayBeNewer()) {
        compiled = CompiledName(doc);
        compiled.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(compiled[0])));
    }
    PostCompileMessage(FormatCompileText("%s compiled with %u Error(s), %u Warning(s)",
                                         compiled.c_str(), state.errorCount, state.warningCount));
    const LocalClockTime now = doc.Services().LocalTime();
    ReportOutcome(doc, LateNightRemark(now.hour, now.second));
}

} // namespace compiler
