// Lenvra Interlace through the scripted toolkit: a whole job as the user
// meets it (job file, form, folder dialog, save dialog, Quit / New job), a
// refused job that brings the form back, and the remembered folders.
#include <gtest/gtest.h>

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "example_sequence.h"
#include "image/codecs.h"
#include "interlace/interlace_job.h"
#include "interlace_desktop/interlace_program.h"
#include "paths/native_text.h"
#include "paths/temp_folder.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::interlace_desktop {
namespace {

namespace fs = std::filesystem;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;

class InterlaceProgram : public ::testing::Test {
protected:
    ScriptedToolkit tk;
    testing::TempFolder home;
    std::ostringstream console;
    desktop::StartupEnvironment start;

    InterlaceProgram() {
        start.description = "Linux 6.1.0";
        start.env = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "HOME") return home.text();
            return std::nullopt;
        };
        start.console = std::make_shared<spdlog::sinks::ostream_sink_mt>(console);
        examples::write_example_sequence(home / "frames", {6, 90, 60, Mode::RGBA, 30});
        fs::create_directories(home / "jobs");
        fs::create_directories(home / "out");
    }
    fs::path data(const std::string& name) const {
        return home.path() / ".local" / "share" / "Orvanta" / "Lenvra" / name;
    }
    void fill_form(const std::string& lpic) {
        tk.type("Lens pitch (lenses/inch)", lpic);
        tk.type("Printing density (pixels/inch)", "300");
        tk.type("Frame width (mm)", "40");
        tk.type("Frame height (mm)", "30");
        tk.type("Target steps (0: no targets)", "3");
        tk.choose("A target beside each side");
        tk.choose("Right to left");
    }
};

TEST_F(InterlaceProgram, AWholeJobFromTheFormToTheSavedTiff) {
    tk.paths = {"", home.text("frames"), home.text("out/picture")};  // no job file; the folder; the TIFF
    fill_form("40.3");
    tk.click("Submit");
    tk.answers = {false};  // "Save job?" No
    tk.click("Quit");
    run_interlace_program(tk, start);
    ASSERT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error)[0].text;

    EXPECT_EQ(tk.main_window()->title, kTitle);
    const auto folders = tk.of_kind(Kind::ChooseFolder);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].dialog.title, "Choose the folder of the image sequence");
    const auto saves = tk.of_kind(Kind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].dialog.title, "Save interlaced image");

    const Image saved = open_image(home / "out" / "picture.tif");
    EXPECT_EQ(saved.mode(), Mode::RGBA);
    std::vector<std::string> shown;
    for (const auto& e : tk.of_kind(Kind::Redraw)) shown.push_back(e.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Checking the sequence...", "Reading images...", "Interlacing...",
                                               "Adding targets...", "Calibrating...", "Job completed.", "Saving...",
                                               "Image saved to " + home.text("out/picture.tif") +
                                                   "\nprinted 43.52 \u00d7 29.97 mm,\n69 lenses at 40.3 lpi"}));
    // No job file was opened or saved: no job folder to remember.
    EXPECT_EQ(testing::read_bytes(data("Lenvra_interlace_paths.txt")),
              testing::native_lines("seq?" + home.text("frames") + "\njob?\nout?" + home.text("out") + "\n"));
    EXPECT_NE(console.str().find("Lenvra Interlace version 7.3 launched"), std::string::npos);
    EXPECT_NE(console.str().find(" Job completed"), std::string::npos);
    EXPECT_TRUE(tk.main_window()->destroyed);
}

// CMYK frames give a CMYK TIFF with file 1's profile; a frame whose profile
// differs is named in the log, as a warning.
TEST_F(InterlaceProgram, CmykFramesGiveACmykTiffWithTheProfileAndTheLogNamesADifferentOne) {
    const std::vector<std::uint8_t> profile(4000, 7), other(4000, 9);
    fs::create_directories(home / "inks");
    for (int k = 1; k <= 6; ++k)
        write_tiff(Image(90, 60, Mode::CMYK, Color{{static_cast<std::uint8_t>(40 * k), 30, 20, 10}}),
                   home / "inks" / ("0" + std::to_string(k) + ".tif"), 72, 72,
                   TiffCompression::None, {.description = {}, .icc_profile = k == 3 ? other : profile});
    tk.paths = {"", home.text("inks"), home.text("out/inks")};
    fill_form("40.3");
    tk.choose("TIFF (.tif)");
    tk.click("Submit");
    tk.answers = {false};
    tk.click("Quit");
    run_interlace_program(tk, start);
    ASSERT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error)[0].text;
    EXPECT_EQ(open_image(home / "out" / "inks.tif").mode(), Mode::CMYK);
    EXPECT_TRUE(read_image_info(home / "out" / "inks.tif").icc_profile == profile);
    const std::string warning = " Warning: the colour profile of \"" +
                                testing::native_separators(home.text("inks/03.tif")) + "\" differs from that of \"" +
                                testing::native_separators(home.text("inks/01.tif")) + "\", which the TIFF carries";
    EXPECT_NE(console.str().find(warning), std::string::npos)
        << console.str();
}

TEST_F(InterlaceProgram, AJobFileNamesTheSequenceFolderAndANewJobRemembersTheFolders) {
    testing::write_bytes(home / "jobs" / "job.txt",
                         "seq:../frames\nlpic:40.3\nppi:300\nvppi:\nfw:40\nfh:30\nmarginv:0\nnsteps:0\na:1\nd:1\n"
                         "comment:\nformat:png\ndir:LR\ntpos:int\n");
    tk.paths = {home.text("jobs/job.txt"), home.text("frames"), home.text("out/one.tif"),
                "", "", ""};  // second pass: no job file, cancelled folder dialog, then quit
    tk.click("Submit");  // unchanged: no question
    tk.click("New job");
    tk.type("Lens pitch (lenses/inch)", "40");
    tk.type("Printing density (pixels/inch)", "300");
    tk.type("Frame width (mm)", "40");
    tk.type("Frame height (mm)", "30");
    tk.click("Submit");
    tk.answers = {false};
    tk.click("Quit");  // the form again after the cancelled folder dialog
    run_interlace_program(tk, start);
    ASSERT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error)[0].text;

    const auto folders = tk.of_kind(Kind::ChooseFolder);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].dialog.initialdir, home.text("frames"));  // from the job file's seq
    EXPECT_EQ(folders[1].dialog.initialdir, home.text("frames"));  // remembered
    const auto opens = tk.of_kind(Kind::OpenFile);
    ASSERT_EQ(opens.size(), 3u);
    EXPECT_EQ(opens[1].dialog.initialdir, home.text("jobs"));
    EXPECT_TRUE(fs::exists(home / "out" / "one.tif"));
    EXPECT_EQ(tk.of_kind(Kind::SaveFile).size(), 1u);
}

TEST_F(InterlaceProgram, ARefusedJobShowsItsBoxAndTheFormComesAgain) {
    tk.paths = {"", home.text("frames"), ""};
    fill_form("40.3");
    tk.type("Frame width (mm)", "0");  // the form's bound is 0; the job needs more
    tk.click("Submit");
    tk.answers = {false};
    tk.click("Quit");
    run_interlace_program(tk, start);
    const auto errors = tk.of_kind(Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_EQ(errors[0].text, "fw 0.0: the frame width must be more than 0 mm");
    EXPECT_EQ(tk.of_kind(Kind::OpenFile).size(), 2u);
    EXPECT_TRUE(tk.of_kind(Kind::SaveFile).empty());
    EXPECT_NE(console.str().find(" Job refused: fw 0.0: the frame width must be more than 0 mm"), std::string::npos);
}

// The form after a refusal holds the refused values, to be mended rather
// than typed again; a job that ran leaves the next form to its defaults.
TEST_F(InterlaceProgram, TheFormAfterARefusalHoldsTheRefusedValues) {
    tk.paths = {"", home.text("frames"), "", home.text("frames"), home.text("out/mended.tif"), ""};
    fill_form("40.3");
    tk.type("Frame width (mm)", "0");
    tk.type("Comment", "first");
    tk.click("Submit");
    tk.answers = {false, false};
    std::vector<std::string> shown;
    bool right_to_left = false;
    tk.then([&] {
        for (const char* label : {"Lens pitch (lenses/inch)", "Frame width (mm)", "Target steps (0: no targets)",
                                  "Comment"})
            shown.push_back(tk.entry_of(label).shown_text());
        for (const auto* radio : tk.find_all(ScriptedToolkit::WidgetKind::Radio))
            if (radio->text == "Right to left") right_to_left = radio->selected();
    });
    tk.type("Frame width (mm)", "40");
    tk.click("Submit");
    tk.click("New job");
    std::string lpic_after_job;
    tk.then([&] { lpic_after_job = tk.entry_of("Lens pitch (lenses/inch)").shown_text(); });
    tk.click("Quit");
    run_interlace_program(tk, start);

    ASSERT_EQ(tk.of_kind(Kind::Error).size(), 1u);
    EXPECT_EQ(shown, (std::vector<std::string>{"40.3", "0.0", "3", "first"}));
    EXPECT_TRUE(right_to_left);
    EXPECT_EQ(tk.of_kind(Kind::ChooseFolder).at(1).dialog.initialdir, home.text("frames"));
    EXPECT_TRUE(fs::exists(home / "out" / "mended.tif"));
    EXPECT_EQ(lpic_after_job, "");
}

// Entries the form refuses come back too, every one of them, not only those
// before the refused entry.
TEST_F(InterlaceProgram, TheFormAfterRefusedEntriesHoldsEveryTypedValue) {
    tk.paths = {"", ""};
    fill_form("4O.3");  // a letter O: no number
    tk.type("Comment", "first");
    tk.click("Submit");
    std::vector<std::string> shown;
    bool right_to_left = false;
    tk.then([&] {
        for (const char* label : {"Lens pitch (lenses/inch)", "Printing density (pixels/inch)", "Frame width (mm)",
                                  "Frame height (mm)", "Comment"})
            shown.push_back(tk.entry_of(label).shown_text());
        for (const auto* radio : tk.find_all(ScriptedToolkit::WidgetKind::Radio))
            if (radio->text == "Right to left") right_to_left = radio->selected();
    });
    tk.click("Quit");
    run_interlace_program(tk, start);
    ASSERT_EQ(tk.of_kind(Kind::Error).size(), 1u);
    EXPECT_EQ(tk.of_kind(Kind::Error)[0].title, "Job error");
    EXPECT_EQ(shown, (std::vector<std::string>{"4O.3", "300.0", "40.0", "30.0", "first"}));
    EXPECT_TRUE(right_to_left);
}

// The radio groups are captioned in words, and the target steps, a whole
// number, are shown as one, whether loaded from a job file or typed.
TEST_F(InterlaceProgram, GroupsAreCaptionedInWordsAndWholeNumbersShownWhole) {
    testing::write_bytes(home / "jobs" / "job.txt", "seq:../frames\nlpic:40.3\nppi:300\nfw:40\nfh:30\nnsteps:5\n");
    tk.paths = {home.text("jobs/job.txt")};
    std::vector<std::string> captions;
    std::string steps;
    tk.then([&] {
        for (const auto* label : tk.find_all(ScriptedToolkit::WidgetKind::Label))
            if (!label->width_chars && label->shown_text() != "Settings") captions.push_back(label->shown_text());
        steps = tk.entry_of("Target steps (0: no targets)").shown_text();
    });
    tk.click("Quit");
    run_interlace_program(tk, start);
    EXPECT_EQ(captions, (std::vector<std::string>{"Image format", "Viewing direction", "Room for the targets", "Sampling across the lenses",
                                                  "Lens lines",
                                                  "Compression"}));
    EXPECT_EQ(steps, "5");
}

// A cancelled folder dialog leads back to the form with what was typed.
TEST_F(InterlaceProgram, ACancelledFolderDialogBringsTheFormBackWithTheTypedValues) {
    tk.paths = {"", "", ""};
    fill_form("40.3");
    tk.click("Submit");
    std::vector<std::string> shown;
    bool right_to_left = false;
    tk.then([&] {
        for (const char* label : {"Lens pitch (lenses/inch)", "Frame height (mm)", "Target steps (0: no targets)"})
            shown.push_back(tk.entry_of(label).shown_text());
        for (const auto* radio : tk.find_all(ScriptedToolkit::WidgetKind::Radio))
            if (radio->text == "Right to left") right_to_left = radio->selected();
    });
    tk.click("Quit");
    run_interlace_program(tk, start);
    EXPECT_TRUE(tk.of_kind(Kind::Error).empty());
    EXPECT_EQ(shown, (std::vector<std::string>{"40.3", "30.0", "3"}));
    EXPECT_TRUE(right_to_left);
    EXPECT_TRUE(tk.of_kind(Kind::Question).empty());
}

// The image's save dialog starts in the last output folder, else in the
// user's pictures folder, never where the last dialog happened to be (the
// sequence's folder, perhaps not writable); a pictures folder merely shown is
// not remembered as the output folder.
TEST_F(InterlaceProgram, TheSaveDialogStartsInTheLastOutputFolderElseInThePictures) {
    struct Case {
        const char* name;
        bool pictures;      // the home has a Pictures folder
        const char* out;    // the remembered output folder ("" none, else under home)
        std::string start;  // the save dialog's folder
    };
    const Case cases[] = {
        {"no folder known", true, "", home.text("Pictures")},
        {"the last output folder", true, "out", home.text("out")},
        {"an output folder since removed", true, "gone", home.text("Pictures")},
        {"no pictures folder either", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedToolkit t;
        fs::remove_all(home / ".local");
        fs::remove_all(home / "Pictures");
        if (c.pictures) fs::create_directories(home / "Pictures");
        if (*c.out) {
            fs::create_directories(data(""));
            testing::write_bytes(data("Lenvra_interlace_paths.txt"), "out?" + home.text(c.out) + "\n");
        }
        t.paths = {"", home.text("frames"), ""};  // the image's save dialog cancelled
        t.type("Lens pitch (lenses/inch)", "40.3");
        t.type("Printing density (pixels/inch)", "300");
        t.type("Frame width (mm)", "40");
        t.type("Frame height (mm)", "30");
        t.click("Submit");
        t.answers = {false};
        t.click("Quit");
        run_interlace_program(t, start);
        ASSERT_TRUE(t.of_kind(Kind::Error).empty()) << t.of_kind(Kind::Error)[0].text;
        ASSERT_EQ(t.of_kind(Kind::SaveFile).size(), 1u);
        EXPECT_EQ(t.of_kind(Kind::SaveFile)[0].dialog.initialdir, c.start);
        const std::string paths = testing::read_bytes(data("Lenvra_interlace_paths.txt"));
        EXPECT_EQ(paths.substr(paths.find("out?")),
                  testing::native_lines(std::string("out?") + (*c.out ? home.text(c.out) : "") + "\n"));
    }
}

// "Save job?" comes once the job has checked its values, its folder and its
// images' headers: a job refused for them leaves no job file behind.
TEST_F(InterlaceProgram, ChangedValuesAreOfferedForSavingOnlyOnceTheJobHasCheckedThem) {
    fs::create_directories(home / "empty");
    struct Case {
        const char* name;
        std::string folder;
        const char* fw;
        bool asked;
    };
    const Case cases[] = {
        {"a folder without images", home.text("empty"), "40", false},
        {"a frame width the job refuses", home.text("frames"), "0", false},
        {"a job that can be made", home.text("frames"), "40", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedToolkit t;
        fs::remove(home / "jobs" / "saved.txt");
        // Refused: the next form's job-file dialog cancelled; made: the job
        // file's save dialog answered and the image's cancelled.
        t.paths = {"", c.folder};
        t.paths.push_back(c.asked ? home.text("jobs/saved.txt") : "");
        if (c.asked) t.paths.push_back("");
        t.type("Lens pitch (lenses/inch)", "40.3");
        t.type("Printing density (pixels/inch)", "300");
        t.type("Frame width (mm)", c.fw);
        t.type("Frame height (mm)", "30");
        t.click("Submit");
        t.answers = {true};  // "Save job?" Yes, when it is asked
        t.click("Quit");     // the form again after a refusal, or the end-of-job choice
        run_interlace_program(t, start);
        EXPECT_EQ(t.of_kind(Kind::Question).size(), c.asked ? 1u : 0u);
        EXPECT_EQ(fs::exists(home / "jobs" / "saved.txt"), c.asked);
        EXPECT_EQ(t.of_kind(Kind::Error).size(), c.asked ? 0u : 1u);
        if (!c.asked) continue;
        // After the sequence's check and the headers, before the images are read.
        std::vector<std::string> order;
        for (const auto& e : t.events) {
            if (e.kind == Kind::ChooseFolder) order.push_back("folder");
            if (e.kind == Kind::Question || e.kind == Kind::Redraw) order.push_back(e.text);
        }
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
                  (std::vector<std::string>{"folder", "Checking the sequence...", "Save job?", "Reading images..."}));
        const std::string paths = testing::read_bytes(data("Lenvra_interlace_paths.txt"));
        EXPECT_NE(paths.find(testing::native_lines("job?" + home.text("jobs") + "\n")), std::string::npos) << paths;
    }
}

// A failure that is no refusal ends the program; the window goes with it, so
// a box tells what the log records.
TEST_F(InterlaceProgram, AFailureThatEndsTheProgramIsShownInABox) {
    testing::write_bytes(home / "jobs" / "job.txt", "lpic:abc\n");
    tk.paths = {home.text("jobs/job.txt")};
    run_interlace_program(tk, start);
    const auto errors = tk.of_kind(Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_FALSE(errors[0].text.empty());
    EXPECT_NE(console.str().find(errors[0].text), std::string::npos) << console.str();
    EXPECT_TRUE(tk.main_window()->destroyed);
}

// A job file saved from the program holds every value of the job in job-file
// order, the sequence folder relative to the job file, so that the command
// line runs it unchanged and the program opens it with the same folder.
TEST_F(InterlaceProgram, ASavedJobFileRunsOnTheCommandLineAndReopensWithItsFolder) {
    testing::write_bytes(home / "jobs" / "job.txt",
                         "seq:../frames\nlpic:40.3\nppi:300\nfw:40\nfh:30\ntpos:ec\nnsteps:2\ndir:RL\n");
    fs::create_directories(home / "saved");
    tk.paths = {home.text("jobs/job.txt"), home.text("frames"), home.text("saved/again.txt"), ""};
    tk.type("Lens pitch (lenses/inch)", "40.25");
    tk.type("Vertical density (empty: as ppi)", "400");
    tk.type("Comment", "second try");
    tk.click("Submit");
    tk.answers = {true};  // "Save job?" Yes; then the image's save dialog cancelled
    tk.click("New job");
    tk.paths.insert(tk.paths.end(), {home.text("saved/again.txt"), home.text("frames"), ""});
    tk.click("Submit");  // unchanged: no question
    tk.click("Quit");
    run_interlace_program(tk, start);
    ASSERT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error)[0].text;

    EXPECT_EQ(testing::read_bytes(home / "saved" / "again.txt"),
              testing::native_lines(testing::native_separators("seq:../frames\n") +
                                    "format:png\ndir:RL\nlpic:40.25\nppi:300.0\nvppi:400\nfw:40.0\nfh:30.0\n"
                                    "marginv:0.0\ntpos:ec\nnsteps:2\na:1.0\nd:1.0\ncomment:second try\nsampling:bicubic\nphase:0.0\n"
                                    "lens:vertical\n"
                                    "compress:none\n"));
    const InterlaceJob job = read_interlace_job_file(home / "saved" / "again.txt");
    EXPECT_EQ(job.seq.lexically_normal(), (home / "frames").lexically_normal());
    EXPECT_EQ(job.format, "png");
    EXPECT_EQ(job.dir, "RL");
    EXPECT_EQ(job.lpic, 40.25);
    EXPECT_EQ(job.ppi, 300.0);
    EXPECT_EQ(job.vppi, 400.0);
    EXPECT_EQ(job.fw, 40.0);
    EXPECT_EQ(job.fh, 30.0);
    EXPECT_EQ(job.marginv, 0.0);
    EXPECT_EQ(job.tpos, "ec");
    EXPECT_EQ(job.nsteps, 2);
    EXPECT_EQ(job.a, 1.0);
    EXPECT_EQ(job.d, 1.0);
    EXPECT_EQ(job.comment, "second try");

    const auto folders = tk.of_kind(Kind::ChooseFolder);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[1].dialog.initialdir, home.text("frames"));  // the saved file's seq
    EXPECT_EQ(tk.of_kind(Kind::Question).size(), 1u);
}

// The image's save dialog cancelled: the job's result is gone, and the
// window says so instead of "Job completed.".
TEST_F(InterlaceProgram, ACancelledImageSaveIsNotReportedAsCompleted) {
    tk.paths = {"", home.text("frames"), ""};
    fill_form("40.3");
    tk.click("Submit");
    tk.answers = {false};
    std::string status;
    tk.then([&] { status = tk.find_all(ScriptedToolkit::WidgetKind::Label).front()->shown_text(); });
    tk.click("Quit");
    run_interlace_program(tk, start);
    ASSERT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error)[0].text;
    EXPECT_EQ(status, "Image not saved.");
    EXPECT_EQ(tk.of_kind(Kind::Redraw).back().text, "Image not saved.");
    EXPECT_NE(console.str().find(" Image not saved"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(home / "out"));
}

}  // namespace
}  // namespace lenvra::interlace_desktop
