// The preview step's plain parts: the fitted picture of a print (its size in
// the print's physical aspect, each pixel the mean of the print pixels under
// it), the printed size in words, the typed pitch, and the question before
// an image is dropped.
#include <gtest/gtest.h>

#include "desktop_common/preview_step.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::desktop {
namespace {

using toolkit::PreviewAnswer;
using toolkit::PreviewScreen;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;

TEST(PreviewStep, FittedSizeKeepsThePhysicalAspect) {
    const struct {
        int width, height;
        double xres, yres;
        int room_width, room_height;
        PictureSize expected;
    } cases[] = {
        {2000, 1000, 100, 100, 500, 500, {500, 250}},   // width-bound
        {1000, 2000, 100, 100, 500, 500, {250, 500}},   // height-bound
        {2000, 1000, 200, 100, 500, 500, {500, 500}},   // twice as dense across: a square print
        {300, 200, 100, 100, 900, 900, {900, 600}},     // a small print is enlarged
        {1000, 3, 100, 100, 100, 100, {100, 1}},        // 0.3 rows: at least one
        {1001, 1000, 100, 100, 333, 333, {333, 333}},   // round(333 * 1000 / 1001) = 333
    };
    for (const auto& c : cases) {
        const PictureSize s = fitted_size(c.width, c.height, c.xres, c.yres, c.room_width, c.room_height);
        EXPECT_EQ(s.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(s.height, c.expected.height) << c.width << "x" << c.height;
    }
}

TEST(PreviewStep, EachPicturePixelIsTheMeanOfThePrintPixelsUnderIt) {
    // 6 x 2 grey, to 3 x 1: pairs of columns over both rows.
    Image print(6, 2, Mode::L);
    const std::uint8_t levels[2][6] = {{0, 10, 100, 101, 255, 255}, {20, 30, 100, 102, 0, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) print.row(y)[x] = levels[y][x];
    const Image picture = fitted_print(print, 100, 100, 3, 3);
    ASSERT_EQ(picture.width(), 3);
    ASSERT_EQ(picture.height(), 1);
    EXPECT_EQ(picture.row(0)[0], 15);   // (0 + 10 + 20 + 30) / 4
    EXPECT_EQ(picture.row(0)[1], 101);  // 403 / 4 = 100.75
    EXPECT_EQ(picture.row(0)[2], 128);  // 511 / 4 = 127.75

    // Every channel on its own; an enlarged picture repeats the pixels.
    Image rgb(2, 1, Mode::RGB, Color::rgb(1, 2, 3));
    rgb.row(0)[3] = 200;
    const Image big = fitted_print(rgb, 100, 100, 4, 4);
    ASSERT_EQ(big.width(), 4);
    ASSERT_EQ(big.height(), 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(big.row(y)[0], 1);
        EXPECT_EQ(big.row(y)[3], 1);
        EXPECT_EQ(big.row(y)[5], 3);
        EXPECT_EQ(big.row(y)[6], 200);
        EXPECT_EQ(big.row(y)[9], 200);
        EXPECT_EQ(big.row(y)[10], 2);
    }
}

TEST(PreviewStep, TextsOfTheScreen) {
    EXPECT_EQ(printed_size_text(5664, 4252, 720, 720), "199.81 \u00d7 150.00 mm printed, 5664 \u00d7 4252 pixels at 720.0 \u00d7 720.0 ppi");
    EXPECT_EQ(typed_pitch(" 60.12 "), 60.12);
    EXPECT_EQ(typed_pitch("1"), 1.0);
    for (const char* wrong : {"", "0.99", "abc", "inf", "nan", "-60"})
        EXPECT_THROW(typed_pitch(wrong), std::invalid_argument) << wrong;
}

TEST(PreviewStep, CancelAsksAndSaveDoesNot) {
    const auto cancel = [](const PreviewScreen&) { return PreviewAnswer::Cancel; };
    const auto save = [](const PreviewScreen&) { return PreviewAnswer::Save; };
    const struct {
        std::vector<std::function<PreviewAnswer(const PreviewScreen&)>> previews;
        std::deque<bool> answers;
        bool saved;
        std::size_t questions;
    } cases[] = {
        {{save}, {}, true, 0},
        {{cancel}, {true}, false, 1},
        {{cancel, cancel, save}, {false, false}, true, 2},
    };
    for (const auto& c : cases) {
        ScriptedToolkit tk;
        tk.previews.assign(c.previews.begin(), c.previews.end());
        tk.answers = c.answers;
        PreviewScreen screen;
        screen.title = "Preview";
        EXPECT_EQ(preview_until_decided(tk, nullptr, screen), c.saved);
        EXPECT_EQ(tk.of_kind(Kind::Question).size(), c.questions);
        EXPECT_EQ(tk.of_kind(Kind::Preview).size(), c.previews.size());
    }
}

}  // namespace
}  // namespace lenvra::desktop
