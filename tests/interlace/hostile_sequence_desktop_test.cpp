// Lenvra Interlace on a sequence folder it refuses: frames that would be
// left out, or an entry named like a frame that is no file. The refusal is
// an error box and the form again, before any image is read or saved.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "example_sequence.h"
#include "interlace_desktop/interlace_program.h"
#include "paths/native_text.h"
#include "paths/temp_folder.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::interlace_desktop {
namespace {

namespace fs = std::filesystem;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;

TEST(InterlaceProgramOnHostileSequences, ARefusedFolderIsAnErrorBoxAndTheFormAgain) {
    const struct {
        const char* name;
        std::function<void(const fs::path& frames)> make;
        std::string message;  // "FRAMES" for the folder
    } cases[] = {
        {"a gap", [](const fs::path& frames) { fs::remove(frames / "03.png"); },
         "seq \"FRAMES\": the views would be 01.png to 02.png (03.png is missing), leaving out 04.png, 05.png, 06.png"},
        {"a frame numbered 0", [](const fs::path& frames) { fs::copy_file(frames / "01.png", frames / "00.png"); },
         "seq \"FRAMES\": the views would be 01.png to 06.png, leaving out 00.png"},
        {"a folder named like a frame",
         [](const fs::path& frames) {
             fs::remove(frames / "02.png");
             fs::create_directory(frames / "02.png");
         },
         "cannot open image \"FRAMES/02.png\": it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder home;
        std::ostringstream console;
        desktop::StartupEnvironment start;
        start.description = "Linux 6.1.0";
        start.env = [&home](const std::string& name) -> std::optional<std::string> {
            if (name == "HOME") return home.text();
            return std::nullopt;
        };
        start.console = std::make_shared<spdlog::sinks::ostream_sink_mt>(console);
        examples::write_example_sequence(home / "frames", {6, 90, 60, Mode::RGB, 30});
        fs::create_directories(home / "out");
        c.make(home / "frames");

        ScriptedToolkit tk;
        tk.paths = {"", home.text("frames"), ""};  // no job file; the folder; then the next form's job file
        tk.type("Lens pitch (lenses/inch)", "40.3");
        tk.type("Printing density (pixels/inch)", "300");
        tk.type("Frame width (mm)", "40");
        tk.type("Frame height (mm)", "30");
        tk.click("Submit");
        tk.answers = {false};  // "Save job?" No
        tk.click("Quit");
        run_interlace_program(tk, start);

        std::string message = testing::native_separators(c.message);  // "FRAMES/02.png"
        message.replace(message.find("FRAMES"), 6, home.text("frames"));
        const auto errors = tk.of_kind(Kind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, "Error");
        EXPECT_EQ(errors[0].text, message);
        EXPECT_EQ(tk.of_kind(Kind::OpenFile).size(), 2u);  // the form came again
        EXPECT_TRUE(tk.of_kind(Kind::SaveFile).empty());
        EXPECT_EQ(testing::entries_in(home / "out"), 0u);
        EXPECT_NE(console.str().find(" Job refused: " + message), std::string::npos) << console.str();
    }
}

}  // namespace
}  // namespace lenvra::interlace_desktop
