// The toolkit's plain rules and the scripted stand-in that the other tests
// rely on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "toolkit/scripted_toolkit.h"
#include "toolkit/toolkit_rules.h"

namespace lenvra::toolkit {
namespace {

TEST(Geometry, TextAndBack) {
    EXPECT_EQ(geometry_text({300, 500, 810, 290}), "300x500+810+290");
    // The plus sign is a fixed separator and the number keeps its own sign, so an offset of -25
    // reads "+-25".
    EXPECT_EQ(geometry_text({300, 500, -25, 0}), "300x500+-25+0");
    EXPECT_EQ(parse_geometry("300x450+362+0"), (WindowGeometry{300, 450, 362, 0}));
    EXPECT_EQ(parse_geometry("300x500+-25+-150"), (WindowGeometry{300, 500, -25, -150}));
    // The whole text must match, with four numbers, a small x and a width and height above zero.
    // Offsets may be negative, sizes may not.
    for (const char* bad : {"", "300x500", "300x500+1", "300x500+1+2+3", "300X500+1+2",
                            "0x500+1+2", "-3x500+1+2", "300x500+1+2 ", "ax500+1+2"})
        EXPECT_FALSE(parse_geometry(bad)) << bad;
}

TEST(SaveDialog, DefaultExtensionOnlyForNamesWithoutOne) {
    // Any extension already there is kept, even .png. Only the last part of the path counts, after
    // either kind of slash, so the dot in "p.d" is no extension, nor is the leading dot of
    // ".hidden". An empty name, as from a cancelled dialog, stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/a", "/p/a.tif"},
        {"/p/a.tif", "/p/a.tif"},
        {"/p/a.tiff", "/p/a.tiff"},
        {"/p/a.png", "/p/a.png"},
        {"/p.d/a", "/p.d/a.tif"},
        {"C:\\p.d\\a", "C:\\p.d\\a.tif"},
        {"/p/.hidden", "/p/.hidden.tif"},
        {"", ""},
    };
    for (const auto& [chosen, expected] : cases) {
        EXPECT_EQ(add_default_extension(chosen, ".tif"), expected) << chosen;
        // The extension may be given with or without its dot.
        EXPECT_EQ(add_default_extension(chosen, "tif"), expected) << chosen;
    }
    EXPECT_EQ(add_default_extension("/p/a", ""), "/p/a");
}

TEST(FileDialog, FilterText) {
    EXPECT_EQ(file_filter_text({{"text files", ".txt"}}), "text files (*.txt)");
    // An extension gets a star in front, a lone "*" is taken as it is, and ";;" separates the
    // filters.
    EXPECT_EQ(file_filter_text({{"tif files", ".tif"}, {"all files", "*"}}),
              "tif files (*.tif);;all files (*)");
    EXPECT_EQ(file_filter_text({}), "");
}

TEST(ScriptedToolkit, WaitWithoutActionsFailsInsteadOfHanging) {
    ScriptedToolkit tk;
    auto root = tk.create_main_window();
    auto frame = tk.make_frame(*root, {});
    // The frame still exists and no action is queued, so nothing could ever end this wait.
    EXPECT_THROW(tk.wait_destroyed(*frame), std::logic_error);
    frame->destroy();
    // Destroying a second time has no effect.
    frame->destroy();
    EXPECT_FALSE(frame->exists());
    EXPECT_EQ(frame->handle(), nullptr);
    tk.wait_destroyed(*frame);  // gone: returns at once
    EXPECT_THROW(tk.make_frame(*frame, {}), std::logic_error);
}

TEST(ScriptedToolkit, DestroyingAFrameTakesItsContentsAlong) {
    ScriptedToolkit tk;
    auto root = tk.create_main_window();
    auto frame = tk.make_frame(*root, {});
    auto button = tk.make_button(*frame, "Quit", [] {}, {});
    frame->destroy();
    // The test still holds the button object, but the widget behind it is gone.
    EXPECT_FALSE(button->exists());
    EXPECT_TRUE(tk.find_all(ScriptedToolkit::WidgetKind::Button).empty());
    // find insists on a match and throws, whereas find_all gives an empty list.
    EXPECT_THROW(tk.find(ScriptedToolkit::WidgetKind::Button, "Quit"), std::logic_error);
}

TEST(ScriptedToolkit, VisualOrderStacksBottomAndRightWidgetsInward) {
    ScriptedToolkit tk;
    auto root = tk.create_main_window();
    // The returned objects are dropped at once, yet the buttons stay, because the window's tree
    // keeps them.
    tk.make_button(*root, "top 1", {}, {Side::Top});
    tk.make_button(*root, "bottom 1", {}, {Side::Bottom});
    tk.make_button(*root, "top 2", {}, {Side::Top});
    tk.make_button(*root, "bottom 2", {}, {Side::Bottom});
    std::vector<std::string> order;
    for (const auto* n : ScriptedToolkit::in_visual_order(*tk.main_window())) order.push_back(n->text);
    // Bottom widgets stack upwards from the edge, so the one added first is the lowest.
    EXPECT_EQ(order, (std::vector<std::string>{"top 1", "top 2", "bottom 2", "bottom 1"}));
}

TEST(ScriptedToolkit, ClosingTheWindowEndsAWaitOnAnyOfItsWidgets) {
    ScriptedToolkit tk;
    auto root = tk.create_main_window();
    auto frame = tk.make_frame(*root, {});
    // Only queued here: the window closes during the wait below, which uses up the action.
    tk.close_window();
    tk.wait_destroyed(*frame);
    EXPECT_FALSE(root->exists());
    EXPECT_TRUE(tk.actions.empty());
}

}  // namespace
}  // namespace lenvra::toolkit
