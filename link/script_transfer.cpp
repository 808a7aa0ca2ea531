/*
 * Sends a compiled show image to the controller and reports each step to the script's compile
 * view. When the comm method setting is 1 the image goes by FTP; otherwise a serial
 * TransferSession carries a fixed sequence: the SMPTE reproducer download, open, firmware check,
 * memory query, bank patch, write request, drain, stream, completion byte, archive offer and
 * close. The checksum helpers treat the image's first little-endian word as the sum of all later
 * bytes, and PatchMemoryBanks keeps that word in step when it rewrites the bank byte.
 */
#include "link/script_transfer.h"

#include "link/controller_protocol.h"
#include "link/ftp_upload.h"
#include "link/log_format.h"
#include "link/serial_link.h"
#include "link/transfer_session.h"
#include "platform/save_name.h"
#include "platform/ui_services.h"

#include <charconv>
#include <optional>
#include <string>
#include <sys/utsname.h>

namespace showlink {

// Bytes 0x34, 0x12 give 0x1234; a one-byte image gives only its low byte.
std::uint16_t StoredChecksum(const std::uint8_t* image, std::size_t length) {
    const unsigned low = length > 0 ? image[0] : 0;
    const unsigned high = length > 1 ? image[1] : 0;
    return static_cast<std::uint16_t>(low | (high << 8));
}

// The sum starts after the two checksum bytes, so an image of two bytes or fewer sums to 0; the
// mask keeps the sum modulo 65536.
std::uint16_t ComputedChecksum(const std::uint8_t* image, std::size_t length) {
    unsigned sum = 0;
    for (std::size_t i = 2; i < length; ++i) {
        sum += image[i];
    }
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

// Integer division truncates: 64 KB gives 8 banks, 32 KB gives 4 and 12 KB gives 1.
int PatchMemoryBanks(std::uint8_t* image, std::size_t length, int memoryKilobytes) {
    const int banks = memoryKilobytes / 8;
    // The word is adjusted by the change of the bank byte, so a second download of the same
    // image keeps it right too.
    const int old = length > kImageBankOffset ? image[kImageBankOffset] : 0;
    image[kImageBankOffset] = static_cast<std::uint8_t>(banks);
    // A negative difference wraps as unsigned, so after the 16-bit cast it still subtracts.
    // Example: word 0x1000, old bank 8, new bank 4 gives 0x0FFC; with old 4 and new 8 it gives
    // 0x1004.
    const auto checksum = static_cast<std::uint16_t>(StoredChecksum(image, length) +
                                                     static_cast<unsigned>(banks - old));
    image[0] = static_cast<std::uint8_t>(checksum & 0xFF);
    image[1] = static_cast<std::uint8_t>(checksum >> 8);
    return banks;
}

namespace {

// Raises the compile-running flag for the stream and lowers it on every path.
class CompileRunning {
public:
    explicit CompileRunning(ScriptLinkHost& script) : script_(script) {
        script_.SetCompileRunning(true);
    }
    // The destructor runs however Stream leaves the block, so the compile view never stays in its
    // streaming state.
    ~CompileRunning() { script_.SetCompileRunning(false); }
    CompileRunning(const CompileRunning&) = delete;
    CompileRunning& operator=(const CompileRunning&) = delete;

private:
    ScriptLinkHost& script_;
};

// Parses the kernel release from uname; "5.15.0" gives major 5 and minor 15. A failed uname, or a
// release with no number, leaves both at 0.
std::string DriverLine() {
    utsname name{};
    int major = 0;
    int minor = 0;
    if (::uname(&name) == 0) {
        const char* p = name.release;
        const char* end = p + std::char_traits<char>::length(p);
        auto r = std::from_chars(p, end, major);
        if (r.ptr < end && *r.ptr == '.') {
            std::from_chars(r.ptr + 1, end, minor);
        }
    }
    // A minor of 95 or more prints without a dot (minor 98 gives "Windows98"); otherwise both
    // numbers print, as "Windows 5.15".
    if (minor >= 95) {
        return Format("  Negotiating Windows%d Serial Device Driver", minor);
    }
    return Format("  Negotiating Windows %d.%d Serial Device Driver", major, minor);
}

} // namespace

bool DownloadCompiledScript(ScriptLinkHost& script, AppServices& app) {
    const CommSettings settings = app.Settings();
    const std::string scriptName = script.GetScriptName();
    // The three helpers capture the settings copy: verbose lines appear only with the verbose
    // setting, and pop-ups are suppressed by noCompilerPopups.
    auto log = [&](const std::string& text, LogColour colour = LogColour::Default) {
        script.PostCompileMessage(text, colour);
    };
    auto verbose = [&](const std::string& text) {
        if (settings.verbose) {
            log(text);
        }
    };
    auto box = [&](const std::string& text) {
        if (!settings.noCompilerPopups) {
            platform::ShowMessage(text);
        }
    };

    if (script.ImageBuffer() == nullptr) {
        log("Error: No compiled image to download", LogColour::Red);
        return false;
    }
    // The FTP result is returned as it is. That path skips the firmware check and the bank patch,
    // and it sends the image under the script name plus ".dat".
    if (settings.commMethod == 1) {
        return UploadByFtp(app.Devices(), settings.ethernetDevice, scriptName + ".dat",
                           script.ImageBuffer(), script.ImageLength(),
                           [&](const std::string& text, LogColour colour) { log(text, colour); });
    }

    // The reset is needed at step 135: if the reply cannot be parsed, the version stays 0.0, and
    // any non-zero requirement then stops the download.
    script.SetFirmwareVersion(0.0);
    TransferSession session(settings, log, "  ", settings.serialTimeout);
    log("");
    verbose(DriverLine());
    session.AnnounceOpening();
    session.AnnounceSettings();

    // Any answer other than Yes asks for a partial configuration. The reproducer download must
    // answer 2, or the show image is not sent.
    if (script.UsesSmpte()) {
        const bool full =
            platform::ShowMessage("Do you wish to download SMPTE configuration?",
                                  platform::MsgButtons::YesNo,
                                  platform::MsgIcon::Question) == platform::MsgResult::Yes;
        if (script.DownloadReproducerSystem(full) != 2) {
            // Its own lines say what failed; this one says the show image was not sent either.
            log("       Download Terminated!", LogColour::Red);
            return false;
        }
    }

    if (!session.Open(script.UnitAddress())) {
        return false;
    }
    const std::optional<std::string> versionLine = session.RequestFirmware();
    if (!versionLine || versionLine->size() < 4) {
        return false;
    }
    double version = script.FirmwareVersion();
    if (ParseFirmwareVersion(*versionLine, version)) {
        script.SetFirmwareVersion(version);
    }
    const FirmwareRequirement required = script.RequiredFirmware();
    // For example, firmware 5.5 against a requirement of 5.61 logs the requiring command and stops
    // before anything is written.
    if (script.FirmwareVersion() < required.version) {
        log(Format("Error: [%s]", required.commandName.c_str()), LogColour::Red);
        log(Format(
                required.externalCommand
                    ? "       This external command or protocol requires Firmware [V%s] and above"
                    : "       This internal command requires Firmware [V%s] and above",
                required.versionText.c_str()),
            LogColour::Red);
        log("       Download Terminated!", LogColour::Red);
        return false;
    }
    session.Verbose("Version Bytes Returned [" + HexBytes(*versionLine) + "]");

    const int memoryKb = session.RequestMemory();
    if (memoryKb < 0) {
        return false;
    }
    std::uint8_t* image = script.ImageBuffer();
    const std::uint16_t length = script.ImageLength();
    // After patching, only the two word bytes are needed to read the checksum, hence the length 2
    // at step 162.
    session.Verbose(Format("Show Control Unit has %4x checksum before EEbanks accounted",
                           StoredChecksum(image, length)));
    const int banks = PatchMemoryBanks(image, length, memoryKb);
    session.Verbose(Format("Show Control Unit has %x checksum after EEbanks accounted",
                           StoredChecksum(image, 2)));
    // Example: 32 KB gives 32768 bytes. The image length is 16-bit, at most 65535, so a 64 KB unit
    // always has room.
    const std::int32_t memoryBytes = memoryKb * 1024;
    script.SetMemorySize(memoryBytes);
    session.Verbose(
        Format("Show Control Unit has a %dK EEPROM, which is %i 8K banks", memoryKb, banks));
    session.Verbose(Format("Compiled script: %u.  Space available: %ld",
                           static_cast<unsigned>(length), static_cast<long>(memoryBytes)));
    if (length > memoryBytes) {
        log("Error: Compiled script is larger than the space available");
        return false;
    }

    if (!session.RequestWrite(length)) {
        return false;
    }
    // Stale input is discarded before the stream, so the completion read sees only the reply to
    // this write.
    session.Link().Drain();
    bool sent = false;
    {
        // The scope ends the streaming state before the completion wait begins.
        CompileRunning running(script);
        sent = session.Stream(image, length);
    }
    if (!sent) {
        return false;
    }

    // A negative result is a failed read. The callback shows its text both as a red line and as a
    // pop-up.
    const int completion = session.ReadCompletion([&](const std::string& text) {
        log("Error: " + text, LogColour::Red);
        box(text);
    });
    if (completion < 0) {
        return false;
    }
    bool downloaded = false;
    // A NAK returns at once, so no archive offer is made.
    if (completion == kNak) {
        log("Error: Download Failed, NACKed by Show Control Unit!", LogColour::Red);
        box("Download Failed, NACKed by Show Control Unit!");
        return false;
    }
    if (completion == kAck) {
        downloaded = true;
        log(Format("%s.DAT successfully downloaded!", scriptName.c_str()));
        log("Download Successful! Don't forget to save backup copies of your KSF and unique, "
            "user created PCL files!!!",
            LogColour::Blue);
        box("Download Successful!\n\nDon't forget to save backup copies of your KSF and unique, "
            "user created PCL files!!!");
        if (!settings.noArchiveOffer && script.CanStoreArchive()) {
            // The archive goes under the script's name, which older contents than that file's
            // no longer own: the offer says what they are, as Save does.
            // Such contents are stored only on a Yes: No is the default, and Escape answers it.
            const std::string newer = script.NewerFile();
            const auto store = platform::ShowMessage(
                newer.empty()
                    ? Format("Download Successful!\n\nDo you want to compress and store %s.KSF "
                             "as well?",
                             scriptName.c_str())
                    : "Download Successful!\n\nDo you want to compress and store " +
                          platform::ContentsFromCopyText(newer) + " as well?\n" +
                          script.NewerFileText(),
                platform::MsgButtons::YesNo, platform::MsgIcon::Question, newer.empty() ? 0 : 1);
            if (store == platform::MsgResult::Yes) {
                // The archive goes over the link that is still open, before the Close below.
                script.StoreArchive(session.Link());
            } else {
                const char* reminder = "Don't forget to save backup copies of your KSF and "
                                       "unique, user-created PCL files.";
                log(reminder);
                box(reminder);
            }
        }
    } else {
        log("Error: Download Failed, Unknown Response from Show Control Unit!", LogColour::Red);
        box("Download Failed, Unknown Response from Show Control Unit!");
    }
    // Reached after an ACK or an unknown reply; only an ACK makes the result true.
    session.Close();
    return downloaded;
}

} // namespace showlink
