// lenvra-preview: what a print looks like through its lens sheet, before it
// is printed.
//
//   lenvra-preview PRINT.tif [-o VIEW.png] [--view K | --angle DEG] [--lpi L]
//                  [--views N] [--width PX] [--distance MM] [--thickness MM]
//                  [--index N] [--animate OUT.webp] [--report]
//
// The print is read a band of rows at a time (TiffRows), whatever its size,
// and drawn through the sheet (lens_model/view_render.h) as a picture
// --width pixels wide in the print's aspect. The sheet's pitch and the
// number of views come from the print's description (a TIFF Lenvra wrote),
// or from --lpi and --views, which also override it; the sheet is laid in
// register with the print's lenses. --view K (1 to N) looks from the
// direction in which every lens centre lies over the K-th view column
// counted from the left of the lens; --angle from DEG degrees (positive:
// from the right); neither: straight on. --distance puts the viewer that
// far in front of the point of the print's middle seen at that angle.
// --animate writes the views 1 to N and back as an animated WebP; --report
// writes each view's ghosting figure (lens_model/ghosting.h) on standard
// output. At least one of -o, --animate and --report is given.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli_common/exit_status.h"

namespace lenvra::preview_cli {

using cli::kDone;
using cli::kFailed;
using cli::kUsageError;

// `args` are the arguments after the program name.
int run_preview_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lenvra::preview_cli
