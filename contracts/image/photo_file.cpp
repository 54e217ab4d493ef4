/*
 * Chooses the decoder by the file's first bytes, not by its name.
 */
#include "image/photo_file.h"

#include <cstdint>
#include <fstream>

#include "image/codec_support.h"
#include "image/exif_orientation.h"
#include "image/heic_read.h"

namespace lenvra {

Image open_photo(const std::filesystem::path& path, const ReadLimits& limits) {
    // Comes before the stream opens the path, since opening a named pipe waits for a writer.
    codec::check_input_file(path);
    std::uint8_t head[12] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (looks_like_heif(head, static_cast<std::size_t>(in.gcount()))) return read_heif(path, limits);
    return upright(open_image(path, limits), jpeg_exif_orientation(path));
}

}  // namespace lenvra
