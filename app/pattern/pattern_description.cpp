// The pattern job's description in its print (pattern_description.h).
#include "pattern/pattern_description.h"

#include "job/print_description.h"
#include "numbers/number_text.h"

namespace lenvra {

std::string pattern_description(const PatternJob& job) {
    const auto n = [](double v) { return number_text(v); };
    // The scale written here is the job's, already divided by lines_gap: a form value of 0.1
    // appears as about 0.00667. The view count is an int, so it goes through std::to_string
    // instead of number_text.
    return print_description_text(
        "pattern", {{"lpic", n(job.lpic)}, {"views", std::to_string(job.nim)}, {"ppi", n(job.printden)},
                    {"vppi", n(job.ver_printden)}, {"fw", n(job.framew)}, {"fh", n(job.frameh)},
                    {"marginh", n(job.marginh)}, {"scale", n(job.scale)}, {"mode", job.pattern_mode},
                    {"theme", job.theme}});
}

}  // namespace lenvra
