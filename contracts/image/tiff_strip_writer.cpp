// The strip writer. Uncompressed strips go to libtiff straight from the
// caller's rows; Deflate strips are compressed here with ISA-L's igzip, several
// at a time, and handed to libtiff as raw strips (a Deflate strip is one zlib
// stream); LZW strips go through libtiff's own encoder.
#include "image/tiff_strip_writer.h"

#include <isa-l/igzip_lib.h>
#include <omp.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "image/checked_size.h"
#include "image/codec_support.h"
#include "image/tiff_support.h"

namespace lenvra {

namespace {

// Deflate strips are made with ISA-L's igzip at its level 1. The pattern is
// long runs of black and white with grey pixels at the line edges: igzip
// packs its strips to about 5 % about three times faster than libdeflate
// (whose files are a fifth smaller) and six times faster than zlib's fastest
// level (whose files are a fifth larger), so compressing costs a fraction of
// drawing rather than as much again.
constexpr std::uint32_t kDeflateLevel = 1;

// A compressed strip's bytes: a buffer kept from band to band (not cleared:
// the compressor writes what is read back) and the length used.
struct PackedStrip {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
};

// igzip's vector code returns with the upper halves of the vector registers
// in use; until they are cleared, every SSE instruction the thread runs after
// it waits on them, which made the drawing of the next band twice as slow.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx"))) void clear_avx_upper() { __builtin_ia32_vzeroupper(); }
void clear_upper_registers() {
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) clear_avx_upper();
}
#else
void clear_upper_registers() {}
#endif

// One thread's compressor: igzip's stream state and the level's buffer, both
// large, so made once per thread and reused for every strip.
class StripCompressor {
public:
    // One zlib stream of `size` bytes into `out`. The stream depends only on
    // the bytes, not on the compressor that made it.
    bool deflate(const std::uint8_t* data, std::size_t size, PackedStrip& out) {
        // igzip falls back to stored blocks where it cannot shrink the data:
        // the input, 5 bytes a block of at most 64 KiB, the zlib header and
        // trailer, with room to spare.
        const std::size_t bound = size + size / 1024 + 1024;
        if (bound > UINT32_MAX) return false;
        if (out.capacity < bound) {
            out.bytes.reset(new std::uint8_t[bound]);
            out.capacity = bound;
        }
        isal_zstream& s = *stream_;
        isal_deflate_stateless_init(&s);
        s.level = kDeflateLevel;
        s.level_buf = level_buffer_.get();
        s.level_buf_size = kLevelBufferBytes;
        s.gzip_flag = IGZIP_ZLIB;
        s.end_of_stream = 1;
        s.flush = NO_FLUSH;
        s.next_in = const_cast<std::uint8_t*>(data);  // igzip only reads it
        s.avail_in = static_cast<std::uint32_t>(size);
        s.next_out = out.bytes.get();
        s.avail_out = static_cast<std::uint32_t>(out.capacity);
        const bool ok = isal_deflate_stateless(&s) == COMP_OK;
        clear_upper_registers();
        if (!ok) return false;
        out.size = s.total_out;
        return true;
    }

private:
    static constexpr std::size_t kLevelBufferBytes = ISAL_DEF_LVL1_DEFAULT;
    std::unique_ptr<isal_zstream> stream_ = std::make_unique<isal_zstream>();
    std::unique_ptr<std::uint8_t[]> level_buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kLevelBufferBytes);
};

// The strips of a band: `count` strips `bytes` long from `rows`, the last one
// `last_bytes` long.
struct StripSpan {
    const std::uint8_t* rows;
    std::size_t bytes;
    std::size_t last_bytes;
};

// Packs the strips of `band` into packed[0 .. count), one task each, each
// with the compressor of the thread that runs it; ok[k] tells whether strip
// k was packed. Waits for them all.
void pack_strips(StripCompressor* compressors, StripSpan band, std::uint32_t count,
                 PackedStrip* packed, char* ok) {
#pragma omp taskloop grainsize(1)
    for (std::uint32_t k = 0; k < count; ++k) {
        try {
            ok[k] = compressors[omp_get_thread_num()].deflate(band.rows + std::size_t{k} * band.bytes,
                                                               k + 1 == count ? band.last_bytes : band.bytes, packed[k]);
        } catch (...) {
            ok[k] = 0;  // reported by the caller
        }
    }
}

// A resolution as the shortest text that reads back to the same double.
std::string resolution_text(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::uint16_t photometric(Mode mode) {
    switch (mode) {
        case Mode::L: return PHOTOMETRIC_MINISBLACK;
        case Mode::CMYK: return PHOTOMETRIC_SEPARATED;
        default: return PHOTOMETRIC_RGB;
    }
}

// Whether a file of these strips is written as a BigTIFF: its pixels, the
// strip offset and size tables and room for the header and tags could pass
// 4 GiB. Compressed strips are counted at their worst (LZW's codes can take
// up to twice the bytes of what they code).
bool needs_bigtiff(std::uint64_t pixel_bytes, std::uint64_t strips, TiffCompression compression) {
    const std::uint64_t worst = compression == TiffCompression::None ? pixel_bytes : saturating_mul({2, pixel_bytes});
    return saturating_add({worst, saturating_mul({strips, 16}), std::uint64_t{1} << 20}) > 0xFFFFFFFFull;
}

// The directory entries the writer sets: width, length, bits per sample,
// compression, photometric, strip offsets, orientation, samples per pixel,
// rows per strip, strip byte counts, x and y resolution, planar
// configuration, resolution unit, sample format, and extra samples with
// alpha or the ink set with CMYK.
int directory_entries(Mode mode) { return mode == Mode::RGBA || mode == Mode::CMYK ? 16 : 15; }

std::uint16_t compression_tag(TiffCompression c) {
    switch (c) {
        case TiffCompression::Deflate: return COMPRESSION_ADOBE_DEFLATE;
        case TiffCompression::Lzw: return COMPRESSION_LZW;
        default: return COMPRESSION_NONE;
    }
}

}  // namespace

TiffCompression tiff_compression_from_name(std::string_view name) {
    if (name == "none") return TiffCompression::None;
    if (name == "deflate") return TiffCompression::Deflate;
    if (name == "lzw") return TiffCompression::Lzw;
    throw std::invalid_argument("unknown TIFF compression \"" + std::string(name) +
                                "\" (expected \"deflate\", \"lzw\" or \"none\")");
}

struct TiffStripWriter::State {
    std::filesystem::path path;
    std::optional<AtomicFile> file;  // discards the file unless committed
    codec::TiffMessages messages;
    codec::TiffPtr tif;  // closed before the file
    TiffCompression compression = TiffCompression::None;
    std::size_t row_bytes = 0;
    std::uint32_t height = 0;
    std::uint32_t rows_per_strip = 0;
    std::uint32_t next_row = 0;
    std::vector<PackedStrip> packed;  // one per strip of a band, reused
    std::vector<StripCompressor> compressors;  // one per thread, made when first needed

    [[noreturn]] void fail(const std::string& fallback) {
        codec::fail_write(path, errno != 0 ? std::string(std::strerror(errno)) : messages.reason(fallback));
    }

    ~State() { tif.reset(); }
};

TiffStripWriter::TiffStripWriter(const std::filesystem::path& path, int width, int height, Mode mode, double xres,
                                 double yres, TiffCompression compression, const TiffMetadata& metadata)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.path = path;
    if (width <= 0 || height <= 0)
        codec::fail_write(path, "a TIFF file cannot hold an image of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels");
    if (!(std::isfinite(xres) && xres > 0.0 && std::isfinite(yres) && yres > 0.0))
        codec::fail_write(path, "the resolution must be a positive number of pixels per inch, not " +
                                    resolution_text(xres) + " x " + resolution_text(yres));
    s.compression = compression;
    s.row_bytes = static_cast<std::size_t>(width) * lenvra::channels(mode);
    s.height = static_cast<std::uint32_t>(height);
    s.rows_per_strip = static_cast<std::uint32_t>(tiff_rows_per_strip(s.row_bytes, height));
    const std::uint64_t strips = (s.height + s.rows_per_strip - 1) / s.rows_per_strip;
    const bool big = needs_bigtiff(saturating_add({std::uint64_t{s.row_bytes} * s.height, tiff_metadata_bytes(metadata)}),
                                   strips, compression);

    s.file.emplace(path);
    errno = 0;
    s.tif = codec::open_tiff(*s.file, big ? "w8" : "w", s.messages);
    if (!s.tif) s.fail("cannot create the file");
    TIFF* t = s.tif.get();
    bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width)) &&
              TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.height) &&
              TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, lenvra::channels(mode)) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric(mode)) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(t, TIFFTAG_COMPRESSION, compression_tag(compression)) &&
              TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, s.rows_per_strip) &&
              TIFFSetField(t, TIFFTAG_XRESOLUTION, xres) && TIFFSetField(t, TIFFTAG_YRESOLUTION, yres) &&
              TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (ok && mode == Mode::RGBA) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        ok = TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (ok && mode == Mode::CMYK) ok = TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    if (ok && !metadata.description.empty()) ok = TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, metadata.description.c_str());
    if (ok && !metadata.icc_profile.empty()) {
        if (metadata.icc_profile.size() > UINT32_MAX)
            codec::fail_write(path, "the colour profile is too large for a TIFF file");
        ok = TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(metadata.icc_profile.size()),
                          metadata.icc_profile.data());
    }
    if (!ok) {
        errno = 0;
        s.fail("cannot set the TIFF tags");
    }
}

TiffStripWriter::~TiffStripWriter() = default;

std::uint64_t tiff_file_bytes(int width, int height, Mode mode) {
    const int samples = lenvra::channels(mode);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * samples;
    const std::uint64_t rows_per_strip = static_cast<std::uint64_t>(tiff_rows_per_strip(row_bytes, height));
    const std::uint64_t strips = (static_cast<std::uint64_t>(height) + rows_per_strip - 1) / rows_per_strip;
    const std::uint64_t pixels = saturating_mul({row_bytes, static_cast<std::uint64_t>(height)});
    const std::uint64_t entries = static_cast<std::uint64_t>(directory_entries(mode));
    // Values longer than an entry's field are stored after the directory,
    // each at an even offset (all of them are an even length).
    auto outside = [](std::uint64_t bytes, std::uint64_t field) { return bytes > field ? bytes : 0; };
    const std::uint64_t sample_shorts = 2 * static_cast<std::uint64_t>(samples);  // bits per sample, sample format
    std::uint64_t header = 0, directory = 0;
    if (!needs_bigtiff(pixels, strips, TiffCompression::None)) {
        header = 8;
        // Count, 12-byte entries, next directory; two rationals; strip
        // offsets and byte counts as 4-byte numbers.
        directory = saturating_add({2 + 12 * entries + 4, 2 * outside(8, 4), 2 * outside(4 * strips, 4),
                                    2 * outside(sample_shorts, 4)});
    } else {
        header = 16;
        // Count, 20-byte entries, next directory. Strip offsets take 8 bytes
        // each, byte counts 4 unless a strip could pass 4 GiB.
        const std::uint64_t count_bytes = rows_per_strip * row_bytes > 0xFFFFFFFFull ? 8 : 4;
        directory = saturating_add({8 + 20 * entries + 8, outside(8 * strips, 8), outside(count_bytes * strips, 8),
                                    2 * outside(sample_shorts, 8)});
    }
    const std::uint64_t strips_end = saturating_add({header, pixels});
    return saturating_add({strips_end, strips_end % 2, directory});
}

std::uint64_t tiff_metadata_bytes(const TiffMetadata& metadata) {
    std::uint64_t bytes = 0;
    // A BigTIFF entry, and a value padded to an even (8-byte) offset.
    if (!metadata.description.empty()) bytes = saturating_add({bytes, 20, metadata.description.size() + 1, 8});
    if (!metadata.icc_profile.empty()) bytes = saturating_add({bytes, 20, metadata.icc_profile.size(), 8});
    return bytes;
}

int tiff_rows_per_strip(std::size_t row_bytes, int height) {
    return static_cast<int>(std::clamp<std::size_t>(kMaxStripBytes / row_bytes, 1, static_cast<std::size_t>(height)));
}

int TiffStripWriter::rows_per_strip() const { return static_cast<int>(state_->rows_per_strip); }

void TiffStripWriter::write_rows(const std::uint8_t* rows, int count) {
    State& s = *state_;
    const std::uint32_t n = static_cast<std::uint32_t>(count);
    if (count <= 0 || n > s.height - s.next_row ||
        (n % s.rows_per_strip != 0 && s.next_row + n != s.height))
        throw std::logic_error("TIFF strip writer: " + std::to_string(count) + " rows do not make whole strips");
    TIFF* t = s.tif.get();
    const std::uint32_t first_strip = s.next_row / s.rows_per_strip;
    const std::uint32_t strips = (n + s.rows_per_strip - 1) / s.rows_per_strip;
    auto strip_rows = [&](std::uint32_t k) { return std::min(s.rows_per_strip, n - k * s.rows_per_strip); };
    auto strip_data = [&](std::uint32_t k) { return rows + std::size_t{k} * s.rows_per_strip * s.row_bytes; };

    if (s.compression == TiffCompression::Deflate) {
        if (s.packed.size() < strips) s.packed.resize(strips);
        // Each strip is a task. Called by a thread of a team (a band written
        // while the team draws the next), the team's threads take the tasks
        // up as they finish their share of the drawing; otherwise a team of
        // its own does them.
        const bool in_team = omp_in_parallel() != 0;
        const int team = in_team ? omp_get_num_threads()
                                 : std::max(1, std::min<int>(omp_get_max_threads(), static_cast<int>(strips)));
        if (s.compressors.size() < static_cast<std::size_t>(team)) s.compressors.resize(static_cast<std::size_t>(team));
        std::vector<char> packed_ok(strips, 0);
        const StripSpan band{rows, s.rows_per_strip * s.row_bytes, (n - (strips - 1) * s.rows_per_strip) * s.row_bytes};
        if (in_team) {
            pack_strips(s.compressors.data(), band, strips, s.packed.data(), packed_ok.data());
        } else {
#pragma omp parallel num_threads(team)
#pragma omp single
            pack_strips(s.compressors.data(), band, strips, s.packed.data(), packed_ok.data());
        }
        if (std::find(packed_ok.begin(), packed_ok.end(), 0) != packed_ok.end())
            codec::fail_write(s.path, "could not compress a strip");
    }
    for (std::uint32_t k = 0; k < strips; ++k) {
        auto* data = const_cast<std::uint8_t*>(strip_data(k));  // libtiff only reads it
        const auto bytes = static_cast<tmsize_t>(strip_rows(k) * s.row_bytes);
        errno = 0;
        tmsize_t written = 0, expected = 0;
        switch (s.compression) {
            case TiffCompression::None:
                expected = bytes;
                written = TIFFWriteRawStrip(t, first_strip + k, data, bytes);
                break;
            case TiffCompression::Deflate:
                expected = static_cast<tmsize_t>(s.packed[k].size);
                written = TIFFWriteRawStrip(t, first_strip + k, s.packed[k].bytes.get(), expected);
                break;
            case TiffCompression::Lzw:
                expected = bytes;  // libtiff counts the bytes it was given
                written = TIFFWriteEncodedStrip(t, first_strip + k, data, bytes);
                break;
        }
        if (written < 0 || written != expected) s.fail("write error");
    }
    s.next_row += n;
    // Strips written are final: their flush to disk can start while the next
    // band is made, rather than all at once in commit().
    s.file->start_writeback();
}

void TiffStripWriter::commit() {
    State& s = *state_;
    if (s.next_row != s.height)
        throw std::logic_error("TIFF strip writer: " + std::to_string(s.height - s.next_row) + " rows not written");
    errno = 0;
    if (!TIFFFlush(s.tif.get()) || !s.messages.error.empty()) s.fail("cannot write the TIFF directory");
    s.tif.reset();
    if (!s.messages.error.empty()) s.fail("cannot write the TIFF directory");
    s.file->commit();
}

}  // namespace lenvra
