/*
 * Opens libtiff handles whose errors are collected in a TiffMessages instead of being printed.
 * Both open_tiff overloads first build an options object carrying the handlers and the address of
 * the caller's messages. One then lets libtiff open a path itself, while the other gives it
 * callbacks that do the reading, writing and seeking on an AtomicFile's descriptor. Closing that
 * second kind of handle leaves the descriptor open, so the AtomicFile must stay alive until the
 * handle is closed.
 */
#include "image/tiff_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "files/atomic_file.h"
#include "files/utf8_path.h"

namespace lenvra::codec {

namespace {

// user_data is the TiffMessages address registered in collecting_options. Text beyond 1023
// characters is cut off, and a module name is put in front: module "M" with text "bad tag" gives
// "M: bad tag".
int collect_error(TIFF*, void* user_data, const char* module, const char* fmt, va_list ap) {
    auto* messages = static_cast<TiffMessages*>(user_data);
    if (messages != nullptr && messages->error.empty()) {
        char text[1024];
        std::vsnprintf(text, sizeof text, fmt, ap);
        messages->error = (module != nullptr && *module != '\0') ? std::string(module) + ": " + text
                                                                 : std::string(text);
    }
    return 1;  // handled: the process-wide handler is not called
}

int drop_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A few libtiff paths report through the process-wide handlers only, which
// print to stderr by default. The return codes still tell us of a failure.
void silence_global_handlers() {
    // The handlers are process-wide state, so call_once keeps files opened on several threads from
    // setting them at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
using OptionsPtr = std::unique_ptr<TIFFOpenOptions, OptionsDeleter>;

OptionsPtr collecting_options(TiffMessages& messages) {
    silence_global_handlers();
    OptionsPtr options(TIFFOpenOptionsAlloc());
    if (!options) {
        // No handler is attached yet, so the reason is stored by hand for the caller to find.
        messages.error = "out of memory";
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), collect_error, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), drop_warning, nullptr);
    return options;
}

// libtiff's file operations over a descriptor that libtiff does not own.
int descriptor(thandle_t handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }

tmsize_t fd_read(thandle_t handle, void* buffer, tmsize_t size) {
    auto* bytes = static_cast<char*>(buffer);
    tmsize_t done = 0;
    // A read may deliver less than was asked, so it repeats until the request is filled or the
    // file ends; at the end the short count is returned.
    while (done < size) {
#ifdef _WIN32
        // _read takes an unsigned count and returns an int, so each call is capped at 1 GiB: a 3
        // GiB request takes at least three turns.
        const int n = ::_read(descriptor(handle), bytes + done,
                              static_cast<unsigned>(std::min<tmsize_t>(size - done, 1 << 30)));
#else
        const ssize_t n = ::read(descriptor(handle), bytes + done, static_cast<std::size_t>(size - done));
        // A signal arrived before any byte was transferred; done is unchanged, so the same piece
        // is tried again.
        if (n < 0 && errno == EINTR) continue;
#endif
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
    }
    return done;
}

tmsize_t fd_write(thandle_t handle, void* buffer, tmsize_t size) {
    const auto* bytes = static_cast<const char*>(buffer);
    tmsize_t done = 0;
    while (done < size) {
#ifdef _WIN32
        const int n = ::_write(descriptor(handle), bytes + done,
                               static_cast<unsigned>(std::min<tmsize_t>(size - done, 1 << 30)));
#else
        const ssize_t n = ::write(descriptor(handle), bytes + done, static_cast<std::size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
#endif
        // Zero counts as failure too, or the loop could spin forever. If 100 of 300 bytes went out
        // first, the result is 100, a short count; with none written it is -1.
        if (n <= 0) return done > 0 ? done : -1;
        done += n;
    }
    return done;
}

toff_t fd_seek(thandle_t handle, toff_t offset, int whence) {
#ifdef _WIN32
    const __int64 at = ::_lseeki64(descriptor(handle), static_cast<__int64>(offset), whence);
#else
    const off_t at = ::lseek(descriptor(handle), static_cast<off_t>(offset), whence);
#endif
    // toff_t is unsigned, so failure is reported as its largest value.
    return at < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(at);
}

int fd_close(thandle_t) { return 0; }  // the AtomicFile closes it

toff_t fd_size(thandle_t handle) {
#ifdef _WIN32
    struct _stati64 st {};
    if (::_fstati64(descriptor(handle), &st) != 0) return 0;
#else
    struct stat st {};
    if (::fstat(descriptor(handle), &st) != 0) return 0;
#endif
    return static_cast<toff_t>(st.st_size);
}

int fd_map(thandle_t, void**, toff_t*) { return 0; }  // not mapped: plain reads
void fd_unmap(thandle_t, void*, toff_t) {}

}  // namespace

TiffPtr open_tiff(const std::filesystem::path& path, const char* mode, TiffMessages& messages) {
    // The options are needed only during the open call: libtiff copies the handlers into the
    // handle, so freeing them on return is fine.
    const OptionsPtr options = collecting_options(messages);
    if (!options) return nullptr;
#if defined(_WIN32)
    return TiffPtr(TIFFOpenWExt(path.c_str(), mode, options.get()));
#else
    return TiffPtr(TIFFOpenExt(path.c_str(), mode, options.get()));
#endif
}

TiffPtr open_tiff(AtomicFile& file, const char* mode, TiffMessages& messages) {
    const OptionsPtr options = collecting_options(messages);
    if (!options) return nullptr;
    // The handle holds the descriptor number itself, not a pointer to it: descriptor 7 travels as
    // the value 7, and descriptor() turns it back.
    auto* handle = reinterpret_cast<thandle_t>(static_cast<std::intptr_t>(file.fd()));
    // The target's path only serves libtiff as a name; nothing is opened by it here.
    return TiffPtr(TIFFClientOpenExt(path_text(file.target()).c_str(), mode, handle, fd_read, fd_write,
                                     fd_seek, fd_close, fd_size, fd_map, fd_unmap, options.get()));
}

}  // namespace lenvra::codec
