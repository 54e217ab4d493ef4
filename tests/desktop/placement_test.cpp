// Where the main window goes, the window's first set-up, the icon, the
// platform's data folder and the failure trace: plain functions from tables.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "desktop_common/failure_trace.h"
#include "desktop_common/icon.h"
#include "desktop_common/startup.h"
#include "desktop_common/window_placement.h"
#include "job/job_refused.h"
#include "platform/platform.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::desktop {
namespace {

using toolkit::geometry_text;
using toolkit::ScreenSize;

// One screen with the two placements expected on it: start is the geometry set_root gives at
// first, pass the one root_resize gives for each pass of the job loop.
struct PlacementCase {
    ScreenSize screen;
    const char* start;
    const char* pass;
};

TEST(WindowPlacement, ScreensGiveTheGeometries) {
    // The start geometry is centred without limits: (1920 - 300) / 2 = 810 and (1080 - 500) / 2 =
    // 290. A pass sits 100 higher, at 190, but never above 0, and its height is at most the
    // screen's less 150: 600 gives 450. The odd width 1365 leaves 532.5, which becomes 532.
    const PlacementCase cases[] = {
        {{1920, 1080}, "300x500+810+290", "300x500+810+190"},
        {{1024, 600}, "300x500+362+50", "300x450+362+0"},
        {{1365, 768}, "300x500+532+134", "300x500+532+34"},
        {{1366, 768}, "300x500+533+134", "300x500+533+34"},
        // Narrower than the window: as wide as the screen, at its left edge.
        {{250, 900}, "300x500+-25+200", "250x500+0+100"},
        // Barely taller than 150: the height is what is left, at the top.
        {{800, 200}, "300x500+250+-150", "300x50+250+0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
        EXPECT_EQ(geometry_text(start_geometry(c.screen, 300, 500)), c.start);
        EXPECT_EQ(geometry_text(pass_geometry(c.screen, 300, 500)), c.pass);
    }
}

// Checks that the two calls use the geometries of the table above, in this order, on the scripted
// toolkit's 1920x1080 screen.
TEST(WindowPlacement, SetRootAndRootResizePlaceTheWindow) {
    toolkit::ScriptedToolkit tk;
    auto root = tk.create_main_window();
    set_root(*root, 300, 500);
    const auto& w = *tk.main_window();
    EXPECT_EQ(w.title, "Lenvra");
    EXPECT_EQ(w.raises, 1);
    EXPECT_TRUE(w.shown);
    EXPECT_EQ(w.icon_width, 100);
    EXPECT_EQ(w.icon_height, 100);
    EXPECT_EQ(w.icon_mode, Mode::RGBA);
    root_resize(*root, 300, 500);
    EXPECT_EQ(w.geometries, (std::vector<std::string>{"300x500+810+290", "300x500+810+190"}));
    // root_resize lets pending events and redraws through.
    EXPECT_EQ(tk.of_kind(toolkit::ScriptedToolkit::Kind::Update).size(), 1u);
}

TEST(Icon, IsARoundLensOverALineGrating) {
    const Image icon = get_icon_32();
    ASSERT_EQ(icon.width(), 100);
    ASSERT_EQ(icon.height(), 100);
    ASSERT_EQ(icon.mode(), Mode::RGBA);
    // Transparent corners, an opaque middle.
    EXPECT_EQ(icon.at(0, 0, 3), 0);
    EXPECT_EQ(icon.at(99, 99, 3), 0);
    EXPECT_EQ(icon.at(50, 50, 3), 255);
    // Along the middle row, dark lines every 10 pixels between light ones.
    int dark_runs = 0;
    bool in_dark = false;
    for (int x = 10; x < 90; ++x) {
        const bool dark = icon.at(x, 50, 0) < 60;
        // Counts each change from light to dark, so the thickness of a line does not matter. The
        // 80 columns from 10 to 89 with a line every 10 give 8. Starting with in_dark false also
        // counts a line that is already dark at x = 10.
        if (dark && !in_dark) ++dark_runs;
        in_dark = dark;
    }
    EXPECT_EQ(dark_runs, 8);
}

// Half transparent, half opaque orange: a colour resampled together with the
// transparent black beside it would darken along the edge.
TEST(ScaledIcon, EdgesKeepTheirColourAndTheSurroundStaysClear) {
    Image half(100, 100, Mode::RGBA, Color::rgb(0, 0, 0, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x)
            for (int c = 0; c < 4; ++c) half.at(x, y, c) = Color::rgb(250, 140, 20).v[c];
    // Two sizes smaller than the source and one larger, so both directions of resampling are
    // covered.
    for (int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        const Image scaled = scaled_icon(half, size);
        ASSERT_EQ(scaled.width(), size);
        ASSERT_EQ(scaled.height(), size);
        ASSERT_EQ(scaled.mode(), Mode::RGBA);
        int edge_pixels = 0;
        for (int x = 0; x < size; ++x) {
            const int alpha = scaled.at(x, size / 2, 3);
            // Three pixels on either side of the middle are left free for the blend. At size 16,
            // columns 0 to 4 must be clear and 11 to 15 opaque, while 5 to 10 may be anything
            // between.
            if (x < size / 2 - 3) {
                EXPECT_EQ(alpha, 0) << x;
            }
            if (x >= size / 2 + 3) {
                EXPECT_EQ(alpha, 255) << x;
            }
            // Full and empty pixels are covered by the checks above. The skip also keeps zero out
            // of the division below.
            if (alpha == 0 || alpha == 255) continue;
            ++edge_pixels;
            // A partly covered pixel is the same orange, only less opaque
            // (within the rounding of 8-bit colours weighted by alpha).
            const double slack = 3.0 + 255.0 / alpha;
            // The fainter the pixel, the wider the tolerance: alpha 51 allows 3 + 5 = 8 either
            // way, alpha 5 allows 54.
            EXPECT_NEAR(scaled.at(x, size / 2, 0), 250, slack) << x << " alpha " << alpha;
            EXPECT_NEAR(scaled.at(x, size / 2, 1), 140, slack) << x << " alpha " << alpha;
            EXPECT_NEAR(scaled.at(x, size / 2, 2), 20, slack) << x << " alpha " << alpha;
        }
        // Without a blended pixel the colour checks above would have passed without testing
        // anything.
        EXPECT_GT(edge_pixels, 0);
    }
    // At its own size the icon comes back equal, pixel for pixel. An image without an alpha
    // channel is refused.
    EXPECT_EQ(scaled_icon(half, 100), half);
    EXPECT_THROW(scaled_icon(Image(100, 100, Mode::RGB), 32), std::invalid_argument);
}

using Env = std::map<std::string, std::string>;
// The map is captured by copy, because callers pass temporaries that are gone before the function
// is called. A missing name gives nullopt while an empty value gives "", so the two cases stay
// distinct.
platform::Environment env_of(const Env& values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        const auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

// tag is a platform tag of at most five characters, as platform_tag cuts it, hence "Windo".
struct FolderCase {
    const char* tag;
    Env env;
    const char* expected;
};

TEST(UserData, FolderOfEachPlatform) {
    const FolderCase cases[] = {
        {"Windo", {{"APPDATA", "/appdata"}, {"HOME", "/home/u"}}, "/appdata/Orvanta/Lenvra"},
        {"macOS", {{"HOME", "/Users/u"}}, "/Users/u/Library/Application Support/Orvanta/Lenvra"},
        {"Linux", {{"HOME", "/home/u"}}, "/home/u/.local/share/Orvanta/Lenvra"},
#ifndef _WIN32  // "/xdg" is no absolute path on Windows, where it needs a drive
        {"Linux", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/xdg"}}, "/xdg/Orvanta/Lenvra"},
#endif
        {"Linux", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "rel"}}, "/home/u/.local/share/Orvanta/Lenvra"},
        {"Linux", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}}, "/home/u/.local/share/Orvanta/Lenvra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(user_data_folder(c.tag, env_of(c.env)), std::filesystem::path(c.expected));
    }
}

TEST(UserData, NoHomeIsAClearError) {
    try {
        user_data_folder("Linux", env_of({}));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("HOME"), std::string::npos);
    }
    // HOME is no substitute for a missing APPDATA.
    EXPECT_THROW(user_data_folder("Windo", env_of({{"HOME", "/h"}})), std::runtime_error);
}

TEST(Platform, TagIsTheFirstFiveCharacters) {
    EXPECT_EQ(platform::platform_tag("Windows 10"), "Windo");
    EXPECT_EQ(platform::platform_tag("macOS 14.2"), "macOS");
    EXPECT_EQ(platform::platform_tag("Linux 6.1.0"), "Linux");
    EXPECT_EQ(platform::platform_tag("SunOS"), "SunOS");
    // A description shorter than five characters is kept whole.
    EXPECT_EQ(platform::platform_tag("BSD"), "BSD");
    EXPECT_TRUE(platform::supported_tag("Windo"));
    EXPECT_TRUE(platform::supported_tag("macOS"));
    EXPECT_TRUE(platform::supported_tag("Linux"));
    // The comparison is exact and case-sensitive. "Darwin" would be cut to "Darwi", so a Mac has
    // to describe itself as macOS to be accepted.
    EXPECT_FALSE(platform::supported_tag("Darwi"));
    EXPECT_FALSE(platform::supported_tag("windo"));
    // This machine's own description gives a supported tag.
    EXPECT_TRUE(platform::supported_tag(platform::platform_tag(platform::platform_description())));
}

TEST(Platform, LocalTimeText) {
    // 2024-03-05 12:00:00 UTC is the 5th of March everywhere on Earth.
    EXPECT_EQ(platform::local_time_text("%d/%m/%Y", 1709640000), "05/03/2024");
}

TEST(FailureTrace, NamesTheStageAndEveryNestedFailure) {
    try {
        try {
            throw JobRefused("Printing density must be at least 161 ppi");
        } catch (...) {
            // Must be called inside the catch block, since it attaches the exception being handled
            // to the new one. The trace then lists the outer failure first and the inner one after
            // "caused by", each with its type, and ends without a line break.
            std::throw_with_nested(std::runtime_error("pattern job failed"));
        }
    } catch (const std::exception& e) {
        EXPECT_EQ(failure_trace(e, "pattern job"),
                  "Trace of the failure in the job loop, stage \"pattern job\":\n"
                  "  std::runtime_error: pattern job failed\n"
                  "  caused by lenvra::JobRefused: Printing density must be at least 161 ppi");
    }
}

}  // namespace
}  // namespace lenvra::desktop
