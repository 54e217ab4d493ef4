/*
 * Builds the text that the job loop logs for a failure, and shows the last error box before a
 * program ends. The trace starts with the stage and then follows the chain of nested exceptions,
 * one line for each.
 */
#include "desktop_common/failure_trace.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace lenvra::desktop {

namespace {

std::string type_name(const std::type_info& type) {
#if defined(__GNUG__)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name) {
        // A failure rethrown with std::throw_with_nested is the library's
        // wrapper around the thrown type: show the thrown type.
        std::string text = name.get();
        const std::string wrapper = "std::_Nested_exception<";
        // For example, "std::_Nested_exception<lenvra::JobRefused>" becomes "lenvra::JobRefused".
        if (text.rfind(wrapper, 0) == 0 && text.back() == '>')
            text = text.substr(wrapper.size(), text.size() - wrapper.size() - 1);
        return text;
    }
#endif
    return type.name();
}

void add_chain(std::string& out, const std::exception& e, int depth) {
    out += "\n  ";
    if (depth > 0) out += "caused by ";
    // typeid on a reference gives the type that was thrown, not std::exception.
    out += type_name(typeid(e)) + ": " + e.what();
    try {
        // Returns without throwing when nothing is nested, which ends the recursion.
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        add_chain(out, inner, depth + 1);
    } catch (...) {
        // Something that is no std::exception has neither a text nor a chain to follow, so the
        // trace stops here.
        out += "\n  caused by a failure of unknown type";
    }
}

}  // namespace

std::string failure_trace(const std::exception& e, const std::string& stage) {
    std::string out = "Trace of the failure in the job loop, stage \"" + stage + "\":";
    add_chain(out, e, 0);
    return out;
}

void tell_before_ending(toolkit::Toolkit& tk, const std::string& message) {
    try {
        // Called from the loop's own catch blocks, where a new exception would escape the loop.
        tk.show_error("Error", message, nullptr);
    } catch (...) {
    }
}

}  // namespace lenvra::desktop
