/*
 * Works out image sizes by arithmetic alone, following the order of the stages: view, canvas,
 * warp, annotation, margins, calibration. canvas_size comes first, and its result must be in the
 * job before stage_sizes runs, which copies it. Products that overflow 64 bits end in a refusal
 * instead of a wrapped size.
 */
#include "pattern/stage_sizes.h"

#include <string>

#include "numbers/number_text.h"
#include "numbers/rounding.h"
#include "job/job_refused.h"
#include "seq2print/calibrated_size.h"

namespace lenvra {

namespace {

[[noreturn]] void too_large(const char* what, double pixels) {
    throw JobRefused(std::string("The pattern would be too large: ") + what + " would be " + number_text(pixels) +
                     " pixels");
}

std::int64_t times(std::int64_t a, std::int64_t b, const char* what) {
    std::int64_t out = 0;
    // The builtin returns true on overflow; the product is then redone in double, which is
    // approximate but enough for the message.
    if (__builtin_mul_overflow(a, b, &out)) too_large(what, static_cast<double>(a) * static_cast<double>(b));
    return out;
}

}  // namespace

ImageSize canvas_size(const PatternJob& job) {
    // With framew 254 mm, lpic 60 and cell_size 10, this gives 600 cells and a width of 6000
    // pixels.
    return {times(mm2pix(job.framew, job.lpic), job.cell_size, "the canvas width"),
            mm2pix(job.frameh, job.printden)};
}

StageSizes stage_sizes(const PatternJob& job, const AnnotationPlan& annotation) {
    StageSizes s;
    s.view = {job.n_cells, job.framehp};
    s.views = job.nim;
    s.canvas = {job.canvas_width, job.nph};
    s.warped = {annotation.pattern_width, job.nph};

    s.layout = annotation.layout;
    s.annotated = {s.layout.width, s.layout.height};

    const std::int64_t cs = job.cell_size;
    const std::int64_t ncells = s.annotated.width / cs;
    // A margin height of a few hundred million kilometres is a valid form
    // value: its rows must not wrap around.
    std::int64_t margin_rows = 0, height = 0;
    if (__builtin_mul_overflow(job.marginhp, std::int64_t{2}, &margin_rows) ||
        __builtin_add_overflow(s.annotated.height, margin_rows, &height))
        too_large("the height with the margins",
                  static_cast<double>(s.annotated.height) + 2.0 * static_cast<double>(job.marginhp));
    // Each side gains nsteps cells: 601 cells, nsteps 7 and cs 10 give 615 * 10 = 6150 pixels.
    s.margins = {times(ncells + 2 * std::int64_t{job.nsteps}, cs, "the width with the margins"), height};
    s.target_width = times(job.nsteps, cs, "the target width");

    // The calibration resamples the margins' image from lpic * cs to the
    // printing density.
    const CalibratedSize calibrated =
        calibrated_size(s.margins.width, job.lpic * static_cast<double>(cs), job.printden);
    // Calibration resamples across only, so the height stays that of the margins.
    s.final_image = {calibrated.width, s.margins.height};
    return s;
}

}  // namespace lenvra
