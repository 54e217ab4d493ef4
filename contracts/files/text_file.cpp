#include "files/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "files/atomic_file.h"
#include "files/quoted_text.h"

namespace lenvra {

namespace {

bool valid_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t length = utf8_char_length(s, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string latin1_to_utf8(const std::string& s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string size_text(std::size_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string read_text_file(const std::filesystem::path& path, std::size_t max_bytes) {
    auto fail = [&](const std::string& reason) {
        throw std::runtime_error("cannot read " + quote_path(path) + ": " + reason);
    };
    // Only regular files are opened: a folder opens like a file on some
    // systems and reads as empty, a device may never end (/dev/zero), and
    // opening a pipe waits for a writer.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) fail("it is a folder");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        fail("it is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + quote_path(path) + " for reading: " + std::strerror(errno));
    }
    // One byte past the bound tells a file at the bound from a longer one,
    // whatever size the file claims.
    std::string text(max_bytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) fail("read error");
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > max_bytes) fail("it is larger than " + size_text(max_bytes));
    if (valid_utf8(text)) {
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        return text;
    }
    return latin1_to_utf8(text);
}

void write_file_atomically(const std::filesystem::path& path, const std::string& text) {
    AtomicFile file(path);
    file.write(text.data(), text.size());
    file.commit();
}

}  // namespace lenvra
