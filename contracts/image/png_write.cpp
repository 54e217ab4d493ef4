// PNG writing with libpng: 8-bit grey, RGB or RGBA as the image holds them,
// no interlacing, default compression.
//
// libpng reports errors by longjmp. The setjmp sits in a small function that
// holds no object with a destructor, so nothing is skipped when it fires.
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <string>
#include <system_error>

#include <png.h>

#include "files/text_file.h"
#include "image/codec_support.h"
#include "image/codecs.h"

namespace lenvra {

namespace {

struct PngError {
    char message[512] = "";
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    if (error != nullptr && error->message[0] == '\0') {
        std::strncpy(error->message, message != nullptr ? message : "unknown error",
                     sizeof error->message - 1);
    }
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

int colour_type(Mode mode) {
    switch (mode) {
        case Mode::L: return PNG_COLOR_TYPE_GRAY;
        case Mode::RGB: return PNG_COLOR_TYPE_RGB;
        case Mode::RGBA: return PNG_COLOR_TYPE_RGB_ALPHA;
    }
    return PNG_COLOR_TYPE_GRAY;
}

bool write_rows(png_structp png, png_infop info, std::FILE* file, const Image& image) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, colour_type(image.mode()),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) png_write_row(png, image.row(y));
    png_write_end(png, info);
    return true;
}

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

// Removes the temporary file unless the write completed.
struct TemporaryFile {
    std::filesystem::path path;
    bool keep = false;
    ~TemporaryFile() {
        if (keep) return;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

}  // namespace

void write_png(const Image& image, const std::filesystem::path& path) {
    if (image.empty()) {
        codec::fail_write(path, "a PNG file cannot hold an image of " +
                                    std::to_string(image.width()) + " x " +
                                    std::to_string(image.height()) + " pixels");
    }
    TemporaryFile temporary{temporary_sibling(path)};
    {
        errno = 0;
        codec::FilePtr file = codec::open_for_writing(temporary.path);
        if (!file) codec::fail_write(path, std::strerror(errno));

        PngError error;
        PngWriter writer;
        writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error,
                                             on_png_warning);
        if (writer.png != nullptr) writer.info = png_create_info_struct(writer.png);
        if (writer.png == nullptr || writer.info == nullptr)
            codec::fail_write(path, "libpng could not start");
        errno = 0;
        if (!write_rows(writer.png, writer.info, file.get(), image)) {
            codec::fail_write(path, error.message[0] != '\0' ? std::string(error.message)
                                                             : std::string(std::strerror(errno)));
        }
        errno = 0;
        if (std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0)
            codec::fail_write(path, std::strerror(errno));
        std::FILE* raw = file.release();
        if (std::fclose(raw) != 0) codec::fail_write(path, std::strerror(errno));
    }
    std::error_code ec;
    std::filesystem::rename(temporary.path, path, ec);
    if (ec) codec::fail_write(path, ec.message());
    temporary.keep = true;
}

}  // namespace lenvra
