#include "pattern/view_sequence.h"

#include <cmath>
#include <stdexcept>

#include "numbers/rounding.h"

namespace lenvra {

ViewRange second_colour_views(int nim, int nb) {
    if ((nim - nb) % 2 == 0) return {(nim - nb) / 2, (nim + nb) / 2};
    return {static_cast<int>(trunc_to_int((nim - nb) / 2.0 - 0.5)),
            static_cast<int>(trunc_to_int((nim + nb) / 2.0 - 0.5))};
}

Sequence view_sequence(const PatternJob& job) {
    if (job.theme != "bright" && job.theme != "dark")
        throw std::invalid_argument("view sequence: unknown theme \"" + job.theme + "\"");
    const Color main_color = job.theme == "bright" ? kWhite : kBlack;
    const Color sec_color = job.theme == "bright" ? kBlack : kWhite;
    const int width = static_cast<int>(job.n_cells);
    const int height = static_cast<int>(job.framehp);
    const ViewRange second = second_colour_views(job.nim, PatternJob::nb);

    Sequence seq;
    seq.reserve(static_cast<std::size_t>(job.nim));
    for (int i = 0; i < job.nim; ++i) {
        const bool in_second = i >= second.istart && i < second.iend;
        seq.emplace_back(width, height, PatternJob::mode, in_second ? sec_color : main_color);
    }
    return seq;
}

}  // namespace lenvra
