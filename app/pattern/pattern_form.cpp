/*
 * Builds a new description of the job form on each call. derive_geometry reads it too, so a
 * numeric field added here must also hold a finite value there.
 */
#include "pattern/pattern_form.h"

#include <cstdint>
#include <limits>
#include <string>

namespace lenvra {

FormDescription pattern_form() {
    // The bounds are inclusive, so an infinite one lets infinity through; derive_geometry refuses
    // that itself.
    constexpr double inf = std::numeric_limits<double>::infinity();
    const JobValue empty = std::string();
    FormDescription form;
    form.fields = {
        {"ppi", "Printing density (pixels/inch)", empty, "float", 100, inf},
        {"fw", "Pattern width (mm)", empty, "float", 10, inf},
        {"fh", "Pattern height (mm)", empty, "float", 10, inf},
        {"marginh", "Margin height (mm)", std::int64_t{5}, "float", 0, inf},
        {"lpic", "Center lpi value (1/inch)", empty, "float", 1, inf},
        {"scale", "lpi scale (1/inch/division)", std::string("0.1"), "float", 0.0001, 1},
        {"comment", "Comment", empty, "text", 0, 0},
    };
    form.groups = {
        {"Mode", {{"Edge", "edge"}, {"Center", "center"}}, "edge"},
        {"Theme", {{"Bright", "bright"}, {"Dark", "dark"}}, "bright"},
    };
    return form;
}

}  // namespace lenvra
