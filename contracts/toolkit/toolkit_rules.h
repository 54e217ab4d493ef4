// Plain rules of the toolkit adapters, kept apart from any widget code so
// they can be checked from tables: the geometry text of a window, the
// extension a save dialog adds, and the filter text of file types.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/toolkit.h"

namespace lenvra::toolkit {

struct WindowGeometry {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool operator==(const WindowGeometry&) const = default;
};

// "%dx%d+%d+%d": {300, 500, 810, 290} -> "300x500+810+290".
std::string geometry_text(const WindowGeometry& g);
// The reverse; offsets may be negative ("300x500+-5+0"). nullopt for any
// other text, and for a size of 0.
std::optional<WindowGeometry> parse_geometry(std::string_view text);

// A chosen save path with `extension` (".tif" or "tif") added when its file
// name has none; "" (a cancelled dialog) stays "".
//   "/p/a" -> "/p/a.tif"   "/p/a.tiff" -> "/p/a.tiff"   "/p.d/a" -> "/p.d/a.tif"
std::string add_default_extension(const std::string& path, const std::string& extension);

// Filter text for file types: {("text files", ".txt")} -> "text files (*.txt)";
// several types are joined with ";;". A pattern ".txt" stands for "*.txt";
// a pattern with a wildcard is kept as it is.
std::string file_filter_text(const std::vector<FileType>& types);

}  // namespace lenvra::toolkit
