// The pitch-test pattern job: the constants, form values, derived geometry
// and canvas of one job, shared by the stages (warp, annotation, margins).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "seq2print/interlace.h"

namespace lenvra {

struct PatternJob {
    // Constants of every pattern.
    static constexpr double seg_length = 20;  // dashed-line period, mm
    static constexpr double lines_gap = 15;   // mm per scale division
    static constexpr double tickMargin = 6;   // bold tick length, mm
    static constexpr int l_width = 4;         // dashed line and tick thickness, px
    static constexpr Mode mode = Mode::L;
    static constexpr double headerh = 5;  // header height, mm
    static constexpr int nb = 1;          // views in the second colour

    // Form values.
    double printden = 0;
    double framew = 0;
    double frameh = 0;
    double marginh = 0;
    double lpic = 0;
    double scale = 0;  // form "scale" / lines_gap: lpi change per mm
    std::string comment;
    std::string pattern_mode;  // "edge" or "center"
    std::string theme;         // "bright" or "dark"
    double ver_printden = 0;

    // Derived geometry.
    int cpw = 0;
    int nim = 0;
    int cell_size = 0;
    double gamma = 0;
    std::int64_t framewp = 0;
    double dlpi = 0;
    double npw_float = 0;
    std::int64_t n_cells = 0;
    std::int64_t npw = 0;  // n_cells * cell_size
    std::int64_t shift = 0;
    std::int64_t eta = 0;
    std::int64_t framehp = 0;
    int nsteps = 0;
    // The interlaced canvas's size (its width close to framewp, not npw):
    // the warp and the annotation read these.
    std::int64_t canvas_width = 0;
    std::int64_t nph = 0;
    std::int64_t marginhp = 0;
    std::int64_t cmh = 0;

    // "Windo", "macOS" or "Linux": picks the label font's file name.
    std::string OS;
    // The header's date, "%d/%m/%Y" ("05/03/2024").
    std::string date;

    std::unique_ptr<Interlace> inter;
};

}  // namespace lenvra
