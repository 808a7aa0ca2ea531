/*
 * Uploads one byte buffer to an Ethernet device's FTP server through a library table loaded at run
 * time, and logs each stage through the caller's TransferLog. UploadByFtp checks the device entry,
 * the library and its one-time global start, then checks the device's IP text. It then runs three
 * requests on one easy handle attached to one multi handle: a login-only request, the put of the
 * data under kFtpRemoteName, and a closing QUIT. Perform runs each request in short polls that let
 * the windows repaint. The port is kept in an atomic that FtpPort and SetFtpPort share.
 */
#include "link/ftp_upload.h"

#include "link/ftp_library.h"
#include "link/log_format.h"
#include "platform/ui_services.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>

namespace showlink {

namespace {

// Shared by FtpPort and SetFtpPort; it is atomic, so a read and a swap on different threads each
// see a whole value.
std::atomic<int> g_ftpPort{kFtpDefaultPort};

// The unique_ptr deleters release each handle through the same library table that created it, so
// that table must stay valid while the handle lives.
struct CurlDeleter {
    const FtpLibraryApi* api;
    void operator()(CURL* handle) const { api->easy_cleanup(handle); }
};
struct SlistDeleter {
    const FtpLibraryApi* api;
    void operator()(curl_slist* list) const { api->slist_free_all(list); }
};
struct MultiDeleter {
    const FtpLibraryApi* api;
    void operator()(CURLM* handle) const { api->multi_cleanup(handle); }
};

// One request of the session through the multi interface, polled in short waits so that the
// windows repaint meanwhile (the easy interface's progress calls thin out to about one a
// second while nothing moves). The multi handle keeps the session's connection between
// requests.
CURLcode Perform(const FtpLibraryApi& api, CURLM* multi, CURL* h) {
    // If the handle cannot be attached, the request reports CURLE_FAILED_INIT and is never removed
    // below.
    if (api.multi_add_handle(multi, h) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    // running starts at 1 so the first multi_perform always runs; the library sets it to 0 once
    // the transfer has ended.
    for (int running = 1; running > 0;) {
        if (api.multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        // Each poll waits at most half of kPaintPumpPeriod's count, taken as milliseconds, and
        // then PumpPaintIfDue lets the windows repaint; the poll is skipped once nothing is
        // running.
        if (running > 0 &&
            api.multi_poll(multi, nullptr, 0, int(platform::kPaintPumpPeriod.count() / 2),
                           nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        platform::PumpPaintIfDue();
    }
    int left = 0;
    // The transfer's own result comes from its DONE message and replaces any CURLE_FAILED_INIT set
    // above.
    while (CURLMsg* message = api.multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == h)
            result = message->data.result;
    // Detaching h lets it be set up and attached again for the session's next request.
    api.multi_remove_handle(multi, h);
    return result;
}

// The global start runs once per process under call_once; every later call returns that first
// outcome, so a failed start is not tried again.
bool GlobalInit(const FtpLibraryApi& api) {
    static std::once_flag once;
    static CURLcode code = CURLE_OK;
    std::call_once(once, [&api] { code = api.global_init(CURL_GLOBAL_DEFAULT); });
    return code == CURLE_OK;
}

// Four decimal numbers 0-255 separated by points, nothing else: the address goes into a URL.
bool IsDottedQuad(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (p == end || *p != '.') {
                return false;
            }
            ++p;
        }
        unsigned value = 0;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc() || result.ptr == p || result.ptr - p > 3 || value > 255) {
            return false;
        }
        p = result.ptr;
    }
    return p == end;
}

// Read position over the caller's buffer for the put; offset only grows, and it stops when it
// equals size.
struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset = 0;
};

// Read callback for the upload. It copies at most size*count bytes from the current offset and
// returns 0 once all bytes are sent, which ends the put. For example, 10 000 bytes read in calls
// asking 4 096 each give 4 096, 4 096, 1 808 and then 0.
size_t ReadSource(char* buffer, size_t size, size_t count, void* user) {
    auto* source = static_cast<Source*>(user);
    const std::size_t n = std::min(size * count, source->size - source->offset);
    if (n > 0) {
        std::memcpy(buffer, source->data + source->offset, n);
        source->offset += n;
    }
    return n;
}

// Prefers the detailed text the library wrote into the error buffer; an empty buffer falls back to
// the library's generic text for the code.
std::string ErrorText(const FtpLibraryApi& api, CURLcode code, const char* buffer) {
    return buffer[0] != '\0' ? std::string(buffer) : std::string(api.easy_strerror(code));
}

} // namespace

int FtpPort() {
    return g_ftpPort.load();
}

// Returns the previous port, so a caller can restore it afterwards.
int SetFtpPort(int port) {
    return g_ftpPort.exchange(port);
}

bool UploadByFtp(const CQuenlowList& devices, int deviceIndex, const std::string& localName,
                 const std::uint8_t* data, std::size_t size, const TransferLog& log, int port) {
    // Every failure below logs a line and returns false; only a finished put returns true.
    const CQuenlowOb* device = devices.GetAt(deviceIndex);
    if (device == nullptr) {
        log(Format("ERROR: No Ethernet device %d in the device list", deviceIndex), LogColour::Red);
        return false;
    }
    const char* name = device->m_strName.c_str();
    std::string loadError;
    const FtpLibraryApi* api = FtpLibrary(loadError);
    if (api == nullptr) {
        log(Format("ERROR: The FTP library could not be loaded: %s", loadError.c_str()),
            LogColour::Red);
        return false;
    }
    if (!GlobalInit(*api)) {
        log("ERROR: The FTP library could not be started", LogColour::Red);
        return false;
    }
    std::unique_ptr<CURL, CurlDeleter> curl(api->easy_init(), CurlDeleter{api});
    if (!curl) {
        log("ERROR: The FTP session could not be opened", LogColour::Red);
        return false;
    }
    log("", LogColour::Default);
    log(Format("Opening FTP Connection with %s...", name), LogColour::Default);
    if (!IsDottedQuad(device->m_strIP)) {
        log(Format("ERROR: Invalid IP address \"%s\"", device->m_strIP.c_str()), LogColour::Red);
        return false;
    }

    // Declared after curl, so it is destroyed before the easy handle; Perform has already detached
    // h by then.
    std::unique_ptr<CURLM, MultiDeleter> session(api->multi_init(), MultiDeleter{api});
    if (!session) {
        log("ERROR: The FTP session could not be opened", LogColour::Red);
        return false;
    }
    // Zero-filled, so ErrorText sees an empty message until the library writes one.
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    CURLM* multi = session.get();
    const std::string base = Format("ftp://%s:%d/", device->m_strIP.c_str(), port);
    api->easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    api->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(h, CURLOPT_USERNAME, device->m_strLogin.c_str());
    api->easy_setopt(h, CURLOPT_PASSWORD, device->m_strPassword.c_str());
    // Active mode: the device connects back for the data.
    api->easy_setopt(h, CURLOPT_FTPPORT, "-");
    // The limits are 15 s to connect, 15 000 ms for the device's connection back in active mode,
    // and 30 s for each server answer.
    api->easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 15L);
    api->easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, 15000L);
    api->easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
    // Only ftp is accepted as the protocol for these URLs.
    api->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");

    // Connect and log in without a transfer, so a refused login is told apart from a failed put.
    api->easy_setopt(h, CURLOPT_URL, base.c_str());
    api->easy_setopt(h, CURLOPT_NOBODY, 1L);
    CURLcode code = Perform(*api, multi, h);
    if (code != CURLE_OK) {
        log(Format("ERROR: %s", ErrorText(*api, code, error).c_str()), LogColour::Red);
        return false;
    }
    log(Format("Connected to %s! Downloading %s...", name, localName.c_str()), LogColour::Default);

    Source source{data, size};
    const std::string url = base + kFtpRemoteName;
    // The leading asterisk tells libcurl to ignore a failure of this QUIT command.
    std::unique_ptr<curl_slist, SlistDeleter> quit(api->slist_append(nullptr, "*QUIT"),
                                                   SlistDeleter{api});
    // Cleared so that text from the login request does not stay in the buffer.
    error[0] = '\0';
    api->easy_setopt(h, CURLOPT_URL, url.c_str());
    api->easy_setopt(h, CURLOPT_NOBODY, 0L);
    api->easy_setopt(h, CURLOPT_UPLOAD, 1L);
    // Binary transfer: the bytes go out unchanged.
    api->easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    api->easy_setopt(h, CURLOPT_READFUNCTION, ReadSource);
    api->easy_setopt(h, CURLOPT_READDATA, &source);
    // The declared size makes the library expect exactly size bytes from ReadSource.
    api->easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    code = Perform(*api, multi, h);
    if (code != CURLE_OK) {
        // Only the file and device names are logged here, not the library's error text.
        log(Format("Failed to download %s to %s!", localName.c_str(), name), LogColour::Red);
        return false;
    }
    log(Format("%s was successfully downloaded to %s!", localName.c_str(), name),
        LogColour::Default);
    // The session ends with "quit"; its answer is not waited for.
    error[0] = '\0';
    api->easy_setopt(h, CURLOPT_UPLOAD, 0L);
    api->easy_setopt(h, CURLOPT_NOBODY, 1L);
    api->easy_setopt(h, CURLOPT_URL, base.c_str());
    api->easy_setopt(h, CURLOPT_POSTQUOTE, quit.get());
    // The result is ignored because the put has already succeeded.
    Perform(*api, multi, h);
    // Detached because quit is freed when this function returns, before the easy handle is.
    api->easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
    log("FTP Session Closed.", LogColour::Default);
    return true;
}

} // namespace showlink
