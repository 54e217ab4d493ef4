// The tick ruler as three distinct rows assigned to the ruler's rows.
#include "pattern/tick_ruler.h"

#include <algorithm>
#include <vector>

#include "image/checked_size.h"
#include "numbers/rounding.h"

namespace lenvra {

// Ticks are black boxes from the left edge and the bold ones are the wider,
// so a row is the row of a bold tick where one covers it, else of a tick
// where one does, else white.
SharedRows make_tick_ruler(const PatternJob& job, const AnnotationPasses& passes, int ruler_width) {
    const std::int64_t tick_w = std::clamp<std::int64_t>(mm2pix(PatternJob::tickMargin - 2, job.gamma), 0, ruler_width);
    const std::int64_t bold_w = std::clamp<std::int64_t>(mm2pix(PatternJob::tickMargin, job.gamma), tick_w, ruler_width);
    const std::int64_t lw = PatternJob::l_width;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(ruler_width), 255);
    SharedRows ruler(ruler_width, checked_side(job.nph, "lpi scale annotation", "pattern height"), Mode::L,
                     row.data());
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

}  // namespace lenvra
