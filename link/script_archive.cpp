/*
 * Stores a compressed copy of the script text in the show controller's EEPROM after its compiled
 * image, and reads it back into a document. StoreArchive writes the script into the document's
 * file buffer and packs it. It checks that the packed bytes plus a fixed header fit beside the
 * image, asks the controller to accept that many bytes, streams header and data, and then waits
 * for a completion byte. RetrieveArchive opens a TransferSession and checks firmware and memory.
 * It reads the total, the header and the packed bytes with a running checksum, unpacks them and
 * has the document read the script. Both paths share the header layout, the 16-bit byte-sum
 * checksum and ArchiveLog.
 */
#include "link/script_archive.h"

#include "compiler/compiler_state.h"
#include "compiler/diagnostics.h"
#include "link/comm_dialog.h"
#include "link/controller_protocol.h"
#include "link/delay_ticks.h"
#include "link/log_format.h"
#include "link/lzss_compressor.h"
#include "link/serial_link.h"
#include "link/transfer_session.h"
#include "link/vl_doc_link.h"
#include "platform/doc_template.h"
#include "platform/ui_services.h"
#include "script/app_services.h"
#include "script/download_settings.h"
#include "script/vl_doc.h"

#include <algorithm>
#include <new>

namespace showlink {

namespace {

constexpr std::int32_t kColourGreen = 0x00C800; // (0, 200, 0)

// Shown as a box whenever an allocation throws bad_alloc, whatever the popup setting.
const char* const kFileBufferMemory =
    "Not enough memory to allocate File Buffer ( *m_hpbBuffer ).  Aborting File Construction...";

// The lines and boxes of one archive operation, as the settings of the moment allow them.
class ArchiveLog {
public:
    // Holds a reference, so the settings must outlive the log; both callers declare a local
    // CommSettings before it.
    explicit ArchiveLog(const CommSettings& settings) : settings_(settings) {}

    // Every line goes to the compile messages whatever the settings are.
    void Line(const std::string& text, std::int32_t colour = kColourDefault) const {
        ::PostCompileMessage(text, colour);
    }
    // Posted only when the verbose setting is on.
    void Verbose(const std::string& text, std::int32_t colour = kColourDefault) const {
        if (settings_.verbose) {
            Line(text, colour);
        }
    }
    // Boxes are skipped when compiler popups are turned off; lines are not.
    void Box(const std::string& text) const {
        if (!settings_.noCompilerPopups) {
            platform::ShowMessage(text);
        }
    }
    // A red line and the same text as a box.
    void Failure(const std::string& text) const {
        Line(text, kColourRed);
        Box(text);
    }
    // The reporter ignores the settings: each protocol error becomes a red compile line even when
    // verbose is off.
    ReplyReporter Reporter() const {
        return [](const std::string& text) { ::PostCompileMessage(text, kColourRed); };
    }

private:
    const CommSettings& settings_;
};

// Little-endian: 0x1234 is stored as 0x34 and then 0x12; GetWord reads it back the same way.
void PutWord(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t GetWord(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// ASCII control codes below the blank, plus DEL.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

// The low 16 bits of the plain byte sum; for example, {0xFF, 0xFF, 0x03} gives 0x0201. Unsigned
// wrap-around leaves these 16 bits unchanged, so the per-byte masking in RetrieveArchive gives the
// same value.
std::uint16_t ArchiveChecksum(const std::uint8_t* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::array<std::uint8_t, kArchiveHeaderSize>
MakeArchiveHeader(const std::vector<std::uint8_t>& packed, const std::string& scriptName) {
    // Zero-filled, so the unused tail of the name field holds zero bytes.
    std::array<std::uint8_t, kArchiveHeaderSize> header{};
    // The layout is: bytes 0-1 the checksum and 2-3 the packed length, both little-endian; byte 4
    // the version, 5 the mode, 6 the name field's size; the name starts at byte 7.
    PutWord(&header[0], ArchiveChecksum(packed.data(), packed.size()));
    // Only the low 16 bits of the length are kept.
    PutWord(&header[2], static_cast<std::uint16_t>(packed.size()));
    header[4] = kArchiveVersion;
    header[5] = kArchiveMode;
    // Byte 6 always holds the field size, not the length of the actual name.
    header[6] = static_cast<std::uint8_t>(kArchiveNameField);
    const std::string name = scriptName + ".KSF";
    // The name plus ".KSF", cut to kArchiveNameField bytes; for example, "SHOW" is stored as
    // "SHOW.KSF" followed by zeros.
    std::copy_n(name.begin(), std::min(name.size(), kArchiveNameField), header.begin() + 7);
    return header;
}

ArchiveHeader ReadArchiveHeader(const std::uint8_t* header) {
    ArchiveHeader result;
    result.checksum = GetWord(header);
    result.compressedLength = GetWord(header + 2);
    result.version = header[4];
    result.mode = header[5];
    result.nameLength = header[6];
    // A stored length larger than the field is clamped to the field.
    const std::size_t length = std::min<std::size_t>(result.nameLength, kArchiveNameField);
    for (std::size_t i = 0; i < length; ++i) {
        // Zero bytes are skipped rather than ending the name, so padding anywhere in the field is
        // dropped.
        if (header[7 + i] != 0) {
            result.name.push_back(static_cast<char>(header[7 + i]));
        }
    }
    return result;
}

std::optional<std::vector<std::uint8_t>> PackArchiveText(std::string_view text) {
    // The output is limited to kArchivePackCapacity. A negative count from PackBuffer gives no
    // result; otherwise the vector is trimmed to the packed length.
    std::vector<std::uint8_t> packed(kArchivePackCapacity);
    CYNCompressor compressor;
    const std::ptrdiff_t count =
        compressor.PackBuffer(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                              packed.data(), packed.size());
    if (count < 0) {
        return std::nullopt;
    }
    packed.resize(static_cast<std::size_t>(count));
    return packed;
}

std::optional<std::string> ExpandArchiveText(const std::uint8_t* packed, std::size_t count) {
    // The expanded text is limited to kArchiveExpandCapacity; a negative length gives no result.
    std::vector<std::uint8_t> expanded(kArchiveExpandCapacity);
    CYNCompressor compressor;
    const std::ptrdiff_t length =
        compressor.UnpackBuffer(packed, count, expanded.data(), expanded.size());
    if (length < 0) {
        return std::nullopt;
    }
    return std::string(expanded.begin(), expanded.begin() + length);
}

std::string PlainArchiveFileName(std::string_view storedName) {
    // Keeps only what follows the last slash, backslash or colon, so "C:\SHOWS\MAIN.KSF" becomes
    // "MAIN.KSF"; control characters are then dropped.
    const std::size_t cut = storedName.find_last_of("/\\:");
    if (cut != std::string_view::npos) {
        storedName.remove_prefix(cut + 1);
    }
    std::string name;
    for (char c : storedName) {
        if (!IsControl(static_cast<unsigned char>(c))) {
            name.push_back(c);
        }
    }
    // Only dots and blanks would name the folder itself, or nothing a file system keeps.
    if (name.find_first_not_of(". ") == std::string::npos) {
        // An empty result, such as from a name of control characters only, also gets
        // kRetrievedScriptName.
        return kRetrievedScriptName;
    }
    return name;
}

bool StoreArchive(CVLDoc& doc, CSerialLink& link) {
    // The settings are read once and used for both logging and send pacing.
    const CommSettings settings = doc.Services().Settings();
    const ArchiveLog log(settings);
    platform::WaitCursor wait;
    // The lines go to this script's compile view (the download's, when it called).
    if (CompileMessageSink* view = FindCompileView(doc)) {
        DirectCompileMessages(view);
    }
    const std::string scriptName = doc.GetScriptName();

    bool written = false;
    try {
        // The whole script, sequences 1 through the list's count, goes into the document's file
        // buffer; each exit up to the compression frees that buffer.
        written =
            doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, static_cast<int>(doc.m_poSeqList.size()));
    } catch (const std::bad_alloc&) {
        doc.FreeFileBuffer();
        platform::ShowMessage(kFileBufferMemory);
        return false;
    }
    if (!written) {
        doc.FreeFileBuffer();
        log.Failure("Script could not be archived successfully!");
        return false;
    }
    // The firmware check comes after writing, so the buffer is freed here as well; below
    // kArchiveFirmware nothing is sent.
    if (doc.m_dUnitVersion < kArchiveFirmware) {
        doc.FreeFileBuffer();
        log.Failure("This Show Controller has firmware revision " +
                    FormatFixed(doc.m_dUnitVersion) +
                    ", and the required firmware revision is 5.61 or higher\n\nThe Script could "
                    "not be archived successfully!");
        return false;
    }

    // text is a string_view and is packed before the buffer is freed.
    const std::string_view text = doc.WrittenText();
    log.Line("");
    log.Verbose(
        Format("  Uncompressed Archive size is %lu", static_cast<unsigned long>(text.size())));
    log.Line("Compressing KSF file into PKZIP format.  This may take a moment...", kColourBlue);
    std::optional<std::vector<std::uint8_t>> packed;
    try {
        packed = PackArchiveText(text);
    } catch (const std::bad_alloc&) {
        doc.FreeFileBuffer();
        platform::ShowMessage(kFileBufferMemory);
        return false;
    }
    // Freed right after packing, whether packing succeeded or not; text is not used again.
    doc.FreeFileBuffer();
    if (!packed) {
        // The packed form would not fit its buffer: nothing goes to the controller.
        log.Failure("Script could not be archived successfully!");
        return false;
    }
    log.Line("Compression complete.", kColourBlue);

    // total counts the header together with the packed bytes. space is what the EEPROM holds
    // beyond the compiled image: a 32 768-byte EEPROM with a 20 000-byte image leaves 12 768.
    const auto total = static_cast<long>(packed->size() + kArchiveHeaderSize);
    const long space = static_cast<long>(doc.m_nUnitEepromSize) - doc.m_wImageLength;
    log.Verbose(Format("  Compressed Archive size is %ld", total));
    log.Verbose(Format("  Space available in EEPROM for Archive is %ld", space));
    // The store is refused before any byte goes to the controller.
    if (space < total) {
        log.Line("There is not enough room for the Archive. Script could not be archived "
                 "successfully!",
                 kColourRed);
        log.Box("There is not enough room for the Archive.\n\nScript could not be archived "
                "successfully!");
        return false;
    }

    const auto header = MakeArchiveHeader(*packed, scriptName);
    // The checksum is computed again only for this verbose line; the header already holds the same
    // value.
    log.Verbose(Format("  Checksum to store is %4.4X",
                       static_cast<unsigned>(ArchiveChecksum(packed->data(), packed->size()))));
    log.Verbose("  Requesting Store Archive from Show Control Unit", kColourBlue);

    // Waiting input is drained so that the request's answer is the first byte read.
    link.Drain();
    // The request is the command followed by total's low and high bytes; total 0x2F10 sends
    // {command, 0x10, 0x2F}.
    const int answer = SendAndReadByte(link, kArchiveReplyTimeout, kRequestTries,
                                       {kCmdStoreArchive, static_cast<std::uint8_t>(total & 0xFF),
                                        static_cast<std::uint8_t>((total >> 8) & 0xFF)},
                                       log.Reporter());
    // A negative answer ends the store without a line or box from this function.
    if (answer < 0) {
        return false;
    }
    log.Verbose(Format("  Store Archive Request Byte Returned [%2.2X]", answer));
    if (answer == kNak) {
        log.Line("Error: Store Archive request denied by Show Control Unit", kColourRed);
        return false;
    }
    // Any byte other than ACK or NAK is refused as unknown.
    if (answer != kAck) {
        log.Line("Error: Store Archive received unknown response from Show Control Unit",
                 kColourRed);
        return false;
    }
    log.Verbose("  Store Archive request acknowledged", kColourGreen);
    log.Line("");
    log.Line("Storing Archive in Show Control Unit...", kColourBlue);

    // The header goes unpaced; the pacing counts the packed bytes only.
    if (!SendBulkStream(link, header.data(), header.size(), settings.serialBandwidth, 0) ||
        !SendBulkStream(link, packed->data(), packed->size(), settings.serialBandwidth,
                        settings.serialDelay)) {
        // A failed send in either part ends with a red line and no box.
        log.Line(
            WithDevice(link, "Error: Hardware error transmitting message to Show Control Unit"),
            kColourRed);
        return false;
    }

    // The function waits until the outgoing bytes are sent, and only then reads the completion
    // byte.
    link.WaitUntilSent();
    const int completion = link.ReadByte(kArchiveReplyTimeout);
    // A timeout and a hardware failure come back as separate sentinel values; each gets its own
    // red line and box.
    if (completion == kReplyTimedOut) {
        log.Line(WithDevice(link, "Error: Store Archive Failed, Timed out receiving response from "
                                  "Show Control Unit!"),
                 kColourRed);
        log.Box(WithDevice(
            link, "Store Archive Failed, Timed out receiving response from Show Control Unit!"));
        return false;
    }
    if (completion == kReplyFailed) {
        log.Line(WithDevice(link, "Error: Store Archive Failed, Hardware error receiving response "
                                  "from Show Control Unit"),
                 kColourRed);
        log.Box(WithDevice(
            link,
            "Store Archive Failed, Hardware error receiving response from Show Control Unit"));
        return false;
    }
    log.Verbose(Format("  Store Archive Completion Status Byte Returned [%2.2X]", completion));
    if (completion == kNak) {
        log.Line("Error: Store Archive Failed, NACKed by Show Control Unit!", kColourRed);
        log.Box("Store Archive Failed, NACKed by Show Control Unit!");
        return false;
    }
    // As with the request, only ACK counts as success.
    if (completion != kAck) {
        log.Line("Error: Store Archive Failed, Unknown Response from Show Control Unit!",
                 kColourRed);
        log.Box("Store Archive Failed, Unknown Response from Show Control Unit!");
        return false;
    }
    log.Line(Format("%s.KSF successfully archived!", scriptName.c_str()));
    log.Box("Archive Successfully Stored!  Don't forget to save backup copies of your KSF and "
            "unique, user created PCL files!!!");
    return true;
}

bool RetrieveArchive(CVLDoc& doc) {
    // Only a document created for upload can take a retrieval; any other returns false and shows
    // nothing.
    if (doc.m_nCreatedForUpload != 1) {
        return false;
    }
    // Without a compile view, one is created from the compile template and looked up again; if
    // there is still none, the function returns false.
    CompileMessageSink* view = FindCompileView(doc);
    if (!view) {
        if (platform::ViewTemplate* compileTemplate = doc.Services().CompileTemplate()) {
            compileTemplate->CreateViewFrame(doc);
        }
        view = FindCompileView(doc);
    }
    if (!view) {
        return false;
    }
    DirectCompileMessages(view);
    // Cleared so that only this retrieval's lines are shown.
    view->ClearMessages();
    ::PostCompileMessage("Ready to Retrieve Archive...");

    AppServices& app = doc.Services();
    // Cancelling the method dialog returns true, with no error reported.
    if (!RunCommDialog(app, "Please select method of retrieval", std::string(),
                       CommDialogMode::Retrieve)) {
        return true;
    }
    // The settings are read after the dialog, so they hold the chosen method.
    const CommSettings settings = app.Settings();
    const ArchiveLog log(settings);
    // Session lines map to compile colours: red and blue keep their colour, anything else gets the
    // default; the "  " prefix indents them.
    TransferSession session(
        settings,
        [](const std::string& text, LogColour colour) {
            ::PostCompileMessage(text, colour == LogColour::Red    ? kColourRed
                                       : colour == LogColour::Blue ? kColourBlue
                                                                   : kColourDefault);
        },
        "  ", kArchiveReplyTimeout);
    const ReplyReporter report = session.Reporter();
    session.AnnounceOpening();
    // Each failure from here on returns false without a message from this function, apart from the
    // firmware check.
    if (!session.Open(0)) {
        return false;
    }
    session.AnnounceSettings();
    platform::WaitCursor wait;
    const std::optional<std::string> versionLine = session.RequestFirmware();
    if (!versionLine) {
        return false;
    }
    // The parsed version is written into the document before the check, where StoreArchive later
    // reads it.
    ParseFirmwareVersion(*versionLine, doc.m_dUnitVersion);
    session.Verbose("Version Bytes Returned [" + HexBytes(*versionLine) + "]");
    if (doc.m_dUnitVersion < kArchiveFirmware) {
        log.Failure("Show Controller firmware revision is " + FormatFixed(doc.m_dUnitVersion) +
                    ", but 5.61 or higher is required to archive.");
        return false;
    }

    const int memoryKb = session.RequestMemory();
    if (memoryKb < 0) {
        return false;
    }
    // Kilobytes to bytes; 32 gives 32 768.
    doc.m_nUnitEepromSize = memoryKb * 1024;
    CSerialLink& link = session.Link();
    log.Verbose(Format("  Show Control Unit has a %dK EEPROM", memoryKb));
    log.Verbose(Format("  Total EEPROM size: %ld", static_cast<long>(doc.m_nUnitEepromSize)));

    link.Drain();
    log.Verbose("  Requesting Archive from Show Control Unit");
    // The controller answers the read request with the total as two bytes, low byte first: 0x10
    // and then 0x2F give 0x2F10.
    const int totalLow =
        SendAndReadByte(link, kArchiveReplyTimeout, kRequestTries, {kCmdReadArchive}, report);
    if (totalLow < 0) {
        return false;
    }
    const int totalHigh = ReadReplyByte(link, kArchiveReplyTimeout, report);
    if (totalHigh < 0) {
        return false;
    }
    const int total = totalLow | (totalHigh << 8);
    // A total of zero means no archive is stored: a box, then a red line.
    if (total == 0) {
        log.Box("No Archive stored in this Show Controller!");
        log.Line("No Archive stored in this Show Controller!", kColourRed);
        return false;
    }
    // The total is only logged; the number of bytes read below comes from the header's
    // compressedLength.
    log.Verbose(Format("  The Archive Size is %d", total));

    std::array<std::uint8_t, kArchiveHeaderSize> headerBytes{};
    // The header bytes follow the total, read one at a time; any failed read ends the retrieval.
    for (auto& byte : headerBytes) {
        const int value = ReadReplyByte(link, kArchiveReplyTimeout, report);
        if (value < 0) {
            return false;
        }
        byte = static_cast<std::uint8_t>(value);
    }
    const ArchiveHeader header = ReadArchiveHeader(headerBytes.data());
    log.Verbose(Format("  The Stored Checksum is %4.4X", static_cast<unsigned>(header.checksum)));
    log.Verbose(
        Format("  The Stored Script Length is %d", static_cast<int>(header.compressedLength)));
    log.Verbose(Format("  The Stored Version is [%2.2X]", static_cast<unsigned>(header.version)));
    log.Verbose(Format("  The Stored Mode Byte is [%2.2X]", static_cast<unsigned>(header.mode)));
    log.Verbose(
        Format("  The Stored Script Name Length is %d", static_cast<int>(header.nameLength)));
    log.Verbose(Format("  The Stored File Name is %s", header.name.c_str()));

    log.Line("");
    log.Line("Retrieving Archive from Show Control Unit...", kColourBlue);
    // Pauses 18 ticks, with painting pumped, before the packed bytes are read.
    DelayTicksPumped(18);

    std::vector<std::uint8_t> packed;
    try {
        // If the reservation cannot be allocated, the function shows the buffer message and stops.
        packed.reserve(header.compressedLength);
    } catch (const std::bad_alloc&) {
        platform::ShowMessage(kFileBufferMemory);
        return false;
    }
    // The running sum is masked to 16 bits after each byte, which matches ArchiveChecksum on the
    // store side.
    unsigned sum = 0;
    for (std::size_t i = 0; i < header.compressedLength; ++i) {
        const int value = ReadReplyByte(link, kArchiveReplyTimeout, report);
        if (value < 0) {
            return false;
        }
        packed.push_back(static_cast<std::uint8_t>(value));
        sum = (sum + static_cast<unsigned>(value)) & 0xFFFF;
    }
    // The link closes once all bytes have arrived, before the checksum is compared.
    session.Close();
    log.Line("");

    // A mismatch rejects the archive before any unpacking.
    if (sum != header.checksum) {
        log.Line("This file IS NOT a valid Archive file!", kColourRed);
        log.Box("Retrieval Failed");
        return false;
    }
    log.Verbose("  The Checksum passed validation");
    log.Line("Archive successfully Retrieved", kColourGreen);
    log.Line("");
    log.Verbose(Format("  Compressed Archive size is %lu", static_cast<unsigned long>(total)));
    log.Line("Decompressing KSF file from PKZIP format.  This may take a while.", kColourBlue);
    std::optional<std::string> text;
    try {
        text = ExpandArchiveText(packed.data(), packed.size());
    } catch (const std::bad_alloc&) {
        platform::ShowMessage(kFileBufferMemory);
        return false;
    }

    // The stored name, cut down to a plain file name, is both the name passed to ReadScript and
    // the document's new path.
    const std::string path = PlainArchiveFileName(header.name);
    bool rebuilt = false;
    if (text) {
        // An archive that expands past its buffer is no script: it takes the failure path.
        log.Line("Decompression complete.", kColourBlue);
        log.Verbose(Format("  Decompressed Archive size is %d", static_cast<int>(text->size())));
        try {
            // The expanded text is loaded into the file buffer, and its own copy is released
            // before the script is read.
            doc.LoadFileBuffer(*text);
        } catch (const std::bad_alloc&) {
            platform::ShowMessage(kFileBufferMemory);
            return false;
        }
        text.reset();
        rebuilt = doc.ReadScript(path);
        // The reading is over: its status text goes before any box about the outcome.
        platform::Ui().SetStatusText(std::string());
    }
    // Freed whether the reading succeeded, failed or never ran.
    doc.FreeFileBuffer();
    if (!rebuilt) {
        log.Box("The Script could not be removed from the Archive!");
        log.Line("The Script could not be removed from the Archive!", kColourRed);
        return false;
    }
    // The rebuilt script is marked unmodified, takes the plain file name as its path and is listed
    // among the recent files.
    doc.SetModifiedFlag(false);
    doc.SetPathName(path);
    doc.SetAddToRecentFiles(true);
    doc.UpdateViewTitles();
    platform::ShowMessage("Retrieval Successful");
    return true;
}

} // namespace showlink
