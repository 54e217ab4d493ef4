// Writing TIFF files: modes, tags, strips, atomic replacement, failures.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <string>

#include <tiffio.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "files/atomic_file.h"
#include "image/codecs.h"
#include "image/image.h"
#include "image_test_files.h"

namespace lenvra {
namespace {

using test::TempDir;

// Writes small generated images with write_tiff or save_image and checks the result two ways:
// open_image must give back the same pixels, and read_tags asks libtiff directly for the tags a
// reader of pixels would not notice. The remaining tests look at the folder around the file, since
// a write that succeeds or fails must leave no extra name behind. TempDir gives a test its own
// folder, so the listing from entries() can be compared whole. The setting changed by
// allow_anonymous_temporaries outlives a single call, so the tests that switch it put the earlier
// value back.
Image pattern(int width, int height, Mode mode) {
    Image img(width, height, mode);
    // The cast keeps the sum modulo 256: x = 30, y = 5, c = 2 gives 210 + 65 + 202 = 477, stored
    // as 221. The three different factors make a shifted column, a shifted row or exchanged
    // channels show up in a comparison.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < img.channels(); ++c)
                img.at(x, y, c) = static_cast<std::uint8_t>(x * 7 + y * 13 + c * 101);
    return img;
}

// The field types are those libtiff writes through its untyped argument list, so a 16-bit tag
// needs a 16-bit field here. A tag that is absent leaves its field at zero.
struct Tags {
    std::uint32_t width = 0, height = 0, rows_per_strip = 0, strips = 0;
    std::uint16_t samples = 0, bits = 0, photometric = 0, compression = 0, unit = 0, planar = 0;
    std::uint16_t extra_count = 0, extra_type = 0;
    float xres = 0, yres = 0;
    bool big = false;
};

// A file that does not open is reported with ADD_FAILURE because the ASSERT macros return without
// a value and cannot be used in a function that returns one.
Tags read_tags(const std::filesystem::path& path) {
    Tags t;
    TIFF* tif = TIFFOpen(path.string().c_str(), "r");
    if (tif == nullptr) {
        ADD_FAILURE() << "libtiff cannot open " << path;
        return t;
    }
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &t.rows_per_strip);
    t.strips = TIFFNumberOfStrips(tif);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &t.compression);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &t.unit);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &t.planar);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &t.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &t.yres);
    // libtiff hands out a pointer to its own array, which lives only as long as the open handle:
    // copy from it before TIFFClose and never free it.
    std::uint16_t* types = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &t.extra_count, &types) && t.extra_count > 0)
        t.extra_type = types[0];
    t.big = TIFFIsBigTIFF(tif) != 0;
    TIFFClose(tif);
    return t;
}

TEST(WriteTiff, RoundTripsModeSizePixelsAndTags) {
    struct Case {
        int width, height;
        Mode mode;
        double xres, yres;
        std::uint16_t photometric;
    };
    // The 3000 x 200 RGB case holds 1,800,000 bytes of samples and the 20000 x 60 grey one
    // 1,200,000, both above the 1,048,576 allowed for a strip below, so neither can pass as a
    // single strip. The 1 x 1 case is the other extreme, with unequal resolutions to expose
    // swapped axes.
    const Case cases[] = {
        {37, 23, Mode::L, 700.5, 700.5, PHOTOMETRIC_MINISBLACK},
        {1, 1, Mode::L, 300, 1200, PHOTOMETRIC_MINISBLACK},
        {3000, 200, Mode::RGB, 720, 360.25, PHOTOMETRIC_RGB},  // several strips
        {19, 41, Mode::RGBA, 96, 96, PHOTOMETRIC_RGB},
        {20000, 60, Mode::L, 2400, 2400, PHOTOMETRIC_MINISBLACK},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const Image img = pattern(c.width, c.height, c.mode);
        // The name is the same in every round, so from the second case on the write also replaces
        // the previous TIFF.
        const auto path = dir / "out.tif";
        write_tiff(img, path, c.xres, c.yres);

        const Image back = open_image(path);
        EXPECT_EQ(back.mode(), c.mode);
        EXPECT_TRUE(back == img) << c.width << " x " << c.height << " " << mode_name(c.mode);

        const Tags t = read_tags(path);
        EXPECT_EQ(t.width, static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(t.height, static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(t.samples, channels(c.mode));
        EXPECT_EQ(t.bits, 8);
        EXPECT_EQ(t.photometric, c.photometric);
        EXPECT_EQ(t.compression, COMPRESSION_NONE);
        EXPECT_EQ(t.planar, PLANARCONFIG_CONTIG);
        EXPECT_EQ(t.unit, RESUNIT_INCH);
        // libtiff returns resolutions as float, so the expected double is narrowed before the
        // exact comparison.
        EXPECT_EQ(t.xres, static_cast<float>(c.xres));
        EXPECT_EQ(t.yres, static_cast<float>(c.yres));
        EXPECT_EQ(t.extra_count, c.mode == Mode::RGBA ? 1 : 0);
        if (c.mode == Mode::RGBA) {
            EXPECT_EQ(t.extra_type, EXTRASAMPLE_UNASSALPHA);
        }
        EXPECT_FALSE(t.big);
        // Strips of a moderate size rather than one strip for the whole image.
        const std::uint64_t strip_bytes = std::uint64_t{t.rows_per_strip} * img.row_bytes();
        // A single row may exceed the limit by itself, and then one row per strip is the smallest
        // division possible.
        EXPECT_TRUE(strip_bytes <= (std::uint64_t{1} << 20) || t.rows_per_strip == 1);
        // Division rounded up, as the last strip may be short: 200 rows at 116 per strip give (200
        // + 115) / 116 = 2.
        EXPECT_EQ(t.strips, (t.height + t.rows_per_strip - 1) / t.rows_per_strip);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.tif"});  // no temporary left
    }
}

TEST(WriteTiff, ResolutionKeepsItsFraction) {
    // 700.5 is stored as the rational 1401/2. libtiff holds resolutions in
    // single precision, so 25.4 comes back as the float nearest to it.
    TempDir dir;
    write_tiff(Image(2, 2), dir / "r.tif", 700.5, 25.4);
    TIFF* tif = TIFFOpen((dir / "r.tif").string().c_str(), "r");
    ASSERT_NE(tif, nullptr);
    float x = 0, y = 0;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y);
    TIFFClose(tif);
    // 700.5 has an exact float value and is compared exactly, while 25.4 has none and gets the few
    // units in the last place that EXPECT_FLOAT_EQ allows.
    EXPECT_EQ(x, 700.5f);
    EXPECT_FLOAT_EQ(y, 25.4f);
}

TEST(WriteTiff, SameImageGivesTheSameBytes) {
    TempDir dir;
    const Image img = pattern(123, 45, Mode::L);
    write_tiff(img, dir / "a.tif", 700, 700);
    write_tiff(img, dir / "b.tif", 700, 700);
    // The two names differ, so a file name stored in the TIFF would break the equality.
    EXPECT_EQ(test::read_bytes(dir / "a.tif"), test::read_bytes(dir / "b.tif"));
}

TEST(WriteTiff, ReplacesAnExistingFile) {
    TempDir dir;
    const auto path = dir / "p.tif";
    // The old content is no TIFF and far longer than the new 5 x 4 image, so a successful read can
    // only come from the replacement.
    test::write_bytes(path, std::vector<std::uint8_t>(100000, 0xAB));
    const Image img = pattern(5, 4, Mode::L);
    write_tiff(img, path, 600, 600);
    EXPECT_TRUE(open_image(path) == img);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.tif"});
}

TEST(WriteTiff, IntoAMissingFolderThrowsNamingTheFile) {
    TempDir dir;
    const auto path = dir / "missing" / "x.tif";
    try {
        write_tiff(Image(4, 4), path, 700, 700);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(WriteTiff, OverAFolderThrowsAndLeavesNoTemporary) {
    // The temporary is complete but cannot be renamed over a folder.
    TempDir dir;
    std::filesystem::create_directory(dir / "taken.tif");
    EXPECT_THROW(write_tiff(Image(4, 4), dir / "taken.tif", 700, 700), std::runtime_error);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"taken.tif"});
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.tif"));
}

// Limits the size of files this process may write, so writes fail midway
// (POSIX only: a process's file size limit).
#ifndef _WIN32
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, because SIGXFSZ would by default end the test
    // process; once ignored, the write returns an error instead. Only the soft limit is lowered,
    // which lets an unprivileged process raise it again.
    explicit FileSizeLimit(rlim_t bytes) {
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in reverse order, so the default signal action is not back while the low limit still
    // holds.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

// Whether the file is written under no name (Linux) or under a named
// temporary, a failure keeps the old file and leaves no other name.
TEST(WriteTiff, FailingMidwayKeepsTheOldFileAndRemovesTheTemporary) {
    for (const bool anonymous : {true, false}) {
        const bool previous = allow_anonymous_temporaries(anonymous);
        TempDir dir;
        const auto path = dir / "keep.tif";
        const Image old = pattern(10, 10, Mode::L);
        write_tiff(old, path, 700, 700);
        const auto old_bytes = test::read_bytes(path);
        {
            // 65,536 bytes against 1,000,000 bytes of pixels makes the write fail partway. The
            // limit covers every file the process writes, hence the narrow scope that starts after
            // the old file is complete.
            FileSizeLimit limit(64 * 1024);
            EXPECT_THROW(write_tiff(pattern(1000, 1000, Mode::L), path, 700, 700), std::runtime_error);
        }
        EXPECT_EQ(test::read_bytes(path), old_bytes);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"keep.tif"});
        allow_anonymous_temporaries(previous);
    }
}
#endif  // _WIN32

TEST(WriteTiff, TheLongestFileNamesAreWrittenTheSameWayEitherWay) {
    // A temporary named after the target would pass the file system's
    // 255-byte limit and fail only after the whole image was made.
    TempDir dir;
    const Image img = pattern(300, 200, Mode::L);
    write_tiff(img, dir / "short.tif", 720, 720);
    for (const bool anonymous : {true, false}) {
        const bool previous = allow_anonymous_temporaries(anonymous);
        for (const std::size_t length : {254u, 255u}) {
            // The extension takes 4 bytes: length 255 gives 251 letters and ".tif", exactly the
            // limit.
            const std::string name = std::string(length - 4, 'p') + ".tif";
            write_tiff(img, dir / name, 720, 720);
            EXPECT_EQ(test::read_bytes(dir / name), test::read_bytes(dir / "short.tif")) << length;
            // Removed so that the next round creates the name afresh instead of replacing it, and
            // so that the final listing holds only the short name.
            std::filesystem::remove(dir / name);
        }
        allow_anonymous_temporaries(previous);
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"short.tif"});
}

TEST(WriteTiff, RefusesImagesTiffCannotHoldAndBadResolutions) {
    TempDir dir;
    for (const Image& empty : {Image(0, 5), Image(5, 0), Image()}) {
        try {
            write_tiff(empty, dir / "e.tif", 700, 700);
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("e.tif"), std::string::npos);
        }
    }
    EXPECT_THROW(write_tiff(Image(2, 2), dir / "r.tif", 0, 700), std::runtime_error);
    EXPECT_THROW(write_tiff(Image(2, 2), dir / "r.tif", 700, -1), std::runtime_error);
    // NaN compares false with everything, so a test such as "resolution <= 0" alone would let it
    // through.
    EXPECT_THROW(write_tiff(Image(2, 2), dir / "r.tif", std::nan(""), 700), std::runtime_error);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(SaveImage, FollowsTheExtension) {
    TempDir dir;
    const Image img = pattern(6, 5, Mode::RGB);
    for (const char* name : {"a.tif", "b.TIF", "c.tiff", "d.TiFf"}) {
        save_image(img, dir / name, 300, 300);
        EXPECT_TRUE(open_image(dir / name) == img) << name;
    }
    // Only the last extension counts, so "g.tif.bak" is refused although it contains ".tif".
    for (const char* name : {"e.png", "f.jpg", "noext", "g.tif.bak"}) {
        try {
            save_image(img, dir / name, 300, 300);
            FAIL() << name;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(dir / name));
    }
}

}  // namespace
}  // namespace lenvra
