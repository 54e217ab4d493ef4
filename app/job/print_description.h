// What a print says about the job that made it: a short text written into
// its TIFF's ImageDescription tag, so that the print can be previewed (and
// checked) without its job file.
//
// The text is ASCII, one "key=value" line per value, each ending in "\n",
// in the order the job gives them, after three fixed lines:
//
//   program=Lenvra
//   version=7.3
//   job=interlace
//   lpic=60.0
//   views=12
//   ...
//
// Numbers are written as number_text writes them ("60.0", "12"). Every job
// writes `lpic` (the sheet's lenses per inch), `views` (view columns in a
// lens), `ppi` and `vppi` (the printing densities), `lens` ("vertical" or
// "horizontal") and `sampling` where the job has them; the interlacing job
// also the canvas it resampled (`cell`, `column`, `canvas_width`,
// `frame_offset`, `frame_cells`, in canvas pixels and cells). The same job
// gives the same text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lenvra {

using DescriptionValues = std::vector<std::pair<std::string, std::string>>;

// The text for `job` and its values. Throws std::invalid_argument for a key
// that is not lower-case letters, digits and "_", or a value that is not
// printable ASCII.
std::string print_description_text(const std::string& job, const DescriptionValues& values);

// The values of a text print_description_text wrote (program, version and
// job among them); std::nullopt for any other text (another program's
// description, or none).
std::optional<std::map<std::string, std::string, std::less<>>> read_print_description(std::string_view text);

}  // namespace lenvra
