// PNG reading with libpng. Grey of any depth becomes "L", grey with alpha
// "RGBA", palette "RGB" (or "RGBA" when the palette has transparency), RGB
// "RGB" and RGB with alpha "RGBA"; 16-bit samples keep their high byte.
// A transparent colour key (tRNS) of a grey or RGB image is not turned into
// alpha: only a palette's transparency makes an "RGBA" image.
//
// libpng reports errors by longjmp. The setjmp sits in small functions that
// hold no object with a destructor, so nothing is skipped when it fires.
#include <csetjmp>
#include <cstring>
#include <string>

#include <png.h>

#include "image/codec_support.h"
#include "image/image_readers.h"

namespace lenvra::codec {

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

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int passes = 1;
    Mode mode = Mode::L;
    png_size_t row_bytes = 0;
};

// Reads the header and sets up the transformations to 8-bit L, RGB or RGBA.
bool read_header(png_structp png, png_infop info, std::FILE* file, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool palette_alpha =
        colour == PNG_COLOR_TYPE_PALETTE && png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    if (depth == 16) png_set_strip_16(png);
    switch (colour) {
        case PNG_COLOR_TYPE_GRAY:
            if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            header->mode = Mode::L;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            png_set_gray_to_rgb(png);
            header->mode = Mode::RGBA;
            break;
        case PNG_COLOR_TYPE_PALETTE:
            png_set_palette_to_rgb(png);
            if (palette_alpha) png_set_tRNS_to_alpha(png);
            header->mode = palette_alpha ? Mode::RGBA : Mode::RGB;
            break;
        case PNG_COLOR_TYPE_RGB:
            header->mode = Mode::RGB;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            header->mode = Mode::RGBA;
            break;
        default:
            png_error(png, "unknown PNG colour type");
    }
    header->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->row_bytes = png_get_rowbytes(png, info);
    return true;
}

// Decodes every row (every pass of an interlaced image) into the image.
bool read_rows(png_structp png, png_infop info, const PngHeader* header, Image* image) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < header->passes; ++pass)
        for (png_uint_32 y = 0; y < header->height; ++y)
            png_read_row(png, image->row(static_cast<int>(y)), nullptr);
    png_read_end(png, info);
    return true;
}

struct PngReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

Image read_png(const std::filesystem::path& path) {
    FilePtr file = open_for_reading(path);
    PngError error;
    PngReadStruct s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
    if (s.png != nullptr) s.info = png_create_info_struct(s.png);
    if (s.png == nullptr || s.info == nullptr) fail_open(path, "out of memory");

    PngHeader header;
    if (!read_header(s.png, s.info, file.get(), &header))
        fail_open(path, std::string("PNG error: ") + error.message);
    Image image = allocate_decoded(path, header.width, header.height, header.mode);
    if (header.row_bytes != image.row_bytes())
        fail_open(path, "unexpected PNG row layout");
    if (!read_rows(s.png, s.info, &header, &image))
        fail_open(path, std::string("PNG error: ") + error.message);
    return image;
}

}  // namespace lenvra::codec
