// TIFF reading. The common variants (grey of 1 to 16 bits, grey or RGB with
// or without alpha, separated CMYK inks, 8 or 16 bits, strips or tiles,
// interleaved samples) are decoded directly from their samples, so grey
// stays grey, CMYK stays CMYK, 16-bit samples keep their high byte and alpha
// stays unassociated. Everything else libtiff understands (palette, other
// inks, YCbCr, separate planes, ...) goes through its RGBA interface in bands
// of rows. The ICC profile tag is read with the header.
//
// Before anything the size of the image is made, the header is checked: the
// pixel limit (for the image and for one tile), every strip or tile lying
// inside the file and holding enough data for its pixels (as far as its
// compression allows telling; old-style JPEG data, which libtiff finds its
// own way, against the whole file), and the reader's peak (the image, one band and
// one strip or tile) against the memory available. The start of compressed
// data is decoded before the image is made, so that data that is not what
// the header says is refused at once. libtiff itself is told to refuse any
// single allocation beyond the memory available. Errors and warnings while
// decoding pixels are errors naming the file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "image/codec_support.h"
#include "image/image_readers.h"
#include "image/tiff_rows.h"
#include "image/tiff_support.h"

namespace lenvra::codec {

namespace {

struct Layout {
    std::uint32_t width = 0, height = 0;
    std::uint16_t samples = 1, bits = 1, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t inkset = INKSET_CMYK;
    std::uint16_t extra_count = 0;
    const std::uint16_t* extra_types = nullptr;
    bool tiled = false;
};

Layout read_layout(TIFF* tif) {
    Layout l;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &l.extra_count, &l.extra_types);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &l.inkset);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    l.tiled = TIFFIsTiled(tif) != 0;
    return l;
}

// How the direct decoder reads one pixel: `colour` samples (1 grey, 3 RGB or
// 4 CMYK inks), then optionally an alpha sample, in a pixel of `samples`
// samples.
struct Direct {
    int colour = 1;
    bool alpha = false;
    bool associated = false;  // colour premultiplied by alpha
    bool inverted = false;    // min-is-white grey
    Mode mode = Mode::L;
};

bool plan_direct(const Layout& l, Direct& d) {
    if (l.format != SAMPLEFORMAT_UINT) return false;
    if (l.photometric == PHOTOMETRIC_RGB) {
        d.colour = 3;
    } else if (l.photometric == PHOTOMETRIC_SEPARATED) {
        // Four inks and nothing else; other ink sets and CMYK with alpha
        // are left to the RGBA interface.
        if (l.inkset != INKSET_CMYK || l.samples != 4 || l.extra_count != 0) return false;
        d.colour = 4;
    } else if (l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE) {
        d.colour = 1;
        d.inverted = l.photometric == PHOTOMETRIC_MINISWHITE;
    } else {
        return false;
    }
    if (l.samples < d.colour) return false;
    if (l.samples > 1 && l.planar != PLANARCONFIG_CONTIG) return false;
    const int extras = l.samples - d.colour;
    if (extras > 0 && l.extra_count > 0) {
        const std::uint16_t type = l.extra_types[0];
        d.alpha = type == EXTRASAMPLE_ASSOCALPHA || type == EXTRASAMPLE_UNASSALPHA;
        d.associated = type == EXTRASAMPLE_ASSOCALPHA;
    }
    const bool plain_grey = d.colour == 1 && l.samples == 1;
    const bool sub_byte = l.bits == 1 || l.bits == 2 || l.bits == 4;
    if (!(l.bits == 8 || l.bits == 16 || (plain_grey && sub_byte && !l.tiled))) return false;
    d.mode = d.colour == 4 ? Mode::CMYK : d.alpha ? Mode::RGBA : (d.colour == 3 ? Mode::RGB : Mode::L);
    return true;
}

std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
    if (a == 0) return 0;
    return static_cast<std::uint8_t>(std::min(255u, (c * 255u + a / 2u) / a));
}

// Sample i of a decoded row, scaled to 8 bits (16 bits keep the high byte,
// fewer than 8 bits are stretched so that the largest value becomes 255).
std::uint8_t sample(const std::uint8_t* raw, std::size_t i, int bits) {
    switch (bits) {
        case 8: return raw[i];
        case 16: {
            std::uint16_t v;  // libtiff has already swapped to the machine's order
            std::memcpy(&v, raw + 2 * i, 2);
            return static_cast<std::uint8_t>(v >> 8);
        }
        default: {
            const std::size_t bit = i * static_cast<std::size_t>(bits);
            const unsigned max = (1u << bits) - 1u;
            const unsigned v = (raw[bit / 8] >> (8 - bits - bit % 8)) & max;
            return static_cast<std::uint8_t>(v * 255u / max);
        }
    }
}

// Whether a decoded row is already laid out as the image's row: 8-bit
// samples, exactly the image's channels, plain grey, unassociated alpha.
bool row_as_stored(const Layout& l, const Direct& d) {
    return l.bits == 8 && !d.inverted && !d.associated && l.samples == channels(d.mode);
}

void convert_row(const std::uint8_t* raw, const Layout& l, const Direct& d, std::uint8_t* out) {
    if (row_as_stored(l, d)) {
        std::memcpy(out, raw, static_cast<std::size_t>(l.width) * l.samples);
        return;
    }
    const int spp = l.samples;
    if (d.mode == Mode::CMYK) {  // 16-bit inks
        for (std::size_t i = 0; i < static_cast<std::size_t>(l.width) * 4; ++i) out[i] = sample(raw, i, l.bits);
        return;
    }
    for (std::uint32_t x = 0; x < l.width; ++x) {
        const std::size_t s = static_cast<std::size_t>(x) * spp;
        std::uint8_t c[3];
        for (int k = 0; k < d.colour; ++k) {
            c[k] = sample(raw, s + k, l.bits);
            if (d.inverted) c[k] = static_cast<std::uint8_t>(255 - c[k]);
        }
        if (d.colour == 1) c[1] = c[2] = c[0];
        if (d.mode == Mode::L) {
            out[x] = c[0];
        } else if (d.mode == Mode::RGB) {
            std::memcpy(out + 3 * static_cast<std::size_t>(x), c, 3);
        } else {
            const std::uint8_t a = sample(raw, s + d.colour, l.bits);
            std::uint8_t* p = out + 4 * static_cast<std::size_t>(x);
            for (int k = 0; k < 3; ++k) p[k] = d.associated ? unpremultiply(c[k], a) : c[k];
            p[3] = a;
        }
    }
}

// How far one strip or tile of this compression can expand, or 0 when its
// data sets no bound (JPEG, CCITT fax, ...).
std::uint64_t max_expansion(std::uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE: return 1;
        case COMPRESSION_PACKBITS: return 64;  // 2 bytes repeat one byte 128 times
        case COMPRESSION_LZW: return 3641;     // a code of at least 9 bits gives at most 4096 bytes
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE: return 1032;  // a 258-byte match in 2 bits
        default: return 0;
    }
}

struct RgbaDecoder {
    TIFFRGBAImage img{};
    bool begun = false;
    ~RgbaDecoder() {
        if (begun) TIFFRGBAImageEnd(&img);
    }
};

// An open TIFF file whose header has been read and checked.
struct TiffFile {
    TiffMessages messages;
    TiffPtr tif;
    Layout layout;
    Direct direct;
    bool is_direct = false;
    std::unique_ptr<RgbaDecoder> rgba;  // for the variants read through libtiff's RGBA interface
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint32_t tile_width = 0, tile_length = 0;
    std::uint64_t largest_raw = 0;  // the largest strip or tile as stored
    ImageInfo info{};

    // `mapped`: libtiff may map the file into memory (the whole image is
    // read anyway); a reader of bands reads it instead, so that the pages
    // of a file larger than the memory do not pile up in its process.
    TiffFile(const std::filesystem::path& path, std::uint64_t max_pixels, std::uint64_t max_allocation,
             bool mapped = true) {
        // libtiff opens the file itself: it is checked to be a regular file
        // (as sniffing found it) just before.
        check_input_file(path);
        tif = open_tiff(path, mapped ? "r" : "rm", messages, max_allocation);
        if (!tif) fail_open(path, messages.reason("not a readable TIFF file"));
        layout = read_layout(tif.get());
        check_pixel_count(path, layout.width, layout.height, max_pixels);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
        if (layout.tiled) {
            TIFFGetField(tif.get(), TIFFTAG_TILEWIDTH, &tile_width);
            TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &tile_length);
            if (tile_width == 0 || tile_length == 0) fail_open(path, "the TIFF file has tiles of no size");
            if (mul_sat(tile_width, tile_length) > max_pixels)
                fail_open(path, "the file claims tiles of " + size_text(tile_width, tile_length) +
                                    ", more than the largest image accepted (" +
                                    std::to_string(max_pixels) + " pixels)");
        }
        check_striles(path);

        Mode mode = Mode::L;
        is_direct = plan_direct(layout, direct);
        if (is_direct) {
            mode = direct.mode;
        } else {
            char emsg[1024] = "";
            if (!TIFFRGBAImageOK(tif.get(), emsg))
                fail_open(path, std::string("unsupported TIFF variant: ") + emsg);
            rgba = std::make_unique<RgbaDecoder>();
            if (!TIFFRGBAImageBegin(&rgba->img, tif.get(), 1, emsg)) fail_open(path, messages.reason(emsg));
            rgba->begun = true;
            rgba->img.req_orientation = ORIENTATION_TOPLEFT;
            const bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK ||
                              layout.photometric == PHOTOMETRIC_MINISWHITE;
            mode = rgba->img.alpha != 0 ? Mode::RGBA : (grey ? Mode::L : Mode::RGB);
        }
        info = {static_cast<int>(layout.width), static_cast<int>(layout.height), mode, 0};
        info.read_peak_bytes =
            add_sat(image_bytes(layout.width, layout.height, mode), working_bytes());
    }

    std::uint32_t rows_per_strip() const {
        std::uint32_t rows = 0;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &rows);
        return std::clamp<std::uint32_t>(rows, 1, layout.height);
    }

    // Every strip or tile lies inside the file and holds enough data for its
    // pixels, as far as its compression tells.
    void check_striles(const std::filesystem::path& path) {
        if (compression == COMPRESSION_OJPEG) {
            check_old_jpeg_data(path);
            return;
        }
        const std::uint64_t size = file_bytes(path);
        const std::uint64_t ratio = max_expansion(compression);
        const char* kind = layout.tiled ? "tile " : "strip ";
        const std::uint32_t count = layout.tiled ? TIFFNumberOfTiles(tif.get()) : TIFFNumberOfStrips(tif.get());
        const std::uint32_t rows = rows_per_strip();
        const std::uint32_t strips_per_plane = (layout.height + rows - 1) / rows;
        const std::uint64_t tile_bytes = layout.tiled ? TIFFTileSize64(tif.get()) : 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t offset = TIFFGetStrileOffset(tif.get(), i);
            const std::uint64_t bytes = TIFFGetStrileByteCount(tif.get(), i);
            const std::string what = kind + std::to_string(i);
            if (bytes == 0) fail_open(path, what + " has no data (the file is cut short or corrupt)");
            if (bytes > size || offset > size - bytes)
                fail_open(path, what + " lies beyond the end of the file (the file is cut short or corrupt)");
            largest_raw = std::max(largest_raw, bytes);
            if (ratio == 0) continue;
            if (layout.tiled) {
                check_data_holds(path, tile_bytes, bytes, ratio, what,
                                 "its " + size_text(tile_width, tile_length));
            } else {
                const std::uint32_t first_row = (i % strips_per_plane) * rows;
                const std::uint32_t strip_rows = std::min(rows, layout.height - first_row);
                check_data_holds(path, TIFFVStripSize64(tif.get(), strip_rows), bytes, ratio, what,
                                 "its " + std::to_string(strip_rows) + " rows of " +
                                     std::to_string(layout.width) + " pixels");
            }
        }
    }

    // libtiff finds old-style JPEG data its own way, so the whole file bounds
    // it: its Huffman-coded data spends at least one bit on every block of
    // 8 x 8 samples of each component, and the component sampled least
    // (sampling factors go up to 4) still has a block for each 32 x 32 pixels.
    void check_old_jpeg_data(const std::filesystem::path& path) const {
        const auto blocks = [](std::uint64_t pixels) { return (pixels + 31) / 32; };
        check_data_holds(path, mul_sat(blocks(layout.width), blocks(layout.height)), file_bytes(path), 8,
                         "the file", "its " + size_text(layout.width, layout.height));
    }

    // Decodes the start of the first strip (16 rows at most) or the first
    // tile through a second handle, so that compressed data that is not what
    // the header says is refused before the image is made. Uncompressed
    // strips need no such check: their sizes tell it all.
    void probe_first_data(const std::filesystem::path& path, std::uint64_t max_allocation) const {
        if (compression == COMPRESSION_NONE || compression == COMPRESSION_OJPEG) return;
        TiffMessages probe_messages;
        check_input_file(path);
        TiffPtr probe = open_tiff(path, "r", probe_messages, max_allocation);
        if (!probe) fail_open(path, probe_messages.reason("not a readable TIFF file"));
        probe_messages.keep_warnings = true;
        // Subsampled YCbCr comes out of libjpeg as RGB rows, which can be
        // decoded a few at a time (the RGBA interface reads them so too).
        if (compression == COMPRESSION_JPEG && layout.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(probe.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        const std::uint64_t bytes =
            layout.tiled ? TIFFTileSize64(probe.get())
                         : TIFFVStripSize64(probe.get(), std::min<std::uint32_t>(rows_per_strip(), 16));
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bytes));
        const tmsize_t size = static_cast<tmsize_t>(buffer.size());
        const tmsize_t got = layout.tiled ? TIFFReadEncodedTile(probe.get(), 0, buffer.data(), size)
                                          : TIFFReadEncodedStrip(probe.get(), 0, buffer.data(), size);
        const std::string what = layout.tiled ? "cannot decode the first tile" : "cannot decode the first strip";
        if (got < 0 || !probe_messages.error.empty()) fail_open(path, probe_messages.reason(what));
        if (!probe_messages.warning.empty()) fail_open(path, what + ": " + probe_messages.warning);
    }

    // Rows of the band the reader assembles or decodes at a time.
    std::uint32_t band_rows() const {
        if (is_direct) return layout.tiled ? std::min(tile_length, layout.height) : 1;
        // Bands aligned to whole strips or tile rows, so each is decoded once.
        const std::uint32_t unit = layout.tiled ? std::clamp<std::uint32_t>(tile_length, 1, layout.height)
                                                : rows_per_strip();
        return std::min(layout.height, unit * ((64 + unit - 1) / unit));
    }

    // What the reader holds besides the image: a band, one strip or tile
    // decoded (one per plane for separate planes), and one as stored.
    std::uint64_t working_bytes() const {
        TIFF* t = tif.get();
        std::uint64_t bytes = largest_raw;
        if (is_direct) {
            const std::uint64_t pixel_bytes = static_cast<std::uint64_t>(layout.samples) * layout.bits / 8;
            if (layout.tiled) {
                bytes = add_sat(bytes, TIFFTileSize64(t));
                bytes = add_sat(bytes, mul_sat(mul_sat(layout.width, pixel_bytes), band_rows()));
            } else {
                bytes = add_sat(bytes, TIFFScanlineSize64(t));
            }
        } else {
            const std::uint64_t planes = layout.planar == PLANARCONFIG_SEPARATE ? layout.samples : 1;
            bytes = add_sat(bytes, mul_sat(planes, layout.tiled ? TIFFTileSize64(t) : TIFFStripSize64(t)));
            bytes = add_sat(bytes, mul_sat(mul_sat(layout.width, band_rows()), 4));
        }
        return bytes;
    }

    // Fails when libtiff reported an error or, while decoding, a warning.
    void check_decoded(const std::filesystem::path& path, bool ok, const std::string& what) const {
        if (!ok || !messages.error.empty()) fail_open(path, messages.reason(what));
        if (!messages.warning.empty()) fail_open(path, what + ": " + messages.warning);
    }
};

// What the decoders keep between calls: the raw row or tile, and the band
// of whole rows last decoded (a row of tiles, or RGBA pixels).
struct DecodeScratch {
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> band;
    std::vector<std::uint32_t> raster;
    std::int64_t band_first = -1;  // the first row held in `band`
};

// Rows [y0, y1) decoded by the direct decoder into `out`, rows `stride`
// bytes apart. Strips are read row by row (libtiff starts a strip again when
// a row before the last one is asked for); tiles a row of tiles at a time.
void read_direct_rows(const std::filesystem::path& path, TiffFile& file, std::uint32_t y0, std::uint32_t y1,
                      std::uint8_t* out, std::size_t stride, DecodeScratch& s) {
    const Layout& l = file.layout;
    const Direct& d = file.direct;
    TIFF* tif = file.tif.get();
    if (!l.tiled) {
        s.raw.resize(static_cast<std::size_t>(TIFFScanlineSize64(tif)));
        for (std::uint32_t y = y0; y < y1; ++y) {
            const bool ok = TIFFReadScanline(tif, s.raw.data(), y, 0) >= 0;
            file.check_decoded(path, ok, "cannot decode row " + std::to_string(y));
            convert_row(s.raw.data(), l, d, out + (y - y0) * stride);
        }
        return;
    }
    // Tiles: decode one row of tiles into a band of whole image rows.
    const std::uint32_t tw = file.tile_width, th = file.tile_length;
    const std::size_t pixel_bytes = static_cast<std::size_t>(l.samples) * l.bits / 8;
    const std::size_t band_row = static_cast<std::size_t>(l.width) * pixel_bytes;
    s.raw.resize(static_cast<std::size_t>(TIFFTileSize64(tif)));
    s.band.resize(band_row * file.band_rows());
    for (std::uint32_t y = y0; y < y1;) {
        const std::uint32_t ty = y / th * th;
        const std::uint32_t rows = std::min(th, l.height - ty);
        if (s.band_first != ty) {
            for (std::uint32_t tx = 0; tx < l.width; tx += tw) {
                const bool ok = TIFFReadTile(tif, s.raw.data(), tx, ty, 0, 0) >= 0;
                file.check_decoded(path, ok, "cannot decode the tile at row " + std::to_string(ty) +
                                                 ", column " + std::to_string(tx));
                const std::size_t bytes = static_cast<std::size_t>(std::min(tw, l.width - tx)) * pixel_bytes;
                for (std::uint32_t r = 0; r < rows; ++r)
                    std::memcpy(s.band.data() + r * band_row + tx * pixel_bytes,
                                s.raw.data() + static_cast<std::size_t>(r) * tw * pixel_bytes, bytes);
            }
            s.band_first = ty;
        }
        const std::uint32_t end = std::min(y1, ty + rows);
        for (; y < end; ++y) convert_row(s.band.data() + (y - ty) * band_row, l, d, out + (y - y0) * stride);
    }
}

// Rows [y0, y1) through libtiff's RGBA interface, in bands aligned to whole
// strips or rows of tiles.
void read_rgba_rows(const std::filesystem::path& path, TiffFile& file, std::uint32_t y0, std::uint32_t y1,
                    std::uint8_t* out_rows, std::size_t stride, DecodeScratch& s) {
    const Layout& l = file.layout;
    TIFFRGBAImage& img = file.rgba->img;
    const Mode mode = file.info.mode;
    const std::uint32_t band = file.band_rows();
    s.raster.resize(static_cast<std::size_t>(l.width) * band);
    for (std::uint32_t y = y0; y < y1;) {
        const std::uint32_t first = y / band * band;
        const std::uint32_t rows = std::min(band, l.height - first);
        if (s.band_first != first) {
            img.row_offset = static_cast<int>(first);
            img.col_offset = 0;
            const bool ok = TIFFRGBAImageGet(&img, s.raster.data(), l.width, rows) != 0;
            file.check_decoded(path, ok, "cannot decode rows from " + std::to_string(first));
            s.band_first = first;
        }
        const std::uint32_t end = std::min(y1, first + rows);
        for (; y < end; ++y) {
            const std::uint32_t* src = s.raster.data() + static_cast<std::size_t>(y - first) * l.width;
            std::uint8_t* out = out_rows + (y - y0) * stride;
            for (std::uint32_t x = 0; x < l.width; ++x) {
                const std::uint32_t p = src[x];
                if (mode == Mode::L) {
                    out[x] = static_cast<std::uint8_t>(TIFFGetR(p));
                    continue;
                }
                const std::uint8_t a = static_cast<std::uint8_t>(TIFFGetA(p));
                std::uint8_t c[3] = {static_cast<std::uint8_t>(TIFFGetR(p)),
                                     static_cast<std::uint8_t>(TIFFGetG(p)),
                                     static_cast<std::uint8_t>(TIFFGetB(p))};
                if (mode == Mode::RGB) {
                    std::memcpy(out + 3 * static_cast<std::size_t>(x), c, 3);
                } else {
                    // The RGBA interface hands out premultiplied colour.
                    std::uint8_t* q = out + 4 * static_cast<std::size_t>(x);
                    for (int k = 0; k < 3; ++k) q[k] = unpremultiply(c[k], a);
                    q[3] = a;
                }
            }
        }
    }
}

void read_rows(const std::filesystem::path& path, TiffFile& file, std::uint32_t y0, std::uint32_t y1,
               std::uint8_t* out, std::size_t stride, DecodeScratch& s) {
    if (file.is_direct)
        read_direct_rows(path, file, y0, y1, out, stride, s);
    else
        read_rgba_rows(path, file, y0, y1, out, stride, s);
}

// Pixels per inch from a resolution and its unit; 0 when the file gives none.
double resolution_ppi(TIFF* tif, ttag_t tag) {
    float value = 0;
    if (!TIFFGetField(tif, tag, &value) || !(value > 0) || !std::isfinite(value)) return 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_CENTIMETER) return value * 2.54;
    return unit == RESUNIT_INCH ? value : 0;
}

}  // namespace

ImageInfo tiff_info(const std::filesystem::path& path) {
    TiffFile file(path, kMaxImagePixels, 0);
    std::uint32_t size = 0;
    const void* profile = nullptr;
    if (TIFFGetField(file.tif.get(), TIFFTAG_ICCPROFILE, &size, &profile) == 1 && profile != nullptr &&
        size <= kMaxIccProfileBytes) {
        const auto* bytes = static_cast<const std::uint8_t*>(profile);
        file.info.icc_profile.assign(bytes, bytes + size);
    }
    return file.info;
}

Image read_tiff(const std::filesystem::path& path, const ReadLimits& limits) {
    const std::uint64_t allowed = memory_allowed(limits);
    TiffFile file(path, limits.max_pixels, allowed);
    check_before_reading(path, file.info, limits);
    file.probe_first_data(path, allowed);
    file.messages.keep_warnings = true;
    Image image = allocate_decoded(path, file.info);
    DecodeScratch scratch;
    read_rows(path, file, 0, file.layout.height, image.data(), image.row_bytes(), scratch);
    return image;
}

}  // namespace lenvra::codec

namespace lenvra {

struct TiffRows::Open {
    std::filesystem::path path;
    codec::TiffFile file;
    codec::DecodeScratch scratch;
    std::mutex reading;
    Open(const std::filesystem::path& p, std::uint64_t allowed)
        : path(p), file(p, std::numeric_limits<std::uint64_t>::max(), allowed, false) {}
};

TiffRows::TiffRows(const std::filesystem::path& path) {
    const std::uint64_t allowed = codec::memory_allowed(ReadLimits{});
    open_ = std::make_unique<Open>(path, allowed);
    codec::TiffFile& file = open_->file;
    // Only the working buffers are held, never the image.
    const std::uint64_t working = file.working_bytes();
    if (working > allowed)
        codec::fail_open(path, "reading it a band at a time needs " + std::to_string(working >> 20) +
                                   " MiB, more than the memory available");
    file.probe_first_data(path, allowed);
    file.messages.keep_warnings = true;
    TIFF* tif = file.tif.get();
    xres_ = codec::resolution_ppi(tif, TIFFTAG_XRESOLUTION);
    yres_ = codec::resolution_ppi(tif, TIFFTAG_YRESOLUTION);
    const char* text = nullptr;
    if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &text) && text) description_ = text;
}

TiffRows::~TiffRows() = default;

int TiffRows::width() const { return open_->file.info.width; }
int TiffRows::height() const { return open_->file.info.height; }
Mode TiffRows::mode() const { return open_->file.info.mode; }

void TiffRows::draw_rows(int y0, int y1, std::uint8_t* out, std::size_t stride,
                         const std::function<void()>& alongside) const {
    if (alongside) alongside();
    const std::lock_guard lock(open_->reading);
    codec::read_rows(open_->path, open_->file, static_cast<std::uint32_t>(y0), static_cast<std::uint32_t>(y1), out,
                     stride, open_->scratch);
}

}  // namespace lenvra
