// CMYK sequences: interlaced and calibrated in their inks, written as a
// separated CMYK TIFF with file 1's colour profile, streamed or held for the
// save dialog; CMYK mixed with another mode is refused from the headers;
// differing profiles are named in a warning.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/codecs.h"
#include "image/tiff_strip_writer.h"
#include "interlace/interlace_job.h"
#include "interlace/interlace_plan.h"
#include "interlace/run_interlace_job.h"
#include "interlace_cli/interlace_cli.h"
#include "paths/temp_folder.h"
#include "support/staged_interlace.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;

// Runs the interlace program inside the test process on six small flat-coloured frames and
// inspects the TIFF that comes out. The `Cmyk` fixture holds a temporary folder and a profile: a
// test fills `frames`, writes `job.txt` beside it and passes that path to `run`. The result is
// read back by `open_image` for its pixels and by libtiff for its tags, and one test also asks the
// `tiffinfo` tool. Since every frame has its own flat inks, a pixel tells which frame it came
// from, and `plan_interlace` on the same job tells where the picture lies.
constexpr int kFrames = 6;

// Inks apart from the grating's black ink and bare paper, each ink its own.
Color frame_inks(int k) {
    // With `k` from 0 to 5 each sum stays within a byte: cyan runs from 20 to 220, magenta from
    // 250 down to 75, yellow from 7 to 72, black from 100 to 200. A seventh frame would wrap, as
    // 20 + 40 * 6 is 260. Any two frames differ by at least 13 in every ink, which the JPEG test's
    // tolerance relies on.
    return Color{{static_cast<std::uint8_t>(20 + 40 * k), static_cast<std::uint8_t>(250 - 35 * k),
                  static_cast<std::uint8_t>(7 + 13 * k), static_cast<std::uint8_t>(100 + 20 * k)}};
}

// Bytes standing for a profile (TIFF and JPEG carry any bytes).
std::vector<std::uint8_t> profile_bytes(unsigned seed, std::size_t size = 3000) {
    std::vector<std::uint8_t> p(size);
    std::uint32_t s = seed;
    // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes on every run. The top
    // byte is taken because the low bits of such a generator repeat after a short cycle. Seed 1
    // starts with 1015568748, whose top byte is 60.
    for (auto& b : p) b = static_cast<std::uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
    return p;
}

// `k` counts from 0 but the names from 1, so `frame_name(3, "tif")` is "04.tif". The leading zero
// keeps the order of the names the order of the frames.
std::string frame_name(int k, const std::string& ext) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.%s", k + 1, ext.c_str());
    return name;
}

// A CMYK JPEG as Photoshop writes one: Adobe's marker, the inks stored
// inverted (255 no ink), the profile in APP2 markers.
void write_adobe_jpeg(const fs::path& path, int width, int height, Color inks,
                      const std::vector<std::uint8_t>& profile) {
    // `ASSERT_NE` returns from the function it stands in, so this helper has to return void.
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager comes before `jpeg_create_compress`, which may already report an error
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults depend on `in_color_space`, so it is set first. Quality and the Adobe marker
    // come after, or this call would set them anew.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    c.write_Adobe_marker = TRUE;
    jpeg_start_compress(&c, TRUE);
    // libjpeg takes the profile between `jpeg_start_compress` and the first scanline.
    jpeg_write_icc_profile(&c, profile.data(), static_cast<unsigned>(profile.size()));
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 4);
    // One row serves the whole picture, as it is flat. An ink of 100 is stored as 155; `i % 4`
    // walks through the four inks of each pixel.
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<JSAMPLE>(255 - inks.v[i % 4]);
    // `jpeg_write_scanlines` itself advances `next_scanline`, which ends the loop.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

// A number stays 0, and the profile and description stay empty, when the file lacks the tag,
// because `TIFFGetField` then leaves its argument alone.
struct TiffTags {
    std::uint16_t photometric = 0, inkset = 0, samples = 0;
    std::vector<std::uint8_t> icc_profile;
    std::string description;
};
TiffTags tags_of(const fs::path& path) {
    TiffTags t;
    TIFF* tif = TIFFOpen(path.string().c_str(), "r");
    if (!tif) {
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and empty tags go back to the caller.
        ADD_FAILURE() << "cannot open " << path;
        return t;
    }
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
    TIFFGetField(tif, TIFFTAG_INKSET, &t.inkset);
    // libtiff owns the text and frees it on `TIFFClose`, hence the copy into a string.
    if (const char* text = nullptr; TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &text) && text) t.description = text;
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    std::uint32_t size = 0;
    void* data = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &data) == 1) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // The profile too belongs to libtiff and has to be copied before the file is closed.
        t.icc_profile.assign(bytes, bytes + size);
    }
    TIFFClose(tif);
    return t;
}

// Binary mode keeps line ends as they are, so that this also serves to compare two TIFF files byte
// for byte.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// googletest builds a new fixture for each test, so no test sees another's frames, job file or
// output.
class Cmyk : public ::testing::Test {
protected:
    testing::TempFolder dir;
    std::vector<std::uint8_t> profile = profile_bytes(1);

    // Flat CMYK TIFF frames of width x height carrying `profile`.
    void frames(int width, int height) {
        // The folder name has to match the `seq:frames` line that `job` writes. Calling this first
        // and then overwriting single files gives a sequence with odd frames in it.
        fs::create_directories(dir / "frames");
        for (int k = 0; k < kFrames; ++k)
            write_tiff(Image(width, height, Mode::CMYK, frame_inks(k)), dir / "frames" / frame_name(k, "tif"), 72,
                       72, TiffCompression::None, {.description = {}, .icc_profile = profile});
    }
    fs::path job(const std::string& values) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned. The caller's lines follow the common ones, each with its
        // own line end.
        std::ofstream(dir / "job.txt") << "seq:frames\nformat:tif\nlpic:60.12\nppi:720\n" << values;
        return dir / "job.txt";
    }
    int run(const std::vector<std::string>& args, std::string* err = nullptr) {
        std::ostringstream out, errors;
        const int status = interlace_cli::run_interlace_cli(args, out, errors);
        // The text replaces what `err` held, so a string used for two runs shows the second run's
        // messages alone.
        if (err) *err = errors.str();
        return status;
    }
};

// The frame (0-based) whose inks pixel x of row y has, or -1.
int frame_at(const Image& image, int y, int x) {
    const std::uint8_t* p = image.row(y) + static_cast<std::size_t>(x) * 4;
    // The match is exact in all four inks: a blend of two frames gives -1, as do black grating and
    // bare paper.
    for (int k = 0; k < kFrames; ++k)
        if (std::equal(p, p + 4, frame_inks(k).v)) return k;
    return -1;
}

TEST_F(Cmyk, NearestKeepsEveryColumnOneFramesInksInASeparatedTiffWithTheProfile) {
    frames(300, 3);  // the 400 x 4 mm frame's aspect
    const fs::path jobfile = job("fw:400\nfh:4\nsampling:nearest\n");
    std::string err;
    ASSERT_EQ(run({jobfile.string(), "-o", dir.text("out.tif"), "--quiet"}, &err), 0) << err;
    EXPECT_EQ(err, "");

    const Image image = open_image(dir / "out.tif");
    ASSERT_EQ(image.mode(), Mode::CMYK);
    const InterlaceJob j = read_interlace_job_file(jobfile);
    const InterlacePlan plan = plan_interlace(j, j.dir);
    EXPECT_EQ(plan.mode, Mode::CMYK);
    // Calibration changes the canvas width to the final width, so canvas columns are scaled by
    // this ratio to find them in the file.
    const double ratio = static_cast<double>(plan.final_width) / plan.canvas_width;
    const int y = static_cast<int>(plan.ver_offset) + plan.view_height / 2;
    // The picture covers `view_width * cs` canvas columns from `hor_offset`. Two columns are left
    // out at each side, so that rounding does not bring in the paper beside it.
    const int x0 = static_cast<int>(std::ceil(plan.hor_offset * ratio)) + 2;
    const int x1 = static_cast<int>((plan.hor_offset + std::int64_t{plan.view_width} * plan.cs) * ratio) - 2;
    // 400 mm at 720 pixels per inch is about 11339 columns. The bound makes sure that the loop
    // below has a whole picture to look at.
    ASSERT_GT(x1 - x0, 11000);
    int impure = 0;
    std::vector<int> seen(kFrames, 0);
    for (int x = x0; x < x1; ++x) {
        const int k = frame_at(image, y, x);
        impure += k < 0;
        if (k >= 0) ++seen[static_cast<std::size_t>(k)];
    }
    EXPECT_EQ(impure, 0);
    // Six frames share some 11300 columns, about 1890 each, so a frame that is missing or badly
    // short falls below 1000.
    for (int k = 0; k < kFrames; ++k) EXPECT_GT(seen[static_cast<std::size_t>(k)], 1000) << k;

    const TiffTags tags = tags_of(dir / "out.tif");
    EXPECT_EQ(tags.photometric, PHOTOMETRIC_SEPARATED);
    EXPECT_EQ(tags.inkset, INKSET_CMYK);
    EXPECT_EQ(tags.samples, 4);
    EXPECT_TRUE(tags.icc_profile == profile);
    // Four bytes a pixel, as the free-space check counted them.
    const std::uint64_t bytes = fs::file_size(dir / "out.tif");
    const std::uint64_t pixels = tiff_file_bytes(plan.final_width, plan.final_height, Mode::CMYK);
    EXPECT_GE(bytes, pixels + profile.size());
    // The description read back from the file goes into the upper bound, so the text the program
    // wrote is allowed for.
    EXPECT_LE(bytes, pixels + tiff_metadata_bytes({.description = tags.description, .icc_profile = profile}));
    // libtiff's own tool reads it, and sees the inks and the profile.
    const fs::path info = dir / "info.txt";
    ASSERT_EQ(std::system(("tiffinfo '" + dir.text("out.tif") + "' > '" + info.string() + "' 2>&1").c_str()), 0);
    const std::string text = read_text(info);
    EXPECT_NE(text.find("Photometric Interpretation: separated"), std::string::npos) << text;
    EXPECT_NE(text.find("ICC Profile: <present>, " + std::to_string(profile.size()) + " bytes"), std::string::npos)
        << text;
}

// The whole job in inks, for either lens direction and sampling: the rows
// streamed, the image held for the save dialog and the staged whole-image
// steps agree byte for byte, with targets; above the pictures of vertical
// lenses there is only black ink on bare paper.
TEST_F(Cmyk, EachLensAndSamplingIsTheStagedStepsStreamedOrHeld) {
    frames(90, 60);
    for (const char* values : {"", "sampling:nearest\n", "lens:horizontal\n", "lens:horizontal\nsampling:nearest\n"}) {
        SCOPED_TRACE(values);
        const InterlaceJob j =
            read_interlace_job_file(job(std::string("fw:40\nfh:30\nmarginv:4\nnsteps:3\ntpos:ec\n") + values));
        toolkit::ScriptedToolkit tk;
        const Image expected = staged_interlace(j, Mode::CMYK, tk);
        ASSERT_EQ(expected.mode(), Mode::CMYK);

        ASSERT_EQ(run({dir.text("job.txt"), "-o", dir.text("streamed.tif"), "--quiet"}), 0);
        EXPECT_TRUE(open_image(dir / "streamed.tif") == expected);

        toolkit::RecordingTextVar info;
        toolkit::RecordingFrame frame{&info};
        PathsRecord paths{{"out", ""}};
        // `stream_to` is left empty, so the image is held and goes out through the save dialog,
        // which the scripted toolkit answers.
        InterlaceJobContext ctx{.common = {.tk = tk,
                                           .info = info,
                                           .info_frame = frame,
                                           .root = nullptr,
                                           .paths = paths,
                                           .paths_file = {},
                                           .log = {},
                                           .memory_available = {},
                                           .stream_to = {},
                                           .compression = TiffCompression::None},
                                .planned = {}};
        // The dialog's answer has to be queued before the job runs.
        tk.paths.push_back(dir.text("held.tif"));
        ASSERT_EQ(run_interlace_job(j, ctx), dir.text("held.tif"));
        EXPECT_EQ(read_text(dir / "held.tif"), read_text(dir / "streamed.tif"));
        EXPECT_TRUE(tags_of(dir / "held.tif").icc_profile == profile);
        if (j.horizontal()) continue;

        // The margin, grating and targets: black ink or none, no colour ink.
        const InterlacePlan plan = plan_interlace(j, j.dir);
        int black = 0;
        for (int y = 0; y < static_cast<int>(plan.ver_offset); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const std::uint8_t* p = expected.row(y) + static_cast<std::size_t>(x) * 4;
                ASSERT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
                // Counting full black shows that the grating is there; blank paper alone would
                // pass the check on the colour inks.
                black += p[3] == 255;
            }
        EXPECT_GT(black, 0);
    }
}

TEST_F(Cmyk, AdobeJpegFramesGiveTheirInksTurnedOverAndTheirProfile) {
    fs::create_directories(dir / "frames");
    for (int k = 0; k < kFrames; ++k)
        write_adobe_jpeg(dir / "frames" / frame_name(k, "jpg"), 300, 3, frame_inks(k), profile);
    std::ofstream(dir / "job.txt") << "seq:frames\nformat:jpg\nlpic:60.12\nppi:720\nfw:400\nfh:4\nsampling:nearest\n";
    std::string err;
    ASSERT_EQ(run({dir.text("job.txt"), "-o", dir.text("out.tif"), "--quiet"}, &err), 0) << err;
    const Image image = open_image(dir / "out.tif");
    ASSERT_EQ(image.mode(), Mode::CMYK);
    const InterlacePlan plan = plan_interlace(read_interlace_job_file(dir / "job.txt"), "LR");
    const int y = static_cast<int>(plan.ver_offset) + plan.view_height / 2;
    // A column in the middle of the picture holds one frame's inks, within
    // what JPEG's best quality keeps of a flat colour.
    const int x = image.width() / 2;
    // 1000 is more than any difference between two bytes, so the first frame always replaces it.
    int nearest = -1, off = 1000;
    for (int k = 0; k < kFrames; ++k) {
        int d = 0;
        // The distance to a frame is its worst ink, so one wrong ink is enough to fail.
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(image.at(x, y, c) - frame_inks(k).v[c]));
        if (d < off) off = d, nearest = k;
    }
    // Frames lie at least 13 apart, so 2 cannot confuse them. Inks left inverted would also fail:
    // in cyan they come no nearer than 15 to any frame.
    EXPECT_LE(off, 2) << "frame " << nearest;
    EXPECT_TRUE(tags_of(dir / "out.tif").icc_profile == profile);
}

TEST_F(Cmyk, MixedWithAnotherModeIsRefusedFromTheHeadersNamingOneOfEach) {
    frames(90, 60);
    // The fourth frame is replaced after `frames` has written all six, so 01.tif is the first CMYK
    // file and 04.tif the one RGB file.
    write_tiff(Image(90, 60, Mode::RGB, kWhite), dir / "frames" / frame_name(3, "tif"), 72, 72);
    job("fw:40\nfh:30\n");
    const std::string expected = "\"" + (dir / "frames" / "01.tif").string() + "\" is CMYK and \"" +
                                 (dir / "frames" / "04.tif").string() +
                                 "\" is RGB; the images must be all CMYK or none (no colour conversion is guessed)";
    std::string err;
    EXPECT_EQ(run({dir.text("job.txt"), "-o", dir.text("out.tif"), "--quiet"}, &err), 1);
    EXPECT_NE(err.find(expected), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "out.tif"));
    // --geometry reads no pixel: the same refusal.
    EXPECT_EQ(run({dir.text("job.txt"), "--geometry"}, &err), 1);
    EXPECT_NE(err.find(expected), std::string::npos) << err;
}

TEST_F(Cmyk, FramesWhoseProfilesDifferAreNamedInAWarning) {
    frames(90, 60);
    write_tiff(Image(90, 60, Mode::CMYK, frame_inks(2)), dir / "frames" / frame_name(2, "tif"), 72, 72,
               TiffCompression::None, {.description = {}, .icc_profile = profile_bytes(2)});
    // This frame has no profile at all, which counts as differing too. Its inks are unchanged, as
    // are those of the frame above.
    write_tiff(Image(90, 60, Mode::CMYK, frame_inks(4)), dir / "frames" / frame_name(4, "tif"), 72, 72);
    job("fw:40\nfh:30\n");
    std::string err;
    ASSERT_EQ(run({dir.text("job.txt"), "-o", dir.text("out.tif"), "--quiet"}, &err), 0) << err;
    const auto quoted = [&](int k) { return "\"" + (dir / "frames" / frame_name(k, "tif")).string() + "\""; };
    // The whole text is compared: `--quiet` does not silence the warning, and the frames that
    // agree are not named.
    EXPECT_EQ(err, "Warning: the colour profiles of " + quoted(2) + " and " + quoted(4) + " differ from that of " +
                       quoted(0) + ", which the TIFF carries\n");
    EXPECT_TRUE(tags_of(dir / "out.tif").icc_profile == profile);
}

// A profile in any mode goes into the print; without one, none.
TEST_F(Cmyk, AnRgbSequencesProfileGoesIntoItsTiff) {
    fs::create_directories(dir / "frames");
    for (int k = 0; k < kFrames; ++k)
        write_tiff(Image(90, 60, Mode::RGB, Color::rgb(static_cast<std::uint8_t>(30 * k), 90, 200)),
                   dir / "frames" / frame_name(k, "tif"), 72, 72, TiffCompression::None, {.description = {}, .icc_profile = profile});
    job("fw:40\nfh:30\n");
    ASSERT_EQ(run({dir.text("job.txt"), "-o", dir.text("out.tif"), "--quiet"}), 0);
    EXPECT_EQ(tags_of(dir / "out.tif").photometric, PHOTOMETRIC_RGB);
    EXPECT_TRUE(tags_of(dir / "out.tif").icc_profile == profile);
    // The same pixels are written again without a profile, so the two prints may differ in the
    // profile but not in the picture.
    for (int k = 0; k < kFrames; ++k)
        write_tiff(Image(90, 60, Mode::RGB, Color::rgb(static_cast<std::uint8_t>(30 * k), 90, 200)),
                   dir / "frames" / frame_name(k, "tif"), 72, 72);
    ASSERT_EQ(run({dir.text("job.txt"), "-o", dir.text("plain.tif"), "--quiet"}), 0);
    EXPECT_TRUE(tags_of(dir / "plain.tif").icc_profile.empty());
    EXPECT_TRUE(open_image(dir / "plain.tif") == open_image(dir / "out.tif"));
}

}  // namespace
}  // namespace lenvra
