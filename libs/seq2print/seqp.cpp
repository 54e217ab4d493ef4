// The black/white view sequence: plain black or white views whose pattern
// across a cell is a black half ("edge") or a black run in the middle ("center").
#include <cmath>
#include <stdexcept>

#include "seq2print/interlace.h"

namespace lenvra {

namespace {

void check_geometry(const std::string& geo) {
    if (geo != "edge" && geo != "center")
        throw std::invalid_argument("unknown view sequence geometry \"" + geo +
                                    "\" (expected \"edge\" or \"center\")");
}

}  // namespace

bool seqp::is_black(const std::string& geo, int i, int nim_in) {
    check_geometry(geo);
    const double n = nim_in;
    if (geo == "edge") return i <= n / 2 - 0.5;
    return std::fabs(i + 0.5 - n / 2) < n / 4;
}

seqp::seqp(Mode mode_, const std::string& geo_, int nim_in, int ncells_, int height_)
    : geo(geo_), mode(mode_), ncells(ncells_), height(height_) {
    check_geometry(geo);
    if (nim_in < 0) throw std::invalid_argument("negative number of views in a view sequence");
    im.reserve(static_cast<std::size_t>(nim_in));
    for (int i = 0; i < nim_in; ++i)
        im.emplace_back(ncells, height, mode, is_black(geo, i, nim_in) ? kBlack : white_of(mode));
}

}  // namespace lenvra
