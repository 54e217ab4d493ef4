#include "pattern_cli/geometry_report.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "numbers/number_text.h"
#include "pattern/view_sequence.h"

namespace lenvra::cli {

namespace {

using Report = nlohmann::ordered_json;

// One member per line, two blanks in, as nlohmann::json::dump(2) writes a
// flat object, except that doubles are written as number text ("700.0",
// "1e-05", "1.1023622047244095e+19"), the form every number of the program
// takes in text, rather than in the library's own shortest form (which
// differs from 10^15 to 10^16, for one).
std::string report_text(const Report& report) {
    std::string out = "{\n";
    std::size_t n = 0;
    for (const auto& [key, value] : report.items()) {
        std::string text;
        if (value.is_number_float()) {
            const double v = value.get<double>();
            if (!std::isfinite(v)) throw std::invalid_argument("geometry report: " + key + " is not finite");
            text = number_text(v);
        } else {
            text = value.dump(-1, ' ', false, Report::error_handler_t::replace);
        }
        out += "  " + json_string(key) + ": " + text + (++n < report.size() ? ",\n" : "\n");
    }
    return out + "}\n";
}

}  // namespace

std::string json_string(const std::string& text) {
    // Invalid UTF-8 (which the job file reader never gives) becomes U+FFFD
    // rather than an exception.
    return Report(text).dump(-1, ' ', false, Report::error_handler_t::replace);
}

std::string geometry_json(const PatternJob& job, const StageSizes& s, std::uint64_t peak_memory_bytes) {
    Report o;
    // Constants of every pattern.
    o["seg_length"] = PatternJob::seg_length;
    o["lines_gap"] = PatternJob::lines_gap;
    o["tickMargin"] = PatternJob::tickMargin;
    o["l_width"] = PatternJob::l_width;
    o["mode"] = std::string(mode_name(PatternJob::mode));
    o["headerh"] = PatternJob::headerh;
    o["nb"] = PatternJob::nb;
    // Form values.
    o["printden"] = job.printden;
    o["framew"] = job.framew;
    o["frameh"] = job.frameh;
    o["marginh"] = job.marginh;
    o["lpic"] = job.lpic;
    o["scale"] = job.scale;
    o["comment"] = job.comment;
    o["pattern_mode"] = job.pattern_mode;
    o["theme"] = job.theme;
    o["ver_printden"] = job.ver_printden;
    // Derived geometry.
    o["cpw"] = job.cpw;
    o["nim"] = job.nim;
    o["cell_size"] = job.cell_size;
    o["gamma"] = job.gamma;
    o["framewp"] = job.framewp;
    o["dlpi"] = job.dlpi;
    o["npw_float"] = job.npw_float;
    o["n_cells"] = job.n_cells;
    o["npw"] = job.npw;
    o["shift"] = job.shift;
    o["eta"] = job.eta;
    o["framehp"] = job.framehp;
    o["second_colour_view"] = second_colour_views(job.nim, PatternJob::nb).istart;
    o["nsteps"] = job.nsteps;
    o["nph"] = job.nph;
    o["marginhp"] = job.marginhp;
    o["cmh"] = job.cmh;
    o["OS"] = job.OS;
    o["date"] = job.date;
    // Image sizes.
    o["canvas_width"] = s.canvas.width;
    o["canvas_height"] = s.canvas.height;
    o["warped_width"] = s.warped.width;
    o["ruler_width"] = s.layout.ruler_width;
    o["lpi_column_width"] = s.layout.lpi_column_width;
    o["headerhp"] = s.layout.headerhp;
    o["annotated_width"] = s.annotated.width;
    o["annotated_height"] = s.annotated.height;
    o["margins_width"] = s.margins.width;
    o["margins_height"] = s.margins.height;
    o["final_width"] = s.final_image.width;
    o["final_height"] = s.final_image.height;
    o["peak_memory_bytes"] = peak_memory_bytes;
    return report_text(o);
}

}  // namespace lenvra::cli
