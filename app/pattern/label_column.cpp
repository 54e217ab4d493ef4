// The label column, drawn a band of overlapping labels at a time.
#include "pattern/label_column.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/checked_size.h"
#include "image/ops.h"
#include "numbers/rounding.h"

namespace lenvra {

namespace {

// Sizes past the int range are faults here: the job's checks bound them.
constexpr std::string_view kStage = "lpi scale annotation";

// The height of a label whose text box is `box`, once scaled to the
// pattern's vertical density (its width is the box's right edge).
std::int64_t scaled_label_height(const PatternJob& job, const Box& box) {
    return trunc_to_int(static_cast<double>(box.bottom) * job.ver_printden / job.gamma);
}

// One label: the text drawn in black on white at (0, 0) in an image exactly
// its text box's right x bottom, scaled to the pattern's vertical density.
Image make_label(const PatternJob& job, const Font& font, const std::string& text,
                 const Box& box) {
    Image label(checked_side(box.right, kStage, "label width"), checked_side(box.bottom, kStage, "label height"),
                Mode::L, kWhite);
    font.draw(label, 0, 0, text, kBlack);
    return resize(label, label.width(), checked_side(scaled_label_height(job, box), kStage, "label height"),
                  Filter::Bicubic);
}

}  // namespace

// Each run of rows that overlapping labels cover is drawn as a band of its
// own, its labels made and pasted in drawing order, so that no more than one
// band's labels exist at a time.
SharedRows make_label_column(const PatternJob& job, const AnnotationPlan& m) {
    const AnnotationPasses& passes = m.passes;
    const int width = checked_side(m.layout.lpi_column_width, kStage, "label column width");
    const int height = checked_side(job.nph, kStage, "pattern height");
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

}  // namespace lenvra
