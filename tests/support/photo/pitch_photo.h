// Simulated phone photos of a printed pitch-test pattern under a lens sheet,
// for testing the pitch reader against a known answer.
//
// The print is the pattern job's own final image. The sheet's lenses each
// show one point of the print across their whole width: the point under the
// lens centre, moved by (t / n) tan(theta) along the ray (paraxial optics of
// a lenticule focused on its back; theta the ray's angle from the vertical),
// averaged over an aperture of 15 % of the lens for imperfect focus. Seen
// from a height h the sampled lattice is stretched by 1 + (t / n) / h, so the
// row that looks uniform is printed at L cos(alpha) / (1 + (t / n) / h).
// The camera is a pinhole at height h above the sheet, aimed at the print's
// middle from `tilt` off the vertical, turned by `roll` about its axis; then
// blur, vignetting, uneven light, exposure, noise and JPEG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "image/image.h"
#include "pitch_reader/pitch_test_geometry.h"

namespace lenvra::test {

struct PrintJob {
    double ppi = 300;
    double fw = 100;  // mm
    double fh = 60;
    double lpic = 60;
    double scale = 0.3;
    std::string mode = "edge";
    std::string theme = "bright";
};

struct PatternPrint {
    Image image;
    pitch::PitchTestGeometry geometry;
    // Label-scale lpi per printed lpi: the calibration moves the printed
    // pitch a little from the labels.
    double label_per_printed = 1;
};

// The job's final image and its geometry as lenvra-read-pitch takes it.
PatternPrint make_print(const PrintJob& job);

struct Sheet {
    double lpi = 60;
    double thickness_mm = 0.45;
    double index = 1.49;
    double angle_deg = 0;   // lenses turned from the printed lines
    double aperture = 0.15;  // share of the lens averaged
    double phase = 0.3;     // where the lens lattice starts, in lenses
};

struct Camera {
    int width = 1600;
    int height = 1200;
    double height_mm = 400;  // above the sheet
    double tilt_deg = 0;     // optical axis from the vertical, toward the top
    double roll_deg = 0;
    double fill = 0.8;       // share of the frame the print may take
    double blur_px = 0.8;    // Gaussian sigma
    double vignetting = 0.2; // light lost at the corners
    double light_gradient = 0.1;  // light change from one side to the other
    double exposure = 0.9;   // white paper's level, 1 = full scale
    double noise = 2;        // sigma of the sensor noise, in levels
    int jpeg_quality = 90;   // 0: no JPEG
    std::uint32_t seed = 1;
};

// The sheet's uniform row as the reader should read it: L cos(alpha) /
// (1 + (t / n) / h), on the label scale.
double true_pitch(const PatternPrint& print, const Sheet& sheet, const Camera& camera);

// The sheet pitch whose uniform row, seen from the camera, is printed at
// `label_lpi` on the label scale: the inverse of true_pitch.
double sheet_for(const PatternPrint& print, double label_lpi, const Sheet& sheet, const Camera& camera);

// The photo, RGB (or decoded from its JPEG bytes when jpeg_quality > 0).
Image photograph(const PatternPrint& print, const Sheet& sheet, const Camera& camera);

// The photo's JPEG file bytes, for tests of the file readers.
std::string jpeg_bytes(const Image& rgb, int quality);

// The photo written as a HEIC file (HEVC through libheif), as phones keep
// them. Throws std::runtime_error when libheif cannot encode or the build
// has none.
void write_heic(const Image& rgb, const std::filesystem::path& path, int quality);

}  // namespace lenvra::test
