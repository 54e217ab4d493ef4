// libtiff plumbing shared by the TIFF reader and writer (internal to this
// folder): per-file message handlers that collect libtiff's errors instead of
// printing them, and an owning handle.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <tiffio.h>

namespace lenvra {
class AtomicFile;
}

namespace lenvra::codec {

// What libtiff reported while one file was open. The first error is kept
// (later ones are usually consequences of it); warnings are dropped.
struct TiffMessages {
    std::string error;
    // The error text, or `fallback` when libtiff said nothing.
    std::string reason(const std::string& fallback) const { return error.empty() ? fallback : error; }
};

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// TIFFOpen with handlers that store errors in `messages` (which must outlive
// the handle) and keep libtiff from writing to stderr. Returns null when the
// file cannot be opened; the reason is then in messages.error.
TiffPtr open_tiff(const std::filesystem::path& path, const char* mode, TiffMessages& messages);

// The same for writing through `file`'s descriptor ("w" or "w8"), which
// stays open and owned by `file`: close the handle, then commit the file.
TiffPtr open_tiff(AtomicFile& file, const char* mode, TiffMessages& messages);

}  // namespace lenvra::codec
