// The save dialog of a drawn image against the free space of the chosen
// folder, given by the test: a folder without room is explained in a box and
// the dialog shown again, before any byte is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/codecs.h"
#include "job/deliver_image.h"
#include "paths/temp_folder.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;
using Kind = toolkit::ScriptedToolkit::Kind;

// A white image, 1000 x 1000 RGB: a TIFF of 3000270 bytes.
class WhiteRows : public RowSource {
public:
    int width() const override { return 1000; }
    int height() const override { return 1000; }
    Mode mode() const override { return Mode::RGB; }
    void draw_rows(int y0, int y1, std::uint8_t* out, std::size_t stride,
                   const std::function<void()>& alongside) const override {
        if (alongside) alongside();
        for (int y = y0; y < y1; ++y) std::fill_n(out + static_cast<std::size_t>(y - y0) * stride, 3000, 255);
    }
};

constexpr std::uint64_t kFileBytes = 3000270;

TEST(DeliverImageSpace, AFolderWithoutRoomShowsTheDialogAgain) {
    testing::TempFolder full, roomy;
    ASSERT_EQ(tiff_file_bytes(1000, 1000, Mode::RGB), kFileBytes);
    toolkit::ScriptedToolkit tk;
    toolkit::RecordingTextVar info;
    toolkit::RecordingFrame frame{&info};
    PathsRecord paths{{"out", "/old/prints"}};
    std::vector<fs::path> asked;
    JobContext ctx{.tk = tk,
                   .info = info,
                   .info_frame = frame,
                   .root = nullptr,
                   .paths = paths,
                   .paths_file = {},
                   .log = {},
                   .memory_available = {},
                   .stream_to = {},
                   .compression = TiffCompression::None,
                   .free_space = [&](const fs::path& folder) -> std::optional<std::uint64_t> {
                       asked.push_back(folder);
                       // One byte short, then exactly the file's size.
                       return folder == full.path() ? kFileBytes - 1 : kFileBytes;
                   }};
    tk.paths = {full.text("a.tif"), roomy.text("b.tif")};
    const DeliveryTexts texts{.save_title = "Save white", .what = "white image", .saving = "Saving...",
                              .saved_log = {}, .saved_status = {}};
    const WhiteRows source;
    EXPECT_EQ(deliver_image(source, 300, 300, ctx, texts), roomy.text("b.tif"));

    EXPECT_EQ(tk.of_kind(Kind::SaveFile).size(), 2u);
    const auto errors = tk.of_kind(Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_EQ(errors[0].text, "The white image was not saved: the TIFF needs 3000270 bytes, \"" + full.text() +
                                  "\" has 3000269 bytes free");
    EXPECT_EQ(asked, (std::vector<fs::path>{full.path(), roomy.path()}));
    // Nothing was written where there was no room, nor a status shown.
    EXPECT_EQ(testing::entries_in(full.path()), 0u);
    EXPECT_EQ(info.history, (std::vector<std::string>{"Job completed.", "Saving..."}));
    EXPECT_EQ(fs::file_size(roomy.path() / "b.tif"), kFileBytes);
    EXPECT_EQ(path_value(paths, "out"), roomy.text());
}

}  // namespace
}  // namespace lenvra
