// The two sinks of a row source: the whole image in memory and the TIFF
// streamed in bands draw the same bytes, every pixel where the source put
// it, asking for a band at a time; both write the metadata tags.
#include "image/row_source.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "image/codecs.h"
#include "image/tiff_band_stream.h"
#include "image_test_files.h"

namespace lenvra {
namespace {

using test::TempDir;

// Each byte encodes its column, row and channel: a band drawn at the wrong
// rows, a row at the wrong stride or a channel out of place changes bytes
// (7 is odd, so rows fewer than 256 apart never match).
std::uint8_t encoded(int x, int y, int c) { return static_cast<std::uint8_t>(x + 7 * y + 85 * c); }

// A source drawing encoded() that notes the bands it is asked for.
class EncodedRows : public RowSource {
public:
    EncodedRows(int width, int height, Mode mode) : width_(width), height_(height), mode_(mode) {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    Mode mode() const override { return mode_; }
    void draw_rows(int y0, int y1, std::uint8_t* out, std::size_t stride,
                   const std::function<void()>& alongside) const override {
        bands.emplace_back(y0, y1);
        if (alongside) alongside();
        const int ch = channels(mode_);
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* row = out + static_cast<std::size_t>(y - y0) * stride;
            for (int x = 0; x < width_; ++x)
                for (int c = 0; c < ch; ++c) row[x * ch + c] = encoded(x, y, c);
        }
    }
    mutable std::vector<std::pair<int, int>> bands;

private:
    int width_, height_;
    Mode mode_;
};

std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bands asked for cover rows 0 .. height - 1 once each, in order, each
// of whole strips but the last.
void expect_tiled(const std::vector<std::pair<int, int>>& bands, int height, int strip) {
    int next = 0;
    for (const auto& [y0, y1] : bands) {
        EXPECT_EQ(y0, next);
        EXPECT_GT(y1, y0);
        if (y1 != height) {
            EXPECT_EQ((y1 - y0) % strip, 0) << y0 << " to " << y1;
        }
        next = y1;
    }
    EXPECT_EQ(next, height);
}

struct SourceCase {
    const char* name;
    int width, height;
    Mode mode;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

// Odd sizes; rows wide enough for strips of a few dozen rows, so that the
// streamed image takes several strips and a shorter last one.
const SourceCase kSources[] = {
    {"GreyOneRow", 13, 1, Mode::L},
    {"GreyManyStrips", 30011, 157, Mode::L},
    {"RgbManyStrips", 9001, 101, Mode::RGB},
    {"RgbaManyStrips", 4999, 83, Mode::RGBA},
};

class RowSinksOfEachSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(RowSinksOfEachSource, TheWholeImageIsDrawnInOneCallWithEveryPixelInPlace) {
    const SourceCase& c = GetParam();
    const EncodedRows source(c.width, c.height, c.mode);
    const Image image = draw_image(source);
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    ASSERT_EQ(image.mode(), c.mode);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < channels(c.mode); ++ch)
                ASSERT_EQ(image.at(x, y, ch), encoded(x, y, ch)) << x << "," << y << "," << ch;
    EXPECT_EQ(source.bands, (std::vector<std::pair<int, int>>{{0, c.height}}));
}

TEST_P(RowSinksOfEachSource, TheStreamedFileIsTheWholeImagesFileWhateverTheBands) {
    const SourceCase& c = GetParam();
    TempDir dir;
    const EncodedRows whole_source(c.width, c.height, c.mode);
    const Image whole = draw_image(whole_source);
    write_tiff(whole, dir / "held.tif", 720, 360.5);
    const std::string held = file_bytes(dir / "held.tif");
    const int strip = tiff_rows_per_strip(whole.row_bytes(), c.height);
    // Bands of one strip, of a few strips, and of the default size.
    for (std::size_t band_bytes : {std::size_t{1}, 3 * kMaxStripBytes, kBandBytes}) {
        SCOPED_TRACE(band_bytes);
        const EncodedRows source(c.width, c.height, c.mode);
        stream_tiff_bands(source, dir / "streamed.tif", 720, 360.5, TiffCompression::None, band_bytes);
        EXPECT_TRUE(file_bytes(dir / "streamed.tif") == held);
        expect_tiled(source.bands, c.height, strip);
        // One call per band: a band of one strip holds many rows.
        if (strip > 1) {
            EXPECT_LT(source.bands.size(), static_cast<std::size_t>(c.height));
        }
    }
    for (TiffCompression compression : {TiffCompression::Deflate, TiffCompression::Lzw}) {
        const EncodedRows source(c.width, c.height, c.mode);
        stream_tiff_bands(source, dir / "packed.tif", 720, 360.5, compression, 1);
        EXPECT_TRUE(open_image(dir / "packed.tif") == whole);
        expect_tiled(source.bands, c.height, strip);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, RowSinksOfEachSource, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// The description and ICC profile tags of a TIFF, read back with libtiff;
// absent tags read as empty.
TiffMetadata metadata_of(const std::filesystem::path& path) {
    TiffMetadata read;
    TIFF* tif = TIFFOpen(path.string().c_str(), "r");
    if (tif == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return read;
    }
    char* description = nullptr;
    if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &description) == 1) read.description = description;
    std::uint32_t size = 0;
    void* profile = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &profile) == 1) {
        const auto* bytes = static_cast<const std::uint8_t*>(profile);
        read.icc_profile.assign(bytes, bytes + size);
    }
    TIFFClose(tif);
    return read;
}

TEST(RowSinks, BothSinksWriteTheMetadataTagsAndTheSamePixels) {
    TempDir dir;
    TiffMetadata metadata{.description = "lpic 60.12, ppi 720\nsampling nearest", .icc_profile = {}};
    for (int i = 0; i < 70001; ++i) metadata.icc_profile.push_back(static_cast<std::uint8_t>(i * 31 + i / 256));
    const EncodedRows source(9001, 101, Mode::RGB);
    const Image whole = draw_image(source);
    write_tiff(whole, dir / "plain.tif", 720, 360.5);
    write_tiff(whole, dir / "held.tif", 720, 360.5, TiffCompression::None, metadata);
    stream_tiff_bands(source, dir / "streamed.tif", 720, 360.5, TiffCompression::None, kBandBytes, metadata);
    stream_tiff_bands(source, dir / "packed.tif", 720, 360.5, TiffCompression::Deflate, 1, metadata);
    for (const char* name : {"held.tif", "streamed.tif", "packed.tif"}) {
        SCOPED_TRACE(name);
        const TiffMetadata read = metadata_of(dir / name);
        EXPECT_EQ(read.description, metadata.description);
        EXPECT_TRUE(read.icc_profile == metadata.icc_profile);
        EXPECT_TRUE(open_image(dir / name) == whole);
    }
    // The tags are extra: the file without them has neither, and an empty
    // metadata writes the very same bytes as none.
    const TiffMetadata none = metadata_of(dir / "plain.tif");
    EXPECT_TRUE(none.description.empty() && none.icc_profile.empty());
    stream_tiff_bands(source, dir / "empty.tif", 720, 360.5, TiffCompression::None, kBandBytes, TiffMetadata{});
    EXPECT_TRUE(file_bytes(dir / "empty.tif") == file_bytes(dir / "plain.tif"));
    // The tags take no more room than tiff_metadata_bytes says.
    EXPECT_LE(std::filesystem::file_size(dir / "held.tif"),
              tiff_file_bytes(9001, 101, Mode::RGB) + tiff_metadata_bytes(metadata));
    EXPECT_GT(std::filesystem::file_size(dir / "held.tif"), tiff_file_bytes(9001, 101, Mode::RGB) + 70001);
}

TEST(RowSinks, AnEmptySourceIsNeverAskedForRows) {
    const EncodedRows source(0, 0, Mode::RGB);
    EXPECT_TRUE(draw_image(source).empty());
    EXPECT_TRUE(source.bands.empty());
}

}  // namespace
}  // namespace lenvra
