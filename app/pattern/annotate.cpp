// The lpi scale annotation stage: dashed lines and the centre column on the
// warped pattern, the tick ruler, the label column, the header and the
// assembly into one image (see annotate.h).
#include "pattern/annotate.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "image/font.h"
#include "image/ops.h"
#include "numbers/number_text.h"
#include "numbers/rounding.h"
#include "job/job_refused.h"
#include "platform/platform.h"

namespace lenvra {

std::string label_font_name(const std::string& OS) {
    return OS == "Windo" ? "arial.ttf" : "Arial.ttf";
}

int label_font_size(int cell_size, std::int64_t lines_gapp) {
    return static_cast<int>(
        std::min<std::int64_t>(10 * std::int64_t{cell_size},
                               trunc_to_int(static_cast<double>(lines_gapp) * 0.6)));
}

std::int64_t comp_lpicolumn_width(std::span<const Box> label_boxes, int cell_size) {
    std::int64_t X = 0;
    for (const Box& b : label_boxes) X = std::max(X, b.right);
    return X - floor_mod(X, cell_size) + 2 * std::int64_t{cell_size};
}

std::int64_t tick_ruler_width(double printden, int cell_size) {
    const std::int64_t tickMarginp = mm2pix(PatternJob::tickMargin, printden);
    return tickMarginp - floor_mod(tickMarginp, cell_size) + cell_size;
}

std::int64_t centre_column_width(std::int64_t W, int cell_size) {
    return floor_mod(W - cell_size, 2) == 0 ? cell_size : cell_size + 1;
}

std::int64_t centre_column_left(std::int64_t W, int cell_size) {
    return trunc_to_int(static_cast<double>(W) / 2 - cell_size);
}

namespace {

int to_int(std::int64_t v, const char* what) {
    if (v < 0 || v > std::numeric_limits<int>::max())
        throw std::length_error(std::string("lpi scale annotation: ") + what + " of " +
                                std::to_string(v) + " pixels is out of range");
    return static_cast<int>(v);
}

}  // namespace

Image dashed_line(std::int64_t W, std::int64_t seg_lengthp, int l_width) {
    if (seg_lengthp <= 0)
        throw std::invalid_argument("lpi scale annotation: dash period must be positive");
    Image line(to_int(W, "dashed line width"), l_width, Mode::L, kBlack);
    const Image white(to_int(seg_lengthp / 2, "dash length"), l_width, Mode::L, kWhite);
    const std::int64_t nseg = W / seg_lengthp + 1;
    for (std::int64_t i = 0; i < nseg; ++i) paste(line, white, i * seg_lengthp, 0);
    return line;
}

std::string header_text(const PatternJob& job, const std::string& date) {
    std::string text = " " + date + ", printing density: " + number_text(job.printden);
    if (!job.comment.empty()) text += "ppi, " + job.comment;
    return text;
}

std::string local_date_text() { return platform::local_time_text("%d/%m/%Y"); }

namespace {

// What the stage measures before drawing: the passes, the label font and the
// text box of every labelled row (shared by the column width and the labels).
struct Measured {
    AnnotationPasses passes;
    Font label_font;
    std::vector<std::string> label_texts;  // one per row of passes.rows
    std::vector<Box> label_boxes;          // their text boxes
    AnnotationLayout layout;
};

Measured measure(const PatternJob& job, std::int64_t W, AnnotationPasses passes) {
    if (passes.refusal) throw std::invalid_argument(*passes.refusal);
    if (job.pattern_mode != "edge" && job.pattern_mode != "center")
        throw std::invalid_argument("lpi scale annotation: unknown pattern mode \"" +
                                    job.pattern_mode + "\" (expected \"edge\" or \"center\")");

    const std::int64_t lines_gapp = mm2pix(PatternJob::lines_gap, job.ver_printden);
    Font font = Font::load(label_font_name(job.OS), label_font_size(job.cell_size, lines_gapp));

    // The centre comes twice (first of each pass): measure it once.
    std::vector<std::string> texts;
    std::vector<Box> boxes;
    texts.reserve(passes.rows.size());
    boxes.reserve(passes.rows.size());
    for (std::size_t i = 0; i < passes.rows.size(); ++i) {
        texts.push_back(label_text(passes.rows[i].l, passes.lsd));
        const bool repeats_centre = i == passes.upward_rows && i > 0 && texts[i] == texts[0];
        boxes.push_back(repeats_centre ? boxes[0] : font.text_box(texts[i]));
    }

    AnnotationLayout layout{};
    layout.ruler_width = tick_ruler_width(job.printden, job.cell_size);
    layout.lpi_column_width = comp_lpicolumn_width(boxes, job.cell_size);
    layout.headerhp = mm2pix(PatternJob::headerh, job.ver_printden);
    const std::int64_t sides = layout.ruler_width + layout.lpi_column_width;
    layout.width = job.pattern_mode == "center" ? W + 2 * sides : W + sides;
    layout.height = job.nph + layout.headerhp;
    return Measured{std::move(passes), std::move(font), std::move(texts), std::move(boxes),
                    layout};
}

// The tick ruler: white, with the ticks at its left edge. Ticks are black
// boxes from the left edge and the bold ones are the wider, so a row is the
// row of a bold tick where one covers it, else of a tick where one does, else
// white: three distinct rows.
SharedRows make_tick_ruler(const PatternJob& job, const AnnotationPasses& passes, int ruler_width) {
    const std::int64_t tick_w = std::clamp<std::int64_t>(mm2pix(PatternJob::tickMargin - 2, job.gamma), 0, ruler_width);
    const std::int64_t bold_w = std::clamp<std::int64_t>(mm2pix(PatternJob::tickMargin, job.gamma), tick_w, ruler_width);
    const std::int64_t lw = PatternJob::l_width;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(ruler_width), 255);
    SharedRows ruler(ruler_width, to_int(job.nph, "pattern height"), Mode::L, row.data());
    std::fill(row.begin(), row.begin() + tick_w, 0);
    const std::size_t tick = ruler.add(row.data());
    std::fill(row.begin(), row.begin() + bold_w, 0);
    const std::size_t bold = ruler.add(row.data());
    for (const TickMark& t : passes.ticks)
        if (!t.bold) ruler.assign(t.row, t.row + lw, tick);
    for (const TickMark& t : passes.ticks)
        if (t.bold) ruler.assign(t.row - 1, t.row - 1 + 2 * lw, bold);
    return ruler;
}

// The height of a label whose text box is `box`, once scaled to the
// pattern's vertical density (its width is the box's right edge).
std::int64_t scaled_label_height(const PatternJob& job, const Box& box) {
    return trunc_to_int(static_cast<double>(box.bottom) * job.ver_printden / job.gamma);
}

// One label: the text drawn in black on white at (0, 0) in an image exactly
// its text box's right x bottom, scaled to the pattern's vertical density.
Image make_label(const PatternJob& job, const Font& font, const std::string& text,
                 const Box& box) {
    Image label(to_int(box.right, "label width"), to_int(box.bottom, "label height"), Mode::L,
                kWhite);
    font.draw(label, 0, 0, text, kBlack);
    return resize(label, label.width(), to_int(scaled_label_height(job, box), "label height"), Filter::Bicubic);
}

// The label column: white, labels pasted at its left edge in drawing order
// (later labels cover earlier ones where they overlap). Only the rows the
// labels reach differ from white: each run of rows that overlapping labels
// cover is drawn as a band of its own, its labels made and pasted in drawing
// order, so that no more than one band's labels exist at a time.
SharedRows make_label_column(const PatternJob& job, const Measured& m) {
    const AnnotationPasses& passes = m.passes;
    const int width = to_int(m.layout.lpi_column_width, "label column width");
    const int height = to_int(job.nph, "pattern height");
    const double nph = static_cast<double>(job.nph);
    struct Placed {
        std::size_t row;     // in passes.rows
        bool centre;         // the centre's label, made once for both passes
        std::int64_t top;    // its top row in the column
        std::int64_t begin;  // the rows of the column it covers
        std::int64_t end;
    };
    std::vector<Placed> placed;  // in drawing order
    for (std::size_t i = 0; i < passes.rows.size(); ++i) {
        const LabelledRow& row = passes.rows[i];
        const Box& box = m.label_boxes[i];
        const double half_height = static_cast<double>(box.bottom) / 2;
        const double linep = static_cast<double>(row.linep);
        if (!(linep > half_height && linep + half_height < nph)) continue;
        const bool centre = (i == 0 || i == passes.upward_rows) && m.label_texts[i] == m.label_texts[0];
        const std::int64_t label_height = scaled_label_height(job, box);
        const std::int64_t top = row.linep - round_to_int(static_cast<double>(label_height) / 2);
        const std::int64_t begin = std::max<std::int64_t>(top, 0);
        const std::int64_t end = std::min<std::int64_t>(top + label_height, height);
        if (begin < end && box.right > 0) placed.push_back({i, centre, top, begin, end});
    }

    // The bands: runs of rows covered by overlapping labels.
    std::vector<Placed> by_row = placed;
    std::stable_sort(by_row.begin(), by_row.end(), [](const Placed& a, const Placed& b) { return a.begin < b.begin; });
    std::vector<std::pair<std::int64_t, std::int64_t>> bands;
    for (const Placed& p : by_row) {
        if (bands.empty() || p.begin >= bands.back().second)
            bands.push_back({p.begin, p.end});
        else
            bands.back().second = std::max(bands.back().second, p.end);
    }
    std::size_t band_rows = 0;
    for (const auto& [begin, end] : bands) band_rows += static_cast<std::size_t>(end - begin);

    const std::vector<std::uint8_t> white(static_cast<std::size_t>(width), 255);
    SharedRows column(width, height, Mode::L, white.data());
    column.reserve(band_rows);
    std::optional<Image> centre_label;
    for (const auto& [begin, end] : bands) {
        Image band(width, static_cast<int>(end - begin), Mode::L, kWhite);
        for (const Placed& p : placed) {
            if (p.begin >= end || p.end <= begin) continue;
            const Box& box = m.label_boxes[p.row];
            const std::string& text = m.label_texts[p.row];
            if (p.centre && !centre_label) centre_label = make_label(job, m.label_font, text, box);
            paste(band, p.centre ? *centre_label : make_label(job, m.label_font, text, box), 0, p.top - begin);
        }
        // White rows and repeats of the row above (between and around the
        // glyphs) are not kept again.
        std::size_t above = 0;
        for (int y = 0; y < band.height(); ++y) {
            const std::uint8_t* r = band.row(y);
            std::size_t k = 0;  // white
            if (!std::equal(white.begin(), white.end(), r))
                k = y > 0 && std::equal(r, r + white.size(), band.row(y - 1)) ? above : column.add(r);
            column.assign(begin + y, begin + y + 1, k);
            above = k;
        }
    }
    return column;
}

[[noreturn]] void refuse(toolkit::Toolkit& tk, const std::string& text) {
    tk.show_error("Error", text);
    throw JobRefused(text);
}

}  // namespace

AnnotationLayout annotation_layout(const PatternJob& job, std::int64_t warped_width) {
    return measure(job, warped_width, plan_passes(job)).layout;
}

std::optional<std::string> annotation_refusal(const PatternJob& job) {
    return plan_passes(job).refusal;
}

AnnotationParts annotation_parts(const PatternJob& job, std::int64_t W, toolkit::Toolkit& tk) {
    // Refuses, among others, a step outside 0.001 to 1 ("Scale is too small",
    // "Scale is too big") before anything else.
    AnnotationPasses passes = plan_passes(job);
    if (passes.refusal) refuse(tk, *passes.refusal);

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

    // The labels are measured and the ruler and the label column drawn while
    // the header, which needs none of them, is drawn beside them (each font
    // has a FreeType library of its own).
    std::optional<Measured> m;
    SharedRows ruler, column;
    std::exception_ptr errors[2];
#pragma omp parallel sections
    {
#pragma omp section
        {
            try {
                m.emplace(measure(job, W, std::move(passes)));
                to_int(m->layout.width, "annotated width");
                to_int(m->layout.height, "annotated height");
                ruler = make_tick_ruler(job, m->passes, to_int(m->layout.ruler_width, "ruler width"));
                column = make_label_column(job, *m);
            } catch (...) {
                errors[0] = std::current_exception();
            }
        }
#pragma omp section
        {
            try {
                const int headerhp = to_int(mm2pix(PatternJob::headerh, job.ver_printden), "header height");
                header_font.emplace(Font::load(label_font_name(job.OS),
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
    parts.layout = m->layout;
    parts.pattern_width = W;
    const int width = static_cast<int>(m->layout.width);
    const int ruler_width = static_cast<int>(m->layout.ruler_width);
    const int column_width = to_int(m->layout.lpi_column_width, "label column width");
    const int headerhp = static_cast<int>(m->layout.headerhp);

    // Every row of a dashed line is the same, so a repeated row changes nothing.
    parts.dashed = dashed_line(W, mm2pix(PatternJob::seg_length, job.gamma), 1);
    for (const LabelledRow& row : m->passes.rows)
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

void annotate(PatternJob& job, toolkit::Toolkit& tk) {
    if (!job.inter) throw std::logic_error("lpi scale annotation: the job has no canvas");
    Image& pattern = job.inter->im;
    if (pattern.height() != job.nph)
        throw std::logic_error("lpi scale annotation: the warped pattern has " +
                               std::to_string(pattern.height()) + " rows, not nph = " +
                               std::to_string(job.nph));
    const AnnotationParts parts = annotation_parts(job, pattern.width(), tk);
    const int width = static_cast<int>(parts.layout.width);
    const int height = static_cast<int>(parts.layout.height);
    const std::int64_t headerhp = parts.layout.headerhp;

    for (const std::int64_t top : parts.line_tops)
        for (int k = 0; k < PatternJob::l_width; ++k) paste(pattern, parts.dashed, 0, top + k);
    if (parts.centre_column) fill(pattern, *parts.centre_column, kWhite);

    // The one full-size allocation.
    Image backim(width, height, Mode::L, kWhite);
    paste(backim, parts.header.image(Mode::L), 0, 0);
    paste(backim, pattern, parts.pattern_left, headerhp);
    for (const AnnotationParts::Side& side : parts.sides) paste(backim, side.rows.image(Mode::L), side.left, headerhp);
    job.inter->im = std::move(backim);
    job.inter->ncells = static_cast<int>(trunc_to_int(width / job.inter->cs));
}

}  // namespace lenvra
