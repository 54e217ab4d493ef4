// The annotation's labels measured in the label font, and its layout.
#include "pattern/annotation_layout.h"

#include <stdexcept>
#include <utility>

#include "numbers/rounding.h"
#include "pattern/annotation_sizes.h"

namespace lenvra {

// Turns the planned passes into label texts, their boxes in the label font and the image's sizes.
// Texts and boxes are filled index by index with passes.rows, and the column width comes from the
// boxes, so all rows are measured before the layout. The passes, font and both lists are then
// moved into the plan.
AnnotationPlan measure_annotation(const PatternJob& job, std::int64_t W, AnnotationPasses passes,
                                  const LoadFont& load_font) {
    if (passes.refusal) throw std::invalid_argument(*passes.refusal);
    if (job.pattern_mode != "edge" && job.pattern_mode != "center")
        throw std::invalid_argument("lpi scale annotation: unknown pattern mode \"" +
                                    job.pattern_mode + "\" (expected \"edge\" or \"center\")");

    const std::int64_t lines_gapp = mm2pix(PatternJob::lines_gap, job.ver_printden);
    Font font = load_font(label_font_name(job.OS), label_font_size(job.cell_size, lines_gapp));

    // The centre comes twice (first of each pass): measure it once.
    std::vector<std::string> texts;
    std::vector<Box> boxes;
    texts.reserve(passes.rows.size());
    boxes.reserve(passes.rows.size());
    for (std::size_t i = 0; i < passes.rows.size(); ++i) {
        texts.push_back(label_text(passes.rows[i].l, passes.lsd));
        // Row upward_rows opens the downward pass: with 5 upward rows, rows 0 and 5 are both the
        // centre. The test i > 0 keeps boxes[0] from being read while the list is still empty.
        const bool repeats_centre = i == passes.upward_rows && i > 0 && texts[i] == texts[0];
        boxes.push_back(repeats_centre ? boxes[0] : font.text_box(texts[i]));
    }

    AnnotationLayout layout{};
    layout.ruler_width = tick_ruler_width(job.printden, job.cell_size);
    layout.lpi_column_width = comp_lpicolumn_width(boxes, job.cell_size);
    layout.headerhp = mm2pix(PatternJob::headerh, job.ver_printden);
    const std::int64_t sides = layout.ruler_width + layout.lpi_column_width;
    // "center" has a ruler and a column on both sides: with W 1000 and sides 200 it is 1400 wide,
    // "edge" 1200.
    layout.width = job.pattern_mode == "center" ? W + 2 * sides : W + sides;
    layout.height = job.nph + layout.headerhp;
    return AnnotationPlan{std::move(passes), std::move(font), std::move(texts), std::move(boxes), W,
                          layout};
}

}  // namespace lenvra
