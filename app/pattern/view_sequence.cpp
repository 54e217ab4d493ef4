// The pattern's view sequence and the canvas it is laid on.
#include "pattern/view_sequence.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "image/checked_size.h"
#include "numbers/rounding.h"

namespace lenvra {

ViewRange second_colour_views(int nim, int nb) {
    // nim - nb and nim + nb share their parity, so both halves are exact here: nim 9 and nb 1 give
    // 4 to 5, the end excluded, which is view 4.
    if ((nim - nb) % 2 == 0) return {(nim - nb) / 2, (nim + nb) / 2};
    // Otherwise both bounds end in .5 and move down by half, keeping the range nb long: nim 10
    // gives 4 to 5, nim 2 gives 0 to 1.
    return {static_cast<int>(trunc_to_int((nim - nb) / 2.0 - 0.5)),
            static_cast<int>(trunc_to_int((nim + nb) / 2.0 - 0.5))};
}

Sequence view_sequence(const PatternJob& job) { return view_sequence(job, job.framehp); }

// The caller chooses the row count, so views can be made shorter than framehp; widths stay
// n_cells.
Sequence view_sequence(const PatternJob& job, std::int64_t rows) {
    if (job.theme != "bright" && job.theme != "dark")
        throw std::invalid_argument("view sequence: unknown theme \"" + job.theme + "\"");
    const Color main_color = job.theme == "bright" ? kWhite : kBlack;
    const Color sec_color = job.theme == "bright" ? kBlack : kWhite;
    // The job's checks have bounded the sizes already.
    const int width = checked_side(job.n_cells, "view sequence", "the view width");
    const int height = checked_side(rows, "view sequence", "the view height");
    const ViewRange second = second_colour_views(job.nim, PatternJob::nb);

    // The views are independent: made in parallel, each by one thread.
    Sequence seq(static_cast<std::size_t>(job.nim));
#pragma omp parallel for schedule(dynamic, 1)
    // Each pass writes only its own element of a sequence already at full length, so the threads
    // need no lock.
    for (int i = 0; i < job.nim; ++i) {
        const bool in_second = i >= second.istart && i < second.iend;
        seq[static_cast<std::size_t>(i)] = Image(width, height, PatternJob::mode, in_second ? sec_color : main_color);
    }
    return seq;
}

std::unique_ptr<Interlace> pattern_canvas(const PatternJob& job, toolkit::Toolkit& tk, Interlace::Canvas canvas) {
    auto inter = std::make_unique<Interlace>(job.lpic, job.nim, PatternJob::mode, job.frameh, job.framew, 0.0,
                                             job.printden, job.printden, "int", job.nsteps, tk, canvas);
    // Set to the geometry's odd cell count, which is also the width of each view.
    inter->frame_ncells = static_cast<int>(job.n_cells);
    return inter;
}

}  // namespace lenvra
