// Image files as outside input: headers that claim far more pixels than the
// file holds, data cut short, corrupt data. Each file is built here from
// bytes. A refusal must come from the header, before any buffer of the
// claimed size exists: the hostile files are opened in a child process whose
// address space is too small for the claimed size, so an attempt to allocate
// it would end in an allocation failure instead of the expected message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <jpeglib.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>
#ifdef __linux__
#include <sys/resource.h>
#endif

#include "image/codecs.h"
#include "image/image.h"
#include "image_test_files.h"

namespace lenvra {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

void put_be32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// --- PNG from chunks ------------------------------------------------------------

void put_chunk(Bytes& out, const char* type, const Bytes& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put_be32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

Bytes zlib_compressed(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// A PNG of 8-bit grey claiming width x height, with `idat` as its image data.
Bytes grey_png(std::uint32_t width, std::uint32_t height, const Bytes& idat) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put_be32(ihdr, width);
    put_be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 0 /* grey */, 0, 0, 0});
    put_chunk(out, "IHDR", ihdr);
    put_chunk(out, "IDAT", idat);
    put_chunk(out, "IEND", {});
    return out;
}

// --- TIFF from directory entries ------------------------------------------------

struct TiffEntry {
    std::uint16_t tag;
    std::vector<std::uint32_t> values;  // written as LONG
};

// A little-endian TIFF: the header, one directory of the entries (in
// increasing tag order), the values that do not fit in an entry, then `data`.
// Strip and tile offsets are given relative to the start of `data`.
Bytes tiff_bytes(const std::vector<TiffEntry>& entries, const Bytes& data = {}) {
    const auto put16 = [](Bytes& b, std::uint32_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    const auto put32 = [&](Bytes& b, std::uint32_t v) {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    };
    const std::uint32_t extra = 8 + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    std::uint32_t data_start = extra;
    for (const TiffEntry& e : entries)
        if (e.values.size() > 1) data_start += 4 * static_cast<std::uint32_t>(e.values.size());

    Bytes out = {'I', 'I', 42, 0};
    put32(out, 8);
    Bytes values;
    put16(out, static_cast<std::uint32_t>(entries.size()));
    for (const TiffEntry& e : entries) {
        const bool offsets = e.tag == TIFFTAG_STRIPOFFSETS || e.tag == TIFFTAG_TILEOFFSETS;
        put16(out, e.tag);
        put16(out, 4);  // LONG
        put32(out, static_cast<std::uint32_t>(e.values.size()));
        Bytes& target = e.values.size() == 1 ? out : values;
        if (e.values.size() > 1) put32(out, extra + static_cast<std::uint32_t>(values.size()));
        for (std::uint32_t v : e.values) put32(target, offsets ? v + data_start : v);
    }
    put32(out, 0);
    out.insert(out.end(), values.begin(), values.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Tags of an 8-bit grey image, uncompressed.
std::vector<TiffEntry> grey_tiff_tags(std::uint32_t width, std::uint32_t height) {
    return {{TIFFTAG_IMAGEWIDTH, {width}},
            {TIFFTAG_IMAGELENGTH, {height}},
            {TIFFTAG_BITSPERSAMPLE, {8}},
            {TIFFTAG_COMPRESSION, {COMPRESSION_NONE}},
            {TIFFTAG_PHOTOMETRIC, {PHOTOMETRIC_MINISBLACK}}};
}

// The tags with `more` added, an entry of `more` replacing one of the same tag.
std::vector<TiffEntry> with(std::vector<TiffEntry> tags, const std::vector<TiffEntry>& more) {
    for (const TiffEntry& m : more) {
        std::erase_if(tags, [&](const TiffEntry& t) { return t.tag == m.tag; });
        tags.push_back(m);
    }
    std::sort(tags.begin(), tags.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    return tags;
}

// --- JPEG -----------------------------------------------------------------------

// Position just past the segment of `marker` (0xFF, marker, length, ...).
std::size_t segment_end(const Bytes& jpeg, std::uint8_t marker) {
    for (std::size_t i = 2; i + 3 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    ADD_FAILURE() << "no marker " << int(marker);
    return jpeg.size();
}

// A real grey JPEG whose frame header is made to claim width x height and
// whose data stops right after the scan header.
Bytes jpeg_header_only(const TempDir& dir, std::uint16_t width, std::uint16_t height) {
    test::write_jpeg(dir / "small.jpg", 16, 16, 1, JCS_GRAYSCALE, Bytes(16 * 16, 90));
    Bytes jpeg = test::read_bytes(dir / "small.jpg");
    const std::size_t sof = segment_end(jpeg, 0xC0) - (8 + 3 * 1);  // the SOF0 segment of one component
    jpeg[sof + 3] = static_cast<std::uint8_t>(height >> 8);
    jpeg[sof + 4] = static_cast<std::uint8_t>(height);
    jpeg[sof + 5] = static_cast<std::uint8_t>(width >> 8);
    jpeg[sof + 6] = static_cast<std::uint8_t>(width);
    jpeg.resize(segment_end(jpeg, 0xDA));
    return jpeg;
}

// `text` matched literally by a death test's regular expression.
std::string escaped_for_regex(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// --- Opening with a small address space ----------------------------------------
// Linux only: the address space in use is read from /proc and limited with
// setrlimit.
#ifdef __linux__

// Bytes of address space this process has reserved now.
std::uint64_t address_space_in_use() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        std::uint64_t kib = 0;
        if (key == "VmSize:" && status >> kib) return kib * 1024;
    }
    return 0;
}

// In a child process (see the EXPECT_EXIT below): leaves 512 MB of address
// space to grow into, opens the file with no memory check of its own, and
// reports what happened on stderr: exit 0 and the message for a refusal.
[[noreturn]] void open_in_small_address_space(const std::filesystem::path& path) {
    const rlimit limit{address_space_in_use() + (512ull << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::fprintf(stderr, "setrlimit failed");
        std::_Exit(3);
    }
    try {
        ReadLimits limits;
        limits.memory_available = std::uint64_t{1} << 40;  // only the header checks decide
        open_image(path, limits);
        std::fprintf(stderr, "opened");
        std::_Exit(1);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s", e.what());
        std::_Exit(0);
    }
}

struct HostileCase {
    const char* name;
    Bytes bytes;
    const char* reason;  // a regular expression the message must match after the file's name
    bool header_tells = true;  // whether read_image_info, which reads no data, refuses it too
};

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LENVRA_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LENVRA_ADDRESS_SANITIZER 1
#endif

TEST(HostileImages, RefusedFromTheHeaderNamingTheFile) {
#if defined(LENVRA_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#endif
    TempDir dir;

    // The first rows of a noisy 30000 x 30000 PNG, cut in the middle of its data.
    Bytes rows;
    std::uint32_t seed = 1;
    for (int y = 0; y < 8; ++y) {
        rows.push_back(0);  // no filter
        for (int x = 0; x < 30000; ++x) rows.push_back(static_cast<std::uint8_t>((seed = seed * 69069 + 1) >> 24));
    }
    Bytes cut = zlib_compressed(rows);
    cut.resize(cut.size() / 2);

    const Bytes strip(100, 7);
    const std::vector<HostileCase> cases = {
        {"claims40000.png", grey_png(40000, 40000, zlib_compressed(Bytes(40, 0))),
         "the file claims 40000 x 40000 pixels, more than the largest image accepted \\(1073741824 pixels\\)"},
        {"cut.png", grey_png(30000, 30000, cut),
         "the file holds too little data for its 30000 x 30000 pixels \\(the file is cut short or corrupt\\)"},
        {"claims50000.tif",
         tiff_bytes(with(grey_tiff_tags(50000, 50000),
                         {{TIFFTAG_STRIPOFFSETS, {0}}, {TIFFTAG_ROWSPERSTRIP, {50000}},
                          {TIFFTAG_STRIPBYTECOUNTS, {2500000000u}}}),
                    strip),
         "the file claims 50000 x 50000 pixels, more than the largest image accepted"},
        // Strips of 1000 rows, each claiming 100 bytes.
        {"short_strips.tif",
         tiff_bytes(with(grey_tiff_tags(30000, 30000),
                         {{TIFFTAG_STRIPOFFSETS, std::vector<std::uint32_t>(30, 0)},
                          {TIFFTAG_ROWSPERSTRIP, {1000}},
                          {TIFFTAG_STRIPBYTECOUNTS, std::vector<std::uint32_t>(30, 100)}}),
                    strip),
         "strip 0 holds too little data for its 1000 rows of 30000 pixels \\(the file is cut short or corrupt\\)"},
        // Strips that claim their full size, in a file of a few hundred bytes.
        {"strips_past_the_end.tif",
         tiff_bytes(with(grey_tiff_tags(30000, 30000),
                         {{TIFFTAG_STRIPOFFSETS, std::vector<std::uint32_t>(30, 0)},
                          {TIFFTAG_ROWSPERSTRIP, {1000}},
                          {TIFFTAG_STRIPBYTECOUNTS, std::vector<std::uint32_t>(30, 30000000)}}),
                    strip),
         "strip 0 lies beyond the end of the file \\(the file is cut short or corrupt\\)"},
        // A small image in tiles of a billion pixels each.
        {"huge_tiles.tif",
         tiff_bytes(with(grey_tiff_tags(19, 2059),
                         {{TIFFTAG_TILEWIDTH, {16}}, {TIFFTAG_TILELENGTH, {1u << 30}},
                          {TIFFTAG_TILEOFFSETS, {0, 0}}, {TIFFTAG_TILEBYTECOUNTS, {100, 100}}}),
                    strip),
         "the file claims tiles of 16 x 1073741824 pixels, more than the largest image accepted"},
        // Tiles within the pixel limit whose data could never fill them.
        {"big_tiles.tif",
         tiff_bytes(with(grey_tiff_tags(19, 2059),
                         {{TIFFTAG_TILEWIDTH, {32768}}, {TIFFTAG_TILELENGTH, {32768}},
                          {TIFFTAG_TILEOFFSETS, {0}}, {TIFFTAG_TILEBYTECOUNTS, {100}}}),
                    strip),
         "tile 0 holds too little data for its 32768 x 32768 pixels"},
        // JPEG compression, whose data sets no bound on the size, and no JPEG data.
        {"not_jpeg_strips.tif",
         tiff_bytes(with(grey_tiff_tags(30000, 30000),
                         {{TIFFTAG_COMPRESSION, {COMPRESSION_JPEG}}, {TIFFTAG_STRIPOFFSETS, {0}},
                          {TIFFTAG_ROWSPERSTRIP, {30000}}, {TIFFTAG_STRIPBYTECOUNTS, {100}}}),
                    strip),
         "JPEGLib: Not a JPEG file", false},
        // Old-style JPEG, whose data libtiff finds its own way: a few hundred
        // bytes claiming 47300 x 18691 pixels.
        {"old_jpeg.tif",
         tiff_bytes(with(grey_tiff_tags(47300, 18691),
                         {{TIFFTAG_COMPRESSION, {COMPRESSION_OJPEG}}, {TIFFTAG_STRIPOFFSETS, {0}},
                          {TIFFTAG_ROWSPERSTRIP, {18691}},
                          {TIFFTAG_STRIPBYTECOUNTS,
                           {static_cast<std::uint32_t>(jpeg_header_only(dir, 47300, 18691).size())}}}),
                    jpeg_header_only(dir, 47300, 18691)),
         "the file holds too little data for its 47300 x 18691 pixels \\(the file is cut short or corrupt\\)"},
        {"header_only.jpg", jpeg_header_only(dir, 30000, 30000),
         "the file holds too little data for its 30000 x 30000 pixels \\(the file is cut short or corrupt\\)"},
    };
    for (const HostileCase& c : cases) {
        const auto path = dir / c.name;
        test::write_bytes(path, c.bytes);
        const std::string expected = std::string(c.name) + "\": " + c.reason;
        EXPECT_EXIT(open_in_small_address_space(path), ::testing::ExitedWithCode(0), expected) << c.name;
        if (!c.header_tells) continue;
        try {
            read_image_info(path);
            ADD_FAILURE() << c.name << ": read_image_info accepted it";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
    EXPECT_LE(test::read_bytes(dir / "claims40000.png").size(), 70u);
}
#endif  // __linux__

// Only regular files are opened, and what else a path names is told without
// opening it: a named pipe would block the reader until a writer came. Each
// is opened in a child process that a watchdog ends if it waits.
TEST(HostileImages, WhatIsNoRegularFileIsRefusedWithoutOpeningIt) {
#if !defined(__linux__)
    GTEST_SKIP() << "named pipes and symbolic links of the POSIX kind";
#else
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0644), 0);
    std::filesystem::create_symlink("loop.png", dir / "loop.png");
    std::filesystem::create_symlink("gone.png", dir / "dangling.png");
    std::filesystem::create_directory(dir / "folder.png");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"pipe.png", "it is a named pipe, not a file"},
        {"loop.png", "Too many levels of symbolic links"},
        {"dangling.png", "it is a symbolic link to a missing file"},
        {"folder.png", "it is a folder"},
        {"missing.png", "No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto path = dir / c.name;
        const std::string expected = "cannot open image \"" + path.string() + "\": " + c.reason;
        for (const bool header_only : {true, false}) {
            EXPECT_EXIT(
                {
                    ::alarm(20);  // the watchdog: a reader that waits is killed by its signal
                    try {
                        if (header_only)
                            read_image_info(path);
                        else
                            open_image(path);
                        std::fprintf(stderr, "opened");
                    } catch (const std::runtime_error& e) {
                        std::fprintf(stderr, "[%s]", e.what());
                        std::_Exit(0);
                    }
                    std::_Exit(1);
                },
                ::testing::ExitedWithCode(0), "^\\[" + escaped_for_regex(expected) + "\\]$")
                << c.name;
        }
    }
#endif
}

// Bytes by which this process's peak resident memory grew while `run` ran
// (the peak is reset first), or std::nullopt where that cannot be told.
template <class Run>
std::optional<std::uint64_t> peak_growth(Run run) {
    const auto peak = [] {
        std::ifstream status("/proc/self/status");
        std::string key;
        std::uint64_t kib = 0;
        while (status >> key)
            if (key == "VmHWM:" && status >> kib) return std::optional<std::uint64_t>(kib * 1024);
        return std::optional<std::uint64_t>();
    };
    std::ofstream("/proc/self/clear_refs") << "5";
    const auto before = peak();
    run();
    const auto after = peak();
    if (!before || !after) return std::nullopt;
    return *after - *before;
}

// A text chunk claiming 201 MB after the image data, in a file of 220 bytes:
// an error naming the file, with no buffer of the claimed size. A text
// chunk that is whole is skipped and the pixels read as without it.
TEST(HostileImages, PngTextChunksAreSkippedWithoutTheirClaimedBuffer) {
    const Bytes rows = {0, 10, 20, 30, 40, 0, 50, 60, 70, 80, 0, 90, 100, 110, 120};
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put_be32(ihdr, 4);
    put_be32(ihdr, 3);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    put_chunk(png, "IHDR", ihdr);
    put_chunk(png, "IDAT", zlib_compressed(rows));
    Bytes with_text = png;
    const std::string text = "Comment\0made by a test";
    put_chunk(with_text, "tEXt", Bytes(text.begin(), text.end()));
    put_chunk(with_text, "IEND", {});
    Bytes claiming = png;
    put_be32(claiming, 201'681'733);
    claiming.insert(claiming.end(), {'t', 'E', 'X', 't', 'd', 'a', 't', 'e'});
    put_chunk(claiming, "IEND", {});

    TempDir dir;
    test::write_bytes(dir / "text.png", with_text);
    test::write_bytes(dir / "claiming.png", claiming);
    const Image image = open_image(dir / "text.png");
    ASSERT_EQ(image.mode(), Mode::L);
    EXPECT_EQ(image.at(3, 2), 120);
    EXPECT_EQ(image.at(0, 1), 50);

    std::string message;
    const auto growth = peak_growth([&] {
        try {
            open_image(dir / "claiming.png");
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
    });
    EXPECT_NE(message.find("claiming.png\": PNG error: the file ends early (it is cut short)"), std::string::npos)
        << message;
    if (growth) {
        EXPECT_LT(*growth, 32u << 20);
    }
}

// --- Limits ---------------------------------------------------------------------

TEST(ReadLimits, PixelLimitAndMemoryAreCheckedBeforeDecoding) {
    TempDir dir;
    test::write_jpeg(dir / "grey.jpg", 100, 50, 1, JCS_GRAYSCALE, Bytes(100 * 50, 30));
    test::PngFile png;
    png.width = 100, png.height = 50, png.colour_type = 2 /* RGB */, png.rows = Bytes(100 * 50 * 3, 9);
    test::write_png(dir / "rgb.png", png);
    TIFF* tif = TIFFOpen((dir / "grey.tif").string().c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 100);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 50);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    Bytes row(100, 200);
    for (int y = 0; y < 50; ++y) TIFFWriteScanline(tif, row.data(), y, 0);
    TIFFClose(tif);

    for (const char* name : {"grey.jpg", "rgb.png", "grey.tif"}) {
        const auto path = dir / name;
        const ImageInfo info = read_image_info(path);
        ASSERT_EQ(info.width * info.height, 5000) << name;

        ReadLimits exact;
        exact.max_pixels = 5000;
        exact.memory_available = info.read_peak_bytes;
        EXPECT_EQ(open_image(path, exact).width(), 100) << name;

        ReadLimits fewer_pixels = exact;
        fewer_pixels.max_pixels = 4999;
        try {
            open_image(path, fewer_pixels);
            ADD_FAILURE() << name << " opened above the pixel limit";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("claims 100 x 50 pixels, more than the largest image accepted (4999 pixels)"),
                      std::string::npos)
                << e.what();
        }

        ReadLimits less_memory = exact;
        less_memory.memory_available = info.read_peak_bytes - 1;
        try {
            open_image(path, less_memory);
            ADD_FAILURE() << name << " opened without the memory it needs";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(path.string()), std::string::npos) << text;
            EXPECT_NE(text.find("(100 x 50 pixels, " + mode_name(info.mode) + ") needs about"), std::string::npos)
                << text;
            EXPECT_NE(text.find("but only"), std::string::npos) << text;
        }
    }
}

// A progressive grey JPEG reads like its baseline twin; one of more than 500
// scans (each coefficient refined bit by bit) is refused before it is decoded.
TEST(ReadLimits, ProgressiveJpegAndItsScanLimit) {
    Bytes grey;
    for (int i = 0; i < 32 * 16; ++i) grey.push_back(static_cast<std::uint8_t>(i * 5));
    TempDir dir;
    test::write_jpeg(dir / "baseline.jpg", 32, 16, 1, JCS_GRAYSCALE, grey);
    test::write_jpeg(dir / "progressive.jpg", 32, 16, 1, JCS_GRAYSCALE, grey, {{0, 0, 0, 0}, {1, 63, 0, 0}});
    EXPECT_TRUE(open_image(dir / "progressive.jpg") == open_image(dir / "baseline.jpg"));
    // A progressive file is kept whole as coefficients, 2 bytes each, while it is read.
    EXPECT_GE(read_image_info(dir / "progressive.jpg").read_peak_bytes,
              read_image_info(dir / "baseline.jpg").read_peak_bytes + 32 * 16 * 2);

    std::vector<test::JpegScan> scans = {{0, 0, 0, 0}};
    for (int k = 1; k < 64; ++k) {
        scans.push_back({k, k, 0, 9});
        for (int bit = 9; bit > 0; --bit) scans.push_back({k, k, bit, bit - 1});
    }
    ASSERT_GT(scans.size(), 500u);
    test::write_jpeg(dir / "many_scans.jpg", 32, 16, 1, JCS_GRAYSCALE, grey, scans);
    try {
        open_image(dir / "many_scans.jpg");
        FAIL() << "a JPEG of " << scans.size() << " scans opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("many_scans.jpg\": JPEG error: the file has more than 500 scans"),
                  std::string::npos)
            << e.what();
    }
}

// --- Corrupt data ----------------------------------------------------------------

// libjpeg mends corrupt entropy data with a warning and grey blocks; the
// reader refuses it instead.
TEST(CorruptImages, JpegWithCorruptDataIsAnError) {
    Bytes rgb;
    std::uint32_t s = 3;
    for (int i = 0; i < 64 * 64 * 3; ++i) rgb.push_back(static_cast<std::uint8_t>((s = s * 69069 + 1) >> 24));
    TempDir dir;
    test::write_jpeg(dir / "whole.jpg", 64, 64, 3, JCS_RGB, rgb);
    Bytes bytes = test::read_bytes(dir / "whole.jpg");
    ASSERT_NO_THROW(open_image(dir / "whole.jpg"));
    // A marker in the middle of the scan data ends it early.
    const std::size_t middle = segment_end(bytes, 0xDA) + (bytes.size() - segment_end(bytes, 0xDA)) / 2;
    bytes[middle] = 0xFF;
    bytes[middle + 1] = 0xD3;
    test::write_bytes(dir / "corrupt.jpg", bytes);
    try {
        open_image(dir / "corrupt.jpg");
        FAIL() << "a corrupt JPEG opened";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("corrupt.jpg\": JPEG error: Corrupt JPEG data"), std::string::npos) << text;
    }
}

// A TIFF of three strips of 10 rows, whole and cut short in its last strip.
TEST(CorruptImages, TiffCutInItsLastStripIsAnError) {
    Bytes pixels;
    for (int i = 0; i < 40 * 30; ++i) pixels.push_back(static_cast<std::uint8_t>(i * 7));
    const auto tags = with(grey_tiff_tags(40, 30), {{TIFFTAG_STRIPOFFSETS, {0, 400, 800}},
                                                    {TIFFTAG_ROWSPERSTRIP, {10}},
                                                    {TIFFTAG_STRIPBYTECOUNTS, {400, 400, 400}}});
    TempDir dir;
    test::write_bytes(dir / "whole.tif", tiff_bytes(tags, pixels));
    const Image whole = open_image(dir / "whole.tif");
    ASSERT_EQ(whole.size_bytes(), pixels.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), whole.data()));

    pixels.resize(1100);
    test::write_bytes(dir / "cut.tif", tiff_bytes(tags, pixels));
    try {
        open_image(dir / "cut.tif");
        FAIL() << "a cut TIFF opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cut.tif\": strip 2 lies beyond the end of the file"), std::string::npos)
            << e.what();
    }
}

// libtiff's JPEG codec reports corrupt data as a warning; the reader refuses it.
TEST(CorruptImages, TiffWithCorruptJpegDataIsAnError) {
    if (!TIFFIsCODECConfigured(COMPRESSION_JPEG)) GTEST_SKIP() << "libtiff without JPEG";
    TempDir dir;
    TIFF* tif = TIFFOpen((dir / "whole.tif").string().c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 64);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 64);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    Bytes row(64 * 3);
    std::uint32_t s = 5;
    for (int y = 0; y < 64; ++y) {
        for (auto& b : row) b = static_cast<std::uint8_t>((s = s * 69069 + 1) >> 24);
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
    ASSERT_NO_THROW(open_image(dir / "whole.tif"));

    // A marker in the middle of the strip's scan data ends it early.
    Bytes bytes = test::read_bytes(dir / "whole.tif");
    const std::size_t scan = segment_end(bytes, 0xDA);
    bytes[scan + 1000] = 0xFF;
    bytes[scan + 1001] = 0xD3;
    test::write_bytes(dir / "corrupt.tif", bytes);
    try {
        open_image(dir / "corrupt.tif");
        FAIL() << "a corrupt TIFF opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("corrupt.tif\": "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Corrupt JPEG data"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace lenvra
