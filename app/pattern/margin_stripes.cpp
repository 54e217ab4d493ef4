// The striped background row of the alignment margins.
#include "pattern/margin_stripes.h"

#include <cstring>

#include "numbers/rounding.h"

namespace lenvra {

StripeCell stripe_cell(int cs) {
    // For cs = 6, 1.5 rounds to 2 and the cell is 2 + 2 + 2; for cs = 10, 2.5 also rounds to 2,
    // giving 2 + 6 + 2.
    const int nw = static_cast<int>(round_to_int(cs / 4.0));
    return {nw, cs - 2 * nw};
}

std::vector<std::uint8_t> stripe_row(std::int64_t ncells, int cs, int ch) {
    const StripeCell stripe = stripe_cell(cs);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(ncells) * cs * ch);
    for (std::int64_t cell = 0; cell < ncells; ++cell) {
        std::uint8_t* p = row.data() + static_cast<std::size_t>(cell) * cs * ch;
        // The three runs add up to cs * ch bytes because nb is what the two white sides leave, so
        // each cell ends exactly where the next begins.
        std::memset(p, 255, static_cast<std::size_t>(stripe.nw) * ch);
        std::memset(p + static_cast<std::size_t>(stripe.nw) * ch, 0, static_cast<std::size_t>(stripe.nb) * ch);
        std::memset(p + static_cast<std::size_t>(stripe.nw + stripe.nb) * ch, 255,
                    static_cast<std::size_t>(stripe.nw) * ch);
    }
    return row;
}

}  // namespace lenvra
