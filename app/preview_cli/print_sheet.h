// The sheet a print is previewed under: what the print says about its job
// (its TIFF's description, job/print_description.h) and what the command
// line gives, the command line first.
#pragma once

#include <optional>
#include <string>

#include "image/tiff_rows.h"
#include "lens_model/ghosting.h"
#include "lens_model/lens_sheet.h"

namespace lenvra::preview_cli {

// What the command line gives (unset: what the print says).
struct SheetOptions {
    std::optional<double> lpi;
    std::optional<int> views;
    double thickness_mm = 0.45;
    double index = 1.49;
};

struct PrintSheet {
    LensSheet sheet;   // its offset laid in register with the print's lenses
    int views = 0;
    double xres = 0, yres = 0;  // the print's density
    std::string job;   // "interlace", "pattern", or empty for another TIFF
    // An interlaced print's layout, for the ghosting figures.
    std::optional<InterlaceLayout> layout;
};

// Throws std::runtime_error with the text to show when the print does not
// say what the command line leaves out: its density ("<file> states no
// printing density (X and Y resolution)"), or the sheet's pitch and the
// views ("<file> does not say the lens pitch and the views it was made
// for (it was not made by Lenvra): give --lpi and --views").
PrintSheet print_sheet(const TiffRows& print, const std::string& file, const SheetOptions& options);

}  // namespace lenvra::preview_cli
