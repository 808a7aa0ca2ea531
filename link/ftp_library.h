// The FTP transfer library, opened when the first upload needs it rather than when the program
// starts: it brings a long tail of shared libraries (TLS, LDAP, Kerberos, SSH, HTTP/2...) that
// nothing else uses, and loading them is a good part of a start-up. Only its header is compiled
// in.
#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

namespace showlink {

// The library file opened by FtpLibrary.
inline constexpr const char* kFtpLibraryFile = "libcurl.so.4";

// The entry points the upload uses.
struct FtpLibraryApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_info_read) multi_info_read;
};

// Opens `file` and looks up every entry point; none, with the reason in `error`, when the file
// cannot be opened or lacks one of them. The library stays loaded for the rest of the run.
std::optional<FtpLibraryApi> LoadFtpLibrary(const char* file, std::string& error);

// kFtpLibraryFile's entry points, loaded on the first call that succeeds; null, with the reason
// in `error`, while it cannot be loaded (each call tries again).
const FtpLibraryApi* FtpLibrary(std::string& error);

} // namespace showlink
