// What the PNG reader and writer share: libpng reports errors by longjmp, so
// the first message is kept in a plain buffer the caller reads afterwards.
#pragma once

#include <cstring>

#include <png.h>

namespace lenvra::codec {

struct PngError {
    char message[512] = "";
};

// libpng's error callback: keeps the first message in the PngError given as
// the error pointer and jumps back to the caller's setjmp.
[[noreturn]] inline void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    if (error != nullptr && error->message[0] == '\0') {
        std::strncpy(error->message, message != nullptr ? message : "unknown error", sizeof error->message - 1);
    }
    png_longjmp(png, 1);
}

}  // namespace lenvra::codec
