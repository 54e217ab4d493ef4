#include "pitch_reader/read_pitch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pitch_reader/label_lines.h"
#include "pitch_reader/moire_fit.h"

namespace lenvra::pitch {

namespace {

// Photos are measured on a plane of about this many pixels across at most:
// a 12-Mpx photo is halved, enough for the thinnest label lines, and the
// moiré is smooth.
constexpr int kWorkSide = 2100;

PitchOutcome refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

std::string lpi_text(double lpi) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", lpi);
    return text;
}

PitchOutcome read_pitch(const Image& photo, const PitchTestGeometry& g) {
    if (std::min(photo.width(), photo.height()) < kMinPhotoSide)
        return refused("the photo is too small: " + std::to_string(photo.width()) + " x " +
                       std::to_string(photo.height()) + " pixels, at least " + std::to_string(kMinPhotoSide) +
                       " on each side are needed");
    const int reduction = std::max(1, (std::max(photo.width(), photo.height()) + kWorkSide - 1) / kWorkSide);
    const GreyPlane work = grey_plane_of(photo, reduction);
    const LineSearch search = find_label_lines(work, g);
    const int found = static_cast<int>(search.lines.size());
    if (found < 3)
        return refused("not the pattern of this job: " +
                       (found == 0 ? std::string("its label lines were not found")
                                   : "only " + std::to_string(found) + " of its label lines were found, at least 3 are needed"));
    const Registration reg = register_pattern(search, g);
    if (reg.refusal) {
        if (*reg.refusal == "ambiguous")
            return refused("the label lines cannot be told from their neighbours: photograph the whole pattern, "
                           "with the ruler and the edges above and below it");
        return refused("not the pattern of this job: its label lines do not lie where its geometry puts them");
    }
    // The lines must follow one projective map to a fraction of their spacing.
    const double spacing = std::abs(reg.line_v.back() - reg.line_v.front()) / static_cast<double>(reg.line_v.size() - 1);
    if (reg.row_error > 0.03 * spacing)
        return refused("not the pattern of this job: its label lines do not lie where its geometry puts them");

    const std::optional<MoireFit> fit = fit_moire(search.aligned, reg.map, g);
    const std::string faint = "the moiré is too faint to read: take the photo closer and with more light, or print a "
                              "pattern with a wider pitch range";
    if (!fit) return refused(faint);
    const double contrast = fit->amplitude / std::max(fit->residual, 1e-9);
    // The row's place, known to a fraction of the lines' fit, adds to the
    // pitch's uncertainty through the change of pitch per row.
    const double row_of = g.row_of_pitch(fit->lpi);
    const double per_row = std::abs(g.pitch_at_row(row_of + 0.5) - g.pitch_at_row(row_of - 0.5));
    const double rows_per_v = std::abs(reg.map.row_of_v(reg.map.row_v(row_of) + 0.5) - reg.map.row_of_v(reg.map.row_v(row_of) - 0.5));
    // Beside the fit's own scatter: what the model leaves out (the print's
    // and the lens's finer detail), a few thousandths of a label step.
    const double model_floor = 0.003 * g.label_step + 0.0003;
    const double uncertainty = std::sqrt(fit->uncertainty * fit->uncertainty +
                                         std::pow(reg.row_error * rows_per_v * per_row, 2) + model_floor * model_floor);
    // A reading whose 90 % bound passes a tenth of a label step says less
    // than the labels themselves.
    if (!std::isfinite(fit->lpi) || contrast < 0.5 || 1.645 * uncertainty > 0.1 * g.label_step) return refused(faint);

    const double p_top = g.top_pitch(), p_bottom = g.bottom_pitch();
    const bool rising = p_bottom > p_top;  // the pitch grows down the pattern
    const double p_lo = std::min(p_top, p_bottom), p_hi = std::max(p_top, p_bottom);
    if (fit->lpi < p_lo)
        return refused("the sheet's pitch is below " + lpi_text(p_lo) + " lpi, the pattern's " +
                       (rising ? "top" : "bottom") + ": make a pattern centred lower");
    if (fit->lpi > p_hi)
        return refused("the sheet's pitch is above " + lpi_text(p_hi) + " lpi, the pattern's " +
                       (rising ? "bottom" : "top") + ": make a pattern centred higher");

    PitchReading r;
    r.lpi = fit->lpi;
    r.uncertainty = 1.645 * uncertainty;
    r.row = g.pattern_top + row_of;
    r.lines_found = static_cast<int>(reg.labels.size());
    r.moire_contrast = contrast;
    r.reduction = reduction;
    r.roll = search.roll;
    r.map = reg.map;
    r.line_rows = reg.line_v;
    r.gamma = fit->gamma, r.kappa0 = fit->kappa0, r.kappa1 = fit->kappa1, r.x1 = fit->x1;
    return {r, {}};
}

}  // namespace lenvra::pitch
