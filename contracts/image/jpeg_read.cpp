// JPEG reading with libjpeg. Grey becomes "L", colour "RGB", CMYK and YCCK
// "CMYK" with 0 for no ink: files with Adobe's marker (APP14, as Photoshop
// writes them) store the inks inverted, 255 for no ink, and are turned over.
// The header read alone also joins the ICC profile of the APP2 markers.
//
// Every warning of libjpeg is an error: they report corrupt or missing data
// (a bad Huffman code, data that ends early) that libjpeg would otherwise
// paper over with grey. Before the image is made, the header is checked
// (pixel limit, memory, and whether the file can hold one code for each
// block), and the first row is decoded, so that a file whose data stops after
// its header is refused before anything of the image's size exists.
//
// libjpeg reports errors through error_exit, which must not return: it
// longjmps back into a small function that holds no object with a destructor.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "image/codec_support.h"
#include "image/image_readers.h"

namespace lenvra::codec {

namespace {

// libjpeg's tables and the source manager's buffer.
constexpr std::uint64_t kJpegFixedBytes = 256 * 1024;

// Progressive files use about ten scans; thousands of tiny scans, each a
// pass over every block, are a way to make a small file take hours.
constexpr int kMaxScans = 500;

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
    if (level < 0) on_jpeg_error(cinfo);  // a warning; higher levels are traces
}

void limit_scans(j_common_ptr cinfo) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number <= kMaxScans) return;
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    std::snprintf(error->message, sizeof error->message, "the file has more than %d scans", kMaxScans);
    std::longjmp(error->jump, 1);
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
    bool adobe_inverted = false;
    bool multiple_scans = false, arithmetic = false;
};

// Reads the markers up to the first scan and sets the output colour space;
// with `keep_profile`, the APP2 markers, where ICC profiles are, are kept.
bool read_header(jpeg_decompress_struct* cinfo, std::FILE* file, bool keep_profile, JpegHeader* header) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (setjmp(error->jump)) return false;
    jpeg_stdio_src(cinfo, file);
    if (keep_profile) jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    switch (cinfo->jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo->out_color_space = JCS_GRAYSCALE;
            header->mode = Mode::L;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            cinfo->out_color_space = JCS_CMYK;
            header->mode = Mode::CMYK;
            header->adobe_inverted = cinfo->saw_Adobe_marker != 0;
            break;
        default:
            cinfo->out_color_space = JCS_RGB;
            header->mode = Mode::RGB;
            break;
    }
    jpeg_calc_output_dimensions(cinfo);
    header->width = cinfo->output_width;
    header->height = cinfo->output_height;
    header->multiple_scans = jpeg_has_multiple_scans(cinfo) != 0;
    header->arithmetic = cinfo->arith_code != 0;
    return true;
}

void turn_inks_over(std::uint8_t* row, JDIMENSION width) {
    for (std::size_t i = 0; i < 4 * static_cast<std::size_t>(width); ++i)
        row[i] = static_cast<std::uint8_t>(255 - row[i]);
}

// The ICC profile of the kept APP2 markers, when they hold a whole one of
// at most kMaxIccProfileBytes. A profile whose markers are not in order is
// ignored, not an error: the pixels do not depend on it.
bool read_profile(jpeg_decompress_struct* cinfo, std::vector<std::uint8_t>* profile) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    const auto emit = error->mgr.emit_message;
    error->mgr.emit_message = [](j_common_ptr, int) {};
    if (setjmp(error->jump)) {
        error->mgr.emit_message = emit;
        return false;
    }
    JOCTET* bytes = nullptr;
    unsigned int size = 0;
    if (jpeg_read_icc_profile(cinfo, &bytes, &size) && bytes != nullptr) {
        if (size <= kMaxIccProfileBytes) profile->assign(bytes, bytes + size);
        std::free(bytes);
    }
    error->mgr.emit_message = emit;
    return true;
}

// Starts decompression (a file of several scans is read whole here) and
// decodes the first row into `row`.
bool start_and_read_first_row(jpeg_decompress_struct* cinfo, JSAMPLE* row) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (setjmp(error->jump)) return false;
    jpeg_start_decompress(cinfo);
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(cinfo, rows, 1);
    return true;
}

// Decodes the rows after the first into the image, Adobe's inverted inks
// turned over.
bool read_rows(jpeg_decompress_struct* cinfo, const JpegHeader* header, Image* image) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (setjmp(error->jump)) return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = static_cast<int>(cinfo->output_scanline);
        JSAMPROW row = image->row(y);
        jpeg_read_scanlines(cinfo, &row, 1);
        if (header->adobe_inverted) turn_inks_over(row, header->width);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

struct JpegDecompress {
    jpeg_decompress_struct cinfo{};
    jpeg_progress_mgr progress{};
    ~JpegDecompress() { jpeg_destroy_decompress(&cinfo); }
};

// An open JPEG file whose header has been read and checked.
struct JpegFile {
    FilePtr file;
    JpegError error;
    JpegDecompress d;
    JpegHeader header;
    ImageInfo info{};

    JpegFile(const std::filesystem::path& path, std::uint64_t max_pixels, bool keep_profile = false)
        : file(open_for_reading(path)) {
        d.cinfo.err = jpeg_std_error(&error.mgr);
        error.mgr.error_exit = on_jpeg_error;
        error.mgr.emit_message = on_jpeg_message;
        error.mgr.output_message = drop_output;
        if (!create(&d.cinfo)) fail(path);
        d.progress.progress_monitor = limit_scans;
        d.cinfo.progress = &d.progress;
        if (!read_header(&d.cinfo, file.get(), keep_profile, &header)) fail(path);
        check_pixel_count(path, header.width, header.height, max_pixels);
        check_blocks(path);
        info = {static_cast<int>(header.width), static_cast<int>(header.height), header.mode, 0};
        info.read_peak_bytes = add_sat(image_bytes(header.width, header.height, header.mode), working_bytes());
    }

    [[noreturn]] void fail(const std::filesystem::path& path) const {
        fail_open(path, std::string("JPEG error: ") + error.message);
    }

    // Every block of a component is coded in at least one bit of a Huffman
    // coded scan, and a scan covers all of its components' blocks: a file of
    // n bytes cannot describe more than 8n blocks of its smallest component.
    // (Arithmetic coding has no such floor; the first-row check covers it.)
    void check_blocks(const std::filesystem::path& path) const {
        if (header.arithmetic) return;
        std::uint64_t fewest = std::numeric_limits<std::uint64_t>::max();
        for (int c = 0; c < d.cinfo.num_components; ++c) {
            const jpeg_component_info& comp = d.cinfo.comp_info[c];
            fewest = std::min(fewest, mul_sat(comp.width_in_blocks, comp.height_in_blocks));
        }
        check_data_holds(path, fewest, file_bytes(path), 8, "the file",
                         "its " + size_text(header.width, header.height));
    }

    // libjpeg's buffers: a file of several scans keeps every coefficient
    // (2 bytes for each of a block's 64) until it is whole; a single scan
    // needs a few rows of blocks of each component.
    std::uint64_t working_bytes() const {
        std::uint64_t bytes = kJpegFixedBytes;
        for (int c = 0; c < d.cinfo.num_components; ++c) {
            const jpeg_component_info& comp = d.cinfo.comp_info[c];
            const std::uint64_t row_bytes = mul_sat(comp.width_in_blocks, 8);
            if (header.multiple_scans) {
                bytes = add_sat(bytes, mul_sat(mul_sat(comp.width_in_blocks, comp.height_in_blocks), 128));
            }
            // Rows of samples around the row group being output, and their upsampling.
            bytes = add_sat(bytes, mul_sat(row_bytes, 8 * 4 * static_cast<std::uint64_t>(comp.v_samp_factor)));
        }
        // The first row and the colour converter's rows.
        return add_sat(bytes, mul_sat(header.width, 4 * 4));
    }
};

}  // namespace

ImageInfo jpeg_info(const std::filesystem::path& path) {
    JpegFile jpeg(path, kMaxImagePixels, true);
    if (!read_profile(&jpeg.d.cinfo, &jpeg.info.icc_profile)) jpeg.info.icc_profile.clear();
    return std::move(jpeg.info);
}

Image read_jpeg(const std::filesystem::path& path, const ReadLimits& limits) {
    JpegFile jpeg(path, limits.max_pixels);
    check_before_reading(path, jpeg.info, limits);
    // libjpeg's own allocations stay within what is left besides the image.
    const std::uint64_t allowed = memory_allowed(limits);
    const std::uint64_t decoded = image_bytes(jpeg.header.width, jpeg.header.height, jpeg.header.mode);
    const std::uint64_t for_libjpeg = std::min<std::uint64_t>(
        allowed - std::min(allowed, decoded), static_cast<std::uint64_t>(std::numeric_limits<long>::max()));
    jpeg.d.cinfo.mem->max_memory_to_use = static_cast<long>(std::max<std::uint64_t>(for_libjpeg, 1));

    const JpegHeader& header = jpeg.header;
    std::vector<JSAMPLE> row(static_cast<std::size_t>(channels(header.mode)) * header.width);
    if (!start_and_read_first_row(&jpeg.d.cinfo, row.data())) jpeg.fail(path);

    Image image = allocate_decoded(path, jpeg.info);
    std::memcpy(image.row(0), row.data(), image.row_bytes());
    if (header.adobe_inverted) turn_inks_over(image.row(0), header.width);
    if (!read_rows(&jpeg.d.cinfo, &header, &image)) jpeg.fail(path);
    return image;
}

}  // namespace lenvra::codec
