// The job loop with the real pattern job: a refused job and a small complete
// one, as the user meets them in the window.
#include <gtest/gtest.h>

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "desktop_common/preview_step.h"
#include "desktop_common/startup.h"
#include "image/codecs.h"
#include "image/font.h"
#include "pattern_desktop/pattern_program.h"
#include "paths/native_text.h"
#include "paths/temp_folder.h"
#include "pattern/run_pattern_job.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::desktop {
namespace {

namespace fs = std::filesystem;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;

class RealJob : public ::testing::Test {
protected:
    ScriptedToolkit tk;
    testing::TempFolder home;
    std::ostringstream console;
    StartupEnvironment start;
    JobRunner run_job;  // the pattern program's job

    RealJob() {
        start.description = "Linux 6.1.0";
        start.env = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "HOME") return home.text();
            return std::nullopt;
        };
        start.console = std::make_shared<spdlog::sinks::ostream_sink_mt>(console);
        run_job = run_pattern_job;
        fs::create_directories(home / "jobs");
        fs::create_directories(home / "out");
    }
    fs::path paths_file() const {
        return home.path() / ".local" / "share" / "Orvanta" / "Lenvra" / "Lenvra_paths.txt";
    }
    std::string job(const std::string& ppi, const std::string& fw, const std::string& lpic) {
        testing::write_bytes(home / "jobs" / "job.txt",
                             "ppi:" + ppi + "\nfw:" + fw + "\nfh:10\nmarginh:5\nlpic:" + lpic +
                                 "\nscale:0.1\ncomment:test\nMode:edge\nTheme:bright\n");
        return home.text("jobs/job.txt");
    }
    // The messages of the log, without their times.
    std::vector<std::string> records() const {
        std::vector<std::string> out;
        std::istringstream lines(console.str());
        for (std::string line; std::getline(lines, line);) {
#ifdef _WIN32
            if (line.ends_with('\r')) line.pop_back();  // records end with CR LF there
#endif
            const auto dash = line.find(" - ");
            if (line.size() > 20 && line[2] == '-' && dash == 18)
                out.push_back(line.substr(21));
            else if (!out.empty())
                out.back() += "\n" + line;
        }
        return out;
    }
};

TEST_F(RealJob, RefusedJobShowsItsBoxLogsTwoRecordsAndEnds) {
    tk.paths = {job("100", "400", "80")};
    tk.click("Submit");
    run_desktop_program(tk, start, pattern_program(run_job));
    const auto errors = tk.of_kind(Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_EQ(errors[0].text, "Printing density must be at least 161 ppi");
    const auto r = records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2], "Printing density must be at least 161 ppi");
    EXPECT_EQ(r[3].rfind("Trace of the failure in the job loop, stage \"pattern job\":", 0), 0u);
    EXPECT_NE(r[3].find("Printing density must be at least 161 ppi"), std::string::npos);
    // No second form, nothing stored beyond what the start wrote.
    EXPECT_EQ(tk.of_kind(Kind::OpenFile).size(), 1u);
    EXPECT_EQ(testing::read_bytes(paths_file()), testing::native_lines("job?\nout?\n"));
    EXPECT_TRUE(tk.main_window()->destroyed);
}

TEST_F(RealJob, CompleteJobShowsItsProgressSavesTheTiffAndStoresTheFolders) {
    tk.paths = {job("300", "40", "20"), home.text("out/pattern")};
    tk.click("Submit");
    std::string status_at_choice;
    tk.then([&] { status_at_choice = tk.find_all(ScriptedToolkit::WidgetKind::Label).front()->shown_text(); });
    tk.click("Quit");
    run_desktop_program(tk, start, pattern_program(run_job));
    ASSERT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error)[0].text;

    // The status frame was repainted at each step the job forces.
    std::vector<std::string> shown;
    for (const auto& e : tk.of_kind(Kind::Redraw)) shown.push_back(e.text);
    const std::string saved = "Pattern saved to " + home.text("out/pattern.tif");
    EXPECT_EQ(shown, (std::vector<std::string>{"Creating pattern...", "Interlacing...", "Calibrating...",
                                               "Job completed.", saved}));
    // The end-of-job buttons come under it.
    EXPECT_EQ(status_at_choice, saved);
    // The save dialog, parented by the main window, after "Job completed.".
    const auto saves = tk.of_kind(Kind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].dialog.title, "Save calibration pattern");
    EXPECT_EQ(saves[0].dialog.initialdir, "");
    EXPECT_EQ(saves[0].dialog.defaultextension, ".tif");
    EXPECT_EQ(saves[0].parent, static_cast<const void*>(tk.main_window()));

    const auto bytes = testing::read_bytes(home / "out" / "pattern.tif");
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    EXPECT_EQ(testing::read_bytes(paths_file()),
              testing::native_lines("job?" + home.text("jobs") + "\nout?" + home.text("out") + "\n"));
    const auto r = records();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[r.size() - 2], " " + saved);
    EXPECT_EQ(r.back(), " Job completed");
    EXPECT_NE(std::find(r.begin(), r.end(), " Creating pattern"), r.end());
    // Which file the labels were drawn from.
    const std::string label_font = " Label font: " + Font::load("Arial.ttf", 20).file().string();
    EXPECT_NE(std::find(r.begin(), r.end(), label_font), r.end()) << label_font;
}

// The finished pattern is shown before its save dialog: the print fitted,
// or through a sheet of the pitch typed in "lens pitch"; Save leads to the
// dialog and a file of the same pixels, Cancel confirmed drops it.
TEST_F(RealJob, ThePreviewComesBeforeTheSaveDialog) {
    tk.paths = {job("300", "40", "20"), home.text("out/pattern")};
    tk.click("Submit");
    Image previewed, fitted, sheet;
    tk.previews.push_back([&](const toolkit::PreviewScreen& screen) {
        EXPECT_EQ(screen.pitch_label, "lens pitch");
        EXPECT_EQ(screen.pitch_text, "20.0");
        EXPECT_EQ(screen.views, 0);
        previewed = *screen.print;
        fitted = screen.render({.through_sheet = false, .view = 0, .pitch = "20", .width = 300, .height = 300});
        sheet = screen.render({.through_sheet = true, .view = 0, .pitch = "20", .width = 300, .height = 300});
        EXPECT_THROW(screen.render({.through_sheet = true, .view = 0, .pitch = "x", .width = 300, .height = 300}),
                     std::invalid_argument);
        return toolkit::PreviewAnswer::Save;
    });
    tk.click("New job");
    tk.paths.insert(tk.paths.end(), {job("300", "40", "20")});
    tk.click("Submit");
    tk.previews.push_back([](const toolkit::PreviewScreen&) { return toolkit::PreviewAnswer::Cancel; });
    tk.answers = {true};  // "Drop the image without saving it?" Yes
    tk.click("Quit");
    run_desktop_program(tk, start, pattern_program(run_job));
    ASSERT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error)[0].text;

    const auto previews = tk.of_kind(Kind::Preview);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(tk.of_kind(Kind::SaveFile).size(), 1u);  // none after the dropped one
    const Image saved = open_image(home / "out" / "pattern.tif");
    EXPECT_TRUE(saved == previewed);
    EXPECT_EQ(previews[0].text, "83.82 \u00d7 24.98 mm printed, " + std::to_string(saved.width()) + " \u00d7 " +
                                    std::to_string(saved.height()) + " pixels at 300.0 \u00d7 300.0 ppi");
    EXPECT_TRUE(fitted == fitted_print(saved, 300, 300, 300, 300));
    EXPECT_EQ(sheet.width(), fitted.width());
    EXPECT_EQ(sheet.height(), fitted.height());
    EXPECT_FALSE(sheet == fitted);
}

}  // namespace
}  // namespace lenvra::desktop
