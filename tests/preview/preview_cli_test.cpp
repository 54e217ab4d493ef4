// lenvra-preview on prints of flat frames made by lenvra-interlace: each
// view shows its own frame, the ghosting figures of the two samplings, the
// animation, and the refusals.
#include <gtest/gtest.h>

#include <tiffio.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/codecs.h"
#include "interlace_cli/interlace_cli.h"
#include "paths/temp_folder.h"
#include "preview_cli/preview_cli.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;

// The tests spell out results for four frames, such as "views 1 to 4" and the six animation steps,
// so they change along with this count.
constexpr int kFrames = 4;
// Levels of frame k (0-based) in each channel, all distinct.
Color frame_colour(int k) {
    // For k from 0 to 3 red is 30, 90, 150, 210, green 230, 180, 130, 80 and blue 90, 115, 140,
    // 165. Any two frames differ by at least 25 in every channel, far more than the tolerances
    // below. A fifth frame would need red 270, which the cast wraps to 14.
    return Color::rgb(static_cast<std::uint8_t>(30 + 60 * k), static_cast<std::uint8_t>(230 - 50 * k),
                      static_cast<std::uint8_t>(90 + 25 * k));
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the command in this process with string streams in place of the standard ones, so a test
// can check the exit status and the exact text of both.
Outcome preview(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Outcome r;
    r.status = preview_cli::run_preview_cli(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

struct Stats {
    double mean = 0, spread = 0;  // spread: the largest distance from the mean
};
// Takes two passes, because the spread needs the finished mean. The image must have pixels: an
// empty one would divide 0 by 0.
Stats stats_of(const Image& image, int ch) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += image.at(x, y, ch);
    // The cast comes before the product, so a large width times height is not worked out in int.
    Stats s{sum / (static_cast<double>(image.width()) * image.height()), 0};
    // The largest distance, not an average one, so a single stray pixel shows even where it hardly
    // moves the mean.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) s.spread = std::max(s.spread, std::abs(image.at(x, y, ch) - s.mean));
    return s;
}

class Preview : public ::testing::Test {
protected:
    // Each test gets its own fixture object and so its own folder member; the files of one print
    // stay available to the later commands of the same test.
    testing::TempFolder dir;

    // A print of 4 flat frames at 50.3 lpi and 600 ppi (4 views of 2.98
    // printed columns a lens), 40 x 8 mm, no margins or targets.
    std::string print(const std::string& sampling, const std::string& direction = "RL") {
        // A test may print more than once; an existing folder is no error here, and the frames are
        // written again with the same content.
        fs::create_directories(dir / "frames");
        for (int k = 0; k < kFrames; ++k)
            write_png(Image(100, 20, Mode::RGB, frame_colour(k)), dir / "frames" / (std::to_string(k + 1) + ".png"));
        // The stream is a temporary that closes at the end of this statement, so the job is wholly
        // on disk before the interlacer reads it.
        std::ofstream(dir / "job.txt") << "seq:frames\nlpic:50.3\nppi:600\nfw:40\nfh:8\nmarginv:0\ndir:" << direction
                                       << "\nsampling:" << sampling << "\n";
        // Sampling and direction are both in the name, so "nearestRL.tif" and "nearestLR.tif" can
        // stand side by side. A repeated pair writes to the same name.
        const std::string name = dir.text(sampling + direction + ".tif");
        std::ostringstream out, err;
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in
        // a function returning a string.
        EXPECT_EQ(interlace_cli::run_interlace_cli({dir.text("job.txt"), "-o", name, "--quiet"}, out, err), 0)
            << err.str();
        return name;
    }
};

TEST_F(Preview, EachViewShowsItsFrameOverTheWholePicture) {
    const std::string tif = print("nearest");
    for (int k = 1; k <= kFrames; ++k) {
        const std::string png = dir.text("view" + std::to_string(k) + ".png");
        const Outcome r = preview({tif, "-o", png, "--view", std::to_string(k), "--width", "300"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const Image seen = open_image(png);
        ASSERT_EQ(seen.mode(), Mode::RGB);
        EXPECT_EQ(seen.width(), 300);
        EXPECT_EQ(seen.height(), 60);  // 40 x 8 mm
        for (int ch = 0; ch < 3; ++ch) {
            const Stats s = stats_of(seen, ch);
            // "RL": view column k holds frame k.
            EXPECT_NEAR(s.mean, frame_colour(k - 1).v[ch], 2.0) << "view " << k << ", channel " << ch;
            // The mean alone could hide a narrow strip of another frame. Such a strip would lie at
            // least 25 levels away and break this bound.
            EXPECT_LE(s.spread, 4.0) << "view " << k << ", channel " << ch;
        }
    }
    // "LR" lays the frames the other way round: view column 1 holds frame 4.
    const std::string lr = print("nearest", "LR");
    ASSERT_EQ(preview({lr, "-o", dir.text("lr.png"), "--view", "1", "--width", "300"}).status, 0);
    // Red is 210 for frame 4 and 30 for frame 1, so a direction that was ignored could not pass.
    EXPECT_NEAR(stats_of(open_image(dir / "lr.png"), 0).mean, frame_colour(3).v[0], 2.0);
}

TEST_F(Preview, GhostingIsNoneForNearestAndSomeForBicubic) {
    // Reads the figure after ": " on each line that starts with "view ". The closing "worst: view
    // 1, ..." line starts differently and is left out, so the result has one value per view, in
    // the order of the report.
    const auto figures = [](const std::string& report) {
        std::vector<double> values;
        std::istringstream in(report);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("view ", 0) == 0) values.push_back(std::stod(line.substr(line.find(": ") + 2)));
        return values;
    };
    const Outcome nearest = preview({print("nearest"), "--report"});
    ASSERT_EQ(nearest.status, 0) << nearest.err;
    // With all figures equal, the worst line names the first view.
    EXPECT_EQ(nearest.out, "view 1: 1.000\nview 2: 1.000\nview 3: 1.000\nview 4: 1.000\nworst: view 1, 1.000\n");
    const Outcome bicubic = preview({print("bicubic"), "--report"});
    ASSERT_EQ(bicubic.status, 0) << bicubic.err;
    const std::vector<double> blended = figures(bicubic.out);
    ASSERT_EQ(blended.size(), 4u) << bicubic.out;
    // Below 0.995 some blending must be there; above 0.5 the view's own frame still makes up more
    // than half.
    for (double f : blended) {
        EXPECT_LT(f, 0.995);
        EXPECT_GT(f, 0.5);
    }
    // The figure is what the view shows: frame k's share of the picture.
    ASSERT_EQ(preview({print("bicubic"), "-o", dir.text("b2.png"), "--view", "2", "--width", "300"}).status, 0);
    const Image seen = open_image(dir / "b2.png");
    // View 2 shows frame 2, hence index 1 here and in the figures. Its red is 90 and its
    // neighbours' are 30 and 150, each 60 away. If the rest of the picture comes from those two, a
    // figure of 0.9 allows a shift of 0.1 * 60 = 6, plus 1.5 for rounding.
    const double own = frame_colour(1).v[0], mean = stats_of(seen, 0).mean;
    EXPECT_LT(std::abs(mean - own), (1 - blended[1]) * 60 + 1.5);
}

// The frames of an animated WebP, decoded.
std::vector<Image> webp_frames(const fs::path& path, int& loops) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only points into the string, which must therefore outlive the decoder.
    const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    std::vector<Image> frames;
    // Undecodable data gives an empty list and leaves the caller's loop count untouched, so a
    // count of -1 set beforehand still shows.
    if (!decoder) return frames;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    loops = static_cast<int>(info.loop_count);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* rgba = nullptr;
        int timestamp = 0;
        // The decoder owns the buffer it hands out and reuses it for the next frame, so the pixels
        // are copied below before the next call.
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) break;
        Image frame(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height), Mode::RGB);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                for (int c = 0; c < 3; ++c) frame.at(x, y, c) = rgba[(static_cast<std::size_t>(y) * frame.width() + x) * 4 + c];
        frames.push_back(std::move(frame));
    }
    WebPAnimDecoderDelete(decoder);
    return frames;
}

TEST_F(Preview, AnimationShowsTheViewsInTurnAndBack) {
    const std::string tif = print("nearest");
    const Outcome r = preview({tif, "--animate", dir.text("views"), "--width", "120"});
    ASSERT_EQ(r.status, 0) << r.err;
    int loops = -1;
    const std::vector<Image> frames = webp_frames(dir / "views.webp", loops);
    EXPECT_EQ(loops, 0);  // forever
    // Neither end is doubled: four views give 2 * 4 - 2 = 6 frames, and the loop goes from the
    // last view 2 straight to view 1.
    ASSERT_EQ(frames.size(), 6u);  // views 1 2 3 4 3 2
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int view = std::vector<int>{1, 2, 3, 4, 3, 2}[i];
        ASSERT_EQ(preview({tif, "-o", dir.text("v.png"), "--view", std::to_string(view), "--width", "120"}).status, 0);
        // Exact equality: a frame must match the single view saved at the same width pixel for
        // pixel, so any loss in the animation's compression would fail here.
        EXPECT_TRUE(frames[i] == open_image(dir / "v.png")) << "frame " << i << " is not view " << view;
    }
}

TEST_F(Preview, OtherTiffsNeedThePitchAndTheViews) {
    const Image flat(600, 300, Mode::L, Color::grey(128));
    write_tiff(flat, dir / "other.tif", 600, 600);
    const Outcome refused = preview({dir.text("other.tif"), "-o", dir.text("o.png"), "--view", "1"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Error: \"" + dir.text("other.tif") +
                               "\" does not say the lens pitch and the views it was made for (it was not made "
                               "by Lenvra): give --lpi and --views\n");
    EXPECT_FALSE(fs::exists(dir / "o.png"));
    const Outcome given = preview({dir.text("other.tif"), "-o", dir.text("o.png"), "--lpi", "50", "--views", "4",
                                   "--view", "2", "--width", "100"});
    ASSERT_EQ(given.status, 0) << given.err;
    // 600 x 300 pixels at equal densities keep their 2 to 1 shape, so width 100 gives height 50,
    // and a flat grey stays 128 whatever columns are picked.
    EXPECT_EQ(open_image(dir / "o.png"), Image(100, 50, Mode::L, Color::grey(128)));
    // Only an interlaced print tells which columns hold which view.
    const Outcome report = preview({dir.text("other.tif"), "--lpi", "50", "--views", "4", "--report"});
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.err, "Error: the ghosting report needs a print that Lenvra interlaced (its description tells "
                          "which printed columns hold which view)\n");
}

TEST_F(Preview, CmykPrintsAreShownAsRgb) {
    // 60 x 30 pixels of pure red in CMYK (C 0, M 255, Y 255, K 0) at 300 ppi.
    TIFF* tif = TIFFOpen(dir.text("cmyk.tif").c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 60);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 30);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Starts as zeros, so only magenta and yellow, bytes 1 and 2 of each pixel, need setting.
    std::vector<std::uint8_t> row(60 * 4);
    for (int x = 0; x < 60; ++x) row[4 * x + 1] = row[4 * x + 2] = 255;
    for (int y = 0; y < 30; ++y) TIFFWriteScanline(tif, row.data(), y, 0);
    // Closing writes out the directory with the tags; the preview could not open the file before
    // that.
    TIFFClose(tif);
    const Outcome r = preview({dir.text("cmyk.tif"), "-o", dir.text("cmyk.png"), "--lpi", "50", "--views", "3",
                               "--width", "40"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(open_image(dir / "cmyk.png"), Image(40, 20, Mode::RGB, Color::rgb(255, 0, 0)));
    ASSERT_EQ(preview({dir.text("cmyk.tif"), "--animate", dir.text("cmyk"), "--lpi", "50", "--views", "3", "--width",
                       "40"})
                  .status,
              0);
    int loops = -1;
    for (const Image& frame : webp_frames(dir / "cmyk.webp", loops))
        EXPECT_EQ(frame, Image(40, 20, Mode::RGB, Color::rgb(255, 0, 0)));
}

TEST_F(Preview, CommandLinesThatCannotRun) {
    const std::string tif = print("nearest");
    const struct {
        std::vector<std::string> args;
        int status;
        // Only the beginning is compared, so the usage text or system detail that may follow is
        // free to vary.
        std::string err_start;
    } cases[] = {
        {{tif}, 2, "lenvra-preview: give -o, --animate or --report\nusage: lenvra-preview PRINT.tif"},
        {{tif, "-o", dir.text("a.png"), "--view", "1", "--angle", "3"}, 2, "lenvra-preview: --view excludes --angle"},
        {{tif, "-o", dir.text("a.png"), "--view", "5"}, 1, "Error: --view 5: the print has views 1 to 4"},
        {{tif, "-o", dir.text("a.jpg")}, 1, "lenvra-preview: the view can only be saved as a png file (\".png\")"},
        {{tif, "--animate", dir.text("a.gif")}, 1, "lenvra-preview: the animation can only be saved as a webp file"},
        {{tif, "-o", dir.text("no/such/folder/a.png")}, 1, "lenvra-preview: cannot write"},
        {{dir.text("none.tif"), "-o", dir.text("a.png")}, 1, "lenvra-preview: cannot open image"},
        {{tif, "-o", dir.text("a.png"), "--width", "0"}, 2, "lenvra-preview: --width: Value 0 not in range"},
    };
    // Status 2 goes with a command line that is wrong in itself, 1 with one that fails on the
    // print or the files.
    for (const auto& c : cases) {
        const Outcome r = preview(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
        // The cases share this name and none may create it, so the check holds after each one and
        // a leftover is reported at the case that made it.
        EXPECT_FALSE(fs::exists(dir / "a.png"));
    }
}

}  // namespace
}  // namespace lenvra
