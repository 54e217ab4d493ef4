// The toolkit contract served by Qt 6 Widgets: the desktop program's main
// window, frames laid out by a packer, labels, entries, radio buttons and
// buttons bound to text variables, nested waits, and the modal file dialogs
// and message boxes (native on Windows and macOS), and the preview screen
// (preview_dialog.h).
//
// Tab follows the order the window reads (PackLayout::widgets_in_reading_order,
// frames entered where they stand), set again whenever a widget is placed.
//
// A QApplication must exist before the toolkit is made, and everything runs
// on its thread. Making the toolkit sets the C library's number conventions
// back to "C", which the QApplication had set to the user's, and makes the
// application's font a proportional one (interface_font.h). Let the
// application not quit when its last window closes: the program ends when
// its job loop returns, not from an event loop.
#pragma once

#include <QPointer>
#include <QWidget>
#include <exception>
#include <unordered_map>
#include <vector>

#include "toolkit/window_toolkit.h"

class QEventLoop;

namespace lenvra::toolkit::qt {

class QtToolkit : public WindowToolkit {
public:
    QtToolkit();
    ~QtToolkit() override;

    void show_error(const std::string& title, const std::string& text, const void* parent) override;
    void show_info(const std::string& title, const std::string& text, Icon icon,
                   const void* parent) override;
    bool ask_yes_no(const std::string& title, const std::string& text, Icon icon, const void* parent,
                    Answer preselected = Answer::Yes) override;
    std::string open_file(const FileDialog& options) override;
    std::string save_file(const FileDialog& options) override;
    std::string choose_folder(const FileDialog& options) override;

    std::shared_ptr<Window> create_main_window() override;
    std::shared_ptr<TextVar> make_text_var(const std::string& value) override;
    std::shared_ptr<Container> make_frame(Container& parent, const Placement& at) override;
    std::shared_ptr<Container> make_scroll_frame(Container& parent, const Placement& at) override;
    std::shared_ptr<Widget> make_label(Container& parent, const LabelOptions& options,
                                       const Placement& at) override;
    std::shared_ptr<Widget> make_entry(Container& parent, std::shared_ptr<TextVar> var,
                                       const Placement& at,
                                       std::function<void()> on_return = {}) override;
    std::shared_ptr<Widget> make_radio_button(Container& parent, const std::string& label,
                                              const std::string& value, std::shared_ptr<TextVar> var,
                                              const Placement& at) override;
    std::shared_ptr<Widget> make_button(Container& parent, const std::string& label,
                                        std::function<void()> on_click, const Placement& at) override;
    void wait_destroyed(const Widget& widget) override;
    PreviewAnswer show_preview(const void* parent, const PreviewScreen& screen) override;

    // The Qt widget behind a handle of this toolkit; nullptr when it is gone
    // or not one of ours. For tests that drive the real widgets.
    static QWidget* widget_of(const Widget& widget);

    // Runs a click handler; a failure in it ends the innermost wait and is
    // thrown from there (exceptions must not cross Qt's event delivery).
    void run_handler(const std::function<void()>& handler);
    // Deletes the widgets destroyed so far, unless a handler is running.
    void flush_destroyed();

private:
    QWidget* parent_widget(const void* handle) const;
    void remember(QWidget* widget);
    QWidget* place(Container& parent, QWidget* widget, const Placement& at);

    std::unordered_map<const void*, QPointer<QWidget>> known_;
    std::vector<QEventLoop*> waits_;
    std::exception_ptr handler_failure_;
    int handlers_running_ = 0;
};

}  // namespace lenvra::toolkit::qt
