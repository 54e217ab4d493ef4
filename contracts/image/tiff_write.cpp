// TIFF writing: uncompressed strips of 8-bit samples ("L" as min-is-black
// grey, "RGB", "RGBA" as RGB with unassociated alpha), the resolution in
// pixels per inch, BigTIFF once the file would pass 4 GiB.
//
// Strips are written straight from the image's rows (uncompressed, a strip
// is a contiguous run of rows), so no copy of the image is made. The file is
// written through an AtomicFile: it replaces the target only when complete.
#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "files/atomic_file.h"
#include "image/codec_support.h"
#include "image/codecs.h"
#include "image/tiff_support.h"

namespace lenvra {

namespace {

// About half a MiB per strip: few system calls, yet small enough for readers
// that decode a strip at a time.
constexpr std::size_t kStripBytes = std::size_t{1} << 19;

// A resolution as the shortest text that reads back to the same double.
std::string resolution_text(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::uint16_t photometric(Mode mode) {
    return mode == Mode::L ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
}

}  // namespace

void write_tiff(const Image& image, const std::filesystem::path& path, double xres, double yres) {
    if (image.empty()) {
        codec::fail_write(path, "a TIFF file cannot hold an image of " +
                                    std::to_string(image.width()) + " x " +
                                    std::to_string(image.height()) + " pixels");
    }
    if (!(std::isfinite(xres) && xres > 0.0 && std::isfinite(yres) && yres > 0.0)) {
        codec::fail_write(path, "the resolution must be a positive number of pixels per inch, not " +
                                    resolution_text(xres) + " x " + resolution_text(yres));
    }
    const std::size_t row_bytes = image.row_bytes();
    const auto height = static_cast<std::uint32_t>(image.height());
    const std::uint32_t rows_per_strip = static_cast<std::uint32_t>(
        std::clamp<std::size_t>(kStripBytes / row_bytes, 1, height));
    const std::uint64_t strips = (height + rows_per_strip - 1) / rows_per_strip;
    // Pixels, the strip offset and size tables, and room for the header and tags.
    const std::uint64_t estimate = image.size_bytes() + strips * 8 + (std::uint64_t{1} << 20);
    const bool big = estimate > 0xFFFFFFFFull;

    AtomicFile file(path);
    codec::TiffMessages messages;
    {
        errno = 0;
        codec::TiffPtr tif = codec::open_tiff(file, big ? "w8" : "w", messages);
        if (!tif) {
            codec::fail_write(path, errno != 0 ? std::string(std::strerror(errno))
                                               : messages.reason("cannot create the file"));
        }
        TIFF* t = tif.get();
        bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width())) &&
                  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height) &&
                  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, image.channels()) &&
                  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) &&
                  TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) &&
                  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric(image.mode())) &&
                  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
                  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
                  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows_per_strip) &&
                  TIFFSetField(t, TIFFTAG_XRESOLUTION, xres) &&
                  TIFFSetField(t, TIFFTAG_YRESOLUTION, yres) &&
                  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        if (ok && image.mode() == Mode::RGBA) {
            const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            ok = TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        if (!ok) codec::fail_write(path, messages.reason("cannot set the TIFF tags"));

        for (std::uint32_t strip = 0; strip < strips; ++strip) {
            const std::uint32_t y0 = strip * rows_per_strip;
            const std::uint32_t rows = std::min(rows_per_strip, height - y0);
            // libtiff takes a non-const pointer but only reads raw strip data.
            auto* data = const_cast<std::uint8_t*>(image.row(static_cast<int>(y0)));
            const auto bytes = static_cast<tmsize_t>(rows * row_bytes);
            errno = 0;
            if (TIFFWriteRawStrip(t, strip, data, bytes) != bytes) {
                codec::fail_write(path, errno != 0 ? std::string(std::strerror(errno))
                                                   : messages.reason("write error"));
            }
        }
        errno = 0;
        if (!TIFFFlush(t) || !messages.error.empty()) {
            codec::fail_write(path, errno != 0 ? std::string(std::strerror(errno))
                                               : messages.reason("cannot write the TIFF directory"));
        }
    }
    file.commit();
}

}  // namespace lenvra
