/*
 * Describes an interlacing job's values as tables: fields with label, default, kind and bounds,
 * and groups with their choices and a default. The form with the folder field is built from the
 * plain one, so a change to a value reaches both. The keys must match those the job code looks up.
 */
#include "interlace/interlace_form.h"

#include <cstdint>
#include <limits>
#include <string>

namespace lenvra {

FormDescription interlace_form() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // An empty default counts as a missing value when the job is checked: lpic is then refused as
    // required, while vppi falls back to ppi.
    const JobValue empty = std::string();
    FormDescription form;
    form.fields = {
        {"lpic", "Lens pitch (lenses/inch)", empty, "float", 1, inf},
        {"ppi", "Printing density (pixels/inch)", empty, "float", 100, inf},
        {"vppi", "Vertical density (empty: as ppi)", empty, "text", 0, 0},
        {"fw", "Frame width (mm)", empty, "float", 0, inf},
        {"fh", "Frame height (mm)", empty, "float", 0, inf},
        {"marginv", "Vertical margin (mm)", std::int64_t{0}, "float", 0, inf},
        {"nsteps", "Target steps (0: no targets)", std::int64_t{0}, "float", 0, inf},
        {"a", "Hairline width (columns)", std::int64_t{1}, "float", 0, inf},
        {"d", "Hairline step (columns)", std::int64_t{1}, "float", 0, inf},
        {"comment", "Comment", empty, "text", 0, 0},
    };
    form.groups = {
        {"format", {{"PNG", "png"}, {"JPEG (.jpg)", "jpg"}, {"JPEG (.jpeg)", "jpeg"}, {"TIFF (.tif)", "tif"},
                    {"TIFF (.tiff)", "tiff"}}, "png"},
        {"dir", {{"Left to right", "LR"}, {"Right to left", "RL"}}, "LR"},
        {"tpos", {{"Targets inside the frame", "int"}, {"Half a target beside each side", "ec"},
                  {"A target beside each side", "ext"}}, "int"},
    };
    return form;
}

FormDescription interlace_job_file_form() {
    FormDescription form = interlace_form();
    form.fields.insert(form.fields.begin(),
                       Field{"seq", "Choose the folder of the image sequence", std::string(), "folder", 0, 0});
    // Fields and groups sit in separate lists, so neither gives the file order, in which the group
    // tpos comes between the fields marginv and nsteps.
    form.file_order.assign(kInterlaceJobKeys.begin(), kInterlaceJobKeys.end());
    return form;
}

}  // namespace lenvra
