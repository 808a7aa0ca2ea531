/*
 * Opens the FTP transfer library at run time and binds each entry point the upload uses into an
 * FtpLibraryApi. LoadFtpLibrary opens the file with local binding, then resolves the names in turn
 * through Resolve; the && chain stops at the first missing one, whose reason is left in error, and
 * the library is closed again. FtpLibrary keeps the first successful result in a mutex-guarded
 * static and hands out a pointer into it.
 */
#include "link/ftp_library.h"

#include <dlfcn.h>
#include <mutex>

namespace showlink {

namespace {

// Looks up `name` into `entry`, typed as the header declares it.
template <typename F> bool Resolve(void* handle, const char* name, F& entry, std::string& error) {
    ::dlerror();
    // dlerror was cleared just above, so any reason read next belongs to this lookup alone; a null
    // address with no reason gets the name-based text.
    void* address = ::dlsym(handle, name);
    if (address == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : std::string(name) + ": not found";
        return false;
    }
    // POSIX guarantees that a function's address survives the round trip through void*.
    entry = reinterpret_cast<F>(address);
    return true;
}

} // namespace

std::optional<FtpLibraryApi> LoadFtpLibrary(const char* file, std::string& error) {
    // Local: its symbols stay out of the way of anything loaded later.
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : std::string(file) + ": cannot be opened";
        return std::nullopt;
    }
    FtpLibraryApi api{};
    const bool complete =
        Resolve(handle, "curl_global_init", api.global_init, error) &&
        Resolve(handle, "curl_easy_init", api.easy_init, error) &&
        Resolve(handle, "curl_easy_cleanup", api.easy_cleanup, error) &&
        Resolve(handle, "curl_easy_setopt", api.easy_setopt, error) &&
        Resolve(handle, "curl_easy_strerror", api.easy_strerror, error) &&
        Resolve(handle, "curl_slist_append", api.slist_append, error) &&
        Resolve(handle, "curl_slist_free_all", api.slist_free_all, error) &&
        Resolve(handle, "curl_multi_init", api.multi_init, error) &&
        Resolve(handle, "curl_multi_cleanup", api.multi_cleanup, error) &&
        Resolve(handle, "curl_multi_add_handle", api.multi_add_handle, error) &&
        Resolve(handle, "curl_multi_remove_handle", api.multi_remove_handle, error) &&
        Resolve(handle, "curl_multi_perform", api.multi_perform, error) &&
        Resolve(handle, "curl_multi_poll", api.multi_poll, error) &&
        Resolve(handle, "curl_multi_info_read", api.multi_info_read, error);
    // Only an incomplete library is closed; a complete one is never closed, so the resolved
    // pointers stay callable.
    if (!complete) {
        ::dlclose(handle);
        return std::nullopt;
    }
    return api;
}

const FtpLibraryApi* FtpLibrary(std::string& error) {
    static std::mutex mutex;
    static std::optional<FtpLibraryApi> loaded;
    // The lock spans the check and the load, so callers arriving together open the file once;
    // loaded is never reset, so the pointer returned stays valid.
    const std::lock_guard<std::mutex> lock(mutex);
    // A failed load leaves loaded empty, so each later call loads again and refreshes error.
    if (!loaded)
        loaded = LoadFtpLibrary(kFtpLibraryFile, error);
    return loaded ? &*loaded : nullptr;
}

} // namespace showlink
