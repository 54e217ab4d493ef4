/*
 * Gathers a job's constants, form values, derived geometry and stage sizes into one JSON report
 * and returns its text. The numbers are mostly copied from the job and sizes handed in; the
 * second-colour view and the label font's path are worked out here. The text is built only at the
 * end, so a font that cannot be found throws before the caller has anything to print.
 */
#include "pattern_cli/geometry_report.h"

#include <stdexcept>

#include "cli_common/json_report.h"
#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "image/font_lookup.h"
#include "pattern/label_font.h"
#include "pattern/view_sequence.h"

namespace lenvra::pattern_cli {

std::string geometry_json(const PatternJob& job, const StageSizes& s, std::uint64_t peak_memory_bytes) {
    cli::JsonReport o;
    // Constants of every pattern.
    o["seg_length"] = PatternJob::seg_length;
    o["lines_gap"] = PatternJob::lines_gap;
    o["tickMargin"] = PatternJob::tickMargin;
    o["l_width"] = PatternJob::l_width;
    // A constant of PatternJob, unlike "pattern_mode" below, which comes from this job.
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
    // Looked up from this job's nim and the constant nb; of the result only istart is reported.
    o["second_colour_view"] = second_colour_views(job.nim, PatternJob::nb).istart;
    o["nsteps"] = job.nsteps;
    o["nph"] = job.nph;
    o["marginhp"] = job.marginhp;
    o["cmh"] = job.cmh;
    o["OS"] = job.OS;
    o["date"] = job.date;
    // Same values, date and label font file give the same bytes.
    const std::string font_name = label_font_name(job.OS);
    const auto label_font = find_font_file(font_name);
    // Without the font file the whole report fails, rather than leaving "label_font" out.
    if (!label_font) throw std::runtime_error("cannot find font " + quote_text(font_name));
    o["label_font"] = path_text(*label_font);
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
    // Estimated by the caller and reported as given, so it has to be computed from the same sizes
    // as `s`.
    o["peak_memory_bytes"] = peak_memory_bytes;
    return cli::json_report_text(o);
}

}  // namespace lenvra::pattern_cli
