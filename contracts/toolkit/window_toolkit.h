// The window side of the toolkit contract: the main window, frames and the
// widgets of the job form and the status area, text and true/false variables,
// nested waits, and the preview screen of a finished image.
//
// Placement works like a packer. Each widget takes a parcel at one side of
// the space its parent still has free, in the order the widgets are placed:
// widgets placed at the top stack downward, widgets placed at the bottom stack
// upward, left and right likewise. A parcel spans the free space across its
// side; the widget is stretched within it along `fill`, or sits at `anchor`.
// `expand` gives the parcel a share of the room nobody asked for. Padding is
// added on both sides of the widget.
//
//   make_frame(root, {Side::Top})      +-----------------+
//   make_frame(root, {Side::Bottom})   | first top       |
//   make_frame(root, {Side::Bottom})   |                 |
//                                      | second bottom   |
//                                      | first bottom    |
//                                      +-----------------+
//
// Tab moves the keyboard focus through a window's entries, radio buttons and
// buttons in the order the window reads: top to bottom and left to right as
// the widgets appear, whatever the order they were made in.
//
// Widget handles are shared pointers held by the caller; the widget itself
// belongs to its parent and lives until it, or an ancestor, is destroyed (or
// its window is closed). A handle outlives its widget safely: exists() turns
// false, destroy() does nothing, handle() gives nullptr.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "image/image.h"
#include "toolkit/preview_screen.h"
#include "toolkit/toolkit.h"

namespace lenvra::toolkit {

enum class Side { Top, Bottom, Left, Right };
enum class Fill { None, X, Y, Both };
enum class Anchor { Center, West };

struct Placement {
    Side side = Side::Top;
    Fill fill = Fill::None;
    bool expand = false;
    int padx = 0;  // pixels left and right of the widget
    int pady = 0;  // pixels above and below it
    Anchor anchor = Anchor::Center;
};

struct Font {
    std::string family;  // empty: the toolkit's default font
    int points = 0;      // 0: the default size
};

struct LabelOptions {
    std::string text;              // shown when no variable is bound
    std::shared_ptr<TextVar> var;  // bound: the label shows the variable and follows it
    Font font;
    int width_chars = 0;           // width in average characters; 0: as wide as the text
    Anchor anchor = Anchor::Center;  // of the text within the label
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

class Widget {
public:
    virtual ~Widget() = default;
    // Destroys the widget and everything in it; a second call does nothing.
    virtual void destroy() = 0;
    virtual bool exists() const = 0;
    // Opaque handle for the `parent` of dialogs and boxes; nullptr once gone.
    virtual const void* handle() const = 0;
    // Gives the widget the keyboard focus, at once or when its window next
    // becomes active.
    virtual void take_focus() = 0;
};

// The main window or a frame: something widgets are placed in.
class Container : public Widget, public Frame {
public:
    // Processes all pending events and redraws now (input included).
    virtual void update() = 0;
};

class Window : public Container {
public:
    virtual void set_opacity(double opacity) = 0;  // 0 invisible, 1.0 opaque
    virtual void raise() = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_icon(const Image& rgba) = 0;
    virtual ScreenSize screen_size() const = 0;
    virtual void show() = 0;
    // "WxH+X+Y": the size of the window's inside and the place of its frame.
    // Throws std::invalid_argument for any other text.
    virtual void set_geometry(const std::string& geometry) = 0;
};

// A true/false variable (the end-of-job choice); no widget shows it.
class BoolVar {
public:
    explicit BoolVar(bool value = false) : value_(value) {}
    bool get() const { return value_; }
    void set(bool value) { value_ = value; }

private:
    bool value_;
};

class WindowToolkit : public Toolkit {
public:
    // The program's one main window, not yet shown.
    virtual std::shared_ptr<Window> create_main_window() = 0;

    // Text variables that widgets can be bound to. Widgets of this toolkit
    // bind only variables made here.
    virtual std::shared_ptr<TextVar> make_text_var(const std::string& value = "") = 0;

    virtual std::shared_ptr<Container> make_frame(Container& parent, const Placement& at) = 0;
    virtual std::shared_ptr<Widget> make_label(Container& parent, const LabelOptions& options,
                                               const Placement& at) = 0;
    // A frame whose contents scroll up and down when it is given less height
    // than they ask for (a small screen); it asks for their whole height.
    virtual std::shared_ptr<Container> make_scroll_frame(Container& parent, const Placement& at) = 0;
    // A one-line entry showing the variable; typing sets it. Return (or
    // Enter) in it runs `on_return`, when there is one.
    virtual std::shared_ptr<Widget> make_entry(Container& parent, std::shared_ptr<TextVar> var,
                                               const Placement& at,
                                               std::function<void()> on_return = {}) = 0;
    // A radio button of the group that shares `var`: it shows as selected
    // while the variable equals `value` (so none is when no button has the
    // variable's value); choosing it sets the variable to `value`.
    virtual std::shared_ptr<Widget> make_radio_button(Container& parent, const std::string& label,
                                                      const std::string& value,
                                                      std::shared_ptr<TextVar> var,
                                                      const Placement& at) = 0;
    virtual std::shared_ptr<Widget> make_button(Container& parent, const std::string& label,
                                                std::function<void()> on_click,
                                                const Placement& at) = 0;

    // Handles events until `widget` is destroyed (a nested event loop);
    // returns at once when it is already gone.
    virtual void wait_destroyed(const Widget& widget) = 0;

    // The preview screen (preview_screen.h), modal over `parent` (a handle,
    // or nullptr), until Save or Cancel; closing its window is Cancel.
    virtual PreviewAnswer show_preview(const void* parent, const PreviewScreen& screen) = 0;
};

}  // namespace lenvra::toolkit
