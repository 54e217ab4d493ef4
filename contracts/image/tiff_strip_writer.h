// Writing a TIFF a band of rows at a time, for images drawn band by band and
// never held whole: 8-bit samples in strips ("L" as min-is-black grey,
// "RGB", "RGBA" as RGB with unassociated alpha, "CMYK" as separated CMYK
// inks, InkSet CMYK), the resolution in pixels per
// inch, uncompressed or with Deflate or LZW strips, BigTIFF when the file
// could pass 4 GiB, with the tags of a TiffMetadata.
//
// The file is written through an AtomicFile and replaces the target only by
// commit(), so a failure (or a writer dropped before commit) never leaves a
// partial file nor destroys an existing one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "image/image.h"
#include "image/tiff_metadata.h"

namespace lenvra {

// Strips hold as many rows as fit in this many bytes, at least one: few
// system calls, yet small enough for readers that decode a strip at a time.
inline constexpr std::size_t kMaxStripBytes = std::size_t{1} << 19;

// The rows of a strip for rows of row_bytes (> 0) in an image `height` (> 0)
// rows high.
int tiff_rows_per_strip(std::size_t row_bytes, int height);

enum class TiffCompression { None, Deflate, Lzw };

// The size in bytes of the uncompressed TIFF the writer makes of a width x
// height image (both > 0) in `mode`, exactly, as libtiff lays it out: the
// header, the strips one after the other, the directory at an even offset
// and its values that do not fit in their entries (BigTIFF when the file
// could pass 4 GiB, with 8-byte strip offsets). Saturates at
// kSaturatedBytes. Without metadata; tiff_metadata_bytes() gives the most
// that a TiffMetadata adds.
std::uint64_t tiff_file_bytes(int width, int height, Mode mode);

// The most bytes `metadata` adds to a file: its values and their directory
// entries (BigTIFF's, the larger), with room for alignment.
std::uint64_t tiff_metadata_bytes(const TiffMetadata& metadata);

// "none", "deflate" or "lzw"; throws std::invalid_argument otherwise.
TiffCompression tiff_compression_from_name(std::string_view name);

class TiffStripWriter {
public:
    // Opens the temporary file and sets the tags, with those of `metadata`
    // that are not empty. Throws std::runtime_error naming `path` (an empty
    // image, a resolution that is not a positive number, a file that cannot
    // be created).
    TiffStripWriter(const std::filesystem::path& path, int width, int height, Mode mode, double xres, double yres,
                    TiffCompression compression = TiffCompression::None, const TiffMetadata& metadata = {});
    ~TiffStripWriter();
    TiffStripWriter(const TiffStripWriter&) = delete;
    TiffStripWriter& operator=(const TiffStripWriter&) = delete;

    // Rows per strip; bands of a multiple of it are written without a copy.
    int rows_per_strip() const;

    // Writes the next `count` rows, row_bytes apart from `rows`: a whole
    // number of strips, or the image's last rows. Compressed strips are made
    // in parallel; the bytes do not depend on the number of threads.
    void write_rows(const std::uint8_t* rows, int count);

    // After the last row: writes the directory and renames the file over the
    // target.
    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace lenvra
