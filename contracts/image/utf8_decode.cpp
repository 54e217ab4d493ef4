/*
 * Turns UTF-8 bytes into code points one at a time. The whole-string loop and the single-step
 * function share one byte index, which moves on by at least one byte per call, so broken input
 * cannot stall the loop.
 */
#include "image/utf8_decode.h"

namespace lenvra {

char32_t next_code_point(std::string_view text, std::size_t& i) {
    constexpr char32_t kReplacement = 0xFFFD;
    const std::size_t n = text.size();
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // Length and the allowed range of the second byte, which is where
    // overlong forms, surrogates and values past U+10FFFF are excluded.
    int length = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return kReplacement;
    }
    std::size_t k = 1;
    // Each continuation byte adds six bits: E2 82 AC starts with 0x2, grows to 0x82 and ends as
    // 0x20AC.
    for (; k < static_cast<std::size_t>(length) && i + k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) break;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Only accepted bytes are skipped, so the byte that broke a sequence is read again as a
    // possible start: E2 41 gives U+FFFD, then "A".
    i += k;
    return k == static_cast<std::size_t>(length) ? cp : kReplacement;
}

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(next_code_point(text, i));
    return out;
}

}  // namespace lenvra
