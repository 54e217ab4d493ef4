// The window-toolkit contract: everything that touches a user goes through
// this interface, so the job loop, the form and the pattern job run under
// tests with a scripted stand-in (scripted_toolkit.h), in the command-line
// program with a headless one, and in the desktop program with Qt
// (toolkit/qt/qt_toolkit.h). The main window, frames, widgets and nested
// waits are in window_toolkit.h; the plain rules the adapters share are in
// toolkit_rules.h.
//
// All calls come from the program's one thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lenvra::toolkit {

enum class Icon { None, Error, Info, Warning, Question };
// The answer of a yes/no question.
enum class Answer { Yes, No };

struct FileType {
    std::string description;  // "tif files"
    std::string pattern;      // ".tif"
};

// Options of the open, save and choose-folder dialogs. `parent` is an opaque
// widget of the toolkit or nullptr for the toolkit's default window.
struct FileDialog {
    const void* parent = nullptr;
    std::string initialdir;
    std::string title;
    std::vector<FileType> filetypes;
    std::string defaultextension;  // save dialog only: added to a name without one
};

// A text variable bound to labels and entries (the status text, for one).
class TextVar {
public:
    virtual ~TextVar() = default;
    virtual std::string get() const = 0;
    virtual void set(const std::string& text) = 0;
};

// A frame that can be redrawn at once while the program computes.
class Frame {
public:
    virtual ~Frame() = default;
    // Redraws the frame's pending changes now, without handling input.
    virtual void redraw_now() = 0;
};

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Modal message boxes. parent nullptr: the toolkit's default window; they
    // work while the main window is invisible.
    virtual void show_error(const std::string& title, const std::string& text,
                            const void* parent = nullptr) = 0;
    virtual void show_info(const std::string& title, const std::string& text, Icon icon,
                           const void* parent = nullptr) = 0;
    // Yes/no question; true for Yes. `preselected` is the answer Return
    // gives: No for a question whose Yes loses work.
    virtual bool ask_yes_no(const std::string& title, const std::string& text, Icon icon,
                            const void* parent = nullptr, Answer preselected = Answer::Yes) = 0;

    // Modal file dialogs; the chosen path, empty text when cancelled.
    virtual std::string open_file(const FileDialog& options) = 0;
    virtual std::string save_file(const FileDialog& options) = 0;
    virtual std::string choose_folder(const FileDialog& options) = 0;
};

}  // namespace lenvra::toolkit
