// libtiff plumbing shared by the TIFF reader and writer (internal to this
// folder): per-file message handlers that collect libtiff's errors instead of
// printing them, and an owning handle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <tiffio.h>

namespace lenvra::codec {

// What libtiff reported while one file was open. The first error is kept
// (later ones are usually consequences of it). Warnings are dropped unless
// `keep_warnings` is set: while pixels are decoded, a warning reports
// corrupt data (a JPEG-compressed strip's bad code, a PackBits run that
// overruns its row), and the reader treats it as an error.
struct TiffMessages {
    std::string error;
    std::string warning;  // the first warning while keep_warnings was set
    bool keep_warnings = false;
    // The error text, or `fallback` when libtiff said nothing.
    std::string reason(const std::string& fallback) const { return error.empty() ? fallback : error; }
};

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// TIFFOpen with handlers that store errors in `messages` (which must outlive
// the handle) and keep libtiff from writing to stderr. Returns null when the
// file cannot be opened; the reason is then in messages.error. A
// `max_allocation` other than 0 makes libtiff refuse any single allocation
// larger than that many bytes.
TiffPtr open_tiff(const std::filesystem::path& path, const char* mode, TiffMessages& messages,
                  std::uint64_t max_allocation = 0);

}  // namespace lenvra::codec
