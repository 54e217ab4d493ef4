/*
 * Walks a JPEG's segments to the Exif one, reads the orientation from the TIFF structure inside
 * it, and rearranges pixels to match. The path overload loads the start of the file and hands it
 * to the byte overload, which passes the payload on to tiff_orientation. Malformed data gives 1,
 * which upright treats as nothing to do.
 */
#include "image/exif_orientation.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace lenvra {

namespace {

// u16 and u32 do not check bounds, so has must cover the bytes first. The bytes 01 12 read as
// 0x0112 big-endian and 0x1201 little-endian.
struct Reader {
    std::span<const std::uint8_t> b;
    bool little = false;
    // Subtracting after the first test avoids the overflow that at + n could have.
    bool has(std::size_t at, std::size_t n) const { return at <= b.size() && n <= b.size() - at; }
    std::uint32_t u16(std::size_t at) const {
        return little ? b[at] | b[at + 1] << 8 : b[at] << 8 | b[at + 1];
    }
    std::uint32_t u32(std::size_t at) const {
        return little ? b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24
                      : static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
    }
};

// The orientation in a TIFF structure (the Exif payload after "Exif\0\0").
int tiff_orientation(std::span<const std::uint8_t> tiff) {
    Reader r{tiff};
    if (!r.has(0, 8)) return 1;
    if (tiff[0] == 'I' && tiff[1] == 'I') r.little = true;
    else if (!(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    if (r.u16(2) != 42) return 1;
    const std::size_t ifd = r.u32(4);
    if (!r.has(ifd, 2)) return 1;
    const std::size_t entries = r.u16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with ifd at 8, entry 0 is at 10 and entry 1
        // at 22.
        const std::size_t e = ifd + 2 + 12 * i;
        if (!r.has(e, 12)) return 1;
        if (r.u16(e) != 0x0112) continue;
        if (r.u16(e + 2) != 3 || r.u32(e + 4) != 1) return 1;  // one SHORT
        // A SHORT fills the first two bytes of the four-byte value field in either byte order, so
        // u32 would misread big-endian files.
        const std::uint32_t v = r.u16(e + 8);
        return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
    }
    return 1;
}

}  // namespace

int jpeg_exif_orientation(std::span<const std::uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return 1;
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return 1;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) { ++at; continue; }  // fill byte
        if (marker == 0xDA || marker == 0xD9) return 1;  // the image data: no Exif before it
        const std::size_t length = static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3];
        if (length < 2 || at + 2 + length > b.size()) return 1;
        // The length counts its own two bytes; with the six of the identifier, a length of 34
        // leaves 26 bytes of TIFF data. An APP1 segment holding something else is skipped.
        if (marker == 0xE1 && length >= 8 && std::memcmp(&b[at + 4], "Exif\0\0", 6) == 0)
            return tiff_orientation(b.subspan(at + 10, length - 8));
        at += 2 + length;
    }
    return 1;
}

int jpeg_exif_orientation(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 1;
    std::vector<std::uint8_t> head(256 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer ends the read early, so only the bytes actually read are
    // kept.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return jpeg_exif_orientation(head);
}

Image upright(Image image, int orientation) {
    if (orientation < 2 || orientation > 8) return image;
    const bool swap = orientation >= 5;
    const int w = image.width(), h = image.height(), c = image.channels();
    Image out(swap ? h : w, swap ? w : h, image.mode(), Image::uninitialized);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            // The source pixel shown at (x, y).
            int sx = x, sy = y;
            // Mapping from output to source writes each output pixel once, which the uninitialized
            // image needs. For orientation 6 and a 4 x 3 source, the output is 3 x 4 and its pixel
            // (0, 0) comes from source (0, 2), the bottom-left corner.
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x, sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y, sy = x; break;
                case 6: sx = y, sy = h - 1 - x; break;
                case 7: sx = w - 1 - y, sy = h - 1 - x; break;
                case 8: sx = w - 1 - y, sy = x; break;
            }
            std::memcpy(out.row(y) + static_cast<std::size_t>(x) * c, image.row(sy) + static_cast<std::size_t>(sx) * c,
                        static_cast<std::size_t>(c));
        }
    return out;
}

}  // namespace lenvra
