// What a viewer sees of a print through a lens sheet (lens_sheet.h), drawn
// as a picture of the whole sheet at a chosen width.
//
// The picture covers the print edge to edge in its physical aspect (square
// output pixels in mm, whatever the print's X and Y densities); its height
// is round(width · print height in mm / print width in mm), at least 1.
// Each output pixel averages a grid of points over its area: across the
// lenses two points per lens it covers (1 to 32), along them one per print
// pixel it covers (1 to 4). Each point shows the seen point of the lens it
// lies in, averaged over the aperture along the print's across axis (a box
// filter over whole print pixels by their overlap). Positions beyond the
// print's edges read its edge pixel.
//
// Pixels: a grey print gives a grey picture, RGB gives RGB, RGBA gives RGBA
// (each channel averaged on its own): shown_mode says which. The print is
// read a band of rows at a time, in order from the top, and no copy of it
// is kept beyond the band.
#pragma once

#include <cstddef>

#include "image/image.h"
#include "image/row_source.h"
#include "lens_model/lens_sheet.h"

namespace lenvra {

// The print and the density it is printed at, pixels per inch.
struct PrintPixels {
    const RowSource& rows;
    double xres = 0;
    double yres = 0;
    // About how many bytes of print rows are held at a time (at least the
    // rows one output row needs).
    std::size_t band_bytes = std::size_t{32} << 20;
};

// The mode of the picture made from a print of mode `print`.
Mode shown_mode(Mode print);

// Throws std::invalid_argument for a width below 1, a print with no pixels
// or a density that is not positive, and what LensView throws.
Image render_view(const PrintPixels& print, const LensSheet& sheet, const Viewer& viewer, int width);
// The same picture of a print held in memory (read in place).
Image render_view(const Image& print, double xres, double yres, const LensSheet& sheet, const Viewer& viewer,
                  int width);

}  // namespace lenvra
