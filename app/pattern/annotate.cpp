// The lpi scale annotation's parts: every line, ruler, label column and
// header row drawn beside and over the warped pattern, made once.
#include "pattern/annotate.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "files/utf8_path.h"
#include "image/checked_size.h"
#include "image/font.h"
#include "image/ops.h"
#include "numbers/rounding.h"
#include "pattern/annotation_sizes.h"
#include "pattern/dashed_line.h"
#include "pattern/header_text.h"
#include "pattern/label_column.h"
#include "pattern/tick_ruler.h"

namespace lenvra {

namespace {

// Sizes past the int range are faults here: the job's checks bound them.
constexpr std::string_view kStage = "lpi scale annotation";

}  // namespace

AnnotationParts annotation_parts(const PatternJob& job, AnnotationPlan plan) {
    // The header's text, cut at the header rows: everything below them is
    // covered by the pattern and its sides, which span the whole width. A
    // header of ordinary length is measured and drawn only as wide as its ink
    // (white beyond it), at most the annotated width; a very long comment is
    // not measured, since drawing lays it out only as far as the rows reach.
    const std::string date = job.date.empty() ? local_date_text() : job.date;
    const std::string text = header_text(job, date);
    constexpr std::size_t kMeasuredHeaderBytes = 4096;
    const bool measured_header = text.size() <= kMeasuredHeaderBytes;
    std::optional<Font> header_font;
    Image header;

    // The ruler and the label column are drawn while the header, which needs
    // neither, is drawn beside them (each font has a FreeType library of its
    // own).
    const std::int64_t W = plan.pattern_width;
    const AnnotationLayout& layout = plan.layout;
    SharedRows ruler, column;
    std::exception_ptr errors[2];
#pragma omp parallel sections
    {
#pragma omp section
        {
            try {
                checked_side(layout.width, kStage, "annotated width");
                checked_side(layout.height, kStage, "annotated height");
                const int ruler_width = checked_side(layout.ruler_width, kStage, "ruler width");
                ruler = make_tick_ruler(job, plan.passes, ruler_width);
                column = make_label_column(job, plan);
            } catch (...) {
                errors[0] = std::current_exception();
            }
        }
#pragma omp section
        {
            try {
                const int headerhp =
                    checked_side(mm2pix(PatternJob::headerh, job.ver_printden), kStage, "header height");
                // The file the label font was found in: its name is not
                // looked up again.
                header_font.emplace(Font::load(path_text(plan.label_font.file()),
                                               static_cast<int>(round_to_int(static_cast<double>(headerhp) * 0.8))));
                if (measured_header) {
                    header = Image(static_cast<int>(std::max<std::int64_t>(header_font->text_box(text).right, 0)),
                                   headerhp, Mode::L, kWhite);
                    header_font->draw(header, 0, 0, text, kBlack);
                }
            } catch (...) {
                errors[1] = std::current_exception();
            }
        }
    }
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);

    AnnotationParts parts;
    parts.layout = layout;
    parts.pattern_width = W;
    const int width = static_cast<int>(layout.width);
    const int ruler_width = static_cast<int>(layout.ruler_width);
    const int column_width = checked_side(layout.lpi_column_width, kStage, "label column width");
    const int headerhp = static_cast<int>(layout.headerhp);

    // Every row of a dashed line is the same, so a repeated row changes nothing.
    parts.dashed = dashed_line(W, mm2pix(PatternJob::seg_length, job.gamma), 1);
    for (const LabelledRow& row : plan.passes.rows)
        if (parts.line_tops.empty() || parts.line_tops.back() != row.linep) parts.line_tops.push_back(row.linep);
    std::sort(parts.line_tops.begin(), parts.line_tops.end());
    parts.line_tops.erase(std::unique(parts.line_tops.begin(), parts.line_tops.end()), parts.line_tops.end());
    if (job.pattern_mode == "center" && job.theme == "bright") {
        const std::int64_t left = centre_column_left(W, job.cell_size);
        parts.centre_column = Box{left, 0, left + centre_column_width(W, job.cell_size), job.nph};
    }

    // Drawing a text into a narrower image gives the pixels of the wider one
    // cut at its edge.
    if (!measured_header) {
        header = Image(width, headerhp, Mode::L, kWhite);
        header_font->draw(header, 0, 0, text, kBlack);
    } else if (header.width() > width) {
        header = crop(header, Box{0, 0, width, headerhp});
    }
    parts.header = SharedRows(header);  // white above and below the text

    if (job.pattern_mode == "center") {
        SharedRows mirrored = ruler.mirrored(Mode::L);
        parts.pattern_left = column_width + ruler_width;
        parts.sides.push_back({column, 0});
        parts.sides.push_back({std::move(mirrored), column_width});
        parts.sides.push_back({std::move(ruler), column_width + ruler_width + W});
        parts.sides.push_back({std::move(column), column_width + 2 * ruler_width + W});
    } else {
        parts.pattern_left = 0;
        parts.sides.push_back({std::move(ruler), W});
        parts.sides.push_back({std::move(column), W + ruler_width});
    }

    return parts;
}

bool is_line_row(const AnnotationParts& parts, std::int64_t r) {
    // The last top at or above r.
    auto after = std::upper_bound(parts.line_tops.begin(), parts.line_tops.end(), r);
    return after != parts.line_tops.begin() && r < *(after - 1) + PatternJob::l_width;
}

}  // namespace lenvra
