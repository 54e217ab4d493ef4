// Lenvra Interlace's preview screen through the scripted toolkit: it comes
// between the finished image and its save dialog, Save leads to the dialog
// and the same file the command line writes, Cancel asks before the image is
// dropped, and the view slider shows, through a sheet of the job's pitch,
// frame K at view K on flat frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "image/codecs.h"
#include "interlace_cli/interlace_cli.h"
#include "desktop_common/preview_step.h"
#include "interlace_desktop/interlace_preview.h"
#include "interlace_desktop/interlace_program.h"
#ifdef LENVRA_WITH_PREVIEW_CLI
#include "preview_cli/preview_cli.h"
#endif
#include "paths/temp_folder.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::interlace_desktop {
namespace {

namespace fs = std::filesystem;
using toolkit::PreviewAnswer;
using toolkit::PreviewRequest;
using toolkit::PreviewScreen;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;

constexpr std::uint8_t kLevels[] = {30, 90, 150, 210};  // frames 1 to 4

class InterlacePreview : public ::testing::Test {
protected:
    ScriptedToolkit tk;
    testing::TempFolder home;
    std::ostringstream console;
    desktop::StartupEnvironment start;

    InterlacePreview() {
        start.description = "Linux 6.1.0";
        start.env = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "HOME") return home.text();
            return std::nullopt;
        };
        start.console = std::make_shared<spdlog::sinks::ostream_sink_mt>(console);
        // Flat frames of distinct levels, read right to left: view column
        // k inside a lens holds frame k + 1.
        fs::create_directories(home / "flat");
        for (int k = 0; k < 4; ++k)
            write_png(Image(80, 40, Mode::L, Color::grey(kLevels[k])),
                      home / "flat" / ("0" + std::to_string(k + 1) + ".png"));
        testing::write_bytes(home / "job.txt",
                             "seq:flat\ndir:RL\nlpic:40\nppi:600\nfw:40\nfh:20\nsampling:nearest\n");
        fs::create_directories(home / "out");
    }
    // One job from the job file, submitted unchanged; the image's save
    // dialog answered with `save_as` ("" for none shown).
    void run_job(const std::string& save_as) {
        tk.paths = {home.text("job.txt"), home.text("flat")};
        if (!save_as.empty()) tk.paths.push_back(save_as);
        tk.click("Submit");
        tk.click("Quit");
        run_interlace_program(tk, start);
        ASSERT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error).at(0).text;
    }
    std::size_t index_of(Kind kind) const {
        const auto it = std::find_if(tk.events.begin(), tk.events.end(), [&](const auto& e) { return e.kind == kind; });
        return static_cast<std::size_t>(it - tk.events.begin());
    }
};

TEST_F(InterlacePreview, SaveLeadsToTheSaveDialogAndTheFileTheCommandLineWrites) {
    Image previewed;
    std::string size_text, note;
    tk.previews.push_back([&](const PreviewScreen& screen) {
        previewed = *screen.print;
        note = screen.note;
        return PreviewAnswer::Save;
    });
    run_job(home.text("out/shown"));
    const auto previews = tk.of_kind(Kind::Preview);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].parent, static_cast<const void*>(tk.main_window()));
    EXPECT_LT(index_of(Kind::Preview), index_of(Kind::SaveFile));
    // After the image is drawn: "Job completed." is on the status then.
    const auto redraws = tk.of_kind(Kind::Redraw);
    EXPECT_EQ(redraws.at(redraws.size() - 3).text, "Job completed.");

    const Image saved = open_image(home / "out" / "shown.tif");
    EXPECT_TRUE(saved == previewed);
    EXPECT_EQ(previews[0].text, "39.96 \u00d7 19.98 mm printed, " + std::to_string(saved.width()) + " \u00d7 " +
                                    std::to_string(saved.height()) + " pixels at 600.0 \u00d7 600.0 ppi");
    EXPECT_EQ(note, "63 lenses at 40.0 lpi; at worst view 1 sees 1.000 of its own frame");

    std::ostringstream out, err;
    ASSERT_EQ(interlace_cli::run_interlace_cli({home.text("job.txt"), "-o", home.text("out/cli.tif"), "--quiet"}, out,
                                               err),
              0)
        << err.str();
    EXPECT_EQ(testing::read_bytes(home / "out" / "shown.tif"), testing::read_bytes(home / "out" / "cli.tif"));
}

TEST_F(InterlacePreview, CancelAsksAndNoShowsThePreviewAgain) {
    tk.previews = {[](const PreviewScreen&) { return PreviewAnswer::Cancel; },
                   [](const PreviewScreen&) { return PreviewAnswer::Save; }};
    tk.answers = {false};  // "Drop the image without saving it?" No
    run_job(home.text("out/kept"));
    EXPECT_EQ(tk.of_kind(Kind::Preview).size(), 2u);
    const auto questions = tk.of_kind(Kind::Question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Preview");
    EXPECT_EQ(questions[0].text, "Drop the image without saving it?");
    EXPECT_EQ(questions[0].preselected, toolkit::Answer::No);  // Return keeps the image
    EXPECT_TRUE(fs::exists(home / "out" / "kept.tif"));
}

TEST_F(InterlacePreview, CancelConfirmedDropsTheImage) {
    tk.previews = {[](const PreviewScreen&) { return PreviewAnswer::Cancel; }};
    tk.answers = {true};
    run_job("");
    EXPECT_TRUE(tk.of_kind(Kind::SaveFile).empty());
    EXPECT_TRUE(fs::is_empty(home / "out"));
    EXPECT_EQ(tk.of_kind(Kind::Redraw).back().text, "Image not saved.");
    EXPECT_NE(console.str().find(" Image not saved"), std::string::npos);
}

// Through a sheet of the job's pitch, each view of the slider shows its own
// frame over the whole picture; the print itself is the saved image fitted.
class InterlacePreviewLens : public InterlacePreview, public ::testing::WithParamInterface<const char*> {};

TEST_P(InterlacePreviewLens, TheViewSliderShowsFrameKAtViewK) {
    testing::write_bytes(home / "job.txt", "seq:flat\ndir:RL\nlpic:40\nppi:600\nfw:40\nfh:20\nsampling:nearest\nlens:" +
                                               std::string(GetParam()) + "\n");
    std::vector<double> means, spreads;
    std::vector<std::string> captions;
    Image fitted;
    tk.previews.push_back([&](const PreviewScreen& screen) {
        EXPECT_EQ(screen.views, 4);
        EXPECT_EQ(screen.pitch_label, "Sheet pitch (lpi)");
        EXPECT_EQ(screen.pitch_text, "40.0");
        for (int k = 0; k < 4; ++k) {
            captions.push_back(screen.view_caption(k));
            const Image view = screen.render({.through_sheet = true, .view = k, .pitch = "40", .width = 400,
                                              .height = 300});
            EXPECT_EQ(view.mode(), Mode::L);
            // The picture inside a margin of a tenth, away from its edges.
            double sum = 0;
            int lo = 255, hi = 0, n = 0;
            for (int y = view.height() / 10; y < view.height() * 9 / 10; ++y)
                for (int x = view.width() / 10; x < view.width() * 9 / 10; ++x) {
                    const int v = view.row(y)[x];
                    sum += v;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    ++n;
                }
            means.push_back(sum / n);
            spreads.push_back(hi - lo);
        }
        fitted = screen.render({.through_sheet = false, .view = 0, .pitch = "", .width = 400, .height = 300});
        EXPECT_THROW(screen.render({.through_sheet = true, .view = 0, .pitch = "0.5", .width = 400, .height = 300}),
                     std::invalid_argument);
        return PreviewAnswer::Save;
    });
    run_job(home.text("out/flat"));
    ASSERT_EQ(means.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(means[k], kLevels[k], 2.0) << spreads[k];
        EXPECT_LE(spreads[k], 4.0);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"View 1 of 4 (frame 1)", "View 2 of 4 (frame 2)",
                                                  "View 3 of 4 (frame 3)", "View 4 of 4 (frame 4)"}));
    const Image saved = open_image(home / "out" / "flat.tif");
    EXPECT_TRUE(fitted == desktop::fitted_print(saved, 600, 600, 400, 300));
    EXPECT_EQ(fitted.width(), 400);
}
INSTANTIATE_TEST_SUITE_P(BothLensDirections, InterlacePreviewLens, ::testing::Values("vertical", "horizontal"));

#ifdef LENVRA_WITH_PREVIEW_CLI
// The screen's worst ghosting figure, worked out from the job's plan, is the
// one lenvra-preview reads from the saved print's description, in either
// direction: lenses of 1.5 pixels a view, where bicubic sampling blends.
TEST_P(InterlacePreviewLens, TheWorstGhostingIsTheSavedPrintsReport) {
    testing::write_bytes(home / "job.txt", "seq:flat\ndir:RL\nlpic:100\nppi:600\nvppi:600\nfw:40\nfh:20\nlens:" +
                                               std::string(GetParam()) + "\n");
    std::string note;
    tk.previews.push_back([&](const PreviewScreen& screen) {
        note = screen.note;
        return PreviewAnswer::Save;
    });
    run_job(home.text("out/blend"));
    std::ostringstream out, err;
    ASSERT_EQ(preview_cli::run_preview_cli({home.text("out/blend.tif"), "--report"}, out, err), 0) << err.str();
    const std::string report = out.str();
    const std::size_t at = report.find("worst: view ");
    ASSERT_NE(at, std::string::npos) << report;
    // "worst: view K, F" against "...; at worst view K sees F of its own frame".
    const std::string worst = report.substr(at + 12, report.find('\n', at) - at - 12);
    const std::string view = worst.substr(0, worst.find(',')), figure = worst.substr(worst.find(", ") + 2);
    EXPECT_LT(std::stod(figure), 0.99) << report;
    EXPECT_NE(note.find("; at worst view " + view + " sees " + figure + " of its own frame"), std::string::npos)
        << note << "\n" << report;
}
#endif

// A view whose column no ray from outside reaches (a coarse pitch on a thin
// sheet) is told in words, shown in place of the picture.
TEST(InterlacePreviewScreen, AViewNoAngleShowsIsToldInWords) {
    const Image print(200, 100, Mode::L, Color::grey(128));
    InterlaceJob job;
    job.lpic = 5;
    InterlacePlan plan;
    plan.nim = 5;
    plan.dir = "RL";
    const PreviewScreen screen = interlace_preview(print, 100, 100, job, plan);
    try {
        screen.render({.through_sheet = true, .view = 0, .pitch = "5", .width = 200, .height = 100});
        ADD_FAILURE() << "no refusal";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "View 1 cannot be seen through a sheet of 5.0 lpi and 0.45 mm: its column lies "
                               "beyond the lens's widest angle.");
    }
    // The middle view is seen: straight through the centre.
    EXPECT_EQ(screen.render({.through_sheet = true, .view = 2, .pitch = "5", .width = 200, .height = 100}).width(),
              200);
}

}  // namespace
}  // namespace lenvra::interlace_desktop
