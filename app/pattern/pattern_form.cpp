/*
 * Holds the pattern's job values in one table and builds the form from that same table, so a field
 * changed there changes the form too. derive_geometry walks the form's fields for its finite
 * check.
 */
#include "pattern/pattern_form.h"

#include <cstdint>
#include <string>

namespace lenvra {

// derive_geometry reads these values by key, and its require_choice accepts just the choice values
// spelled here, so a renamed key or choice must change there as well.
ValueTable pattern_values() {
    using enum ValueKind;
    const JobValue empty = std::string();
    return {
        {.key = "ppi", .label = "Printing density (pixels/inch)", .def = empty, .lower = {100}},
        {.key = "fw", .label = "Pattern width (mm)", .def = empty, .lower = {10}},
        {.key = "fh", .label = "Pattern height (mm)", .def = empty, .lower = {10}},
        {.key = "marginh", .label = "Margin height (mm)", .def = std::int64_t{5}, .lower = {0}},
        {.key = "lpic", .label = "Center lpi value (1/inch)", .def = empty, .lower = {1}},
        {.key = "scale", .label = "lpi scale (1/inch/division)", .def = std::string("0.1"), .lower = {0.0001},
         .upper = {1}},
        {.key = "comment", .label = "Comment", .kind = Text, .def = empty},
        {.key = "Mode", .kind = Choice, .def = std::string("edge"), .choices = {{"Edge", "edge"}, {"Center", "center"}}},
        {.key = "Theme", .kind = Choice, .def = std::string("bright"),
         .choices = {{"Bright", "bright"}, {"Dark", "dark"}}},
    };
}

FormDescription pattern_form() { return form_of(pattern_values()); }

}  // namespace lenvra
