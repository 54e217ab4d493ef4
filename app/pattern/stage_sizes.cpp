#include "pattern/stage_sizes.h"

#include <stdexcept>
#include <string>

#include "numbers/rounding.h"
#include "pattern/warp.h"

namespace lenvra {

namespace {

std::int64_t times(std::int64_t a, std::int64_t b, const char* what) {
    std::int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out))
        throw std::overflow_error(std::string("pattern sizes: ") + what + " does not fit in 64 bits");
    return out;
}

}  // namespace

ImageSize canvas_size(const PatternJob& job) {
    return {times(mm2pix(job.framew, job.lpic), job.cell_size, "the canvas width"),
            mm2pix(job.frameh, job.printden)};
}

StageSizes stage_sizes(const PatternJob& job) {
    StageSizes s;
    s.view = {job.n_cells, job.framehp};
    s.views = job.nim;
    s.canvas = canvas_size(job);

    const Box crop = warp_crop_box(s.canvas.width, s.canvas.height, job.framewp, job.cell_size,
                                   job.pattern_mode);
    s.warped = {crop.width(), s.canvas.height};

    s.layout = annotation_layout(job, s.warped.width);
    s.annotated = {s.layout.width, s.layout.height};

    const std::int64_t cs = job.cell_size;
    const std::int64_t ncells = s.annotated.width / cs;
    s.margins = {times(ncells + 2 * std::int64_t{job.nsteps}, cs, "the margins' width"),
                 s.annotated.height + 2 * job.marginhp};
    s.target_width = times(job.nsteps, cs, "the target width");

    // The calibration splits at the centre (dropping an odd last column) and
    // resamples each half by the ratio of the densities.
    const std::int64_t center = s.margins.width / 2;
    const double ratio = job.printden / (job.lpic * static_cast<double>(cs));
    const std::int64_t kept = round_to_int(static_cast<double>(center) * ratio);
    s.final_image = {2 * kept, s.margins.height};
    return s;
}

}  // namespace lenvra
