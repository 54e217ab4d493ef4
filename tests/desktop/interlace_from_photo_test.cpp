// Lenvra Interlace's "From photo…" button beside the lens pitch: it asks for
// a photo and the pattern's job file, reads the pitch from a simulated photo
// with lenvra-read-pitch's reading, shows it, and fills the field only on OK.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "image/codecs.h"
#include "interlace_desktop/interlace_program.h"
#include "interlace_desktop/pitch_from_photo.h"
#include "paths/temp_folder.h"
#include "pitch_reading_common/pitch_test_photo.h"
#include "support/photo/pitch_photo.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::interlace_desktop {
namespace {

namespace fs = std::filesystem;
using toolkit::PreviewAnswer;
using toolkit::PreviewScreen;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;

constexpr const char* kPitchLabel = "Lens pitch (lenses/inch)";

class FromPhoto : public ::testing::Test {
protected:
    // One photo for the suite: a 300 ppi pattern, which reads well this small.
    static void SetUpTestSuite() {
        folder_ = new testing::TempFolder;
        const testing::TempFolder& f = *folder_;
        std::ofstream(f / "pattern.txt") << "ppi:300.0\nfw:100.0\nfh:70.0\nmarginh:5.0\nlpic:60.0\nscale:0.3\n"
                                            "comment:\nMode:edge\nTheme:bright\n";
        test::PrintJob job;
        job.ppi = 300, job.lpic = 60, job.scale = 0.3, job.fw = 100, job.fh = 70;
        const test::PatternPrint print = test::make_print(job);
        test::Sheet sheet;
        test::Camera camera;
        camera.seed = 3;
        camera.jpeg_quality = 0;
        sheet.lpi = test::sheet_for(print, 60.123, sheet, camera);
        truth_ = test::true_pitch(print, sheet, camera);
        write_png(test::photograph(print, sheet, camera), f / "photo.png");
        write_png(Image(1200, 900, Mode::L, Color::grey(235)), f / "blank.png");
        std::ofstream(f / "hello.jpg") << "hello";
    }
    static void TearDownTestSuite() { delete folder_; }

    testing::TempFolder home;
    std::ostringstream console;
    desktop::StartupEnvironment start;

    FromPhoto() {
        start.description = "Linux 6.1.0";
        start.env = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "HOME") return home.text();
            return std::nullopt;
        };
        start.console = std::make_shared<spdlog::sinks::ostream_sink_mt>(console);
    }

    static std::string file(const std::string& name) { return folder_->text(name); }

    // The program with lenvra-read-pitch's reading: no job file, `typed` in
    // the pitch field, the button pressed with `photo` and `job` for its
    // dialogs ("" cancels) and `answer` for the reading's screen; the
    // field's text after the button, then Quit.
    std::string press(ScriptedToolkit& tk, const std::string& typed, const std::string& photo, const std::string& job,
                      PreviewAnswer answer) {
        tk.paths = {""};
        tk.paths.push_back(photo);
        if (!photo.empty()) tk.paths.push_back(job);
        tk.previews.push_back([this, answer](const PreviewScreen& screen) {
            shown = screen;
            shown_print = screen.print ? screen.print->width() : 0;  // the picture lives while it is shown
            picture = screen.render({.width = 400, .height = 300});
            return answer;
        });
        tk.type(kPitchLabel, typed);
        tk.click(kFromPhoto);
        std::string after;
        tk.then([&] { after = tk.entry_of(kPitchLabel).var->get(); });
        tk.click("Quit");
        run_interlace_program(tk, start, pitchreading::read_pitch_test_photo);
        return after;
    }

    PreviewScreen shown;
    int shown_print = 0;  // the width of the screen's picture
    Image picture;

    static testing::TempFolder* folder_;
    static double truth_;
};
testing::TempFolder* FromPhoto::folder_ = nullptr;
double FromPhoto::truth_ = 0;

TEST_F(FromPhoto, TheButtonStandsRightOfThePitchEntry) {
    ScriptedToolkit tk;
    tk.paths = {""};
    std::string row;
    tk.then([&] {
        const ScriptedToolkit::Node* label = &tk.find(ScriptedToolkit::WidgetKind::Label, kPitchLabel);
        for (const ScriptedToolkit::Node* n : ScriptedToolkit::in_visual_order(*label->parent))
            row += ScriptedToolkit::describe(*n);
    });
    tk.click("Quit");
    run_interlace_program(tk, start, pitchreading::read_pitch_test_photo);
    EXPECT_EQ(row,
              "label \"Lens pitch (lenses/inch)\" left width=30 text=w\n"
              "entry \"\" left fill=x expand\n"
              "button \"From photo\u2026\" right pad=5,0\n");
}

TEST_F(FromPhoto, OkFillsTheFieldWithTheReading) {
    ScriptedToolkit tk;
    const std::string after = press(tk, "61", file("photo.png"), file("pattern.txt"), PreviewAnswer::Save);
    ASSERT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error).at(0).text;

    const auto dialogs = tk.of_kind(Kind::OpenFile);
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[1].title, "Open the photo of the pitch test");
    EXPECT_NE(dialogs[1].dialog.filetypes.at(0).pattern.find("*.heic"), std::string::npos);
    EXPECT_EQ(dialogs[2].title, "Open the pattern's job file");

    // The same line as lenvra-read-pitch prints, and the field holds its pitch.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(shown.size_text, m,
                                 std::regex(R"((\d+\.\d{3}) lpi ± \d\.\d{3} \(as seen from the camera's distance\))")))
        << shown.size_text;
    EXPECT_EQ(after, m[1].str());
    EXPECT_NEAR(std::stod(after), truth_, 0.03);
    EXPECT_EQ(shown.accept_label, "OK");
    EXPECT_GT(shown_print, 0);
    EXPECT_LE(picture.width(), 400);
    EXPECT_LE(picture.height(), 300);

    // The progress is drawn in the form while the photo is read.
    bool progress_drawn = false;
    for (const auto& e : tk.of_kind(Kind::Redraw))
        progress_drawn = progress_drawn || e.text.find("Reading the photo\u2026") != std::string::npos;
    EXPECT_TRUE(progress_drawn);
}

// Whatever stops the reading short leaves the field as the user typed it,
// and only a failure shows a box.
TEST_F(FromPhoto, CancelAndFailuresLeaveTheField) {
    struct Case {
        const char* name;
        std::string photo, job;
        PreviewAnswer answer;
        std::string error_starts;  // "": no error box
        bool screen_shown;
    };
    const Case cases[] = {
        {"cancelled on the reading's screen", file("photo.png"), file("pattern.txt"), PreviewAnswer::Cancel, "", true},
        {"photo dialog cancelled", "", "", PreviewAnswer::Save, "", false},
        {"job file dialog cancelled", file("photo.png"), "", PreviewAnswer::Save, "", false},
        {"a photo of no pattern", file("blank.png"), file("pattern.txt"), PreviewAnswer::Save,
         "not the pattern of this job", false},
        {"a file that is no image", file("hello.jpg"), file("pattern.txt"), PreviewAnswer::Save,
         "cannot open image", false},
        {"a photo that is not there", file("missing.jpg"), file("pattern.txt"), PreviewAnswer::Save, "cannot open",
         false},
    };
    for (const Case& c : cases) {
        ScriptedToolkit tk;
        EXPECT_EQ(press(tk, "55.5", c.photo, c.job, c.answer), "55.5") << c.name;
        const auto errors = tk.of_kind(Kind::Error);
        if (c.error_starts.empty()) {
            EXPECT_TRUE(errors.empty()) << c.name;
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_EQ(errors[0].title, "Error");
            EXPECT_EQ(errors[0].text.rfind(c.error_starts, 0), 0u) << c.name << ": " << errors[0].text;
            EXPECT_EQ(errors[0].text.find('\n'), std::string::npos) << errors[0].text;
        }
        EXPECT_EQ(tk.of_kind(Kind::Preview).size(), c.screen_shown ? 1u : 0u) << c.name;
        EXPECT_EQ(tk.paths.size(), 0u) << c.name << ": a dialog was not asked for";
    }
}

// Without a reading to offer, the form is as it was.
TEST_F(FromPhoto, NoReaderNoButton) {
    ScriptedToolkit tk;
    tk.paths = {""};
    bool found = true;
    tk.then([&] {
        found = false;
        for (const auto* b : tk.find_all(ScriptedToolkit::WidgetKind::Button)) found = found || b->text == kFromPhoto;
    });
    tk.click("Quit");
    run_interlace_program(tk, start);
    EXPECT_FALSE(found);
}

}  // namespace
}  // namespace lenvra::interlace_desktop
