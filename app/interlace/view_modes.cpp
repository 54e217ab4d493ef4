/*
 * Settles one mode for views of mixed modes and brings pixels to it. The choice goes by channel
 * count once CMYK has been ruled out or found in every view. A view is then converted row by row,
 * through the same row conversion that callers holding single rows can use.
 */
#include "interlace/view_modes.h"

#include <algorithm>
#include <stdexcept>

namespace lenvra {

std::optional<std::pair<std::size_t, std::size_t>> cmyk_mixed(const std::vector<Mode>& view_modes) {
    const auto cmyk = std::find(view_modes.begin(), view_modes.end(), Mode::CMYK);
    const auto other = std::find_if(view_modes.begin(), view_modes.end(), [](Mode m) { return m != Mode::CMYK; });
    // One kind alone is no mix, and an empty list finds neither. For {RGB, CMYK, L} the result is
    // (1, 0): CMYK first, whichever comes earlier.
    if (cmyk == view_modes.end() || other == view_modes.end()) return std::nullopt;
    return std::pair{static_cast<std::size_t>(cmyk - view_modes.begin()),
                     static_cast<std::size_t>(other - view_modes.begin())};
}

Mode canvas_mode(const std::vector<Mode>& view_modes) {
    if (cmyk_mixed(view_modes)) throw std::invalid_argument("views of CMYK and of other modes have no canvas mode");
    if (!view_modes.empty() && view_modes.front() == Mode::CMYK) return Mode::CMYK;
    Mode mode = Mode::L;
    // Starting from L, the widest mode wins in any order: {L, RGBA, RGB} gives RGBA.
    for (Mode m : view_modes)
        if (channels(m) > channels(mode)) mode = m;
    return mode;
}

Image widen_mode(Image&& view, Mode mode) {
    const int from = view.channels();
    const int to = channels(mode);
    // Tested before the refusals below, so that a CMYK view for a CMYK canvas passes.
    if (view.mode() == mode) return std::move(view);
    if (to < from || view.mode() == Mode::CMYK || mode == Mode::CMYK)
        throw std::invalid_argument("cannot convert a view from " + mode_name(view.mode()) + " to " +
                                    mode_name(mode) + ": it would lose channels");
    Image out(view.width(), view.height(), mode);
#pragma omp parallel for schedule(static) if (out.size_bytes() > (1u << 20))
    for (int y = 0; y < view.height(); ++y) widen_row(view.row(y), from, out.row(y), to, view.width());
    return out;
}

void widen_row(const std::uint8_t* src, int from, std::uint8_t* dst, int to, int width) {
    for (int x = 0; x < width; ++x, src += from, dst += to) {
        // Grey is copied to the three colours; colours stay as they are.
        if (from == 1) {
            // Three bytes are written for each pixel, so `to` must be 3 or 4.
            dst[0] = dst[1] = dst[2] = src[0];
        } else {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
        if (to == 4) dst[3] = 255;  // the source had no alpha: opaque
    }
}

}  // namespace lenvra
