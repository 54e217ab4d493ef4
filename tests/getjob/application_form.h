// The application's job form (fields and radio groups), as the desktop and
// command-line programs describe it: the fixture of the job file and check
// tests.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "getjob/job_values.h"

namespace lenvra::testing {

inline FormDescription application_form() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::string none;
    return {
        {
            {"ppi", "Printing density (pixels/inch)", none, "float", 100, inf},
            {"fw", "Pattern width (mm)", none, "float", 10, inf},
            {"fh", "Pattern height (mm)", none, "float", 10, inf},
            {"marginh", "Margin height (mm)", std::int64_t{5}, "float", 0, inf},
            {"lpic", "Center lpi value (1/inch)", none, "float", 1, inf},
            {"scale", "lpi scale (1/inch/division)", std::string("0.1"), "float", 0.0001, 1},
            {"comment", "Comment", none, "text"},
        },
        {
            {"Mode", {{"Edge", "edge"}, {"Center", "center"}}, "edge"},
            {"Theme", {{"Bright", "bright"}, {"Dark", "dark"}}, "bright"},
        },
    };
}

}  // namespace lenvra::testing
