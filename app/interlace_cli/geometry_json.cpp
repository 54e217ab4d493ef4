#include "interlace_cli/geometry_json.h"

#include "cli_common/json_report.h"
#include "numbers/rounding.h"

namespace lenvra::interlace_cli {

std::string geometry_json(const InterlacePlan& p) {
    cli::JsonReport j;
    j["nim"] = p.nim;
    j["cpw"] = p.cpw;
    j["cs"] = p.cs;
    j["mode"] = mode_name(p.mode);
    j["dir"] = p.dir;
    // Horizontal lenses name their lens lines, and the frame and margin
    // along them by the print's width; a vertical job's report is as it was.
    const bool horizontal = p.lens == "horizontal";
    if (horizontal) j["lens"] = p.lens;
    j["view_width"] = p.view_width;
    j["view_height"] = p.view_height;
    j["frame_ncells"] = p.frame_ncells;
    j[horizontal ? "framewp" : "framehp"] = p.framehp;
    j[horizontal ? "marginhp" : "marginvp"] = p.marginvp;
    j["tpatw"] = p.tpatw;
    j["canvas_ncells"] = p.canvas_ncells;
    j["canvas_width"] = p.canvas_width;
    j["canvas_height"] = p.canvas_height;
    j["hor_offset"] = p.hor_offset;
    j["ver_offset"] = p.ver_offset;
    j["final_width"] = p.final_width;
    j["final_height"] = p.final_height;
    j["rfactor"] = p.rfactor;
    j["peak_memory_bytes"] = p.streamed_peak_memory;  // the command line streams its image
    // The print as it comes out, to 0.01 mm.
    j["print_width_mm"] = round_to_decimals(p.print_width_mm, 2);
    j["print_height_mm"] = round_to_decimals(p.print_height_mm, 2);
    j["lens_count"] = p.lens_count;
    return cli::json_report_text(j);
}

}  // namespace lenvra::interlace_cli
