// UTF-8 text to Unicode code points (internal to this folder).
#pragma once

#include <string>
#include <string_view>

namespace lenvra {

// Code points of a UTF-8 string. Each ill-formed part (a stray continuation
// byte, a truncated sequence, an overlong form, a surrogate, a value past
// U+10FFFF) becomes one U+FFFD, as Unicode recommends: the longest prefix
// that could have started a valid sequence is replaced as a whole.
std::u32string decode_utf8(std::string_view text);

// The code point that starts at byte `at` of the text (U+FFFD for an
// ill-formed part, as above); moves `at` past it. Needs at < text.size().
char32_t next_code_point(std::string_view text, std::size_t& at);

}  // namespace lenvra
