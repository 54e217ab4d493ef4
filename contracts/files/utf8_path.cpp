/*
 * Converts between std::string and the char8_t strings that std::filesystem takes as UTF-8,
 * without validating the bytes itself.
 */
#include "files/utf8_path.h"

namespace lenvra {

std::filesystem::path utf8_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace lenvra
