// PNG reading with libpng. Grey of any depth becomes "L", grey with alpha
// "RGBA", palette "RGB" (or "RGBA" when the palette has transparency), RGB
// "RGB" and RGB with alpha "RGBA"; 16-bit samples keep their high byte.
// A transparent colour key (tRNS) of a grey or RGB image is not turned into
// alpha: only a palette's transparency makes an "RGBA" image. The header
// read alone also reads the ICC profile (iCCP).
//
// The header is checked before anything the size of the image is made: the
// pixel limit, the memory, and whether the file can hold the pixel data at
// all (deflate expands at most 1032 times). Data that ends early or fails
// its checksum is an error (libpng's own rule for the image data).
//
// libpng reports errors by longjmp. The setjmp sits in small functions that
// hold no object with a destructor, so nothing is skipped when it fires.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <png.h>

#include "image/codec_support.h"
#include "image/image_readers.h"
#include "image/png_support.h"

namespace lenvra::codec {

namespace {

// Deflate's largest expansion: a 258-byte match coded in 2 bits.
constexpr std::uint64_t kDeflateMaxRatio = 1032;

// zlib's inflate state and window, and libpng's own small tables.
constexpr std::uint64_t kPngFixedBytes = 64 * 1024;


// Warnings are about ancillary chunks (colour profiles, text), which the
// pixels do not depend on.
void on_png_warning(png_structp, png_const_charp) {}

// libpng's own reader says only "Read Error" when the file ends early.
void read_from_file(png_structp png, png_bytep data, std::size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, file) != length) png_error(png, "the file ends early (it is cut short)");
}

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int colour = 0, depth = 0, file_channels = 1;
    bool palette_alpha = false;
    int passes = 1;
    Mode mode = Mode::L;
    png_size_t row_bytes = 0;
};

// Reads the chunks up to the image data: the size, colour type and depth;
// with `keep_profile`, the ICC profile too.
bool read_header(png_structp png, png_infop info, std::FILE* file, bool keep_profile, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Every chunk but the header, palette, transparency and image data is
    // skipped: the pixels do not depend on them, and libpng would make a
    // buffer of a text or profile chunk's claimed length before reading it,
    // so that a few bytes claiming a chunk of 2 GB would cost 2 GB.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    if (keep_profile) {
        // The profile's own length, which libpng reads from its header
        // before inflating it, is held to the limit: libpng drops a larger
        // one (a warning, ignored below) before making its buffer.
        static constexpr png_byte kIccp[] = {'i', 'C', 'C', 'P', '\0'};
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kIccp, 1);
        png_set_chunk_malloc_max(png, kMaxIccProfileBytes);
    }
    png_set_read_fn(png, file, read_from_file);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->colour = png_get_color_type(png, info);
    header->depth = png_get_bit_depth(png, info);
    header->file_channels = png_get_channels(png, info);
    header->palette_alpha =
        header->colour == PNG_COLOR_TYPE_PALETTE && png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    switch (header->colour) {
        case PNG_COLOR_TYPE_GRAY: header->mode = Mode::L; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: header->mode = Mode::RGBA; break;
        case PNG_COLOR_TYPE_PALETTE: header->mode = header->palette_alpha ? Mode::RGBA : Mode::RGB; break;
        case PNG_COLOR_TYPE_RGB: header->mode = Mode::RGB; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: header->mode = Mode::RGBA; break;
        default: png_error(png, "unknown PNG colour type");
    }
    return true;
}

// Sets up the transformations to 8-bit L, RGB or RGBA. libpng makes its row
// buffers here, so the size has been checked before.
bool start_rows(png_structp png, png_infop info, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (header->depth == 16) png_set_strip_16(png);
    switch (header->colour) {
        case PNG_COLOR_TYPE_GRAY:
            if (header->depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            png_set_gray_to_rgb(png);
            break;
        case PNG_COLOR_TYPE_PALETTE:
            png_set_palette_to_rgb(png);
            if (header->palette_alpha) png_set_tRNS_to_alpha(png);
            break;
        default:
            break;
    }
    header->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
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

// An open PNG file whose header has been read and checked.
struct PngFile {
    FilePtr file;
    PngError error;
    PngReadStruct s;
    PngHeader header;
    ImageInfo info{};

    PngFile(const std::filesystem::path& path, std::uint64_t max_pixels, bool keep_profile = false)
        : file(open_for_reading(path)) {
        s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
        if (s.png != nullptr) s.info = png_create_info_struct(s.png);
        if (s.png == nullptr || s.info == nullptr) fail_open(path, "out of memory");
        if (!read_header(s.png, s.info, file.get(), keep_profile, &header))
            fail_open(path, std::string("PNG error: ") + error.message);
        check_pixel_count(path, header.width, header.height, max_pixels);

        // The pixel data alone, without the filter byte of each row, is a
        // lower bound of what the compressed stream inflates to.
        const std::uint64_t pixel_bits = static_cast<std::uint64_t>(header.depth) * header.file_channels;
        const std::uint64_t data_bytes = mul_sat(mul_sat(header.width, header.height), pixel_bits) / 8;
        check_data_holds(path, data_bytes, file_bytes(path), kDeflateMaxRatio, "the file",
                         "its " + size_text(header.width, header.height));

        info = {static_cast<int>(header.width), static_cast<int>(header.height), header.mode, 0};
        // libpng keeps the previous row and the current one, at up to 8 bytes a pixel.
        const std::uint64_t row_buffers = mul_sat(16, header.width);
        info.read_peak_bytes = add_sat(add_sat(image_bytes(header.width, header.height, header.mode),
                                               row_buffers),
                                       kPngFixedBytes);
    }
};

}  // namespace

ImageInfo png_info(const std::filesystem::path& path) {
    PngFile png(path, kMaxImagePixels, true);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 size = 0;
    if (png_get_iCCP(png.s.png, png.s.info, &name, &compression, &profile, &size) != 0 && profile != nullptr &&
        size <= kMaxIccProfileBytes)
        png.info.icc_profile.assign(profile, profile + size);
    return std::move(png.info);
}

Image read_png(const std::filesystem::path& path, const ReadLimits& limits) {
    PngFile png(path, limits.max_pixels);
    check_before_reading(path, png.info, limits);
    if (!start_rows(png.s.png, png.s.info, &png.header))
        fail_open(path, std::string("PNG error: ") + png.error.message);
    Image image = allocate_decoded(path, png.info);
    if (png.header.row_bytes != image.row_bytes()) fail_open(path, "unexpected PNG row layout");
    if (!read_rows(png.s.png, png.s.info, &png.header, &image))
        fail_open(path, std::string("PNG error: ") + png.error.message);
    return image;
}

}  // namespace lenvra::codec
