/*
 * Runs the save dialog in a loop that returns only on an empty name or after a write that did not
 * throw. A chosen name passes the TIFF name check, then the caller's refusal, then the write;
 * failing any of them shows a box and starts the next round with the same dialog settings.
 */
#include "job/save_until_written.h"

#include <exception>
#include <system_error>
#include <utility>

#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "image/codecs.h"

namespace lenvra {

toolkit::FileDialog tiff_save_dialog(const void* parent, std::string title, std::string initialdir) {
    toolkit::FileDialog dialog;
    dialog.parent = parent;
    dialog.initialdir = std::move(initialdir);
    dialog.title = std::move(title);
    dialog.filetypes = {{"tif files", ".tif"}};
    dialog.defaultextension = ".tif";
    return dialog;
}

std::string save_until_written(toolkit::Toolkit& tk, const toolkit::FileDialog& dialog, const std::string& what,
                               const std::function<void(const std::filesystem::path&)>& write,
                               const SaveRefusal& refusal) {
    for (;;) {
        const std::string name = tk.save_file(dialog);
        if (name.empty()) return name;
        const std::filesystem::path path = utf8_path(name);
        if (!can_save_as(path)) {
            tk.show_error("Error",
                          "The " + what + " can only be saved as a TIFF file (\".tif\"), not as " +
                              quote_text(name, kQuotedPathChars),
                          dialog.parent);
            continue;
        }
        // An empty refusal is tested for first, because calling an empty std::function throws
        // std::bad_function_call.
        if (const std::optional<std::string> reason = refusal ? refusal(path) : std::nullopt) {
            tk.show_error("Error", "The " + what + " was not saved: " + *reason, dialog.parent);
            continue;
        }
        // Just the write is guarded: an exception from the dialog or from refusal leaves the
        // function instead of opening the dialog again.
        try {
            write(path);
            return name;
        } catch (const std::exception& e) {
            // The writer's message names the file and the reason.
            tk.show_error("Error", "The " + what + " was not saved: " + e.what(), dialog.parent);
        }
    }
}

std::string shown_path(const std::string& name) {
    std::error_code ec;
    // The error_code form reports failure through ec, so the name is then shown as it was given.
    const std::filesystem::path whole = std::filesystem::absolute(utf8_path(name), ec);
    return ec ? name : path_text(whole);
}

}  // namespace lenvra
