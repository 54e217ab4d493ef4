// JPEG reading with libjpeg. Grey becomes "L", colour "RGB"; CMYK and YCCK
// are converted to "RGB" with the plain formula R = (255 - C)(255 - K) / 255,
// taking into account that Adobe's files store the inks inverted. A file that
// ends before its last row is an error rather than a half-grey image.
//
// libjpeg reports errors through error_exit, which must not return: it
// longjmps back into a small function that holds no object with a destructor.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "image/codec_support.h"
#include "image/image_readers.h"

namespace lenvra::codec {

namespace {

struct JpegError {
    jpeg_error_mgr mgr;  // first member: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
};

[[noreturn]] void on_jpeg_error(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (error->message[0] == '\0') (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

void drop_output(j_common_ptr) {}

void on_jpeg_message(j_common_ptr cinfo, int level) {
    // Most warnings (stray bytes, odd markers) leave a usable image; running
    // out of data does not.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) on_jpeg_error(cinfo);
}

bool create(jpeg_decompress_struct* cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (setjmp(error->jump)) return false;
    jpeg_create_decompress(cinfo);
    return true;
}

struct JpegHeader {
    JDIMENSION width = 0, height = 0;
    Mode mode = Mode::L;
    bool cmyk = false, adobe_inverted = false;
};

bool read_header(jpeg_decompress_struct* cinfo, std::FILE* file, JpegHeader* header) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (setjmp(error->jump)) return false;
    jpeg_stdio_src(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    switch (cinfo->jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo->out_color_space = JCS_GRAYSCALE;
            header->mode = Mode::L;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            cinfo->out_color_space = JCS_CMYK;
            header->mode = Mode::RGB;
            header->cmyk = true;
            header->adobe_inverted = cinfo->saw_Adobe_marker != 0;
            break;
        default:
            cinfo->out_color_space = JCS_RGB;
            header->mode = Mode::RGB;
            break;
    }
    jpeg_start_decompress(cinfo);
    header->width = cinfo->output_width;
    header->height = cinfo->output_height;
    return true;
}

void cmyk_to_rgb(const JSAMPLE* cmyk, JDIMENSION width, bool inverted, std::uint8_t* rgb) {
    for (JDIMENSION x = 0; x < width; ++x) {
        const JSAMPLE* p = cmyk + 4 * static_cast<std::size_t>(x);
        const unsigned k = inverted ? p[3] : 255u - p[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? p[c] : 255u - p[c];
            rgb[3 * static_cast<std::size_t>(x) + c] = static_cast<std::uint8_t>((ink * k + 127u) / 255u);
        }
    }
}

// Decodes every row into the image; CMYK rows pass through `cmyk_row`.
bool read_rows(jpeg_decompress_struct* cinfo, const JpegHeader* header, JSAMPLE* cmyk_row,
               Image* image) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (setjmp(error->jump)) return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = static_cast<int>(cinfo->output_scanline);
        JSAMPROW row = header->cmyk ? cmyk_row : image->row(y);
        jpeg_read_scanlines(cinfo, &row, 1);
        if (header->cmyk) cmyk_to_rgb(cmyk_row, header->width, header->adobe_inverted, image->row(y));
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

struct JpegDecompress {
    jpeg_decompress_struct cinfo{};
    ~JpegDecompress() { jpeg_destroy_decompress(&cinfo); }
};

}  // namespace

Image read_jpeg(const std::filesystem::path& path) {
    FilePtr file = open_for_reading(path);
    JpegError error;
    JpegDecompress d;
    d.cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = on_jpeg_error;
    error.mgr.emit_message = on_jpeg_message;
    error.mgr.output_message = drop_output;
    if (!create(&d.cinfo)) fail_open(path, std::string("JPEG error: ") + error.message);

    JpegHeader header;
    if (!read_header(&d.cinfo, file.get(), &header))
        fail_open(path, std::string("JPEG error: ") + error.message);
    Image image = allocate_decoded(path, header.width, header.height, header.mode);
    std::vector<JSAMPLE> cmyk_row(header.cmyk ? 4 * static_cast<std::size_t>(header.width) : 0);
    if (!read_rows(&d.cinfo, &header, cmyk_row.data(), &image))
        fail_open(path, std::string("JPEG error: ") + error.message);
    return image;
}

}  // namespace lenvra::codec
