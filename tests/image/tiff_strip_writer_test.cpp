// Writing a TIFF band by band: compressed and uncompressed strips decode to
// the rows given, in any band sizes and thread counts; bands must be whole
// strips; nothing is left behind without commit().
#include "image/tiff_strip_writer.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "image/codecs.h"
#include "image_test_files.h"

namespace lenvra {
namespace {

using test::TempDir;

// Long runs of black and white with a few grey pixels, like a pattern.
Image striped(int width, int height, Mode mode) {
    Image img(width, height, mode);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < img.channels(); ++c)
                img.at(x, y, c) = (x / 9 + y / 5) % 3 == 0 ? 0 : (x + y) % 97 == 0 ? static_cast<std::uint8_t>(x + c) : 255;
    return img;
}

// Bytes that do not compress: Deflate strips fall back to stored blocks, a
// little larger than the rows.
Image noise(int width, int height, Mode mode) {
    Image img(width, height, mode);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (std::uint8_t* p = img.row(y); p != img.row(y) + img.row_bytes(); ++p) {
            state = state * 1664525u + 1013904223u;
            *p = static_cast<std::uint8_t>(state >> 24);
        }
    return img;
}

std::uint16_t compression_of(const std::filesystem::path& path) {
    TIFF* tif = TIFFOpen(path.string().c_str(), "r");
    if (tif == nullptr) return 0;
    std::uint16_t c = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &c);
    TIFFClose(tif);
    return c;
}

// Writes `img` in bands of `strips_per_band` strips.
void write_in_bands(const Image& img, const std::filesystem::path& path, TiffCompression compression,
                    int strips_per_band) {
    TiffStripWriter writer(path, img.width(), img.height(), img.mode(), 720, 360.5, compression);
    const int band = writer.rows_per_strip() * strips_per_band;
    for (int y = 0; y < img.height(); y += band) writer.write_rows(img.row(y), std::min(band, img.height() - y));
    writer.commit();
}

TEST(TiffStripWriter, EveryCompressionDecodesToTheRowsGivenWhateverTheBandsAndThreads) {
    struct Case {
        TiffCompression compression;
        std::uint16_t tag;
    };
    const Case cases[] = {{TiffCompression::None, COMPRESSION_NONE},
                          {TiffCompression::Deflate, COMPRESSION_ADOBE_DEFLATE},
                          {TiffCompression::Lzw, COMPRESSION_LZW}};
    TempDir dir;
    const int threads = omp_get_max_threads();
    // 4001 grey bytes a row: 131 rows a strip, so 7 strips and a short last one.
    for (const Image& img : {striped(4001, 933, Mode::L), striped(1203, 77, Mode::RGB), striped(37, 5, Mode::RGBA),
                             noise(4001, 300, Mode::L)}) {
        std::vector<std::uint8_t> first;
        for (const Case& c : cases) {
            for (const int strips_per_band : {1, 3, 1000}) {
                for (const int t : {1, 2}) {
                    omp_set_num_threads(t);
                    const auto path = dir / "out.tif";
                    write_in_bands(img, path, c.compression, strips_per_band);
                    EXPECT_TRUE(open_image(path) == img) << c.tag << " " << strips_per_band << " " << t;
                    EXPECT_EQ(compression_of(path), c.tag);
                    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.tif"});
                    // The same bytes whatever the bands and threads.
                    const auto bytes = test::read_bytes(path);
                    if (strips_per_band == 1 && t == 1) first = bytes;
                    EXPECT_EQ(bytes, first) << c.tag << " " << strips_per_band << " " << t;
                }
            }
        }
    }
    omp_set_num_threads(threads);
}

TEST(TiffStripWriter, CompressionNamesOfTheCommandLine) {
    EXPECT_EQ(tiff_compression_from_name("none"), TiffCompression::None);
    EXPECT_EQ(tiff_compression_from_name("deflate"), TiffCompression::Deflate);
    EXPECT_EQ(tiff_compression_from_name("lzw"), TiffCompression::Lzw);
    EXPECT_THROW(tiff_compression_from_name("zip"), std::invalid_argument);
    EXPECT_THROW(tiff_compression_from_name("Deflate"), std::invalid_argument);
}

TEST(TiffStripWriter, BandsMustBeWholeStripsAndEveryRowWrittenBeforeCommit) {
    TempDir dir;
    const Image img = striped(4001, 300, Mode::L);
    TiffStripWriter writer(dir / "out.tif", img.width(), img.height(), Mode::L, 700, 700);
    const int strip = writer.rows_per_strip();
    ASSERT_LT(strip, img.height());
    EXPECT_THROW(writer.write_rows(img.row(0), strip - 1), std::logic_error);  // part of a strip
    EXPECT_THROW(writer.write_rows(img.row(0), img.height() + 1), std::logic_error);  // past the end
    EXPECT_THROW(writer.write_rows(img.row(0), 0), std::logic_error);
    writer.write_rows(img.row(0), strip);
    EXPECT_THROW(writer.commit(), std::logic_error);  // rows missing
    writer.write_rows(img.row(strip), img.height() - strip);  // the last rows need not fill a strip
    writer.commit();
    EXPECT_TRUE(open_image(dir / "out.tif") == img);
}

TEST(TiffStripWriter, WithoutCommitTheOldFileStaysAndNothingIsLeftBehind) {
    for (const bool anonymous : {true, false}) {
        const bool previous = allow_anonymous_temporaries(anonymous);
        TempDir dir;
        const auto path = dir / "keep.tif";
        const Image old = striped(10, 10, Mode::L);
        write_tiff(old, path, 700, 700);
        const auto old_bytes = test::read_bytes(path);
        {
            const Image img = striped(4001, 300, Mode::L);
            TiffStripWriter writer(path, img.width(), img.height(), Mode::L, 700, 700, TiffCompression::Deflate);
            writer.write_rows(img.row(0), writer.rows_per_strip());
        }  // dropped halfway, as when drawing a band throws
        EXPECT_EQ(test::read_bytes(path), old_bytes);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"keep.tif"});
        allow_anonymous_temporaries(previous);
    }
}

TEST(TiffStripWriter, RefusesImagesTiffCannotHoldAndBadResolutionsNamingTheFile) {
    TempDir dir;
    const auto path = dir / "bad.tif";
    for (const auto& [w, h, x] : {std::tuple{0, 5, 700.0}, std::tuple{5, 0, 700.0}, std::tuple{5, 5, 0.0}}) {
        try {
            TiffStripWriter writer(path, w, h, Mode::L, x, 700);
            ADD_FAILURE() << "accepted " << w << " x " << h << " at " << x;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("bad.tif"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace lenvra
