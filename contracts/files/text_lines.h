// Line-oriented text files (job files, the paths file): splitting into
// lines, trimming, and the line end the program writes.
#pragma once

#include <string_view>
#include <vector>

namespace lenvra {

// The platform's line end, as text files are written.
#ifdef _WIN32
inline constexpr std::string_view native_line_end = "\r\n";
#else
inline constexpr std::string_view native_line_end = "\n";
#endif

struct TextLine {
    std::string_view text;  // without its line end
    bool ended;             // false only for a last line without a line end
};

// The lines of `text`: LF, CR LF and CR each end a line. A text that ends
// with a line end has no empty last line.
//   "a\r\nb\rc" -> "a", "b", "c" (not ended)
std::vector<TextLine> text_lines(std::string_view text);

// `s` without leading and trailing blanks (space, tab, CR, LF, FF, VT).
std::string_view trim_blanks(std::string_view s);

}  // namespace lenvra
