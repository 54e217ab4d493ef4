/*
 * Recognises HEIF data by its leading bytes and decodes a file's primary image into an RGB Image.
 * Reading goes from the file to a handle, whose size is checked against the limits before the
 * costly decoding, and then copies the decoded rows into the result. Small owner structs free
 * libheif's objects on every way out, exceptions included. A build without libheif gets a reader
 * that only reports the failure.
 */
#include "image/heic_read.h"

#include <cmath>
#include <cstring>
#include <string>

#include "image/codec_support.h"

#ifdef LENVRA_HAVE_LIBHEIF
#include <libheif/heif.h>
#endif

namespace lenvra {

// Bytes 4 to 7 must be "ftyp" and bytes 8 to 11 one of the listed brands. The size is tested
// first, so that no comparison reads past the end.
bool looks_like_heif(const std::uint8_t* b, std::size_t size) {
    if (size < 12 || std::memcmp(b + 4, "ftyp", 4) != 0) return false;
    static const char* const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};
    for (const char* brand : brands)
        if (std::memcmp(b + 8, brand, 4) == 0) return true;
    return false;
}

#ifdef LENVRA_HAVE_LIBHEIF

bool heif_supported() { return true; }

namespace {

// Owners of libheif's objects.
struct Context {
    // The allocation may give null, which read_heif tests before using the context. These owners
    // must not be copied, or two destructors would free the same object.
    heif_context* p = heif_context_alloc();
    ~Context() { heif_context_free(p); }
};
struct Handle {
    heif_image_handle* p = nullptr;
    ~Handle() { heif_image_handle_release(p); }
};
struct Decoded {
    heif_image* p = nullptr;
    ~Decoded() { heif_image_release(p); }
};
struct Options {
    heif_decoding_options* p = heif_decoding_options_alloc();
    ~Options() { heif_decoding_options_free(p); }
};

// Turns a libheif error into the exception for `path`; a success code passes through silently.
void check(const std::filesystem::path& path, const heif_error& e) {
    if (e.code != heif_error_Ok) codec::fail_open(path, std::string("HEIF error: ") + (e.message ? e.message : "unknown"));
}

}  // namespace

Image read_heif(const std::filesystem::path& path, const ReadLimits& limits) {
    codec::check_input_file(path);
    Context ctx;
    if (!ctx.p) codec::fail_open(path, "HEIF error: out of memory");
    // No side longer than an image of the pixel limit could have.
    const double side = std::min(static_cast<double>(limits.max_pixels), 2147483647.0);
    heif_context_set_maximum_image_size_limit(ctx.p, static_cast<int>(side));
    check(path, heif_context_read_from_file(ctx.p, path.string().c_str(), nullptr));
    Handle handle;
    check(path, heif_context_get_primary_image_handle(ctx.p, &handle.p));
    const int w = heif_image_handle_get_width(handle.p), h = heif_image_handle_get_height(handle.p);
    if (w <= 0 || h <= 0) codec::fail_open(path, "the file claims an image of no size");
    // The header's size before anything is decoded: the decoder's own
    // buffers (its planes) are about as large again as the image.
    const ImageInfo info{.width = w, .height = h, .mode = Mode::RGB,
                         .read_peak_bytes = codec::mul_sat(codec::image_bytes(w, h, Mode::RGB), 3)};
    codec::check_before_reading(path, info, limits);
    Options options;
    Decoded image;
    check(path, heif_decode_image(handle.p, &image.p, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options.p));
    // The size is taken from the decoded image, and the output is built from it rather than from
    // the header's size.
    const int ow = heif_image_get_width(image.p, heif_channel_interleaved);
    const int oh = heif_image_get_height(image.p, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.p, heif_channel_interleaved, &stride);
    // Areas are compared, not sides: for a header of 4000 x 3000, a 3000 x 4000 result passes,
    // while a larger area is refused because the limits were checked for the header's size.
    if (!plane || ow <= 0 || oh <= 0 || static_cast<std::uint64_t>(ow) * oh > static_cast<std::uint64_t>(w) * h)
        codec::fail_open(path, "HEIF error: the decoded image is not the one the file describes");
    Image out(ow, oh, Mode::RGB, Image::uninitialized);
    // Rows are copied singly because the plane may be padded. At width 5 a row has 15 bytes; with
    // a stride of 16, row 2 starts at byte 32 of the plane but at byte 30 of `out`.
    for (int y = 0; y < oh; ++y) std::memcpy(out.row(y), plane + static_cast<std::size_t>(y) * stride, out.row_bytes());
    return out;
}

#else

bool heif_supported() { return false; }

Image read_heif(const std::filesystem::path& path, const ReadLimits&) {
    codec::fail_open(path, "HEIF photos are not read by this build (it was made without libheif)");
}

#endif

}  // namespace lenvra
