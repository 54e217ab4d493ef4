// Lenvra Interlace's save: the compression chosen in the form (or given by
// the job file) packs the TIFF's strips and changes none of its pixels, and
// the saved path is shown with what was printed, figured as --geometry
// figures it.
#include <gtest/gtest.h>

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>
#include <tiffio.h>

#include "example_sequence.h"
#include "image/codecs.h"
#include "interlace/interlace_job.h"
#include "interlace/interlace_plan.h"
#include "interlace/printed_summary.h"
#include "interlace_desktop/interlace_program.h"
#include "paths/temp_folder.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::interlace_desktop {
namespace {

namespace fs = std::filesystem;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;

// The TIFF's Compression tag.
int compression_tag(const fs::path& path) {
    TIFF* tif = TIFFOpen(path.string().c_str(), "r");
    if (!tif) return -1;
    std::uint16_t scheme = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &scheme);
    TIFFClose(tif);
    return scheme;
}

class InterlaceSave : public ::testing::Test {
protected:
    testing::TempFolder home;
    std::ostringstream console;
    desktop::StartupEnvironment start;

    InterlaceSave() {
        start.description = "Linux 6.1.0";
        start.env = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "HOME") return home.text();
            return std::nullopt;
        };
        start.console = std::make_shared<spdlog::sinks::ostream_sink_mt>(console);
        examples::write_example_sequence(home / "frames", {6, 90, 60, Mode::RGB, 30});
        testing::write_bytes(home / "job.txt", "seq:frames\nlpic:40.3\nppi:300\nfw:40\nfh:30\nnsteps:3\n");
        fs::create_directories(home / "out");
    }

    // One job from `job_file` ("" for none), the form's compression set to
    // `choice` (its caption; empty: as loaded), saved as out/NAME.tif.
    ScriptedToolkit run(const std::string& job_file, const std::string& choice, const std::string& name) {
        ScriptedToolkit tk;
        tk.paths = {job_file, home.text("frames"), home.text("out/" + name)};
        if (!choice.empty()) tk.choose(choice);
        tk.click("Submit");
        tk.answers = {false};  // "Save job?" No
        tk.click("Quit");
        run_interlace_program(tk, start);
        EXPECT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error).at(0).text;
        return tk;
    }
};

TEST_F(InterlaceSave, EveryCompressionHoldsTheSamePixels) {
    const std::string job = home.text("job.txt");
    run(job, "", "plain");  // the job file has no compress: none
    const Image plain = open_image(home / "out" / "plain.tif");
    EXPECT_EQ(compression_tag(home / "out" / "plain.tif"), COMPRESSION_NONE);
    const struct {
        const char* caption;
        const char* name;
        int tag;
    } cases[] = {{"Deflate (smaller, lossless)", "deflate", COMPRESSION_ADOBE_DEFLATE},
                 {"LZW (smaller, lossless)", "lzw", COMPRESSION_LZW},
                 {"None (largest, fastest)", "none", COMPRESSION_NONE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(job, c.caption, c.name);
        const fs::path saved = home / "out" / (std::string(c.name) + ".tif");
        EXPECT_EQ(compression_tag(saved), c.tag);
        EXPECT_TRUE(open_image(saved) == plain);
        if (c.tag != COMPRESSION_NONE)
            EXPECT_LT(fs::file_size(saved), fs::file_size(home / "out" / "plain.tif"));
        else
            EXPECT_EQ(testing::read_bytes(saved), testing::read_bytes(home / "out" / "plain.tif"));
    }
}

// A job file's compress is the form's starting choice, as every other value.
TEST_F(InterlaceSave, AJobFilesCompressIsTheFormsChoice) {
    testing::write_bytes(home / "lzw.txt", "seq:frames\nlpic:40.3\nppi:300\nfw:40\nfh:30\ncompress:lzw\n");
    ScriptedToolkit tk;
    tk.paths = {home.text("lzw.txt"), home.text("frames"), home.text("out/packed")};
    bool lzw_selected = false;
    tk.then([&] { lzw_selected = tk.find(ScriptedToolkit::WidgetKind::Radio, "LZW (smaller, lossless)").selected(); });
    tk.click("Submit");
    tk.click("Quit");
    run_interlace_program(tk, start);
    ASSERT_TRUE(tk.of_kind(Kind::Error).empty()) << tk.of_kind(Kind::Error).at(0).text;
    EXPECT_TRUE(lzw_selected);
    EXPECT_EQ(compression_tag(home / "out" / "packed.tif"), COMPRESSION_LZW);
}

// The status after the save: the path, then the print's size and its lenses
// as the plan (and so --geometry and the command line) gives them.
TEST_F(InterlaceSave, TheSavedPathIsShownWithThePrintedSizeAndLenses) {
    const ScriptedToolkit tk = run(home.text("job.txt"), "", "shown");
    const InterlacePlan plan = plan_interlace(read_interlace_job_file(home / "job.txt"), "LR");
    ASSERT_FALSE(tk.of_kind(Kind::Redraw).empty());
    EXPECT_EQ(tk.of_kind(Kind::Redraw).back().text, "Image saved to " + home.text("out/shown.tif") + "\n" +
                                                         printed_size_text(plan) + ",\n" + lens_count_text(plan, 40.3));
    EXPECT_EQ(printed_summary(plan, 40.3), "printed 39.62 \u00d7 29.97 mm, 63 lenses at 40.3 lpi");
}

}  // namespace
}  // namespace lenvra::interlace_desktop
