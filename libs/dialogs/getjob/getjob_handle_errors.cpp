/*
 * Joins the names into one sentence used for both the error box and the exception, which is thrown
 * only after the box call has returned.
 */
#include "getjob/handle_errors.h"

#include <stdexcept>

namespace lenvra {

void handle_errors(toolkit::Toolkit& tk, const std::vector<std::string>& range_errors) {
    if (range_errors.empty()) return;
    std::string text;
    if (range_errors.size() == 1) {
        text = "Value of " + range_errors.front() + " is out of range";
    } else {
        text = "Values of " + range_errors.front();
        // Starts at 1 because front() already opened the list.
        for (std::size_t i = 1; i < range_errors.size(); ++i) text += ", " + range_errors[i];
        text += " are out of range";
    }
    tk.show_error("Error", text);
    throw std::runtime_error(text);
}

}  // namespace lenvra
