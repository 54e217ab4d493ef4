// The seeded table of simulated photo cases the pitch reader is judged on,
// shared by its tests (small photos) and its benchmark (12-Mpx photos).
//
// Ten pattern jobs over 300, 720 and 1440 ppi, 20 to 100 lpi, both themes and
// both modes, each shot in three rounds with its own seed, then three hard
// cases. A case's seed draws everything else, in a fixed order: the camera's
// height, tilt, roll, blur, vignetting, light gradient, exposure, noise and
// JPEG quality, the sheet's angle and lens phase, and where the sheet's
// uniform row falls in the pattern. The photo's size is not drawn: the same
// case shot at another size is the same scene from the same place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/photo/pitch_photo.h"

namespace lenvra::test {

struct PhotoSize {
    int width = 0, height = 0;
};

// The tests' photos (the simulator's default camera): small enough for the
// whole table to run in under a minute.
inline constexpr PhotoSize kTestPhotoSize{Camera{}.width, Camera{}.height};
// A phone's 12-Mpx photo, as the benchmark reads them.
inline constexpr PhotoSize kPhonePhotoSize{4000, 3000};

struct PhotoCase {
    PrintJob job;
    std::uint32_t seed = 0;
    // A hard case's own camera or sheet, instead of the seeded one; a
    // negative tilt or exposure and an angle of 1e9 or more are unset.
    double tilt = -1, exposure = -1, sheet_angle = 1e9;

    // One of the three hard cases: a steep camera, little light, a turned
    // sheet.
    bool hard() const { return tilt >= 0 || exposure >= 0 || sheet_angle < 1e8; }
    // A file name of the case, e.g. "p720_45_edge_dark_s16", with what makes
    // a hard case hard after it ("_hard_tilt15", "_hard_dim",
    // "_hard_turned0.3").
    std::string name() const;
};

// A pattern job of the table's frame (100 x 70 mm).
PrintJob pitch_job(double ppi, double lpic, double scale, const char* mode, const char* theme);

// The 33 cases, in a fixed order: three rounds of the ten jobs with seeds
// 11 to 40, then the hard cases with seeds 101 to 103.
std::vector<PhotoCase> pitch_cases();

// The pattern print of a job, made once per job and kept for the program's
// life (a table shares a few prints among many photos). Safe to call from
// several threads.
const PatternPrint& print_of(const PrintJob& job);

struct Shot {
    Sheet sheet;
    Camera camera;
    double truth = 0;  // the pitch to read, on the label scale
};

// The sheet and the camera a case draws from its seed, with a photo of
// `size`, and the truth they give. The blur, like the noise, stays as drawn
// in the photo's own pixels at every size: a phone's 12-Mpx photo is about
// as sharp per pixel (a Gaussian sigma near one pixel) as the small ones,
// so the large photo is the same scene from a camera that resolves it finer.
// Scaling the blur with the size would give the 12-Mpx photo 1.25 to 3.5
// pixels of blur, a lens that wastes most of its sensor's pixels.
Shot shot_of(const PhotoCase& c, const PatternPrint& print, PhotoSize size);

// How far a reading may be from the truth: a tenth of a label step, and
// never less than 0.005 lpi.
double tolerance(const pitch::PitchTestGeometry& g);

}  // namespace lenvra::test
