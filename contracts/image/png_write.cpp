// PNG writing with libpng: 8-bit grey, RGB or RGBA as the image holds them,
// no interlacing, default compression.
//
// libpng reports errors by longjmp. The setjmp sits in a small function that
// holds no object with a destructor, so nothing is skipped when it fires.
#include <csetjmp>
#include <cstring>
#include <string>
#include <exception>

#include <png.h>

#include "files/atomic_file.h"
#include "image/codec_support.h"
#include "image/codecs.h"
#include "image/png_support.h"

namespace lenvra {

namespace {

using codec::PngError;
using codec::on_png_error;

void on_png_warning(png_structp, png_const_charp) {}

int colour_type(Mode mode) {
    switch (mode) {
        case Mode::L: return PNG_COLOR_TYPE_GRAY;
        case Mode::RGB: return PNG_COLOR_TYPE_RGB;
        case Mode::RGBA: return PNG_COLOR_TYPE_RGB_ALPHA;
        case Mode::CMYK: break;  // refused before
    }
    return PNG_COLOR_TYPE_GRAY;
}

// libpng hands its bytes to the AtomicFile; a failed write becomes a libpng
// error (no C++ exception may cross libpng's C frames).
struct Sink {
    AtomicFile* file;
    std::exception_ptr failure;  // the file's own exception, rethrown after libpng has unwound
};

void write_bytes(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    try {
        sink->file->write(data, size);
    } catch (...) {
        sink->failure = std::current_exception();
        png_error(png, "the file could not be written");
    }
}

void flush_nothing(png_structp) {}

bool write_rows(png_structp png, png_infop info, Sink* sink, const Image& image) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, sink, write_bytes, flush_nothing);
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

}  // namespace

void write_png(const Image& image, const std::filesystem::path& path) {
    if (image.empty()) {
        codec::fail_write(path, "a PNG file cannot hold an image of " +
                                    std::to_string(image.width()) + " x " +
                                    std::to_string(image.height()) + " pixels");
    }
    // PNG has no inks, and a conversion would need the profile the print
    // shop's RIP applies.
    if (image.mode() == Mode::CMYK) codec::fail_write(path, "a PNG file cannot hold a CMYK image");
    AtomicFile file(path);
    PngError error;
    {
        PngWriter writer;
        writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error,
                                             on_png_warning);
        if (writer.png != nullptr) writer.info = png_create_info_struct(writer.png);
        if (writer.png == nullptr || writer.info == nullptr)
            codec::fail_write(path, "libpng could not start");
        Sink sink{&file, nullptr};
        if (!write_rows(writer.png, writer.info, &sink, image)) {
            if (sink.failure) std::rethrow_exception(sink.failure);  // names the file and the reason
            codec::fail_write(path, error.message[0] != '\0' ? std::string(error.message) : "libpng failed");
        }
    }
    file.commit();
}

}  // namespace lenvra
