/*
 * Puts the plan's millimetre size and lens count into words, the two parts joined by a comma in
 * the full summary.
 */
#include "interlace/printed_summary.h"

#include <cstdio>

#include "numbers/number_text.h"
#include "numbers/rounding.h"

namespace lenvra {

std::string printed_size_text(const InterlacePlan& plan) {
    char size[64];
    // Rounded before formatting, so that round_to_decimals decides the last digit; snprintf cuts a
    // longer text at 63 bytes.
    std::snprintf(size, sizeof size, "%.2f \u00d7 %.2f mm", round_to_decimals(plan.print_width_mm, 2),
                  round_to_decimals(plan.print_height_mm, 2));
    return "printed " + std::string(size);
}

std::string lens_count_text(const InterlacePlan& plan, double lpic) {
    return std::to_string(plan.lens_count) + " lenses at " + number_text(lpic) + " lpi";
}

std::string printed_summary(const InterlacePlan& plan, double lpic) {
    return printed_size_text(plan) + ", " + lens_count_text(plan, lpic);
}

}  // namespace lenvra
