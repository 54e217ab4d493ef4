/*
 * Holds the interlacing job's values in one table and derives both forms from it.
 * interlace_job_from reads submitted values by the same table, so a changed range or default takes
 * effect in the forms and in the check together. Rules that tie two values, such as phase with
 * sampling, are not in the table; interlace_job_from applies them.
 */
#include "interlace/interlace_form.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace lenvra {

ValueTable interlace_values() {
    using enum ValueKind;
    // An empty default means that nothing is filled in. Where the row also has a required text the
    // user must supply the value; an empty vppi takes the value of ppi when the job is read.
    const JobValue empty = std::string();
    // The false leaves the end itself out: a width of 0 is refused, 0.001 is in range. The phase's
    // upper end of 1 is open in the same way.
    const Bound more_than_0{0, false};
    // In each choice the first text is shown and the second is the value stored, so a default must
    // be one of the second texts. The code compares these stored values literally ("int",
    // "nearest", "horizontal"), and the format is used as the file extension; a change here must
    // be made there too.
    return {
        {.key = "seq", .label = "Choose the folder of the image sequence", .kind = Folder, .def = empty,
         .required = "the folder of the numbered images"},
        {.key = "format", .label = "Image format", .kind = Choice, .def = std::string("png"),
         .choices = {{"PNG", "png"}, {"JPEG (.jpg)", "jpg"}, {"JPEG (.jpeg)", "jpeg"}, {"TIFF (.tif)", "tif"},
                     {"TIFF (.tiff)", "tiff"}}},
        {.key = "dir", .label = "Viewing direction", .kind = Choice, .def = std::string("LR"),
         .choices = {{"Left to right", "LR"}, {"Right to left", "RL"}}},
        {.key = "lpic", .label = "Lens pitch (lenses/inch)", .def = empty, .lower = {1},
         .rule = "the lens pitch must be at least 1 lens per inch", .required = "the lens pitch (lenses per inch)"},
        {.key = "ppi", .label = "Printing density (pixels/inch)", .def = empty, .lower = {100},
         .rule = "the printing density must be at least 100 pixels per inch",
         .required = "the printing density (pixels per inch)"},
        {.key = "vppi", .label = "Vertical density (empty: as ppi)", .kind = OptionalNumber, .def = empty,
         .lower = {100}, .rule = "the vertical printing density must be at least 100 pixels per inch"},
        {.key = "fw", .label = "Frame width (mm)", .def = empty, .lower = more_than_0,
         .rule = "the frame width must be more than 0 mm", .required = "the frame width (mm)"},
        {.key = "fh", .label = "Frame height (mm)", .def = empty, .lower = more_than_0,
         .rule = "the frame height must be more than 0 mm", .required = "the frame height (mm)"},
        {.key = "marginv", .label = "Vertical margin (mm)", .def = std::int64_t{0}, .lower = {0},
         .rule = "the vertical margin cannot be negative"},
        {.key = "tpos", .label = "Room for the targets", .kind = Choice, .def = std::string("int"),
         .choices = {{"Targets inside the frame", "int"}, {"Half a target beside each side", "ec"},
                     {"A target beside each side", "ext"}}},
        {.key = "nsteps", .label = "Target steps (0: no targets)", .kind = Whole, .def = std::int64_t{0},
         .lower = {0}, .rule = "the number of target steps must be a whole number from 0 to 1000000"},
        {.key = "a", .label = "Hairline width (columns)", .def = std::int64_t{1}, .lower = more_than_0,
         .rule = "the hairline width must be more than 0 columns"},
        {.key = "d", .label = "Hairline step (columns)", .def = std::int64_t{1}, .lower = {0},
         .rule = "the hairline step cannot be negative"},
        {.key = "comment", .label = "Comment", .kind = Text, .def = empty},
        {.key = "sampling", .label = "Sampling across the lenses", .kind = Choice, .def = std::string("bicubic"),
         .choices = {{"Bicubic (smooth)", "bicubic"},
                     {"Nearest (pure views)", "nearest"}}},
        {.key = "phase", .label = "Lens phase (lenses, nearest only)", .def = std::int64_t{0}, .lower = {0},
         .upper = {1, false}, .rule = "the phase must be at least 0 and less than 1 lens"},
        {.key = "lens", .label = "Lens lines", .kind = Choice, .def = std::string("vertical"),
         .choices = {{"Vertical (tilt left and right)", "vertical"},
                     {"Horizontal (tilt up and down)", "horizontal"}}},
    };
}

// Keeps "seq", because a job file has to name its folder itself.
FormDescription interlace_job_file_form() { return form_of(interlace_values()); }

FormDescription interlace_form() {
    ValueTable shown = interlace_values();
    // Works on this call's own table, so the job file's form keeps the row. The match is by key:
    // were "seq" renamed in the table alone, nothing would be erased and the folder would appear
    // among the window's fields.
    std::erase_if(shown, [](const ValueRule& row) { return row.key == "seq"; });
    return form_of(shown);
}

}  // namespace lenvra
