/*
 * Turns arbitrary bytes into quoted text fit for one line of a message, and builds the
 * write-failure error from it. The quoting loop asks the UTF-8 decoder for the length at each
 * position, then copies, escapes or stops, so malformed input still yields valid UTF-8. Paths take
 * the same route with a larger limit.
 */
#include "files/quoted_text.h"

#include <cstdint>
#include <cstdio>

#include "files/utf8_path.h"

namespace lenvra {

// The caller must keep `at` below text.size(), as the first byte is read unchecked.
std::size_t utf8_char_length(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t extra;
    std::uint32_t cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (at + extra >= text.size()) return 0;  // cut short
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(text[at + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts at 3 and gives 3 << 6 | 0x29 = 0xE9.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static const std::uint32_t min_for[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return extra + 1;
}

namespace {

void append_escaped_byte(std::string& out, unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
}

}  // namespace

std::string quote_text(std::string_view text, std::size_t max_chars) {
    std::string out = "\"";
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Tested before the next character is taken, so a text of exactly max_chars gets no
        // ellipsis. An escape counts as one character, however long it prints.
        if (chars == max_chars) {
            out += "\xE2\x80\xA6";  // …
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8_char_length(text, i);
        if (length == 0) {
            append_escaped_byte(out, c);
            // Skipping a single byte lets a valid character right after a bad one still be
            // recognised.
            i += 1;
        } else if (length == 1 && (c < 0x20 || c == 0x7F)) {
            if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else append_escaped_byte(out, c);
            i += 1;
        } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // C1 controls, U+0080 to U+009F: some terminals obey them too.
            char buf[8];
            // After a C2 lead the second byte equals the code point: C2 85 is U+0085.
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
            out += buf;
            i += 2;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
        ++chars;
    }
    return out + "\"";
}

std::string quote_path(const std::filesystem::path& path) { return quote_text(path_text(path), kQuotedPathChars); }

std::runtime_error cannot_write(const std::filesystem::path& path, const std::string& reason) {
    return std::runtime_error("cannot write " + quote_path(path) + ": " + reason);
}

}  // namespace lenvra
