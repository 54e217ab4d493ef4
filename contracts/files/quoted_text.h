// Outside text in messages: values read from files, file names, arguments.
//
// Such text may hold anything: a NUL that would cut the message, escape
// sequences that a terminal would obey, a megabyte on one line. Messages
// quote it through these functions, which keep ordinary text as it is.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lenvra {

// Values are cut after this many characters.
inline constexpr std::size_t kQuotedTextChars = 60;
// Paths are cut only past any real path's length.
inline constexpr std::size_t kQuotedPathChars = 1024;

// `text` in double quotes: control characters escaped ("\n", "\r", "\t",
// "\x1b", C1 controls as "\u0085"), bytes that are not UTF-8 as "\xff", and
// a text longer than `max_chars` characters cut to its first `max_chars`
// followed by "…". Quotes and backslashes stay as they are (a Windows path
// reads as typed).
//   "sepia" -> "\"sepia\""    "a\0b" -> "\"a\\x00b\""
std::string quote_text(std::string_view text, std::size_t max_chars = kQuotedTextChars);

// The path's UTF-8 text, quoted as above with kQuotedPathChars.
std::string quote_path(const std::filesystem::path& path);

// The failure of writing `path`, as every writer reports it:
// std::runtime_error("cannot write \"<path>\": <reason>").
std::runtime_error cannot_write(const std::filesystem::path& path, const std::string& reason);

// The length in bytes of the UTF-8 character that starts at `text[at]`, or 0
// when the bytes there are no UTF-8 (a stray continuation byte, an overlong
// form, a surrogate, a value past U+10FFFF, a cut sequence).
std::size_t utf8_char_length(std::string_view text, std::size_t at);

}  // namespace lenvra
