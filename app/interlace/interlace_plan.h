// The plan of an interlacing job, worked out from the image files' headers
// before any pixel is read: the sequence, the canvas, where the views land,
// the final size and the memory the job needs at its busiest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "interlace/interlace_job.h"
#include "seq2print/canvas_geometry.h"

namespace lenvra {

struct SequenceFile {
    std::filesystem::path path;
    int width = 0, height = 0;
    Mode mode = Mode::L;
    std::uint64_t read_peak_bytes = 0;  // the reader's peak while decoding it
};

// The sizes of the plan are those of the images as they are, in pixels;
// the grating's, in the lens lines' own terms: cells are counted across the
// lens lines (along the rows for vertical lenses, down the columns for
// horizontal ones) and the frame's pixels and the margins along them.
struct InterlacePlan {
    std::string dir;                   // the direction the views are read in
    std::string lens = "vertical";     // the job's lens lines, "vertical" or "horizontal"
    std::vector<SequenceFile> files;   // numbers 1..nim
    int nim = 0;
    Mode mode = Mode::L;               // the canvas's mode (see canvas_mode)
    // The ICC profile embedded in file 1 (empty: none), which the TIFF
    // carries, and the files whose profile is not the same bytes (one of
    // them without a profile included), in number order.
    std::vector<std::uint8_t> icc_profile;
    std::vector<std::filesystem::path> other_profiles;
    // The views as the reader resizes them: vertical lenses one column per
    // lens and one row per printed row; horizontal ones one column per
    // printed column and one row per lens.
    int view_width = 0, view_height = 0;
    int cpw = 0, cs = 0;               // a view's slot and a lens, in printed pixels across the lenses
    int frame_ncells = 0, canvas_ncells = 0, tpatw = 0;  // lenses, and a target's pixels, across
    // Along the lens lines, in printed pixels: the frame (its height for
    // vertical lenses, its width for horizontal ones) and the margin on each
    // side of it (above and below, or left and right).
    int framehp = 0, marginvp = 0;
    int canvas_width = 0, canvas_height = 0;
    std::int64_t hor_offset = 0, ver_offset = 0;  // where view column 0, row 0 lands
    int final_width = 0, final_height = 0;        // after calibration
    double rfactor = 1.0;                         // the calibration's scale
    // The print as it comes out: its size at the printing densities, the
    // lenses across it (whole cells of the canvas), and the share of the
    // picture's extent across the lenses that the hairline targets cover (0
    // without targets).
    double print_width_mm = 0, print_height_mm = 0;
    int lens_count = 0;
    double target_share = 0;
    int readers = 1;                              // files decoded at a time
    // The memory the job needs at its busiest, in bytes, estimated: with the
    // final image held for a save dialog, and written to a file as it is drawn.
    std::uint64_t peak_memory = 0;
    std::uint64_t streamed_peak_memory = 0;
};

// The canvas of `job` in the interlacing library's terms, whose lens lines
// run down its columns: for vertical lenses the job's own frame, margin and
// densities; for horizontal lenses the print turned a quarter (the frame's
// width is the library's frame height and its height the frame width, vppi
// the density across the lenses and ppi the one along them).
CanvasRequest lens_canvas_request(const InterlaceJob& job, int nim);

// The plan of `job` read in direction `dir`. Reads only the headers of the
// image files (read_image_info): a file whose header claims an absurd size,
// or more than the file holds, fails before any pixel is read with the
// reader's message (std::runtime_error), which names the file; so does an
// entry named like a view that is not a regular file (a folder, a named
// pipe, a link that leads nowhere), told without opening it. Throws
// JobRefused naming the value and the reason when the folder cannot be
// listed, holds no numbered images of the format or holds numbered files the
// reader would leave out (refuse_left_out), when the files mix CMYK with
// other modes (naming one file of each), when the density is too low for
// the number of views, or when an image would be too large for an image.
InterlacePlan plan_interlace(const InterlaceJob& job, const std::string& dir);

// The warning when some files' colour profiles differ from file 1's, naming
// them ("the colour profile of "/seq/3.jpg" differs from that of
// "/seq/1.jpg", which the TIFF carries"); std::nullopt when all are the same.
std::optional<std::string> profile_warning(const InterlacePlan& plan);

// The canvas across the lenses, in canvas pixels: its extent, where the
// first view's first column (row, for horizontal lenses) lies and the views'
// extent in lenses; and the print's density across the lenses.
struct AcrossTheLenses {
    int canvas = 0;
    std::int64_t frame_offset = 0;
    int frame_cells = 0;
    double density = 0;
};
AcrossTheLenses across_the_lenses(const InterlaceJob& job, const InterlacePlan& plan);

// A refusal text naming the sizes when the plan's peak memory (streamed or
// not) is more than `available` (unknown: not checked), else std::nullopt.
std::optional<std::string> memory_refusal(const InterlacePlan& plan, std::optional<std::uint64_t> available,
                                          bool streamed = false);

}  // namespace lenvra
