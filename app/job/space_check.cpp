#include "job/space_check.h"

#include <string>
#include <system_error>
#include <utility>

#include "files/quoted_text.h"
#include "image/checked_size.h"
#include "platform/memory.h"

namespace lenvra {

namespace {

// The folder a file is written in, as an absolute path without a trailing
// separator.
std::filesystem::path folder_of_file(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::path whole = std::filesystem::absolute(folder, ec);
    if (ec) return folder;
    whole = whole.lexically_normal();
    if (!whole.has_filename() && whole.has_relative_path()) whole = whole.parent_path();
    return whole;
}

// A byte count as memory_text writes it, below 1 kB in bytes ("0 kB" would
// hide the few bytes left).
std::string bytes_text(std::uint64_t bytes) {
    return bytes < 1000 ? std::to_string(bytes) + " bytes" : platform::memory_text(bytes);
}

// The two counts, both in bytes where they would read alike ("1 MB" against
// "1 MB" says nothing).
std::pair<std::string, std::string> size_texts(std::uint64_t need, std::uint64_t have) {
    std::string a = bytes_text(need), b = bytes_text(have);
    if (a == b) {
        a = std::to_string(need) + " bytes";
        b = std::to_string(have) + " bytes";
    }
    return {a, b};
}

}  // namespace

std::optional<std::string> space_refusal(const std::filesystem::path& file, const PlannedTiff& tiff,
                                         const FreeSpaceQuery& free_space) {
    const std::filesystem::path folder = folder_of_file(file);
    const std::optional<std::uint64_t> free = free_space(folder);
    if (!free) return std::nullopt;
    const std::uint64_t bytes = saturating_add({tiff_file_bytes(tiff.width, tiff.height, tiff.mode), tiff.metadata_bytes});
    if (tiff.compression == TiffCompression::None) {
        if (bytes <= *free) return std::nullopt;
        const auto [need, have] = size_texts(bytes, *free);
        return "the TIFF needs " + need + ", " + quote_path(folder) + " has " + have + " free";
    }
    if (bytes <= saturating_mul({kMostCompression, *free})) return std::nullopt;
    const auto [need, have] = size_texts(bytes, *free);
    return "the TIFF needs " + need + " before compression, more than " + std::to_string(kMostCompression) +
           " times the " + have + " free in " + quote_path(folder);
}

}  // namespace lenvra
