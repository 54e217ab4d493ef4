// The interlacing job against the library's steps called one after the
// other: every pixel of the saved TIFF, its mode and its resolution.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "example_sequence.h"
#include "image/codecs.h"
#include "getjob/job_checks.h"
#include "getjob/job_file.h"
#include "getjob/job_value_table.h"
#include "interlace/interlace_form.h"
#include "interlace/interlace_plan.h"
#include "interlace/interlaced_rows.h"
#include "interlace/run_interlace_job.h"
#include "interlace/view_modes.h"
#include "numbers/number_text.h"
#include "paths/temp_folder.h"
#include "job/job_refused.h"
#include "seq2print/interlace.h"
#include "seq2print/sequence_reader.h"
#include "support/staged_interlace.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;

struct Resolution {
    float x = 0, y = 0;
};
Resolution tiff_resolution(const fs::path& path) {
    TIFF* tif = TIFFOpen(path.string().c_str(), "r");
    if (!tif) throw std::runtime_error("cannot open " + path.string());
    Resolution r;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &r.x);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &r.y);
    TIFFClose(tif);
    return r;
}

// What the library's steps give when called one after the other.
Image library_steps(const InterlaceJob& job, Mode canvas, ScriptedToolkit& tk) {
    return staged_interlace(job, canvas, tk);
}

class JobRun {
public:
    ScriptedToolkit tk;
    toolkit::RecordingTextVar info;
    toolkit::RecordingFrame frame{&info};
    PathsRecord paths{{"job", ""}, {"out", ""}};
    std::vector<std::string> log;
    std::optional<InterlacePlan> plan;
    InterlaceJobContext ctx{.common = {.tk = tk,
                                       .info = info,
                                       .info_frame = frame,
                                       .root = nullptr,
                                       .paths = paths,
                                       .paths_file = {},
                                       .log = [this](const std::string& m) { log.push_back(m); },
                                       .memory_available = {},
                                       .stream_to = {},
                                       .compression = TiffCompression::None},
                            .planned = [this](const InterlacePlan& p) { plan = p; }};
};

struct PixelCase {
    const char* name;
    std::vector<Mode> frame_modes;  // one per frame
    std::string tpos;
    int nsteps;
    std::string dir;
    double lpic, ppi, vppi, marginv;
    double a, d;
    Mode expected_mode;
    std::string lens = "vertical";
    std::string sampling = "bicubic";
    double phase = 0;
};

// googletest finds this by argument-dependent lookup and prints the case's name in messages;
// without it a failing case would be shown as raw bytes.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class InterlaceJobPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(InterlaceJobPixels, EveryPixelIsTheLibrarysStepsInOrder) {
    const PixelCase& c = GetParam();
    testing::TempFolder dir;
    // The example sequence; frames of other modes replace some of them.
    examples::SequenceOptions o{static_cast<int>(c.frame_modes.size()), 120, 90, c.frame_modes.front(), 30};
    examples::write_example_sequence(dir / "seq", o);
    for (std::size_t k = 1; k < c.frame_modes.size(); ++k) {
        if (c.frame_modes[k] == c.frame_modes.front()) continue;
        examples::SequenceOptions other = o;
        other.mode = c.frame_modes[k];
        char name[32];
        std::snprintf(name, sizeof name, "%02zu.png", k + 1);
        write_png(examples::example_frame(other, static_cast<int>(k)), dir / "seq" / name);
    }

    InterlaceJob job;
    job.seq = dir / "seq";
    job.dir = c.dir;
    job.lpic = c.lpic;
    job.ppi = c.ppi;
    job.vppi = c.vppi;
    job.fw = 40;
    job.fh = 30;
    job.marginv = c.marginv;
    job.tpos = c.tpos;
    job.nsteps = c.nsteps;
    job.a = c.a;
    job.d = c.d;
    job.lens = c.lens;
    job.sampling = c.sampling;
    job.phase = c.phase;

    JobRun run;
    run.tk.paths.push_back(dir.text("out"));  // the default extension is added
    EXPECT_EQ(run_interlace_job(job, run.ctx), dir.text("out.tif"));

    ScriptedToolkit reference_tk;
    const Image expected = library_steps(job, c.expected_mode, reference_tk);
    const Image saved = open_image(dir / "out.tif");
    ASSERT_EQ(saved.mode(), c.expected_mode);
    ASSERT_EQ(saved.width(), expected.width());
    ASSERT_EQ(saved.height(), expected.height());
    EXPECT_TRUE(saved == expected);

    // Streamed to the file as it is drawn (the command line), the same pixels.
    JobRun streamed;
    streamed.ctx.common.stream_to = dir / "streamed.tif";
    EXPECT_EQ(run_interlace_job(job, streamed.ctx), dir.text("streamed.tif"));
    EXPECT_TRUE(open_image(dir / "streamed.tif") == expected);
    EXPECT_TRUE(std::none_of(streamed.tk.events.begin(), streamed.tk.events.end(),
                             [](const auto& e) { return e.kind == Kind::SaveFile; }))
        << "a streamed job asks for no file";

    // Drawn in bands of a few rows, any band size, the same rows.
    {
        ScriptedToolkit tk;
        const InterlacePlan plan = plan_interlace(job, chkdir(job.seq.string(), job.dir, tk));
        const ViewDensities density = view_densities(job);
        const SequenceFiles files =
            locate_views(job.fw, job.fh, density.width, density.height, job.format, plan.dir, job.seq.string(), tk);
        std::optional<ViewRows> views;
        std::optional<TurnedViewRows> turned;
        if (job.horizontal())
            turned.emplace(files);
        else
            views.emplace(files);
        const InterlacedRows rows = turned ? InterlacedRows(job, plan, *turned, tk) : InterlacedRows(job, plan, *views, tk);
        for (int band : {1, 7}) {
            Image drawn(rows.width(), rows.height(), rows.mode());
            for (int y = 0; y < rows.height(); y += band)
                rows.draw_rows(y, std::min(y + band, rows.height()), drawn.row(y), drawn.row_bytes(), {});
            EXPECT_TRUE(drawn == expected) << "bands of " << band;
        }
    }

    // The plan, made from the headers alone, foretells the image.
    ASSERT_TRUE(run.plan);
    EXPECT_EQ(run.plan->mode, c.expected_mode);
    EXPECT_EQ(run.plan->final_width, saved.width());
    EXPECT_EQ(run.plan->final_height, saved.height());
    EXPECT_EQ(run.plan->nim, static_cast<int>(c.frame_modes.size()));

    const Resolution r = tiff_resolution(dir / "out.tif");
    EXPECT_FLOAT_EQ(r.x, static_cast<float>(c.ppi));
    EXPECT_FLOAT_EQ(r.y, static_cast<float>(c.vppi));
    EXPECT_EQ(path_value(run.paths, "out"), dir.text());
}

const Mode L = Mode::L, RGB = Mode::RGB, RGBA = Mode::RGBA;

// A pitch of 40.3 lpi at 300 ppi gives cells of 12 pixels at 483.6 ppi, so
// the calibration shrinks the canvas; 25 lpi at 300 ppi with 12 views is
// exactly 300 ppi (ratio 1).
INSTANTIATE_TEST_SUITE_P(
    Cases, InterlaceJobPixels,
    ::testing::Values(
        PixelCase{"grey_no_targets_LR", std::vector<Mode>(12, L), "int", 0, "LR", 40.3, 300, 300, 0, 1, 1, L},
        PixelCase{"rgb_targets_inside_RL", std::vector<Mode>(12, RGB), "int", 5, "RL", 40.3, 300, 300, 0, 1, 1, RGB},
        PixelCase{"rgba_targets_half_beside_vppi", std::vector<Mode>(8, RGBA), "ec", 3, "LR", 31.7, 400, 250, 1.5, 1,
                  0.5, RGBA},
        PixelCase{"rgb_targets_beside_margins_RL", std::vector<Mode>(6, RGB), "ext", 4, "RL", 40.3, 300, 420, 2, 2, 1,
                  RGB},
        PixelCase{"grey_ratio_one", std::vector<Mode>(12, L), "int", 0, "RL", 25, 300, 300, 0, 1, 1, L},
        PixelCase{"grey_views_and_one_colour", {L, L, RGB, L, L}, "ext", 2, "LR", 40.3, 300, 200, 0, 1, 1, RGB},
        PixelCase{"grey_and_colour_and_alpha", {L, RGB, RGBA, L}, "int", 3, "RL", 40.3, 300, 300, 1, 1, 1, RGBA},
        PixelCase{"grey_nearest_phase", std::vector<Mode>(12, L), "ext", 3, "LR", 40.3, 300, 300, 1, 1, 1, L,
                  "vertical", "nearest", 0.5},
        // Horizontal lenses: the pitch is counted down the print at vppi (so
        // 40.3 lpi at 420 vppi shrinks the canvas, 25 lpi at 300 keeps it),
        // the margin lies left and right, the targets along the top and the
        // bottom edges.
        PixelCase{"horizontal_grey_no_targets_LR", std::vector<Mode>(12, L), "int", 0, "LR", 40.3, 250, 300, 0, 1, 1,
                  L, "horizontal"},
        PixelCase{"horizontal_rgb_targets_inside_RL", std::vector<Mode>(12, RGB), "int", 5, "RL", 40.3, 300, 420, 0,
                  1, 1, RGB, "horizontal"},
        PixelCase{"horizontal_rgba_targets_half_beside", std::vector<Mode>(8, RGBA), "ec", 3, "LR", 31.7, 250, 400,
                  1.5, 1, 0.5, RGBA, "horizontal"},
        PixelCase{"horizontal_grey_and_colour_beside_margins", {L, L, RGB, L, L}, "ext", 4, "RL", 40.3, 420, 300, 2, 2,
                  1, RGB, "horizontal"},
        PixelCase{"horizontal_grey_ratio_one", std::vector<Mode>(12, L), "int", 0, "RL", 25, 200, 300, 0, 1, 1, L,
                  "horizontal"},
        PixelCase{"horizontal_rgb_nearest_phase", std::vector<Mode>(6, RGB), "ext", 2, "LR", 40.3, 300, 420, 1, 1, 1,
                  RGB, "horizontal", "nearest", 0.25}),
    [](const auto& info) { return std::string(info.param.name); });

// The position of the widest frame does not matter: RGBA wins as first or as middle entry. An
// empty list gives L, the narrowest mode.
TEST(ViewModes, TheCanvasTakesTheWidestMode) {
    EXPECT_EQ(canvas_mode({}), Mode::L);
    EXPECT_EQ(canvas_mode({L, L}), L);
    EXPECT_EQ(canvas_mode({L, RGB, L}), RGB);
    EXPECT_EQ(canvas_mode({RGB, RGBA, L}), RGBA);
    EXPECT_EQ(canvas_mode({RGBA, RGB}), RGBA);
}

TEST(ViewModes, WideningCopiesGreyToEveryColourAndMakesAlphaOpaque) {
    Image grey(3, 2, L);
    Image colour(3, 2, RGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The samples differ within each image: grey runs from 7 to 20 + 100 + 7 = 127, colour
            // from 0 to 2 + 3 + 100 = 105 with each channel 50 apart. A swapped pixel, row or
            // channel therefore shows up as a wrong value.
            grey.at(x, y) = static_cast<std::uint8_t>(10 * x + 100 * y + 7);
            for (int ch = 0; ch < 3; ++ch) colour.at(x, y, ch) = static_cast<std::uint8_t>(x + 3 * y + 50 * ch);
        }
    struct Case {
        const Image* from;
        Mode to;
    };
    for (const Case& c : {Case{&grey, RGB}, Case{&grey, RGBA}, Case{&colour, RGBA}}) {
        SCOPED_TRACE(mode_name(c.from->mode()) + " -> " + mode_name(c.to));
        // widen_mode is handed a copy, since the same source images serve several cases and the
        // expectations below read them again.
        const Image out = widen_mode(Image(*c.from), c.to);
        ASSERT_EQ(out.mode(), c.to);
        ASSERT_EQ(out.width(), 3);
        ASSERT_EQ(out.height(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // A grey source has channel 0 only, so each colour channel is compared with that
                // one; a colour source is compared channel by channel.
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_EQ(out.at(x, y, ch), c.from->at(x, y, c.from->channels() == 1 ? 0 : ch));
                if (c.to == RGBA) {
                    EXPECT_EQ(out.at(x, y, 3), 255);
                }
            }
    }
    // Asking for the mode an image already has gives it back unchanged. Going to a narrower mode
    // would lose colour or alpha, so it throws.
    EXPECT_TRUE(widen_mode(Image(grey), L) == grey);
    EXPECT_THROW(widen_mode(Image(colour), L), std::invalid_argument);
    EXPECT_THROW(widen_mode(Image(2, 2, RGBA), RGB), std::invalid_argument);
}

// ---- the job's values ------------------------------------------------

JobRecord record(std::initializer_list<std::pair<const char*, std::string>> entries) {
    // Values go in as text, numbers too, so the tests that use this also cover the parsing done by
    // interlace_job_from.
    JobRecord r;
    for (const auto& [k, v] : entries) r.emplace_back(k, v);
    return r;
}

// Turns the outcome into text that can be compared directly. Only JobRefused is caught; another
// exception passes through and fails the test.
std::string refusal_of(const JobRecord& values, const fs::path& folder) {
    try {
        interlace_job_from(values, folder);
    } catch (const JobRefused& e) {
        return e.what();
    }
    // No refusal has this text, so a job that was wrongly accepted fails the comparison with a
    // readable message.
    return "(accepted)";
}

TEST(InterlaceJobValues, DefaultsAndARelativeSequenceFolder) {
    testing::TempFolder dir;
    fs::create_directories(dir / "jobs" / "frames");
    JobRecord values = default_values(interlace_job_file_form());
    auto set = [&](const std::string& key, JobValue v) {
        for (auto& [k, old] : values)
            if (k == key) old = std::move(v);
    };
    set("seq", std::string("frames"));
    set("lpic", 60.12);
    set("ppi", 1440.0);
    set("fw", 100.0);
    set("fh", 80.0);
    const InterlaceJob job = interlace_job_from(values, dir / "jobs");
    EXPECT_EQ(job.seq, dir / "jobs" / "frames");
    EXPECT_EQ(job.format, "png");
    EXPECT_EQ(job.dir, "LR");
    EXPECT_EQ(job.vppi, 1440.0);  // as ppi
    EXPECT_EQ(job.marginv, 0.0);
    EXPECT_EQ(job.tpos, "int");
    EXPECT_EQ(job.nsteps, 0);
    EXPECT_EQ(job.a, 1.0);
    EXPECT_EQ(job.d, 1.0);
    EXPECT_EQ(job.sampling, "bicubic");
    EXPECT_EQ(job.phase, 0.0);
    EXPECT_EQ(job.lens, "vertical");

    // The job-file keys, in the order a job file lists them.
    const std::vector<std::string> file_order = {"seq",    "format", "dir", "lpic", "ppi",     "vppi",
                                                 "fw",     "fh",     "marginv", "tpos", "nsteps", "a",
                                                 "d",      "comment", "sampling", "phase", "lens"};
    EXPECT_EQ(interlace_job_file_form().file_order, file_order);
    std::vector<std::string> keys;
    for (const auto& [k, v] : values) keys.push_back(k);
    std::vector<std::string> expected = file_order;
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
}

TEST(InterlaceJobValues, EachRefusalNamesTheValueAndTheReasonInOneLine) {
    testing::TempFolder dir;
    fs::create_directories(dir / "frames");
    // The smallest set of values that a job needs; each case below changes or adds one value, so
    // the refusal can only come from that one.
    const std::pair<const char*, std::string> base[] = {{"seq", "frames"}, {"lpic", "60"}, {"ppi", "720"},
                                                        {"fw", "100"},     {"fh", "50"}};
    struct Case {
        const char* key;
        std::string value;
        std::string refusal;
    };
    // A value that parses is written back as a number, so "50" appears as 50.0 and "-3" as -3.0,
    // while text that does not parse is quoted as typed. "inf" parses and is then refused for not
    // being finite. Several limits are tried from just below, such as 99.5 against a minimum of
    // 100.
    const Case cases[] = {
        {"seq", "", "seq: the folder of the numbered images is required"},
        {"seq", "missing", "seq \"missing\": no such folder (\"" + dir.text("missing") + "\")"},
        {"format", "gif", "format \"gif\": must be png, jpg, jpeg, tif or tiff"},
        {"dir", "lr", "dir \"lr\": must be LR or RL"},
        {"lpic", "", "lpic: the lens pitch (lenses per inch) is required"},
        {"lpic", "0.5", "lpic 0.5: the lens pitch must be at least 1 lens per inch"},
        {"lpic", "abc", "lpic \"abc\": not a number"},
        {"ppi", "99.5", "ppi 99.5: the printing density must be at least 100 pixels per inch"},
        {"ppi", "inf", "ppi inf: must be a finite number"},
        {"vppi", "50", "vppi 50.0: the vertical printing density must be at least 100 pixels per inch"},
        {"fw", "0", "fw 0.0: the frame width must be more than 0 mm"},
        {"fh", "-3", "fh -3.0: the frame height must be more than 0 mm"},
        {"marginv", "-1", "marginv -1.0: the vertical margin cannot be negative"},
        {"tpos", "left", "tpos \"left\": must be int, ec or ext"},
        {"nsteps", "2.5", "nsteps 2.5: the number of target steps must be a whole number from 0 to 1000000"},
        {"a", "0", "a 0.0: the hairline width must be more than 0 columns"},
        {"d", "-0.5", "d -0.5: the hairline step cannot be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        JobRecord values;
        // The base entry with the case's key is left out, so the record never holds that key
        // twice. A key outside the base, such as format, is simply added.
        for (const auto& [k, v] : base)
            if (c.key != std::string(k)) values.emplace_back(k, v);
        values.emplace_back(c.key, c.value);
        const std::string text = refusal_of(values, dir.path());
        EXPECT_EQ(text, c.refusal);
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
    // Targets beside the frame need steps.
    JobRecord values = record({{"seq", "frames"}, {"lpic", "60"}, {"ppi", "720"}, {"fw", "100"}, {"fh", "50"},
                               {"tpos", "ext"}});
    // The record has no nsteps, which counts as 0. That is accepted for targets inside the frame,
    // as the defaults show, but refused for ext.
    EXPECT_EQ(refusal_of(values, dir.path()), "nsteps 0: targets beside the frame (tpos ext) need at least 1 step");
}

// Values at the ends of their ranges, as a job file gives them.
TEST(InterlaceJobValues, ValuesAtTheEndsOfTheirRangesAreKeptAndJustBeyondRefused) {
    testing::TempFolder dir;
    fs::create_directories(dir / "frames");
    const std::pair<const char*, std::string> base[] = {{"seq", "frames"}, {"lpic", "60"}, {"ppi", "720"},
                                                        {"fw", "100"},     {"fh", "50"}};
    struct Case {
        const char* key;
        std::string value;
        std::string refusal;  // "" when kept
    };
    const Case cases[] = {
        {"lpic", "1", ""},
        {"lpic", "0.9999999999999999", "lpic 0.9999999999999999: the lens pitch must be at least 1 lens per inch"},
        {"ppi", "100", ""},
        {"vppi", "100", ""},
        {"vppi", "99.99999999999999",
         "vppi 99.99999999999999: the vertical printing density must be at least 100 pixels per inch"},
        {"fw", "5e-324", ""},
        {"fh", "0", "fh 0.0: the frame height must be more than 0 mm"},
        {"marginv", "0", ""},
        {"marginv", "-5e-324", "marginv -5e-324: the vertical margin cannot be negative"},
        {"nsteps", "0", ""},
        {"nsteps", "1000000", ""},
        {"nsteps", "1000001",
         "nsteps 1000001.0: the number of target steps must be a whole number from 0 to 1000000"},
        {"nsteps", "-1", "nsteps -1.0: the number of target steps must be a whole number from 0 to 1000000"},
        {"a", "5e-324", ""},
        {"d", "0", ""},
        {"d", "inf", "d inf: must be a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        JobRecord values;
        for (const auto& [k, v] : base)
            if (c.key != std::string(k)) values.emplace_back(k, v);
        values.emplace_back(c.key, c.value);
        EXPECT_EQ(refusal_of(values, dir.path()), c.refusal.empty() ? "(accepted)" : c.refusal);
    }
}

// Every number of the job's table, just inside, at and just beyond each
// finite end of its range (and a Whole at its largest): the job's reader
// keeps exactly the values its range holds and refuses the others with the
// row's rule; the desktop form, which checks its entries before the job reads
// them, lets through every value the reader keeps, so that no valid job is
// refused by the form, and refuses beyond the end with its own box.
TEST(InterlaceJobValues, TheFormAndTheReaderAgreeOnEachEndOfEveryRange) {
    testing::TempFolder dir;
    fs::create_directories(dir / "frames");
    const FormDescription form = interlace_job_file_form();
    // The entries as the form shows its defaults, the required ones filled.
    const std::vector<std::pair<std::string, std::string>> valid = {
        {"seq", dir.text("frames")}, {"lpic", "60"}, {"ppi", "720"}, {"vppi", ""},  {"fw", "100"}, {"fh", "50"},
        {"marginv", "0"},            {"nsteps", "0"}, {"a", "1"},    {"d", "1"},    {"comment", ""},
        {"phase", "0"}};
    // "nearest": the sampling that takes every phase of the range.
    const std::vector<std::pair<std::string, std::string>> groups = {
        {"format", "png"}, {"dir", "LR"}, {"tpos", "int"}, {"sampling", "nearest"}};
    constexpr double inf = std::numeric_limits<double>::infinity();
    int numbers = 0;
    for (const ValueRule& row : interlace_values()) {
        if (row.kind != ValueKind::Number && row.kind != ValueKind::Whole && row.kind != ValueKind::OptionalNumber)
            continue;
        ++numbers;
        struct Probe {
            double v;
            bool kept;
        };
        std::vector<Probe> probes;
        for (const auto& [end, outward] : {std::pair{row.lower, -inf}, std::pair{row.upper, inf}}) {
            if (!std::isfinite(end.value)) continue;
            // Just inside: the next double, or for a Whole the next whole number.
            const double inside = row.kind == ValueKind::Whole ? end.value + (outward < 0 ? 1 : -1)
                                                                : std::nextafter(end.value, -outward);
            probes.push_back({inside, true});
            probes.push_back({end.value, end.inclusive});
            probes.push_back({std::nextafter(end.value, outward), false});
        }
        if (row.kind == ValueKind::Whole)
            probes.insert(probes.end(), {{kLargestWhole, true}, {kLargestWhole + 1, false}, {0.5, false}});
        ASSERT_FALSE(probes.empty()) << row.key;
        for (const Probe& p : probes) {
            const std::string text = number_text(p.v);
            SCOPED_TRACE(row.key + " " + text);
            auto entries = valid;
            std::erase_if(entries, [&](const auto& e) { return e.first == row.key; });
            entries.emplace_back(row.key, text);

            JobRecord values(entries.begin(), entries.end());
            values.insert(values.end(), groups.begin(), groups.end());
            EXPECT_EQ(refusal_of(values, {}), p.kept ? "(accepted)" : row.key + " " + text + ": " + row.rule);

            const CheckResult checked = check_entries(form, entries, groups);
            if (p.kept) {
                EXPECT_TRUE(checked.ok()) << checked.failure->text;
            }
            // The form's bounds are the range's ends, open or not; an
            // OptionalNumber is a text entry that the form does not check.
            const bool form_keeps = row.kind == ValueKind::OptionalNumber || (p.v >= row.lower.value && p.v <= row.upper.value);
            EXPECT_EQ(checked.ok(), form_keeps);
            if (!form_keeps) {
                EXPECT_EQ(checked.failure->title, "Input error");
                EXPECT_EQ(checked.failure->text, "Value of " + row.label + " is out of range");
            }
        }
    }
    EXPECT_EQ(numbers, 10);  // lpic, ppi, vppi, fw, fh, marginv, nsteps, a, d, phase
}

// Every key of the job's form is a row of the table and is read by its own
// rule: a wrong value of that key alone names that key.
TEST(InterlaceJobValues, EveryKeyOfTheFormIsReadByItsOwnRule) {
    testing::TempFolder dir;
    fs::create_directories(dir / "frames");
    const JobRecord valid = record(
        {{"seq", dir.text("frames")}, {"lpic", "60"}, {"ppi", "720"}, {"fw", "100"}, {"fh", "50"}});
    const FormDescription form = interlace_job_file_form();
    std::vector<std::string> form_keys;
    for (const Field& f : form.fields) form_keys.push_back(f.key);
    for (const ButtonGroup& g : form.groups) form_keys.push_back(g.name);
    std::vector<std::string> table_keys;
    for (const ValueRule& row : interlace_values()) table_keys.push_back(row.key);
    std::sort(form_keys.begin(), form_keys.end());
    std::sort(table_keys.begin(), table_keys.end());
    EXPECT_EQ(form_keys, table_keys);

    for (const ValueRule& row : interlace_values()) {
        if (row.kind == ValueKind::Text) continue;  // any text will do
        SCOPED_TRACE(row.key);
        JobRecord values = valid;
        std::erase_if(values, [&](const auto& e) { return e.first == row.key; });
        // A folder that is not there, a choice no button has, a number below its range.
        const std::string wrong = row.kind == ValueKind::Folder   ? "missing"
                                  : row.kind == ValueKind::Choice ? "none"
                                                                  : number_text(std::nextafter(row.lower.value, -1e300));
        values.emplace_back(row.key, wrong);
        const std::string text = refusal_of(values, dir.path());
        EXPECT_EQ(text.rfind(row.key + " ", 0), 0u) << text;
        if (row.kind == ValueKind::Choice) {
            EXPECT_EQ(text, row.key + " \"none\": must be " + choice_list(row));
        }
        if (!row.rule.empty()) {
            EXPECT_EQ(text, row.key + " " + wrong + ": " + row.rule);
        }
        // A required value left out is named by the table's text.
        if (!row.required.empty()) {
            values.back().second = "";
            EXPECT_EQ(refusal_of(values, dir.path()), row.key + ": " + row.required + " is required");
        }
    }
}

// ---- refusals of the job itself ----------------------------------------

class InterlaceJobRefusals : public ::testing::Test {
protected:
    testing::TempFolder dir;
    InterlaceJob job;
    JobRun run;
    void SetUp() override {
        // Twelve RGB pictures of 120 x 90, named 01.png to 12.png. Several messages expected below
        // depend on the count and on the 4:3 shape.
        examples::write_example_sequence(dir / "seq", {12, 120, 90, Mode::RGB, 30});
        job.seq = dir / "seq";
        job.lpic = 40;
        job.ppi = 600;
        job.vppi = 600;
        job.fw = 50;
        job.fh = 40;
    }
    // The refusal's text; it was shown in an error box first, and nothing was saved.
    std::string refusal() {
        // Runs the job and gives back the exception's text after checking that the user saw
        // exactly the same words. A job that goes through is reported as a failure and gives an
        // empty string.
        try {
            run_interlace_job(job, run.ctx);
        } catch (const JobRefused& e) {
            const auto boxes = run.tk.of_kind(Kind::Error);
            EXPECT_EQ(boxes.size(), 1u);
            // EXPECT_EQ does not stop the function, so the list is tested again before front(),
            // which is undefined on an empty one.
            if (!boxes.empty()) {
                EXPECT_EQ(boxes.front().text, e.what());
            }
            EXPECT_TRUE(run.tk.of_kind(Kind::SaveFile).empty());
            return e.what();
        }
        ADD_FAILURE() << "the job was not refused";
        return "";
    }
};

TEST_F(InterlaceJobRefusals, NoImagesOfTheFormatIsARefusalNotTheEndOfTheProgram) {
    job.format = "jpg";
    EXPECT_EQ(refusal(), "seq \"" + dir.text("seq") + "\": no numbered images (1.jpg, 01.jpg or 001.jpg) in the folder");
}

TEST_F(InterlaceJobRefusals, ADensityTooLowForTheViewsIsARefusalNotTheEndOfTheProgram) {
    job.ppi = 200;  // 200 / 40 / 12 = 0.42 pixel per view and lens
    // The bound in the message is half a pixel times 12 views times 40 lpi = 240 ppi; exactly half
    // is not enough, hence "more than".
    EXPECT_EQ(refusal(), "ppi 200.0: too low for 12 views at 40.0 lpi; each view needs more than half a pixel per "
                         "lens, so more than 240.0 ppi");
}

// 60.12 * 12 / 2 is 360.71999999999997 in doubles: the least density is
// written as the user would type it.
TEST_F(InterlaceJobRefusals, TheLeastDensityIsWrittenWithoutRoundingNoise) {
    job.lpic = 60.12;
    job.ppi = 300;
    EXPECT_EQ(refusal(), "ppi 300.0: too low for 12 views at 60.12 lpi; each view needs more than half a pixel per "
                         "lens, so more than 360.72 ppi");
}

TEST_F(InterlaceJobRefusals, AViewSidePastTheLargestIsRefusedNamingIt) {
    job.lpic = 1e300;
    // 50 mm / 25.4 x 1e300 lpi is about 1.97e300 cells. The size has to be judged while it is
    // still a double, because converting such a value to int is undefined.
    EXPECT_EQ(refusal(), "The interlaced image would be too large: its view width of about 1.97e+300 pixels passes "
                         "the largest image side, 2147483647");
}

TEST_F(InterlaceJobRefusals, AFrameSidePastTheLargestIsRefusedNamingIt) {
    job.fw = 1e12;  // the pictures fit the frame's height
    // A view as high as the 40 mm frame is about 53 mm wide, some 84 cells, so the views pass.
    // Only the frame does not: 1e12 / 25.4 x 40 is about 1.57e12 cells.
    EXPECT_EQ(refusal(), "The interlaced image would be too large: its frame width of about 1.57e+12 lens cells "
                         "passes the largest image side, 2147483647");
}

TEST_F(InterlaceJobRefusals, AJobThatDoesNotFitInMemoryIsRefusedWithItsSizes) {
    run.ctx.common.memory_available = 50'000'000;
    const std::string text = refusal();
    // 50 mm at 40 lpi: views of 79 cells; 12 views of 4 pixels (600/40/12 = 1.25 -> 1) per cell.
    EXPECT_NE(text.find("12 views of 79 x 886"), std::string::npos) << text;
    EXPECT_NE(text.find("but only 50 MB is available"), std::string::npos) << text;
    EXPECT_FALSE(run.plan);  // refused before any pixel was read
}

TEST_F(InterlaceJobRefusals, AHorizontalJobThatDoesNotFitInMemoryIsRefusedWithItsSizes) {
    job.lens = "horizontal";
    run.ctx.common.memory_available = 50'000'000;
    const std::string text = refusal();
    // The 120 x 90 frames fitted to 50 x 40 mm: 50 x 37.5 mm, 1181 columns
    // at 600 ppi across, 59 lenses at 40 lpi down.
    EXPECT_NE(text.find("12 views of 1181 x 59"), std::string::npos) << text;
    EXPECT_FALSE(run.plan);
}

// Horizontal lenses need about the memory of the same job turned a quarter
// with vertical lenses: the frames are kept only as long along the lens
// lines as their files, whichever way the lines run (kept at the print's
// size, the frames alone would need six times the vertical job's peak); a
// thread keeps a few more canvas rows for the calibration down the columns.
TEST(InterlaceJobMemory, AHorizontalJobNeedsWhatTheVerticalJobTurnedAQuarterNeeds) {
    testing::TempFolder dir;
    examples::write_example_sequence(dir / "wide", {12, 400, 300, Mode::RGB, 30});
    examples::write_example_sequence(dir / "tall", {12, 300, 400, Mode::RGB, 30});
    InterlaceJob horizontal;
    horizontal.seq = dir / "wide";
    horizontal.lens = "horizontal";
    horizontal.lpic = 60.12;
    horizontal.ppi = 1440;
    horizontal.vppi = 720;
    horizontal.fw = 400;
    horizontal.fh = 300;
    InterlaceJob vertical = horizontal;
    vertical.seq = dir / "tall";
    vertical.lens = "vertical";
    vertical.ppi = 720;
    vertical.vppi = 1440;
    vertical.fw = 300;
    vertical.fh = 400;
    const InterlacePlan h = plan_interlace(horizontal, "LR");
    const InterlacePlan v = plan_interlace(vertical, "LR");
    EXPECT_EQ(h.final_width, v.final_height);
    EXPECT_EQ(h.final_height, v.final_width);
    EXPECT_NEAR(static_cast<double>(h.streamed_peak_memory) / v.streamed_peak_memory, 1.0, 0.1)
        << h.streamed_peak_memory << " against " << v.streamed_peak_memory;
    // What the frames really keep: their files' 400 columns, not the print's 22677.
    ScriptedToolkit tk;
    const ViewDensities density = view_densities(horizontal);
    const TurnedViewRows kept(
        locate_views(horizontal.fw, horizontal.fh, density.width, density.height, "png", "LR", horizontal.seq.string(), tk));
    EXPECT_EQ(kept.kept_bytes(), 12ull * 400 * h.view_height * 3);
}

TEST_F(InterlaceJobRefusals, ADirectionIndicatorAsksAndTheAnswerSetsTheReadingOrder) {
    // The file is empty; its presence is enough to raise the question. The temporary stream closes
    // at the end of the statement, so the file exists before the job looks for it.
    std::ofstream(dir / "seq" / "RL.txt") << "";
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // A new JobRun for each answer, so the count of questions and the plan belong to this pass
        // alone.
        JobRun r;
        r.tk.answers.push_back(yes);
        r.tk.paths.push_back(dir.text("out.tif"));
        run_interlace_job(job, r.ctx);
        const auto questions = r.tk.of_kind(Kind::Question);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions.front().title, "Warning");
        EXPECT_EQ(r.plan->dir, yes ? "RL" : "LR");
        InterlaceJob as_read = job;
        as_read.dir = yes ? "RL" : "LR";
        // The indicator is removed before the reference is made, since chkdir would otherwise ask
        // again and the reference toolkit has no answer queued. It is put back afterwards for the
        // second pass.
        fs::remove(dir / "seq" / "RL.txt");
        ScriptedToolkit reference_tk;
        EXPECT_TRUE(open_image(dir / "out.tif") == library_steps(as_read, Mode::RGB, reference_tk));
        std::ofstream(dir / "seq" / "RL.txt") << "";
    }
}

// A frame whose header claims 40000 x 40000 pixels in 65 bytes: the job is
// refused on its header, naming the file, before any view is read.
TEST_F(InterlaceJobRefusals, AHostileFrameHeaderIsRefusedBeforeAnyPixelIsRead) {
    testing::write_bytes(dir / "seq" / "07.png",
                         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x9c"
                                     "\x40\x00\x00\x9c\x40\x08\x02\x00\x00\x00\xde\x6e\x99\x52\x00\x00\x00\x08\x49"
                                     "\x44\x41\x54\x78\x9c\x03\x00\x00\x00\x00\x01\x48\x06\x89\xd2\x00\x00\x00\x00"
                                     "\x49\x45\x4e\x44\xae\x42\x60\x82",
                                     65));
    const std::string text = refusal();
    EXPECT_NE(text.find((dir / "seq" / "07.png").string()), std::string::npos) << text;
    EXPECT_FALSE(run.plan);
}

// A frame cut short after its header: the job is refused naming the file,
// whether its header or its pixels show it.
TEST_F(InterlaceJobRefusals, ATruncatedFrameIsRefusedNamingTheFile) {
    const std::string bytes = testing::read_bytes(dir / "seq" / "05.png");
    testing::write_bytes(dir / "seq" / "05.png", bytes.substr(0, bytes.size() / 2));
    const std::string text = refusal();
    EXPECT_NE(text.find((dir / "seq" / "05.png").string()), std::string::npos) << text;
}

TEST_F(InterlaceJobRefusals, ACancelledSaveWritesNothingAndANonTiffNameIsAskedAgain) {
    // The first name has the wrong extension and leads to an error box and a second dialog; the
    // empty name then stands for Cancel. That makes two save dialogs, one error, an empty result
    // and an "out" folder that is still empty.
    run.tk.paths = {dir.text("out.png"), ""};
    EXPECT_EQ(run_interlace_job(job, run.ctx), "");
    EXPECT_EQ(run.tk.of_kind(Kind::SaveFile).size(), 2u);
    EXPECT_EQ(run.tk.of_kind(Kind::Error).size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "out.png"));
    EXPECT_EQ(path_value(run.paths, "out"), "");
}

}  // namespace
}  // namespace lenvra
