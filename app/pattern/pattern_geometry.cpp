// The pattern job's geometry derived from the form values, and its refusals.
#include "pattern/pattern_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "files/quoted_text.h"
#include "image/checked_size.h"
#include "numbers/number_text.h"
#include "numbers/rounding.h"
#include "job/job_refused.h"
#include "pattern/pattern_form.h"

namespace lenvra {

namespace {

// 2^63: every double strictly below it in magnitude fits in 64 bits.
constexpr double kInt64Limit = 9223372036854775808.0;

// The value is a double because a refused count may not fit an integer. Being noreturn, this lets
// the helpers end in a catch block without a return.
[[noreturn]] void too_large(const std::string& what, double value) {
    throw JobRefused("The pattern would be too large: " + what + " would be " + number_text(value));
}

// The job's rounding, with a count too large for 64 bits refused
// as a pattern that cannot be made.
std::int64_t rounded(double value, const std::string& what) {
    try {
        return round_to_int(value);
    } catch (const std::overflow_error&) {
        too_large(what, value);
    }
}

std::int64_t truncated(double value, const std::string& what) {
    try {
        return trunc_to_int(value);
    } catch (const std::overflow_error&) {
        too_large(what, value);
    }
}

std::int64_t mm_to_pixels(double mm, double density, const std::string& what) {
    try {
        return mm2pix(mm, density);
    } catch (const std::overflow_error&) {
        too_large(what, mm / 25.4 * density);
    }
}

// A count the job holds as an int (views, the cell size, target steps):
// bounded as an image side is.
int small_count(std::int64_t value, const std::string& what) {
    if (value > kMaxImageSide) too_large(what, static_cast<double>(value));
    return static_cast<int>(value);
}

std::int64_t product(std::int64_t a, std::int64_t b, const std::string& what) {
    std::int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out)) too_large(what, static_cast<double>(a) * static_cast<double>(b));
    return out;
}

// Has to run before the geometry checks: comparisons with NaN are false, so a NaN would pass tests
// such as the one for a positive pitch.
void require_finite(const JobRecord& user_pars, const FormDescription& form) {
    for (const Field& field : form.fields) {
        if (field.is_text()) continue;
        if (!std::isfinite(number_value(user_pars, field.key)))
            throw JobRefused("Value of " + field.label + " must be a finite number");
    }
}

void require_choice(const std::string& value, const std::string& group, const std::string& a,
                    const std::string& b) {
    if (value != a && value != b)
        throw JobRefused("Unknown " + group + " " + quote_text(value) + ": it must be \"" + a + "\" or \"" +
                         b + "\"");
}

}  // namespace

PatternJob derive_geometry(const JobRecord& user_pars) {
    PatternJob job;
    const double lines_gap = PatternJob::lines_gap;

    // Form values.
    require_finite(user_pars, pattern_form());
    job.printden = number_value(user_pars, "ppi");
    job.framew = number_value(user_pars, "fw");
    job.frameh = number_value(user_pars, "fh");
    job.marginh = number_value(user_pars, "marginh");
    job.lpic = number_value(user_pars, "lpic");
    // The form gives the lpi change per 15 mm division, the job keeps it per mm: 0.1 becomes about
    // 0.00667. dlpi below goes back to the form's unit.
    job.scale = number_value(user_pars, "scale") / lines_gap;
    job.comment = text_value(user_pars, "comment");
    job.pattern_mode = text_value(user_pars, "Mode");
    job.theme = text_value(user_pars, "Theme");
    job.ver_printden = job.printden;
    require_choice(job.pattern_mode, "mode", "edge", "center");
    require_choice(job.theme, "theme", "bright", "dark");

    // Views per cell.
    job.cpw = job.theme == "bright" ? 1 : 2;
    const std::int64_t nim = rounded((job.printden / job.lpic) / job.cpw, "the number of views per lens");
    if (nim < 2) {
        const double n = round_half_even(2 * job.lpic * job.cpw + 1);
        const std::string n_text = std::fabs(n) < kInt64Limit
                                       ? number_text(static_cast<std::int64_t>(n))
                                       : number_text(n);
        throw JobRefused("Printing density must be at least " + n_text + " ppi");
    }
    job.nim = small_count(nim, "the number of views per lens");
    job.cell_size = small_count(product(nim, job.cpw, "the cell size in pixels"), "the cell size in pixels");
    // The density at which a cell is exactly cell_size pixels wide. It departs from ppi when nim
    // was rounded: 600 ppi at 61 lpi gives 10 views and 610.
    job.gamma = job.lpic * job.cell_size;
    job.framewp = mm_to_pixels(job.framew, job.gamma, "the pattern width in pixels");
    job.dlpi = job.scale * lines_gap;

    // The pitch at the top and bottom edges must stay positive, and a labelled
    // step must stay below 1 lpi.
    if (2 * job.lpic - job.scale * job.frameh <= 0 || job.dlpi >= 1) {
        // The limit in the form's unit, capped at 1 because dlpi must stay below that: 10 lpi and
        // 500 mm give 20 / 500 * 15 = 0.6.
        const double m = (2 * job.lpic) / job.frameh * lines_gap;
        const std::string m_text = m > 1 ? std::string("1") : number_text(m);
        throw JobRefused("Scale must be less than " + m_text);
    }

    // Width in an odd number of whole cells, a little wider than the frame.
    job.npw_float = 2 * static_cast<double>(job.framewp) * job.lpic /
                    (2 * job.lpic - job.scale * job.frameh);
    // With framewp 2362, 60 lpi, a height of 150 mm and a form scale of 0.1, the divisor is 120 -
    // 1 and npw_float about 2381.8. In cells of 10 pixels that rounds to 238, becomes 239 to be
    // odd, and leaves npw 2390 and shift 28.
    std::int64_t n_cells = rounded(job.npw_float / job.cell_size, "the pattern width in cells");
    if (n_cells % 2 == 0) ++n_cells;
    job.n_cells = n_cells;
    job.npw = product(n_cells, job.cell_size, "the pattern width in pixels");
    job.shift = job.npw - job.framewp;
    // Rounding to whole cells can end below the frame: npw_float 2374 for framewp 2372 gives 237
    // cells of 10, so npw 2370 and shift -2.
    if (job.shift <= 0 || job.dlpi < 0.001)
        throw JobRefused("Scale must be larger than " + number_text(0.001));

    job.eta = job.shift;
    job.framehp = mm_to_pixels(job.frameh, job.ver_printden, "the pattern height in pixels");
    if (job.framehp % 2 != 0) ++job.framehp;

    // Steps of an alignment target: odd, at least 7.
    const double steps = std::max(job.printden / 2 / job.lpic, 7.0);
    // 600 ppi at 60 lpi gives 5, raised to 7; 1200 ppi gives 10, made odd as 11.
    std::int64_t nsteps = truncated(steps, "the number of target steps");
    if (nsteps % 2 == 0) ++nsteps;
    job.nsteps = small_count(nsteps, "the number of target steps");

    // Margin height and centre marks of the alignment aids.
    job.cmh = mm_to_pixels(job.marginh / 2, job.ver_printden, "the margin height in pixels");
    job.marginhp = mm_to_pixels(job.marginh, job.ver_printden, "the margin height in pixels");
    return job;
}

}  // namespace lenvra
