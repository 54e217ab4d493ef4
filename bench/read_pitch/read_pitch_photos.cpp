// Writes simulated 12-Mpx photos of printed pitch tests under a lens sheet,
// with their job files and true pitches, for run.sh to time lenvra-read-pitch
// on them.
//
//   read_pitch_photos FOLDER
//
// FOLDER gets, per case, NAME.jpg, NAME.txt (its job file) and a line
// "NAME TRUE_LPI TOLERANCE" in truth.txt; and two photos of something else,
// blank.jpg (a blank page) and noise.jpg, as large.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/photo/pitch_photo.h"

using namespace lenvra::test;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_pitch_photos FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        PrintJob job;
        double height_mm, tilt_deg, roll_deg;
    };
    auto job = [](double ppi, double lpic, double scale, const char* mode, const char* theme) {
        PrintJob j;
        j.ppi = ppi, j.lpic = lpic, j.scale = scale, j.mode = mode, j.theme = theme, j.fw = 100, j.fh = 70;
        return j;
    };
    const Case cases[] = {
        {"p300_60_edge_bright", job(300, 60, 0.3, "edge", "bright"), 400, 5, 1.5},
        {"p720_60_center_bright", job(720, 60, 0.2, "center", "bright"), 300, 10, -2},
        {"p720_100_edge_bright", job(720, 100, 0.3, "edge", "bright"), 500, 3, 0.5},
        {"p1440_80_center_dark", job(1440, 80, 0.3, "center", "dark"), 450, 8, 1},
    };
    std::ofstream truth(folder / "truth.txt");
    for (const Case& c : cases) {
        const PatternPrint print = make_print(c.job);
        Sheet sheet;
        Camera camera;
        camera.width = 4000, camera.height = 3000, camera.blur_px = 1.5;
        camera.height_mm = c.height_mm, camera.tilt_deg = c.tilt_deg, camera.roll_deg = c.roll_deg;
        const auto& g = print.geometry;
        sheet.lpi = sheet_for(print, (g.top_pitch() + g.bottom_pitch()) / 2 + 0.17 * g.label_step, sheet, camera);
        const lenvra::Image photo = photograph(print, sheet, camera);
        std::ofstream(folder / (std::string(c.name) + ".jpg"), std::ios::binary) << jpeg_bytes(photo, 90);
        std::ofstream(folder / (std::string(c.name) + ".txt"))
            << "ppi:" << c.job.ppi << "\nfw:" << c.job.fw << "\nfh:" << c.job.fh << "\nmarginh:5\nlpic:" << c.job.lpic
            << "\nscale:" << c.job.scale << "\ncomment:\nMode:" << c.job.mode << "\nTheme:" << c.job.theme << "\n";
        char line[160];
        std::snprintf(line, sizeof line, "%s %.4f %.4f\n", c.name, true_pitch(print, sheet, camera),
                      std::max(0.1 * g.label_step, 0.005));
        truth << line;
        std::fprintf(stderr, "%s", line);
    }
    lenvra::Image blank(4000, 3000, lenvra::Mode::RGB, lenvra::Color::grey(230));
    std::ofstream(folder / "blank.jpg", std::ios::binary) << jpeg_bytes(blank, 90);
    std::mt19937 rng(1);
    lenvra::Image noise(4000, 3000, lenvra::Mode::RGB);
    for (int y = 0; y < noise.height(); ++y)
        for (std::size_t i = 0; i < noise.row_bytes(); ++i) noise.row(y)[i] = static_cast<std::uint8_t>(rng() & 0xff);
    std::ofstream(folder / "noise.jpg", std::ios::binary) << jpeg_bytes(noise, 90);
    return 0;
}
