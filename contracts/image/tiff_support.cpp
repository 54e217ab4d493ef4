#include "image/tiff_support.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>

namespace lenvra::codec {

namespace {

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

// libtiff's LZW decoder warns of a strip that lacks its end code, although
// the strip's data is whole; some writers leave it out.
bool harmless_warning(const std::string& text) { return text.find("not terminated with EOI") != std::string::npos; }

int collect_warning(TIFF*, void* user_data, const char* module, const char* fmt, va_list ap) {
    auto* messages = static_cast<TiffMessages*>(user_data);
    if (messages != nullptr && messages->keep_warnings && messages->warning.empty()) {
        char text[1024];
        std::vsnprintf(text, sizeof text, fmt, ap);
        if (!harmless_warning(text))
            messages->warning = (module != nullptr && *module != '\0') ? std::string(module) + ": " + text
                                                                       : std::string(text);
    }
    return 1;
}

// A few libtiff paths report through the process-wide handlers only, which
// print to stderr by default. The return codes still tell us of a failure.
void silence_global_handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

}  // namespace

TiffPtr open_tiff(const std::filesystem::path& path, const char* mode, TiffMessages& messages,
                  std::uint64_t max_allocation) {
    silence_global_handlers();
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) {
        messages.error = "out of memory";
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), collect_error, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), collect_warning, &messages);
    if (max_allocation != 0) {
        const std::uint64_t most = std::numeric_limits<tmsize_t>::max();
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                            static_cast<tmsize_t>(std::min(max_allocation, most)));
    }
#if defined(_WIN32)
    return TiffPtr(TIFFOpenWExt(path.c_str(), mode, options.get()));
#else
    return TiffPtr(TIFFOpenExt(path.c_str(), mode, options.get()));
#endif
}

}  // namespace lenvra::codec
