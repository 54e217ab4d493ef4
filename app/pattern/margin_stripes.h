// The alignment margins' background: vertical black stripes at the cell
// pitch, one row that every row of the background repeats.
//
//   one cell:  nw white | nb black | nw white
#pragma once

#include <cstdint>
#include <vector>

namespace lenvra {

// One stripe cell: nw white, nb black, nw white pixels, with nw = cs / 4
// rounded half to even and nb = cs - 2 nw.
struct StripeCell {
    int nw = 0;
    int nb = 0;
};
StripeCell stripe_cell(int cs);

// One row of the striped background, ncells cells of cs pixels, `channels`
// bytes a pixel, every channel taking the stripe's value: every row of the
// background is this row.
std::vector<std::uint8_t> stripe_row(std::int64_t ncells, int cs, int channels);

}  // namespace lenvra
