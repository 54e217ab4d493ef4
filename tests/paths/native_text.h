// Expectations written with "/" and "\n", as the program writes them on the
// platform the test runs on: on Windows a normal path separates its steps
// with "\" and text files end their lines with CR LF.
#pragma once

#include <string>

#include "files/text_lines.h"

namespace lenvra::testing {

inline std::string native_separators(std::string text) {
#ifdef _WIN32
    for (char& c : text)
        if (c == '/') c = '\\';
#endif
    return text;
}

inline std::string native_lines(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += native_line_end;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace lenvra::testing
