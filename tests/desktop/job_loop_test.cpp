// The program from its start to its end, driven through the scripted
// toolkit in a temporary home folder: the window, the data folder, the log
// and where it goes, the paths file, and every state of the job loop.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "desktop_common/job_loop.h"
#include "desktop_common/startup.h"
#include "pattern_desktop/pattern_program.h"
#include "paths/paths.h"
#include "paths/native_text.h"
#include "paths/temp_folder.h"
#include "job/job_refused.h"
#include "platform/platform.h"
#include "program_exit/program_exit.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::desktop {
namespace {

namespace fs = std::filesystem;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;
using WidgetKind = ScriptedToolkit::WidgetKind;

const char* const kCompleteJob =
    "ppi:700.0\nfw:400.0\nfh:10.0\nmarginh:5.0\nlpic:25.0\nscale:0.1\ncomment:\nMode:edge\n"
    "Theme:bright\n";

// The records of a log text: each begins with its time and " - "; the
// message is what follows, continuation lines included.
std::vector<std::string> messages_of(const std::string& log) {
    static const std::regex stamp(R"(^\d\d-[A-Z][a-z]{2}-\d\d \d\d:\d\d:\d\d - )");
    std::vector<std::string> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
#ifdef _WIN32
        if (line.ends_with('\r')) line.pop_back();  // records end with CR LF there
#endif
        std::smatch m;
        if (std::regex_search(line, m, stamp))
            out.push_back(m.suffix());
        else if (!out.empty())
            out.back() += "\n" + line;
        else
            out.push_back("<no time stamp> " + line);
    }
    return out;
}

class Program : public ::testing::Test {
protected:
    ScriptedToolkit tk;
    testing::TempFolder home;
    std::ostringstream console;
    StartupEnvironment start;
    JobRunner run_job;  // the pattern program's job

    struct Run {
        JobRecord user_pars;
        std::string jobfile;
        std::string OS;
        bool script;
    };
    std::vector<Run> runs;

    Program() {
        start.description = "Linux 6.1.0-18-amd64";
        start.env = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "HOME") return home.text();
            return std::nullopt;
        };
        start.console = std::make_shared<spdlog::sinks::ostream_sink_mt>(console);
        // Stands in for the pattern job: status texts with forced redraws, the
        // job folder stored, the paths file written.
        run_job = [this](const JobRecord& p, const std::string& jobfile,
                               PatternJobContext& ctx) {
            runs.push_back({p, jobfile, ctx.OS, ctx.script});
            ctx.common.paths[0].second = folder_of(jobfile);
            ctx.common.log(" Creating pattern");
            ctx.common.info.set("Creating pattern...");
            ctx.common.info_frame.redraw_now();
            ctx.common.info.set("Job completed.");
            ctx.common.info_frame.redraw_now();
            savepaths(ctx.common.paths, ctx.common.paths_file);
        };
        fs::create_directories(home / "jobs");
        testing::write_bytes(home / "jobs" / "job.txt", kCompleteJob);
    }

    fs::path user_data() const { return home.path() / ".local" / "share" / "Orvanta" / "Lenvra"; }
    std::string job_path() const { return home.text("jobs/job.txt"); }
    std::vector<std::string> log() const { return messages_of(console.str()); }
    // One pass: the complete job file opened and submitted unchanged.
    void submit_job() {
        tk.paths.push_back(job_path());
        tk.click("Submit");
    }
    void run() { run_desktop_program(tk, start, pattern_program(run_job)); }
};

TEST_F(Program, FirstStartQuitAtOnce) {
    tk.paths = {""};
    tk.click("Quit");
    run();
    // The data folder is made with its parents, the paths file at once.
    ASSERT_TRUE(fs::is_directory(user_data()));
    EXPECT_EQ(testing::read_bytes(user_data() / "Lenvra_paths.txt"), testing::native_lines("job?\nout?\n"));
    // A development run logs to the console and leaves no log file.
    EXPECT_FALSE(fs::exists(user_data() / "Lenvra.log"));
    EXPECT_EQ(log(), (std::vector<std::string>{"Lenvra version 7.3 launched",
                                                " Execution starts..."}));
    // The open dialog started with no folder; no job ran, no buttons came.
    const auto open = tk.of_kind(Kind::OpenFile);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].dialog.initialdir, "");
    EXPECT_EQ(open[0].dialog.title, "Open settings file");
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(tk.of_kind(Kind::Wait).size(), 1u);
    // The window: invisible until the form, opaque from then on; destroyed
    // at the end.
    const auto& w = *tk.main_window();
    EXPECT_EQ(w.opacities, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(w.title, "Lenvra");
    EXPECT_EQ(w.geometries, (std::vector<std::string>{"300x500+810+290", "300x500+810+190"}));
    EXPECT_TRUE(w.destroyed);
}

TEST_F(Program, LogRecordsHaveTheTimeFormatAndNoLevel) {
    tk.paths = {""};
    tk.click("Quit");
    // The bounds come from the clock spdlog stamps its records with: std::time()
    // may lag it by a few milliseconds and name the second before.
    const auto log_clock_text = [] {
        return platform::local_time_text("%d-%b-%y %H:%M:%S",
                                         spdlog::log_clock::to_time_t(spdlog::log_clock::now()));
    };
    const std::string before = log_clock_text();
    run();
    const std::string after = log_clock_text();
    const std::regex record(testing::native_lines(
        R"(\d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d\d )"
        R"(([01]\d|2[0-3]):[0-5]\d:[0-5]\d - Lenvra version 7\.3 launched)" "\n"
        R"(\d\d-[A-Z][a-z]{2}-\d\d \d\d:\d\d:\d\d -  Execution starts\.\.\.)" "\n"));
    ASSERT_TRUE(std::regex_match(console.str(), record)) << console.str();
    // The stamp is the local time of the record: this day, month and year
    // (two digits: "24" in 2024), between the clock read before and after.
    const std::string stamp = console.str().substr(0, before.size());
    if (before.substr(0, 9) == after.substr(0, 9)) {
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
    } else {  // the run crossed midnight
        EXPECT_TRUE(stamp.substr(0, 9) == before.substr(0, 9) || stamp.substr(0, 9) == after.substr(0, 9))
            << stamp;
    }
}

TEST_F(Program, PackagedRunLogsToTheFileEmptiedAtStart) {
    start.packaged = true;
    fs::create_directories(user_data());
    testing::write_bytes(user_data() / "Lenvra.log", "an old run\n");
    tk.paths = {""};
    tk.click("Quit");
    run();
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(messages_of(testing::read_bytes(user_data() / "Lenvra.log")),
              (std::vector<std::string>{"Lenvra version 7.3 launched", " Execution starts..."}));
}

TEST_F(Program, CancelShowsTheFormAgainInAFreshFrame) {
    tk.paths = {""};
    tk.click("Cancel");
    tk.paths.push_back("");
    tk.then([&] {
        // The first form's frame is gone; only the status frame and the new
        // settings frame are in the window.
        EXPECT_EQ(tk.main_window()->children.size(), 2u);
    });
    tk.click("Quit");
    run();
    const auto waits = tk.of_kind(Kind::Wait);
    ASSERT_EQ(waits.size(), 2u);
#ifndef _WIN32  // Windows' heap may give the new frame the freed first frame's address
    EXPECT_NE(waits[0].parent, waits[1].parent);
#endif
    EXPECT_EQ(tk.of_kind(Kind::OpenFile).size(), 2u);
    EXPECT_TRUE(runs.empty());
    // One pass: the window was placed once for it.
    EXPECT_EQ(tk.main_window()->geometries.size(), 2u);
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(Program, RefusedEntriesShowTheFormAgainWithStatusSettings) {
    tk.paths = {""};
    tk.click("Submit");  // every required entry empty
    std::string status;
    tk.then([&] { status = tk.find_all(WidgetKind::Label).front()->shown_text(); });
    tk.paths.push_back("");
    tk.click("Quit");
    run();
    EXPECT_EQ(tk.of_kind(Kind::Error).size(), 1u);
    EXPECT_EQ(tk.of_kind(Kind::OpenFile).size(), 2u);
    EXPECT_EQ(status, "Settings");
}

// Lines of an opened job file that are not read as written are logged; the
// job goes on with what the file reads as.
TEST_F(Program, LinesOfAJobFileNotReadAsWrittenAreLogged) {
    testing::write_bytes(home / "jobs" / "typo.txt", std::string(kCompleteJob) + "scal:0.05\ntheme:dark\n");
    tk.paths = {home.text("jobs/typo.txt")};
    tk.click("Submit");
    tk.click("Quit");
    run();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(text_value(runs[0].user_pars, "Theme"), "bright");
    const std::string file = "job file \"" + home.text("jobs/typo.txt") + "\": ";
    const auto records = log();
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[2], " Warning: " + file + "unknown key \"scal\" in line 10 (did you mean \"scale\"?)");
    EXPECT_EQ(records[3], " Warning: " + file + "unknown key \"theme\" in line 11 (did you mean \"Theme\"?)");
}

// The form after refused entries holds what was typed, the refused entry
// included, so that only that one needs mending; the job then runs with it.
TEST_F(Program, RefusedEntriesComeBackInTheNextFormToBeMended) {
    tk.paths = {"", ""};  // no job file, twice
    tk.type("Printing density (pixels/inch)", "700");
    tk.type("Pattern width (mm)", "4OO");
    tk.type("Pattern height (mm)", "10");
    tk.type("Center lpi value (1/inch)", "25");
    tk.type("Comment", "strip one");
    tk.choose("Center");
    tk.click("Submit");
    std::vector<std::string> shown;
    bool center = false;
    tk.then([&] {
        for (const char* label : {"Printing density (pixels/inch)", "Pattern width (mm)", "Pattern height (mm)",
                                  "Center lpi value (1/inch)", "Comment"})
            shown.push_back(tk.entry_of(label).shown_text());
        for (auto* radio : tk.find_all(WidgetKind::Radio))
            if (radio->text == "Center") center = radio->selected();
    });
    tk.type("Pattern width (mm)", "400");
    tk.answers = {false};  // "Save job?" No
    tk.click("Submit");
    tk.click("Quit");
    run();
    ASSERT_EQ(tk.of_kind(Kind::Error).size(), 1u);
    EXPECT_EQ(tk.of_kind(Kind::Error)[0].title, "Job error");
    EXPECT_EQ(shown, (std::vector<std::string>{"700.0", "4OO", "10.0", "25.0", "strip one"}));
    EXPECT_TRUE(center);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(number_value(runs[0].user_pars, "fw"), 400.0);
    EXPECT_EQ(text_value(runs[0].user_pars, "comment"), "strip one");
    EXPECT_EQ(text_value(runs[0].user_pars, "Mode"), "center");
    EXPECT_EQ(tk.of_kind(Kind::Question).size(), 1u);
}

TEST_F(Program, AJobEndsWithTheChoiceThenQuit) {
    submit_job();
    std::string layout;
    tk.then([&] { layout = tk.describe_window(); });
    tk.click("Quit");
    run();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].jobfile, job_path());
    EXPECT_EQ(runs[0].OS, "Linux");
    EXPECT_TRUE(runs[0].script);
    EXPECT_EQ(number_value(runs[0].user_pars, "ppi"), 700.0);
    // The status frame at the top still says the job is done; the buttons
    // are at the bottom, Quit at the left and New job at the right.
    EXPECT_EQ(layout,
              "window\n"
              "  frame top\n"
              "    label \"Job completed.\" top pad=0,5 font=Arial,16\n"
              "  frame bottom fill=x pad=5,5\n"
              "    button \"Quit\" left pad=5,5\n"
              "    button \"New job\" right pad=5,5\n");
    EXPECT_EQ(log(), (std::vector<std::string>{"Lenvra version 7.3 launched",
                                                " Execution starts...", " Creating pattern",
                                                " Job completed"}));
    // The status texts reached the status frame at each forced redraw.
    const auto redraws = tk.of_kind(Kind::Redraw);
    ASSERT_EQ(redraws.size(), 2u);
    EXPECT_EQ(redraws[0].text, "Creating pattern...");
    EXPECT_EQ(redraws[1].text, "Job completed.");
    EXPECT_TRUE(tk.main_window()->destroyed);
}

TEST_F(Program, NewJobOpensTheNextFormInTheStoredJobFolder) {
    submit_job();
    tk.click("New job");
    std::string status;
    tk.then([&] { status = tk.find_all(WidgetKind::Label).front()->shown_text(); });
    submit_job();
    tk.click("Quit");
    run();
    EXPECT_EQ(runs.size(), 2u);
    const auto open = tk.of_kind(Kind::OpenFile);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].dialog.initialdir, "");
    EXPECT_EQ(open[1].dialog.initialdir, home.text("jobs"));
    EXPECT_EQ(status, "Settings");
    // Each pass places the window again.
    EXPECT_EQ(tk.main_window()->geometries,
              (std::vector<std::string>{"300x500+810+290", "300x500+810+190", "300x500+810+190"}));
    EXPECT_EQ(testing::read_bytes(user_data() / "Lenvra_paths.txt"),
              testing::native_lines("job?" + home.text("jobs") + "\nout?\n"));
}

TEST_F(Program, NextStartOpensInTheRememberedFolder) {
    fs::create_directories(user_data());
    testing::write_bytes(user_data() / "Lenvra_paths.txt", "job?" + home.text("jobs") + "/\nout?\n");
    tk.paths = {""};
    tk.click("Quit");
    run();
    EXPECT_EQ(tk.of_kind(Kind::OpenFile)[0].dialog.initialdir, home.text("jobs"));
    EXPECT_EQ(testing::read_bytes(user_data() / "Lenvra_paths.txt"),
              testing::native_lines("job?" + home.text("jobs") + "\nout?.\n"));
}

TEST_F(Program, MacOsRunsOneJobAndEnds) {
    start.description = "macOS 14.2";
    submit_job();
    std::vector<int> widths;
    tk.actions.push_front([&] {
        for (auto* l : tk.find_all(WidgetKind::Label))
            if (l->width_chars) widths.push_back(l->width_chars);
    });
    run();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].OS, "macOS");
    EXPECT_EQ(widths, std::vector<int>(7, 20));
    EXPECT_TRUE(tk.find_all(WidgetKind::Button).empty());
    EXPECT_EQ(log(), (std::vector<std::string>{"Lenvra version 7.3 launched",
                                                " Execution starts...", " Creating pattern"}));
    EXPECT_TRUE(fs::is_directory(home.path() / "Library" / "Application Support" / "Orvanta" / "Lenvra"));
}

TEST_F(Program, WindowsTagBehavesLikeLinuxWithItsOwnDataFolder) {
    start.description = "Windows 10.0.19045";
    start.env = [this](const std::string& name) -> std::optional<std::string> {
        if (name == "APPDATA") return home.text("AppData");
        return std::nullopt;
    };
    submit_job();
    tk.click("Quit");
    run();
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_TRUE(fs::exists(home.path() / "AppData" / "Orvanta" / "Lenvra" / "Lenvra_paths.txt"));
    EXPECT_EQ(log().back(), " Job completed");
    std::vector<int> widths;
    EXPECT_EQ(tk.of_kind(Kind::Wait).size(), 2u);
}

TEST_F(Program, UnknownPlatformIsRefusedWithStatusZeroAndNothingLogged) {
    for (const bool packaged : {false, true}) {
        SCOPED_TRACE(packaged ? "packaged" : "development");
        ScriptedToolkit t;
        start.description = "SunOS 5.11";
        start.packaged = packaged;
        try {
            run_desktop_program(t, start, pattern_program(run_job));
            FAIL() << "the program went on";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.status, 0);
        }
        const auto errors = t.of_kind(Kind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, "Error");
        EXPECT_EQ(errors[0].text, "Could not identify operating system.");
        EXPECT_EQ(t.events.size(), 1u);
        EXPECT_EQ(console.str(), "");
        EXPECT_TRUE(fs::is_directory(user_data()));
        EXPECT_EQ(fs::exists(user_data() / "Lenvra.log"), packaged);
        if (packaged) {
            EXPECT_EQ(fs::file_size(user_data() / "Lenvra.log"), 0u);
        }
        EXPECT_FALSE(fs::exists(user_data() / "Lenvra_paths.txt"));
    }
}

TEST_F(Program, ARefusedJobIsLoggedTwiceAndEndsTheLoopWithItsOwnBoxOnly) {
    run_job = [](const JobRecord&, const std::string&, PatternJobContext& ctx) {
        ctx.common.tk.show_error("Error", "Scale must be less than 1", nullptr);
        throw JobRefused("Scale must be less than 1");
    };
    submit_job();
    run();  // no button clicked: the loop must not wait again
    const auto records = log();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2], "Scale must be less than 1");
    EXPECT_EQ(records[3],
              "Trace of the failure in the job loop, stage \"pattern job\":\n"
              "  lenvra::JobRefused: Scale must be less than 1");
    EXPECT_EQ(tk.of_kind(Kind::Error).size(), 1u);
    EXPECT_EQ(tk.of_kind(Kind::OpenFile).size(), 1u);
    EXPECT_TRUE(tk.main_window()->destroyed);
}

// A failure that has shown nothing when it ends the program: the two log
// records as for every failure, then its message in an error box, since a
// packaged program has no console and its window is about to go.
class UntoldFailure : public Program {
protected:
    void expect_logged_then_shown(const std::string& stage) {
        const auto records =
            start.packaged ? messages_of(testing::read_bytes(user_data() / "Lenvra.log")) : log();
        ASSERT_GE(records.size(), 4u);
        const std::string& message = records[records.size() - 2];
        const std::string& trace = records.back();
        EXPECT_EQ(trace.rfind("Trace of the failure in the job loop, stage \"" + stage + "\":", 0), 0u)
            << trace;
        const auto boxes = tk.of_kind(Kind::Error);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Error");
        EXPECT_EQ(boxes[0].text, message);
        EXPECT_EQ(boxes[0].icon, toolkit::Icon::Error);
        EXPECT_EQ(tk.events.back().kind, Kind::Error);
        EXPECT_TRUE(tk.main_window()->destroyed);
    }
};

TEST_F(UntoldFailure, JobFileThatIsNoJobInAPackagedRun) {
    start.packaged = true;
    testing::write_bytes(home / "jobs" / "bad.txt", "ppi:abc\n");
    tk.paths = {home.text("jobs/bad.txt")};
    run();
    expect_logged_then_shown("job form");
    EXPECT_NE(tk.of_kind(Kind::Error)[0].text.find("\"abc\" of \"ppi\""), std::string::npos);
    EXPECT_EQ(console.str(), "");
}

TEST_F(UntoldFailure, DataFolderGoneUnwritableDuringTheJob) {
    tk.paths = {job_path()};
    tk.then([this] {
        // The paths file can no longer be written: its folder is a file now.
        fs::remove_all(user_data());
        testing::write_bytes(user_data(), "");
    });
    tk.click("Submit");
    run();
    expect_logged_then_shown("pattern job");
    EXPECT_NE(tk.of_kind(Kind::Error)[0].text.find("Lenvra_paths.txt"), std::string::npos);
}

TEST_F(UntoldFailure, FailureOfUnknownType) {
    run_job = [](const JobRecord&, const std::string&, PatternJobContext&) { throw 42; };
    submit_job();
    run();
    expect_logged_then_shown("pattern job");
}

TEST_F(Program, ProgramExitInsideTheLoopPassesThroughTheHandler) {
    run_job = [](const JobRecord&, const std::string&, PatternJobContext&) {
        throw ProgramExit{0};
    };
    submit_job();
    EXPECT_THROW(run(), ProgramExit);
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(Program, ClosingTheWindowDuringTheFormEndsQuietly) {
    tk.paths = {""};
    tk.close_window();
    run();
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(tk.of_kind(Kind::OpenFile).size(), 1u);
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(Program, ClosingTheWindowAtTheEndOfJobChoiceEndsQuietly) {
    submit_job();
    tk.close_window();
    run();
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(tk.of_kind(Kind::OpenFile).size(), 1u);
    EXPECT_EQ(log().back(), " Job completed");
}

TEST_F(Program, StatusFrameHoldsOneArialLabelBoundToTheStatusText) {
    tk.paths = {""};
    std::string layout;
    tk.then([&] {
        const auto* w = tk.main_window();
        layout = ScriptedToolkit::describe(*w->children.front());
    });
    tk.click("Quit");
    run();
    EXPECT_EQ(layout, "frame top\n  label \"Settings\" top pad=0,5 font=Arial,16\n");
}

}  // namespace
}  // namespace lenvra::desktop
