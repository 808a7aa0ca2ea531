/*
 * Adapts a CVLDoc to the ScriptLinkHost interface the download uses. Each accessor reads or writes
 * a field of the document. Messages go to the compile view through the global PostCompileMessage,
 * with the colour mapped to its number. The SMPTE download and the archive calls are handed to the
 * document's services. The firmware requirement and the saved-since state come from the global
 * compiler state. The three free functions hold the document with a CVLDocHold for the whole call
 * and pass it, or a host built on it, to the function of the same name that takes services.
 */
#include "link/vl_doc_link.h"

#include "compiler/compiler_state.h"
#include "compiler/diagnostics.h"
#include "link/comm_dialog.h"
#include "link/serial_link.h"
#include "platform/save_name.h"
#include "script/product.h"
#include "script/vl_doc.h"

namespace showlink {

std::string VLDocLinkHost::GetScriptName() const {
    return doc_.GetScriptName();
}

std::string VLDocLinkHost::ProductName() const {
    // A document with no product gives an empty name.
    return doc_.m_pProduct ? doc_.m_pProduct->m_strName : std::string();
}

std::uint8_t VLDocLinkHost::UnitAddress() const {
    // Only the low byte of m_wAddress is kept: 0x0134 gives 0x34.
    return static_cast<std::uint8_t>(doc_.m_wAddress & 0xFF);
}

std::uint8_t* VLDocLinkHost::ImageBuffer() {
    // Gives null when the buffer holds fewer than kImageBufferSize bytes, so a caller gets a
    // pointer only to a buffer of at least that size.
    return doc_.m_hpbShow.size() >= kImageBufferSize ? doc_.m_hpbShow.data() : nullptr;
}

std::uint16_t VLDocLinkHost::ImageLength() const {
    return doc_.m_wImageLength;
}

void VLDocLinkHost::SetFirmwareVersion(double version) {
    doc_.m_dUnitVersion = version;
}

double VLDocLinkHost::FirmwareVersion() const {
    return doc_.m_dUnitVersion;
}

void VLDocLinkHost::SetMemorySize(std::int32_t bytes) {
    doc_.m_nUnitEepromSize = bytes;
}

bool VLDocLinkHost::UsesSmpte() const {
    return doc_.m_nSmpteUsed != 0;
}

void VLDocLinkHost::SetCompileRunning(bool running) {
    doc_.m_nCompileRunning = running ? 1 : 0;
}

FirmwareRequirement VLDocLinkHost::RequiredFirmware() const {
    const CompilerState& state = GetCompilerState();
    return {state.highestFirmware, state.highestFirmwareText, state.highestFirmwareCommand,
            state.highestFirmwareExternal};
}

void VLDocLinkHost::PostCompileMessage(const std::string& text, LogColour colour) {
    // Red and Blue have their own numbers; every other colour is posted as kColourDefault.
    std::int32_t value = kColourDefault;
    if (colour == LogColour::Red) {
        value = kColourRed;
    } else if (colour == LogColour::Blue) {
        value = kColourBlue;
    }
    ::PostCompileMessage(text, value);
}

int VLDocLinkHost::DownloadReproducerSystem(bool fullConfiguration) {
    // The result of DownloadSmpte is returned unchanged; only the last flag varies with the
    // caller.
    return doc_.Services().DownloadSmpte(doc_, true, true, fullConfiguration);
}

bool VLDocLinkHost::CanStoreArchive() const {
    return doc_.Services().CanStoreArchive();
}

namespace {

// Whether the file the script's contents were kept for has been saved since, as the compile the
// download follows found it; read anew only for a download no compile of this script began.
platform::SinceCopy SinceCopyOf(const CVLDoc& doc) {
    const CompilerState& state = GetCompilerState();
    // The pointer comparison picks the compile's stored state only when the compiler state was
    // recorded for this very document object.
    return state.document == &doc ? state.sinceCopy : doc.RecoveredFileSince();
}

} // namespace

std::string VLDocLinkHost::NewerFile() const {
    // An empty string means the file is not reported as newer.
    return SinceCopyOf(doc_).MayBeNewer() ? doc_.RecoveredFor() : std::string();
}

std::string VLDocLinkHost::NewerFileText() const {
    return platform::SinceCopyText(doc_.RecoveredFor(), SinceCopyOf(doc_));
}

void VLDocLinkHost::StoreArchive(CSerialLink& link) {
    doc_.Services().StoreArchive(doc_, link);
}

bool ChooseCommMethod(CVLDoc& doc, const std::string& message) {
    // The hold is destroyed only on return, so it covers the whole dialog call.
    CVLDocHold hold(doc);
    // A temporary host is built only to reach ProductName for the title suffix.
    return ChooseCommMethod(doc.Services(), message,
                            ProductTitleSuffix(VLDocLinkHost(doc).ProductName()));
}

bool RunCommDialog(CVLDoc& doc, const std::string& message) {
    CVLDocHold hold(doc);
    return RunCommDialog(doc.Services(), message,
                         ProductTitleSuffix(VLDocLinkHost(doc).ProductName()));
}

bool DownloadCompiledScript(CVLDoc& doc) {
    CVLDocHold hold(doc);
    // The host refers to doc and both live only for this call, so the reference cannot outlive the
    // document.
    VLDocLinkHost host(doc);
    return DownloadCompiledScript(host, doc.Services());
}

} // namespace showlink
