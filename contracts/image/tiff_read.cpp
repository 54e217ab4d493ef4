// TIFF reading. The common variants (grey of 1 to 16 bits, grey or RGB with
// or without alpha, 8 or 16 bits, strips or tiles, interleaved samples) are
// decoded directly from their samples, so grey stays grey, 16-bit samples
// keep their high byte and alpha stays unassociated. Everything else libtiff
// understands (palette, CMYK, YCbCr, separate planes, ...) goes through its
// RGBA interface in bands of rows.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/codec_support.h"
#include "image/image_readers.h"
#include "image/tiff_support.h"

namespace lenvra::codec {

namespace {

struct Layout {
    std::uint32_t width = 0, height = 0;
    std::uint16_t samples = 1, bits = 1, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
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
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    l.tiled = TIFFIsTiled(tif) != 0;
    return l;
}

// How the direct decoder reads one pixel: `colour` samples (1 grey or 3 RGB),
// then optionally an alpha sample, in a pixel of `samples` samples.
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
    d.mode = d.alpha ? Mode::RGBA : (d.colour == 3 ? Mode::RGB : Mode::L);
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

void convert_row(const std::uint8_t* raw, const Layout& l, const Direct& d, std::uint8_t* out) {
    const int spp = l.samples;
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

Image read_direct(TIFF* tif, const std::filesystem::path& path, const Layout& l, const Direct& d,
                  TiffMessages& messages) {
    Image image = allocate_decoded(path, l.width, l.height, d.mode);
    if (!l.tiled) {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(TIFFScanlineSize64(tif)));
        for (std::uint32_t y = 0; y < l.height; ++y) {
            if (TIFFReadScanline(tif, raw.data(), y, 0) < 0)
                fail_open(path, messages.reason("cannot decode row " + std::to_string(y)));
            convert_row(raw.data(), l, d, image.row(static_cast<int>(y)));
        }
        return image;
    }
    // Tiles: decode one row of tiles into a band of whole image rows.
    std::uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    if (tw == 0 || th == 0) fail_open(path, "the TIFF file has tiles of no size");
    const std::size_t pixel_bytes = static_cast<std::size_t>(l.samples) * l.bits / 8;
    const std::size_t band_row = static_cast<std::size_t>(l.width) * pixel_bytes;
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize64(tif)));
    std::vector<std::uint8_t> band(band_row * th);
    for (std::uint32_t ty = 0; ty < l.height; ty += th) {
        const std::uint32_t rows = std::min(th, l.height - ty);
        for (std::uint32_t tx = 0; tx < l.width; tx += tw) {
            if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0)
                fail_open(path, messages.reason("cannot decode the tile at row " +
                                                std::to_string(ty) + ", column " +
                                                std::to_string(tx)));
            const std::size_t bytes = static_cast<std::size_t>(std::min(tw, l.width - tx)) * pixel_bytes;
            for (std::uint32_t r = 0; r < rows; ++r)
                std::memcpy(band.data() + r * band_row + tx * pixel_bytes,
                            tile.data() + r * tw * pixel_bytes, bytes);
        }
        for (std::uint32_t r = 0; r < rows; ++r)
            convert_row(band.data() + r * band_row, l, d, image.row(static_cast<int>(ty + r)));
    }
    return image;
}

struct RgbaImageEnd {
    TIFFRGBAImage* img;
    ~RgbaImageEnd() { TIFFRGBAImageEnd(img); }
};

Image read_through_rgba(TIFF* tif, const std::filesystem::path& path, const Layout& l,
                        TiffMessages& messages) {
    char emsg[1024] = "";
    if (!TIFFRGBAImageOK(tif, emsg)) fail_open(path, std::string("unsupported TIFF variant: ") + emsg);
    TIFFRGBAImage img{};
    if (!TIFFRGBAImageBegin(&img, tif, 1, emsg)) fail_open(path, messages.reason(emsg));
    RgbaImageEnd end{&img};
    img.req_orientation = ORIENTATION_TOPLEFT;

    const bool grey =
        l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
    const Mode mode = img.alpha != 0 ? Mode::RGBA : (grey ? Mode::L : Mode::RGB);
    Image image = allocate_decoded(path, l.width, l.height, mode);

    // Bands aligned to whole strips or tile rows, so each is decoded once.
    std::uint32_t unit = 0;
    if (l.tiled) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    unit = std::clamp<std::uint32_t>(unit, 1, l.height);
    const std::uint32_t band = std::min(l.height, unit * ((64 + unit - 1) / unit));
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(l.width) * band);
    for (std::uint32_t y0 = 0; y0 < l.height; y0 += band) {
        const std::uint32_t rows = std::min(band, l.height - y0);
        img.row_offset = static_cast<int>(y0);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.data(), l.width, rows))
            fail_open(path, messages.reason("cannot decode rows from " + std::to_string(y0)));
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint32_t* src = raster.data() + static_cast<std::size_t>(r) * l.width;
            std::uint8_t* out = image.row(static_cast<int>(y0 + r));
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
    return image;
}

}  // namespace

Image read_tiff(const std::filesystem::path& path) {
    TiffMessages messages;
    TiffPtr tif = open_tiff(path, "r", messages);
    if (!tif) fail_open(path, messages.reason("not a readable TIFF file"));
    const Layout layout = read_layout(tif.get());
    if (layout.width == 0 || layout.height == 0) fail_open(path, "the TIFF image has no pixels");
    Direct direct;
    if (plan_direct(layout, direct)) return read_direct(tif.get(), path, layout, direct, messages);
    return read_through_rgba(tif.get(), path, layout, messages);
}

}  // namespace lenvra::codec
