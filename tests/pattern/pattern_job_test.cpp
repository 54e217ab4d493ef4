// Whole pattern jobs through the scripted toolkit: the canvas grating, the
// status texts, log lines and forced redraws, the save dialog, the TIFF, the
// remembered folders, and the refusals with their error boxes.
#include "pattern/run_pattern_job.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "image/codecs.h"
#include "image/font.h"
#include "job/job_refused.h"
#include "paths/native_text.h"
#include "pattern/annotation_sizes.h"
#include "pattern/pattern_geometry.h"
#include "pattern/pattern_preflight.h"
#include "pattern/view_sequence.h"
#include "pattern_test_support.h"
#include "support/staged_canvas.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;
using test::job_record;
using test::JobInput;
using toolkit::ScriptedToolkit;

// The worked example made narrow so that whole jobs run in a moment:
// 20 mm wide, canvas 560 x 276, shift 28.
JobInput small_job(const std::string& mode = "edge", const std::string& theme = "bright") {
    // The other values keep their defaults: 700 ppi and 25 lpi, hence cells of 28 pixels, and a
    // margin of 5 mm.
    JobInput in;
    in.fw = 20;
    in.mode = mode;
    in.theme = theme;
    return in;
}

// The sizes the job's preflight predicts.
StageSizes predicted_sizes(const JobInput& in) {
    // The system name and date are the ones Harness gives the job, so the prediction and the run
    // start from the same input.
    return pattern_preflight(job_record(in), "Linux", "05/03/2024").sizes;
}

// A folder that lives as long as the object. The process id keeps test programs running side by
// side apart, the counter keeps the folders of one program apart.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("lenvra-pattern-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The error code form does not throw; an exception leaving a destructor would end the
        // whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The log line that names the file the labels are drawn from.
std::string label_font_line() { return " Label font: " + Font::load("Arial.ttf", 20).file().string(); }

std::string file_text(const fs::path& p) {
    // Binary mode, so that comparisons see the bytes on disk, line endings included. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The scripted toolkit, noting the status text shown when the save dialog opens.
class SaveWatchingToolkit : public ScriptedToolkit {
public:
    explicit SaveWatchingToolkit(const toolkit::TextVar& status) : status_(status) {}
    std::string status_at_save;
    std::string save_file(const toolkit::FileDialog& o) override {
        // Read before the dialog is answered, since a successful save replaces the status
        // afterwards. With several dialogs the last one wins.
        status_at_save = status_.get();
        return ScriptedToolkit::save_file(o);
    }

private:
    const toolkit::TextVar& status_;
};

// Everything a job talks to, recorded.
struct Harness {
    toolkit::RecordingTextVar info;
    SaveWatchingToolkit tk{info};
    toolkit::RecordingFrame frame{&info};
    // Tests reach these entries by position: 0 is the job folder, 1 the output folder.
    PathsRecord paths{{"job", ""}, {"out", ""}};
    std::vector<std::string> logs;
    // Only its address counts: it stands for the main window, and the tests compare it with the
    // parent of each dialog.
    int root_widget = 0;
    PatternJobContext ctx{.common = {.tk = tk,
                                     .info = info,
                                     .info_frame = frame,
                                     .root = &root_widget,
                                     .paths = paths,
                                     .paths_file = {},
                                     .log = [this](const std::string& m) { logs.push_back(m); },
                                     .memory_available = {},
                                     .stream_to = {},
                                     .compression = TiffCompression::None},
                          .OS = "Linux",
                          .script = false,
                          .date = "05/03/2024",
                          .stage_done = {}};
};

// ---- The canvas before the warp ---------------------------------------------

TEST(Canvas, BrightCellsCarryOneBlackColumnAtOffset13) {
    ScriptedToolkit tk;
    PatternJob job = derive_geometry(job_record({}));
    // Works on the job itself: the laid canvas ends up in job.inter->im and its size in
    // canvas_width and nph, which is why the job is not const here.
    lay_view_sequence(job, view_sequence(job), tk);
    const Image& im = job.inter->im;
    ASSERT_EQ(im.width(), 11032);
    ASSERT_EQ(im.height(), 276);
    EXPECT_EQ(job.canvas_width, 11032);
    EXPECT_EQ(job.nph, 276);
    EXPECT_EQ(job.npw, 11060);  // n_cells * cell_size still
    // The first, a middle and the last row stand for all 276. ASSERT ends the test at the first
    // wrong pixel instead of reporting thousands.
    for (int y : {0, 137, 275})
        for (int x = 0; x < im.width(); ++x)
            ASSERT_EQ(im.at(x, y), x % 28 == 13 ? 0 : 255) << x << "," << y;
}

// The dark theme has 14 views of two pixels, and the second colour is view 6, so its line starts
// at 6 * 2 = 12 and covers 12 and 13.
TEST(Canvas, DarkCellsCarryTwoWhitePixelsAtOffset12) {
    ScriptedToolkit tk;
    JobInput in;
    in.theme = "dark";
    in.mode = "center";
    PatternJob job = derive_geometry(job_record(in));
    lay_view_sequence(job, view_sequence(job), tk);
    const Image& im = job.inter->im;
    ASSERT_EQ(im.width(), 11032);
    ASSERT_EQ(im.height(), 276);
    for (int y : {0, 275})
        for (int x = 0; x < im.width(); ++x)
            ASSERT_EQ(im.at(x, y), (x % 28 == 12 || x % 28 == 13) ? 255 : 0) << x << "," << y;
}

// 100 mm at 720 ppi is 2834.6 pixels. The views are made 2836 rows high, while the canvas keeps
// 2835, so row 2834 is its last.
TEST(Canvas, OddRowCountDropsTheSequencesLastRow) {
    ScriptedToolkit tk;
    JobInput in{720, 150, 100, 5, 40, 0.1, "", "edge", "bright"};
    PatternJob job = derive_geometry(job_record(in));
    EXPECT_EQ(job.framehp, 2836);
    lay_view_sequence(job, view_sequence(job), tk);
    EXPECT_EQ(job.canvas_width, 4248);
    EXPECT_EQ(job.nph, 2835);
    // 236 cells of 18 pixels, the second-colour view 8 in every one, no
    // background grating left.
    for (int x = 0; x < 4248; ++x) ASSERT_EQ(job.inter->im.at(x, 2834), x % 18 == 8 ? 0 : 255) << x;
}

// ---- Whole jobs -----------------------------------------------------------

struct SavedJob {
    Harness h;
    TempFolder dir;
    fs::path out;
    Image image;
};

std::unique_ptr<SavedJob> run_and_save(const JobInput& in, const std::string& file = "pattern.tif") {
    // Kept on the heap because the Harness inside refers to its own members and cannot be moved.
    auto s = std::make_unique<SavedJob>();
    s->out = s->dir.path() / "prints" / file;
    // The output folder has to exist before the save; a job does not create missing folders. The
    // job folder is not created, since only its name is remembered.
    fs::create_directories(s->out.parent_path());
    s->h.ctx.common.paths_file = s->dir.path() / "Lenvra_paths.txt";
    // The answer the scripted save dialog will give. An empty string in this list stands for a
    // cancelled dialog.
    s->h.tk.paths.push_back(s->out.string());
    run_pattern_job(job_record(in), (s->dir.path() / "jobs" / "job.txt").string(), s->h.ctx);
    s->image = open_image(s->out);
    return s;
}

// Compares two records: info.history has each text that was set, frame.redraws only those for
// which a redraw was forced. The dialog opens under "Job completed.", and the text naming the file
// follows once it is written.
TEST(PatternJob, StatusTextsLogLinesAndRedrawsInOrder) {
    const auto s = run_and_save(small_job());
    const Harness& h = s->h;
    // After the save, where the file went.
    const std::string saved = "Pattern saved to " + s->out.string();
    EXPECT_EQ(h.info.history, (std::vector<std::string>{"Creating pattern...", "Interlacing...",
                                                        "Adding alignment aids...", "Calibrating...",
                                                        "Job completed.", saved}));
    // "Adding alignment aids..." is never drawn: no forced redraw.
    EXPECT_EQ(h.frame.redraws, (std::vector<std::string>{"Creating pattern...", "Interlacing...", "Calibrating...",
                                                         "Job completed.", saved}));
    EXPECT_EQ(h.logs, (std::vector<std::string>{" Creating pattern", " Interlacing...", label_font_line(),
                                                " Calibrating", " " + saved}));
    EXPECT_EQ(h.tk.status_at_save, "Job completed.");
    // A single event: the save dialog, with no error box before or after it.
    ASSERT_EQ(h.tk.events.size(), 1u);
    const auto& save = h.tk.events[0];
    EXPECT_EQ(save.kind, ScriptedToolkit::Kind::SaveFile);
    EXPECT_EQ(save.title, "Save calibration pattern");
    EXPECT_EQ(save.parent, &h.root_widget);
    EXPECT_EQ(save.dialog.initialdir, "");
    ASSERT_EQ(save.dialog.filetypes.size(), 1u);
    EXPECT_EQ(save.dialog.filetypes[0].description, "tif files");
    EXPECT_EQ(save.dialog.filetypes[0].pattern, ".tif");
    EXPECT_EQ(save.dialog.defaultextension, ".tif");
}

TEST(PatternJob, DevelopmentRunLogsTheCalibratedPitch) {
    Harness h;
    h.ctx.script = true;
    // The save is cancelled, so no "Pattern saved" line is logged and the fifth line is the one
    // that script mode adds.
    h.tk.paths.push_back("");
    run_pattern_job(job_record(small_job()), "", h.ctx);
    ASSERT_EQ(h.logs.size(), 5u);
    // The two values agree because 700 ppi divided by cells of 28 pixels is exactly 25 lpi.
    EXPECT_EQ(h.logs[4], " lpic: 25.0, calib lpic: 25.0");
}

TEST(PatternJob, TiffCarriesThePrintingDensityAndThePredictedSize) {
    JobInput in = small_job();
    // Different from the 700 ppi default, so a density that did not come from the job would show
    // up. 40 * 18 = 720 also means that calibration leaves the size alone.
    in.ppi = 720;
    in.lpic = 40;  // 18 views, cells of 18 at 720 ppi
    const auto s = run_and_save(in);
    TIFF* tif = TIFFOpen(s->out.string().c_str(), "r");
    ASSERT_NE(tif, nullptr);
    // TIFFGetField writes through untyped pointers, so these types must match the tags: float for
    // the resolutions, 16 bits for the unit.
    float xres = 0, yres = 0;
    std::uint16_t unit = 0;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFClose(tif);
    EXPECT_EQ(xres, 720.0f);
    EXPECT_EQ(yres, 720.0f);
    EXPECT_EQ(unit, RESUNIT_INCH);
    EXPECT_EQ(s->image.mode(), Mode::L);

    const StageSizes sizes = predicted_sizes(in);
    EXPECT_EQ(s->image.width(), sizes.final_image.width);
    EXPECT_EQ(s->image.height(), sizes.final_image.height);
}

TEST(PatternJob, CalibrationToAnotherDensityMatchesThePredictedSize) {
    // 710 ppi at 25 lpi: 28 views of one pixel at 700 ppi, resampled by 710 / 700.
    JobInput in = small_job("center", "dark");
    in.ppi = 710;
    const auto s = run_and_save(in);
    const StageSizes sizes = predicted_sizes(in);
    // Makes sure that this job really is resampled; if both widths were equal, the size checks
    // below would say nothing about the calibration.
    EXPECT_NE(sizes.final_image.width, sizes.margins.width);
    EXPECT_EQ(s->image.width(), sizes.final_image.width);
    EXPECT_EQ(s->image.height(), sizes.final_image.height);
}

struct Layout {
    int W = 0, H = 0;
    int marginhp = 138, cmh = 69, headerhp = 138, target_w = 420, cs = 28;
};

// Pixel checks on the saved pattern of the small job in every theme and mode:
// 700 ppi and 25 lpi, so the calibration keeps every pixel.
TEST(PatternJob, MarginsTargetsAndPatternInEveryThemeAndMode) {
    for (const char* mode : {"edge", "center"})
        for (const char* theme : {"bright", "dark"}) {
            SCOPED_TRACE(std::string(mode) + " " + theme);
            const auto s = run_and_save(small_job(mode, theme));
            const Image& im = s->image;
            const int W = im.width(), H = im.height(), cs = 28;
            // The checks below use x % cs to find the place within a cell, which works up to the
            // right edge only if the image is a whole number of cells wide.
            ASSERT_EQ(W % cs, 0);
            // Two bands of 138 rows lie above the pattern and one below it, so the height is 276 +
            // 276 + 138 = 690. Each band is 5 mm at 700 ppi.
            const int pattern_top = 138 + 138, pattern_rows = 276;
            ASSERT_EQ(H, pattern_top + pattern_rows + 138);

            // Top and bottom margins between the targets: 7 white, 14 black, 7 white.
            for (int y : {0, 137, H - 138, H - 1})
                for (int x = 420; x < 420 + 5 * cs; ++x)
                    ASSERT_EQ(im.at(x, y), (x % cs < 7 || x % cs >= 21) ? 255 : 0) << x << "," << y;

            // Targets at the left edge, the right edge and the centre lowered to
            // whole cells; their centre marks cover the middle cell 69 rows deep.
            int c_col = (W - 420) / 2;
            // A target is 420 pixels, or 15 cells, wide. Starting on a cell boundary keeps its
            // marks in line with the cells.
            c_col -= c_col % cs;
            for (int left : {0, W - 420, c_col}) {
                // The middle one of 15 cells is number 7 counted from 0, so it spans 7 * 28 = 196
                // up to 224. The rows checked are the first and last of the 69 at the top and of
                // the 69 at the bottom.
                for (int x = left + 196; x < left + 224; ++x) {
                    EXPECT_EQ(im.at(x, 0), 0) << x;
                    EXPECT_EQ(im.at(x, 68), 0) << x;
                    EXPECT_EQ(im.at(x, H - 69), 0) << x;
                    EXPECT_EQ(im.at(x, H - 1), 0) << x;
                }
                // Row 69 is the first one past the mark. Up to 3 of the 28 pixels may be dark,
                // which leaves room for a thin line but not for a mark that is too deep.
                int dark_below_mark = 0;
                for (int x = left + 196; x < left + 224; ++x) dark_below_mark += im.at(x, 69) < 128;
                EXPECT_LE(dark_below_mark, 3) << "target at " << left;
            }
            // Side targets run through the pattern rows too.
            const int mid = pattern_top + pattern_rows / 2;
            int dark_in_left_target = 0;
            for (int x = 0; x < 420; ++x) dark_in_left_target += im.at(x, mid) < 128;
            // At least one dark pixel per cell on average, for the 15 cells of the target.
            EXPECT_GE(dark_in_left_target, 15);

            // The pattern: one line per cell in the second colour.
            const bool bright = std::string(theme) == "bright";
            const StageSizes sizes = predicted_sizes(small_job(mode, theme));
            // In center mode the lpi column and the ruler stand between the left target and the
            // pattern, so their predicted widths are added; in edge mode the pattern follows the
            // target directly.
            const int pattern_left =
                420 + (std::string(mode) == "center"
                           ? static_cast<int>(sizes.layout.lpi_column_width + sizes.layout.ruler_width)
                           : 0);
            int lines = 0;
            const int row = pattern_top + 20;  // above the centre dashed line
            for (int x = pattern_left + 1; x < pattern_left + 240; ++x) {
                const bool second = bright ? im.at(x, row) < 128 : im.at(x, row) > 128;
                const bool before = bright ? im.at(x - 1, row) < 128 : im.at(x - 1, row) > 128;
                // Counts only the step from the main colour into the second one, so the two pixel
                // wide lines of the dark theme count once each. That look back at x - 1 is why the
                // loop starts one pixel in.
                lines += second && !before;
            }
            // 240 pixels hold 240 / 28 = 8.6 cells, so 8 or 9 lines fall inside, depending on
            // where the first one lies.
            EXPECT_GE(lines, 8);
            EXPECT_LE(lines, 9);
        }
}

TEST(PatternJob, CenterBrightBlanksTheCentreColumn) {
    JobInput in = small_job("center", "bright");
    const auto s = run_and_save(in);
    const StageSizes sizes = predicted_sizes(in);
    // The centre column is placed from the width after the warp, counted from the pattern's left
    // edge, not from the width of the canvas or of the whole image.
    const std::int64_t W = sizes.warped.width;
    const std::int64_t pattern_left = 420 + sizes.layout.lpi_column_width + sizes.layout.ruler_width;
    const std::int64_t left = pattern_left + centre_column_left(W, 28);
    for (int y = 276; y < 276 + 276; ++y)
        for (std::int64_t x = left; x < left + centre_column_width(W, 28); ++x)
            ASSERT_EQ(s->image.at(static_cast<int>(x), y), 255) << x << "," << y;
}

TEST(PatternJob, SameJobAndDateGiveTheSameFileForOneAndTwoThreads) {
    // The thread count is a setting of the whole process, so it is put back for the tests that
    // follow. The two runs save into different folders, so equal bytes also show that the path
    // does not get into the file.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const auto one = run_and_save(small_job("center", "bright"));
    omp_set_num_threads(2);
    const auto two = run_and_save(small_job("center", "bright"));
    omp_set_num_threads(threads);
    EXPECT_EQ(file_text(one->out), file_text(two->out));
}

// ---- Remembered folders ------------------------------------------------------

TEST(PatternJob, StoresTheJobAndOutputFolders) {
    const auto s = run_and_save(small_job());
    const std::string jobs = (s->dir.path() / "jobs").string();
    const std::string prints = (s->dir.path() / "prints").string();
    // Each entry is the parent folder of a file: of the job file's path passed to the job and of
    // the saved TIFF. The paths file holds one "key?folder" line per entry.
    EXPECT_EQ(s->h.paths, (PathsRecord{{"job", jobs}, {"out", prints}}));
    EXPECT_EQ(file_text(s->h.ctx.common.paths_file), testing::native_lines("job?" + jobs + "\nout?" + prints + "\n"));
}

TEST(PatternJob, CancelledSaveStillStoresTheJobFolder) {
    Harness h;
    TempFolder dir;
    h.paths = {{"job", "/old/jobs"}, {"out", "/old/prints"}};
    h.ctx.common.paths_file = dir.path() / "Lenvra_paths.txt";
    h.tk.paths.push_back("");
    // An empty job path is remembered as ".", the current folder. The output entry keeps its old
    // folder, since it changes only when a file is written.
    run_pattern_job(job_record(small_job()), "", h.ctx);
    EXPECT_EQ(h.tk.events.back().dialog.initialdir, "/old/prints");
    EXPECT_EQ(h.paths, (PathsRecord{{"job", "."}, {"out", "/old/prints"}}));
    EXPECT_EQ(file_text(h.ctx.common.paths_file),
              testing::native_lines(testing::native_separators("job?.\nout?/old/prints\n")));
    // Nothing saved, nothing said to be.
    EXPECT_EQ(h.info.get(), "Job completed.");
    EXPECT_EQ(h.logs,
              (std::vector<std::string>{" Creating pattern", " Interlacing...", label_font_line(), " Calibrating"}));
    // Nothing was written beside the paths file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(PatternJob, NoPathsFileMeansNothingIsStored) {
    Harness h;
    h.tk.paths.push_back("");
    run_pattern_job(job_record(small_job()), "", h.ctx);
    // The record in memory is updated even when there is no file to write it to; in Harness
    // paths_file is empty unless a test sets it.
    EXPECT_EQ(h.paths[0].second, ".");
}

// ---- Refusals ----------------------------------------------------------------

struct Refused {
    JobInput in;
    std::string text;
};

TEST(PatternJob, RefusalShowsItsBoxThenThrowsAndStoresNothing) {
    JobInput grey = small_job();
    grey.theme = "grey";
    JobInput inf_width = small_job();
    inf_width.fw = std::numeric_limits<double>::infinity();
    JobInput tall_margins = small_job();  // 5.5e18 rows above and below: more than 64 bits can count
    // Each margin alone, 2e17 / 25.4 * 700 = 5.5e18 rows, still fits a signed 64 bit number, whose
    // limit is about 9.2e18; the sum of both does not.
    tall_margins.marginh = 2e17;
    const Refused cases[] = {
        {{100, 400, 10, 5, 80, 0.1, "", "edge", "bright"}, "Printing density must be at least 161 ppi"},
        {{700, 400, 10, 5, 25, 1, "", "edge", "bright"}, "Scale must be less than 1"},
        {{700, 400, 100, 5, 3, 0.95, "", "edge", "bright"}, "Scale must be less than 0.8999999999999999"},
        {{700, 36, 10, 5, 25, 0.1, "", "edge", "bright"}, "Scale must be larger than 0.001"},
        {{700, 400, 10, 5, 25, 0.0005, "", "edge", "bright"}, "Scale must be larger than 0.001"},
        {grey, "Unknown theme \"grey\": it must be \"bright\" or \"dark\""},
        {inf_width, "Value of Pattern width (mm) must be a finite number"},
        {tall_margins, "The pattern would be too large: the height with the margins would be "
                       "1.1023622047244095e+19 pixels"},
    };
    for (const Refused& c : cases) {
        Harness h;
        TempFolder dir;
        // Set so that the check for a missing file at the end means something: without a paths
        // file nothing would be written anyway.
        h.ctx.common.paths_file = dir.path() / "Lenvra_paths.txt";
        try {
            run_pattern_job(job_record(c.in), "", h.ctx);
            ADD_FAILURE() << "not refused: " << c.text;
        } catch (const JobRefused& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        // One box only, with the same text as the exception. Empty history and logs show that the
        // refusal comes before the first status, "Creating pattern...".
        ASSERT_EQ(h.tk.events.size(), 1u) << c.text;
        EXPECT_EQ(h.tk.events[0].kind, ScriptedToolkit::Kind::Error);
        EXPECT_EQ(h.tk.events[0].title, "Error");
        EXPECT_EQ(h.tk.events[0].text, c.text);
        EXPECT_EQ(h.tk.events[0].icon, toolkit::Icon::Error);
        EXPECT_TRUE(h.info.history.empty()) << c.text;
        EXPECT_TRUE(h.logs.empty()) << c.text;
        EXPECT_FALSE(fs::exists(h.ctx.common.paths_file)) << c.text;
    }
}

// The annotation's refusals come from the preflight: one box, before the
// memory check (the memory here would refuse any job) and before the plan
// (whose statuses would show).
TEST(PatternJob, AnnotationThatCannotBeDrawnIsRefusedOnceBeforeAnyImage) {
    // Both jobs pass the geometry's own scale limit, so it is the annotation that refuses them: 2
    // * 10 / 200 * 15 = 1.5 and 2 * 1 / 25 * 15 = 1.2 are both cut to 1, above 0.9 and 0.996.
    const Refused cases[] = {
        // The downward ticks of this job never end.
        {{600, 100, 200, 5, 10, 0.9, "", "edge", "bright"},
         "The lpi scale is too large for this pattern height: below the center the pitch grows so fast that "
         "the ticks of the lpi scale would never end. Use a smaller lpi scale or a smaller pattern height."},
        // The step rounds to 1.0: the first value above the 1 lpi centre is 0.
        {{300, 100, 25, 5, 1, 0.996, "", "edge", "bright"},
         "The lpi scale is too large for this center lpi value: the lpi values marked above the center would "
         "reach 0. Use a smaller lpi scale or a larger center lpi value."},
    };
    for (const Refused& c : cases) {
        Harness h;
        h.ctx.common.memory_available = 1;
        try {
            run_pattern_job(job_record(c.in), "", h.ctx);
            ADD_FAILURE() << "not refused: " << c.text;
        } catch (const JobRefused& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        ASSERT_EQ(h.tk.events.size(), 1u) << c.text;
        EXPECT_EQ(h.tk.events[0].kind, ScriptedToolkit::Kind::Error);
        EXPECT_EQ(h.tk.events[0].title, "Error");
        EXPECT_EQ(h.tk.events[0].text, c.text);
        EXPECT_TRUE(h.info.history.empty()) << c.text;
        EXPECT_TRUE(h.logs.empty()) << c.text;
    }
}

TEST(PatternJob, JobTooLargeForTheMemoryIsRefusedWithItsSize) {
    Harness h;
    // Bytes, shown in the text in units of a million: 50'000'000 reads "50 MB". The other amounts
    // depend on the predicted sizes, so only the fixed parts of the sentence are looked for.
    h.ctx.common.memory_available = 50'000'000;
    JobInput in;  // the worked example: about 8 million pixels
    try {
        run_pattern_job(job_record(in), "", h.ctx);
        FAIL() << "not refused";
    } catch (const JobRefused& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("The pattern would be "), std::string::npos) << text;
        EXPECT_NE(text.find(" pixels"), std::string::npos) << text;
        EXPECT_NE(text.find("needs about"), std::string::npos) << text;
        EXPECT_NE(text.find("only 50 MB is available"), std::string::npos) << text;
        ASSERT_EQ(h.tk.events.size(), 1u);
        EXPECT_EQ(h.tk.events[0].text, text);
    }
    EXPECT_TRUE(h.info.history.empty());
}

TEST(PatternJob, PatternWiderThanAnImageCanBeIsRefused) {
    // 100 km wide at 2880 ppi: 11 billion pixels across.
    Harness h;
    // The refused width is whole cells: 2880 / 60 = 48 pixels each, and 236220559 * 48 =
    // 11338586832. The height is 1134 pattern rows plus three bands of 567. No memory limit is set
    // here, so the refusal comes from the image size alone.
    JobInput in{2880, 1e8, 10, 5, 60, 0.1, "", "edge", "bright"};
    try {
        run_pattern_job(job_record(in), "", h.ctx);
        FAIL() << "not refused";
    } catch (const JobRefused& e) {
        EXPECT_STREQ(e.what(),
                     "The pattern would be 11338586832 x 2835 pixels: too large, an image can be at most "
                     "2147483647 pixels wide and high");
    }
    EXPECT_TRUE(h.info.history.empty());
}

TEST(PatternJob, OtherExtensionThanTifIsExplainedAndTheSaveDialogShownAgain) {
    Harness h;
    TempFolder dir;
    h.ctx.common.paths_file = dir.path() / "Lenvra_paths.txt";
    const fs::path png = dir.path() / "pattern.png";
    h.tk.paths.push_back(png.string());
    h.tk.paths.push_back("");  // then the user cancels
    run_pattern_job(job_record(small_job()), "", h.ctx);
    const auto errors = h.tk.of_kind(ScriptedToolkit::Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "The pattern can only be saved as a TIFF file (\".tif\"), not as \"" + png.string() + "\"");
    EXPECT_EQ(h.tk.of_kind(ScriptedToolkit::Kind::SaveFile).size(), 2u);
    EXPECT_FALSE(fs::exists(png));
    EXPECT_TRUE(fs::exists(h.ctx.common.paths_file));  // a cancelled save still stores the folders

    // A TIFF name on the second try is written.
    Harness again;
    const fs::path tif = dir.path() / "pattern.tif";
    again.tk.paths.push_back(png.string());
    again.tk.paths.push_back(tif.string());
    run_pattern_job(job_record(small_job()), "", again.ctx);
    EXPECT_TRUE(fs::exists(tif));
    EXPECT_FALSE(fs::exists(png));
}

// Names the pattern cannot be written under: the write is tried, its failure
// explained in a box naming the file, and the dialog shown again; the
// pattern computed once is then written under the next name, byte for byte
// what a first-time save gives.
TEST(PatternJob, NameThatCannotBeWrittenIsExplainedAndTheSaveDialogShownAgain) {
    TempFolder dir;
    fs::create_directories(dir.path() / "folder.tif");
    fs::create_directories(dir.path() / "locked");
    // Readable and searchable but not writable: the folder can be looked into, yet creating a file
    // in it fails with EACCES.
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // An empty reason means that only the file name is looked for in the box, not the system's
    // message.
    struct Case {
        std::string name;
        std::string reason;  // the system's words, where they are sure
    };
    // The names all end in .tif, so they pass the extension check and fail only when the file is
    // written: a folder that does not exist, a name taken by a folder, and a name longer than file
    // systems commonly allow. Each strerror text is copied into a string at once, as a later call
    // may reuse its buffer.
    std::vector<Case> cases = {
        {(dir.path() / "missing" / "p.tif").string(), std::strerror(ENOENT)},
        {(dir.path() / "folder.tif").string(), ""},
#ifdef _WIN32
        {(dir.path() / (std::string(300, 'n') + ".tif")).string(), ""},  // its words vary there
#else
        {(dir.path() / (std::string(300, 'n') + ".tif")).string(), std::strerror(ENAMETOOLONG)},
#endif
    };
    // Permissions do not stop the superuser, nor a read-only folder on Windows.
#ifndef _WIN32
    if (::geteuid() != 0) cases.push_back({(dir.path() / "locked" / "p.tif").string(), std::strerror(EACCES)});
#endif
    // The temporary SavedJob lives until the end of this statement, so its folder is still there
    // while the file is read.
    const std::string first_time = file_text(run_and_save(small_job())->out);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.ctx.common.paths_file = dir.path() / "Lenvra_paths.txt";
        const fs::path good = dir.path() / "good.tif";
        // Takes away the previous round's file, so that the comparison below reads what this round
        // wrote.
        fs::remove(good);
        h.tk.paths = {c.name, good.string()};
        run_pattern_job(job_record(small_job()), "", h.ctx);

        std::vector<ScriptedToolkit::Kind> order;
        for (const auto& e : h.tk.events) order.push_back(e.kind);
        using K = ScriptedToolkit::Kind;
        // The box appears between the two dialogs and nothing else is shown, so the second name is
        // asked for without running the job again.
        EXPECT_EQ(order, (std::vector<K>{K::SaveFile, K::Error, K::SaveFile}));
        const auto box = h.tk.of_kind(K::Error).at(0);
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.parent, &h.root_widget);
        // rfind with position 0 can match only at the start, so this tests that the text begins
        // with the sentence.
        EXPECT_EQ(box.text.rfind("The pattern was not saved: ", 0), 0u) << box.text;
        EXPECT_NE(box.text.find(c.name), std::string::npos) << box.text;
        if (!c.reason.empty()) {
            EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
        }
        EXPECT_EQ(file_text(good), first_time);
        EXPECT_EQ(h.paths[1].second, dir.path().string());
        EXPECT_EQ(h.info.get(), "Pattern saved to " + good.string());
    }
    // A failed write leaves nothing behind: no file inside the folder that had the name, and no
    // folder created for the missing path.
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder.tif"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(PatternJob, CancelAfterAFailedWriteEndsTheJobAndKeepsTheOutputFolder) {
    Harness h;
    TempFolder dir;
    h.paths = {{"job", ""}, {"out", "/old/prints"}};
    h.ctx.common.paths_file = dir.path() / "Lenvra_paths.txt";
    h.tk.paths = {(dir.path() / "missing" / "p.tif").string(), ""};
    // A failed write is not a refusal: it is explained in a box and, after the cancel, the job
    // returns normally. The folder of the failed attempt does not replace the remembered one.
    EXPECT_NO_THROW(run_pattern_job(job_record(small_job()), "", h.ctx));
    EXPECT_EQ(h.tk.of_kind(ScriptedToolkit::Kind::Error).size(), 1u);
    EXPECT_EQ(h.info.get(), "Job completed.");
    EXPECT_EQ(h.tk.of_kind(ScriptedToolkit::Kind::SaveFile).size(), 2u);
    EXPECT_EQ(file_text(h.ctx.common.paths_file),
              testing::native_lines(testing::native_separators("job?.\nout?/old/prints\n")));
    // Nothing but the paths file: no partial or temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The extension is compared without regard to case, and the file is written under the name exactly
// as given, since run_and_save reads it back from that path.
TEST(PatternJob, UpperCaseTiffExtensionIsATiff) {
    const auto s = run_and_save(small_job(), "PATTERN.TIF");
    EXPECT_GT(s->image.width(), 0);
}

}  // namespace
}  // namespace lenvra
