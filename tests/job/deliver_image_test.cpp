// The end of every image job through the scripted toolkit: streamed or held
// for the save dialog, the same file; what is shown, logged and remembered
// after a save, a cancelled dialog and a failed write.
#include "job/deliver_image.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "files/utf8_path.h"
#include "image/codecs.h"
#include "image/tiff_band_stream.h"
#include "paths/native_text.h"
#include "paths/temp_folder.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;
using Kind = toolkit::ScriptedToolkit::Kind;

// Rows whose bytes encode their position; after `freed` the source refuses
// to draw, as a source whose inputs are gone.
class EncodedRows : public RowSource {
public:
    explicit EncodedRows(Mode mode) : mode_(mode) {}
    int width() const override { return 301; }
    int height() const override { return 77; }
    Mode mode() const override { return mode_; }
    void draw_rows(int y0, int y1, std::uint8_t* out, std::size_t stride,
                   const std::function<void()>& alongside) const override {
        if (freed) throw std::logic_error("drawn after its inputs were freed");
        ++calls;
        if (alongside) alongside();
        const std::size_t row_bytes = static_cast<std::size_t>(width()) * channels(mode_);
        for (int y = y0; y < y1; ++y)
            for (std::size_t i = 0; i < row_bytes; ++i)
                out[static_cast<std::size_t>(y - y0) * stride + i] = static_cast<std::uint8_t>(i + 7 * y);
    }
    bool freed = false;
    mutable int calls = 0;

private:
    Mode mode_;
};

// Everything deliver_image talks to, recorded.
struct Delivery {
    toolkit::ScriptedToolkit tk;
    toolkit::RecordingTextVar info;
    toolkit::RecordingFrame frame{&info};
    PathsRecord paths{{"job", "/jobs"}, {"out", "/old/prints"}};
    std::vector<std::string> log;
    std::vector<std::string> stages;
    int root = 0;
    JobContext ctx{.tk = tk,
                   .info = info,
                   .info_frame = frame,
                   .root = &root,
                   .paths = paths,
                   .paths_file = {},
                   .log = [this](const std::string& m) { log.push_back(m); },
                   .memory_available = {},
                   .stream_to = {},
                   .compression = TiffCompression::None};
    DeliveryHooks hooks{.drawn = {},
                        .stage_done = [this](const std::string& stage, double) { stages.push_back(stage); }};

    std::string deliver(const RowSource& source) {
        const DeliveryTexts texts{.save_title = "Save test image",
                                  .what = "test image",
                                  .saving = "Saving...",
                                  .saved_log = [](const std::string& name) { return " Saved " + name; },
                                  .saved_status = [](const std::string& name) { return "Saved as " + name; }};
        return deliver_image(source, 300, 150.5, ctx, texts, hooks);
    }
};

class DeliverImageInEachMode : public ::testing::TestWithParam<Mode> {};

TEST_P(DeliverImageInEachMode, StreamedAndHeldWriteTheSameFile) {
    testing::TempFolder dir;
    const EncodedRows source(GetParam());

    Delivery held;
    held.tk.paths = {dir.text("held.tif")};
    EXPECT_EQ(held.deliver(source), dir.text("held.tif"));
    // One save dialog, titled, in the last output folder, over the root.
    const auto dialogs = held.tk.of_kind(Kind::SaveFile);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].dialog.title, "Save test image");
    EXPECT_EQ(dialogs[0].dialog.initialdir, "/old/prints");
    EXPECT_EQ(dialogs[0].dialog.parent, &held.root);
    EXPECT_EQ(dialogs[0].dialog.defaultextension, ".tif");
    EXPECT_EQ(held.info.history,
              (std::vector<std::string>{"Job completed.", "Saving...", "Saved as " + dir.text("held.tif")}));
    EXPECT_EQ(held.frame.redraws, held.info.history);  // each shown at once
    EXPECT_EQ(held.log, std::vector<std::string>{" Saved " + dir.text("held.tif")});
    EXPECT_EQ(held.stages, (std::vector<std::string>{"draw", "save"}));
    EXPECT_EQ(path_value(held.paths, "out"), dir.text());

    Delivery streamed;
    streamed.ctx.stream_to = dir / "streamed.tif";
    EXPECT_EQ(streamed.deliver(source), dir.text("streamed.tif"));
    EXPECT_TRUE(streamed.tk.events.empty());  // no dialog, no box
    EXPECT_EQ(streamed.info.history,
              (std::vector<std::string>{"Job completed.", "Saved as " + dir.text("streamed.tif")}));
    EXPECT_EQ(streamed.log, std::vector<std::string>{" Saved " + dir.text("streamed.tif")});
    EXPECT_EQ(streamed.stages, (std::vector<std::string>{"draw", "save"}));
    EXPECT_EQ(path_value(streamed.paths, "out"), dir.text());

    EXPECT_TRUE(testing::read_bytes(dir / "streamed.tif") == testing::read_bytes(dir / "held.tif"));
    EXPECT_TRUE(open_image(dir / "held.tif") == draw_image(source));
}

INSTANTIATE_TEST_SUITE_P(Modes, DeliverImageInEachMode, ::testing::Values(Mode::L, Mode::RGB, Mode::RGBA),
                         [](const auto& info) { return mode_name(info.param); });

TEST(DeliverImage, TheStreamedFileHasTheContextsCompression) {
    testing::TempFolder dir;
    const EncodedRows source(Mode::RGB);
    Delivery streamed;
    streamed.ctx.stream_to = dir / "packed.tif";
    streamed.ctx.compression = TiffCompression::Deflate;
    streamed.deliver(source);
    stream_tiff_bands(source, dir / "reference.tif", 300, 150.5, TiffCompression::Deflate);
    EXPECT_TRUE(testing::read_bytes(dir / "packed.tif") == testing::read_bytes(dir / "reference.tif"));
    stream_tiff_bands(source, dir / "plain.tif", 300, 150.5, TiffCompression::None);
    EXPECT_FALSE(testing::read_bytes(dir / "packed.tif") == testing::read_bytes(dir / "plain.tif"));
}

TEST(DeliverImage, ACancelledSaveRecordsNoOutputFolderButStillWritesThePathsFile) {
    testing::TempFolder dir;
    const EncodedRows source(Mode::L);
    Delivery held;
    held.ctx.paths_file = dir / "paths.txt";
    held.tk.paths = {""};
    EXPECT_EQ(held.deliver(source), "");
    EXPECT_EQ(path_value(held.paths, "out"), "/old/prints");
    EXPECT_EQ(testing::read_bytes(dir / "paths.txt"),
              testing::native_lines(testing::native_separators("job?/jobs\nout?/old/prints\n")));
    EXPECT_EQ(testing::entries_in(dir.path()), 1u);  // no image
    EXPECT_TRUE(held.log.empty());
    EXPECT_EQ(held.info.history, std::vector<std::string>{"Job completed."});
    EXPECT_EQ(held.stages, std::vector<std::string>{"draw"});
}

TEST(DeliverImage, AFailedWriteShowsTheDialogAgainUntilTheImageIsWritten) {
    testing::TempFolder dir;
    const EncodedRows source(Mode::RGB);
    Delivery held;
    held.ctx.paths_file = dir / "paths.txt";
    // A folder that does not exist, a name that is no TIFF's, then a good one.
    held.tk.paths = {dir.text("missing/a.tif"), dir.text("b.png"), dir.text("c.tif")};
    EXPECT_EQ(held.deliver(source), dir.text("c.tif"));
    EXPECT_EQ(held.tk.of_kind(Kind::SaveFile).size(), 3u);
    const auto errors = held.tk.of_kind(Kind::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text.rfind("The test image was not saved: ", 0), 0u) << errors[0].text;
    EXPECT_EQ(errors[1].text.rfind("The test image can only be saved as a TIFF file", 0), 0u) << errors[1].text;
    // Each write shows the saving status first; the name refused before
    // writing does not.
    EXPECT_EQ(held.info.history, (std::vector<std::string>{"Job completed.", "Saving...", "Saving...",
                                                           "Saved as " + dir.text("c.tif")}));
    EXPECT_EQ(held.stages, (std::vector<std::string>{"draw", "save"}));  // the save that worked
    EXPECT_EQ(source.calls, 1);  // drawn once, kept for every try
    EXPECT_TRUE(open_image(dir / "c.tif") == draw_image(source));
    EXPECT_EQ(testing::read_bytes(dir / "paths.txt"),
              testing::native_lines(testing::native_separators("job?/jobs\nout?") + dir.text() + "\n"));
}

TEST(DeliverImage, TheDrawnHookRunsAfterTheDrawingAndBeforeTheDialog) {
    testing::TempFolder dir;
    EncodedRows source(Mode::L);
    const Image expected = draw_image(source);
    source.calls = 0;

    Delivery held;
    held.tk.paths = {dir.text("held.tif")};
    int drawn = 0;
    held.hooks.drawn = [&] {
        ++drawn;
        EXPECT_EQ(source.calls, 1);
        EXPECT_TRUE(held.tk.events.empty());      // no dialog yet
        EXPECT_TRUE(held.info.history.empty());  // nor "Job completed."
        source.freed = true;
    };
    held.deliver(source);
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(open_image(dir / "held.tif") == expected);  // saved from the held image

    // Streamed, there is no whole image to hold, and no hook.
    source.freed = false;
    Delivery streamed;
    streamed.ctx.stream_to = dir / "streamed.tif";
    streamed.hooks.drawn = [&] { ADD_FAILURE() << "no image is held when streaming"; };
    streamed.deliver(source);
}

}  // namespace
}  // namespace lenvra
