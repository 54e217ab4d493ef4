/*
 * Builds the fixed table of simulated photos and turns a case into a shot with a known answer. A
 * case's seed feeds one random generator that places the camera and the sheet; the lens pitch is
 * not drawn directly but solved from the row that should look uniform, and the truth is then
 * computed from the finished sheet and camera. The draws share that generator, so adding, removing
 * or moving one changes the values drawn after it.
 */
#include "support/photo/pitch_cases.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <tuple>

namespace lenvra::test {

std::string PhotoCase::name() const {
    char text[96];
    std::snprintf(text, sizeof text, "p%g_%g_%s_%s_s%u", job.ppi, job.lpic, job.mode.c_str(), job.theme.c_str(),
                  static_cast<unsigned>(seed));
    std::string out = text;
    if (tilt >= 0) std::snprintf(text, sizeof text, "_hard_tilt%g", tilt), out += text;
    if (exposure >= 0) out += "_hard_dim";
    if (sheet_angle < 1e8) std::snprintf(text, sizeof text, "_hard_turned%g", sheet_angle), out += text;
    return out;
}

PrintJob pitch_job(double ppi, double lpic, double scale, const char* mode, const char* theme) {
    PrintJob j;
    j.ppi = ppi, j.lpic = lpic, j.scale = scale, j.mode = mode, j.theme = theme;
    j.fw = 100, j.fh = 70;
    return j;
}

std::vector<PhotoCase> pitch_cases() {
    const PrintJob jobs[] = {
        pitch_job(300, 60, 0.3, "edge", "bright"),    pitch_job(300, 40, 0.3, "center", "dark"),
        pitch_job(300, 20, 0.5, "edge", "dark"),      pitch_job(720, 60, 0.2, "center", "bright"),
        pitch_job(720, 100, 0.3, "edge", "bright"),   pitch_job(720, 45, 0.25, "edge", "dark"),
        pitch_job(1440, 60, 0.2, "edge", "bright"),   pitch_job(1440, 80, 0.3, "center", "dark"),
        pitch_job(1440, 30, 0.4, "center", "bright"), pitch_job(720, 60, 0.05, "edge", "bright"),
    };
    std::vector<PhotoCase> cases;
    std::uint32_t seed = 11;
    for (int round = 0; round < 3; ++round)
        for (const PrintJob& j : jobs) cases.push_back({j, seed++});
    // The hard ones: a camera 15 degrees off the vertical, little light, a
    // sheet turned 0.3 degrees off the printed lines.
    cases.push_back({jobs[0], 101, 15});
    // The -1 leaves the tilt to the seed; the fixed exposure also sets the noise to 4 in shot_of.
    cases.push_back({jobs[1], 102, -1, 0.25});
    cases.push_back({jobs[3], 103, -1, -1, 0.3});
    return cases;
}

const PatternPrint& print_of(const PrintJob& job) {
    static std::mutex guard;
    static std::map<std::tuple<double, double, double, double, double, std::string, std::string>,
                    std::unique_ptr<PatternPrint>>
        made;
    const std::lock_guard lock(guard);
    // The key holds each field of PrintJob: one added there but not here would let two different
    // jobs share a print. The lock is held while a print is made, so a second thread waits instead
    // of making its own.
    auto& slot = made[{job.ppi, job.fw, job.fh, job.lpic, job.scale, job.mode, job.theme}];
    if (!slot) slot = std::make_unique<PatternPrint>(make_print(job));
    return *slot;
}

Shot shot_of(const PhotoCase& c, const PatternPrint& print, PhotoSize size) {
    std::mt19937 rng(c.seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    Shot s;
    s.camera.width = size.width;
    s.camera.height = size.height;
    s.camera.height_mm = uniform(250, 600);
    // A value fixed by the case skips its draw, so the later draws of a hard case come from
    // earlier in the random sequence.
    s.camera.tilt_deg = c.tilt >= 0 ? c.tilt : uniform(0, 10);
    s.camera.roll_deg = uniform(-4, 4);
    s.camera.blur_px = uniform(0.5, 1.4);
    s.camera.vignetting = uniform(0.1, 0.35);
    s.camera.light_gradient = uniform(0, 0.25);
    s.camera.exposure = c.exposure >= 0 ? c.exposure : uniform(0.6, 0.95);
    s.camera.noise = c.exposure >= 0 ? 4 : uniform(1, 3.5);
    s.camera.jpeg_quality = static_cast<int>(uniform(75, 95));
    s.camera.seed = c.seed;
    s.sheet.angle_deg = c.sheet_angle < 1e8 ? c.sheet_angle : uniform(-0.15, 0.15);
    s.sheet.phase = uniform(0, 1);
    const pitch::PitchTestGeometry& g = print.geometry;
    const double lo = std::min(g.top_pitch(), g.bottom_pitch()), hi = std::max(g.top_pitch(), g.bottom_pitch());
    // Within 35 % of the range either side of its middle: pitches from 58 to 62 give a target
    // between 58.6 and 61.4.
    const double target = (lo + hi) / 2 + uniform(-0.35, 0.35) * (hi - lo);
    // sheet_for reads the angle, thickness, index and camera height, so those are set first.
    s.sheet.lpi = sheet_for(print, target, s.sheet, s.camera);
    s.truth = true_pitch(print, s.sheet, s.camera);
    return s;
}

double tolerance(const pitch::PitchTestGeometry& g) { return std::max(0.1 * g.label_step, 0.005); }

}  // namespace lenvra::test
