// Writes the pitch reader's table of simulated photo cases as 12-Mpx phone
// photos, with their job files and true pitches, for run.sh to time
// lenvra-read-pitch on them.
//
//   read_pitch_photos FOLDER
//
// FOLDER gets, per case of the table (support/photo/pitch_cases.h), NAME.jpg
// (the camera's own JPEG, at the quality the case draws), NAME.txt (its job
// file) and a line "NAME TRUE_LPI TOLERANCE" in truth.txt, in the table's
// order; and two photos of something else, blank.jpg (a blank page) and
// noise.jpg, as large. The time it took goes to standard error.
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/photo/pitch_cases.h"
#include "support/photo/pitch_photo.h"

using namespace lenvra::test;

namespace {

void write_job_file(const std::filesystem::path& path, const PrintJob& job) {
    std::ofstream(path) << "ppi:" << job.ppi << "\nfw:" << job.fw << "\nfh:" << job.fh << "\nmarginh:5\nlpic:"
                        << job.lpic << "\nscale:" << job.scale << "\ncomment:\nMode:" << job.mode
                        << "\nTheme:" << job.theme << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_pitch_photos FOLDER\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::vector<PhotoCase> cases = pitch_cases();
    // The prints first, one per job; then the photos side by side, each on
    // one thread (the simulator's own loops run on one thread inside), as
    // most of a photo's time is its noise and JPEG, which run on one thread
    // anyway. At most eight at a time keep the memory near 2 GiB.
    for (const PhotoCase& c : cases) print_of(c.job);
    std::vector<std::string> lines(cases.size());
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::min(8, omp_get_max_threads()))
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PhotoCase& c = cases[i];
        const PatternPrint& print = print_of(c.job);
        Shot shot = shot_of(c, print, kPhonePhotoSize);
        // The photo is kept as the camera's JPEG file itself, not decoded and
        // compressed a second time.
        const int quality = shot.camera.jpeg_quality;
        shot.camera.jpeg_quality = 0;
        const lenvra::Image photo = photograph(print, shot.sheet, shot.camera);
        const std::string name = c.name();
        std::ofstream(folder / (name + ".jpg"), std::ios::binary) << jpeg_bytes(photo, quality);
        write_job_file(folder / (name + ".txt"), c.job);
        char line[160];
        std::snprintf(line, sizeof line, "%s %.4f %.4f\n", name.c_str(), shot.truth, tolerance(print.geometry));
        lines[i] = line;
    }
    std::ofstream truth(folder / "truth.txt");
    for (const std::string& line : lines) truth << line;
    lenvra::Image blank(kPhonePhotoSize.width, kPhonePhotoSize.height, lenvra::Mode::RGB, lenvra::Color::grey(230));
    std::ofstream(folder / "blank.jpg", std::ios::binary) << jpeg_bytes(blank, 90);
    std::mt19937 rng(1);
    lenvra::Image noise(kPhonePhotoSize.width, kPhonePhotoSize.height, lenvra::Mode::RGB);
    for (int y = 0; y < noise.height(); ++y)
        for (std::size_t i = 0; i < noise.row_bytes(); ++i) noise.row(y)[i] = static_cast<std::uint8_t>(rng() & 0xff);
    std::ofstream(folder / "noise.jpg", std::ios::binary) << jpeg_bytes(noise, 90);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%zu photos of %d x %d pixels made in %.0f s\n", cases.size() + 2, kPhonePhotoSize.width,
                 kPhonePhotoSize.height, seconds);
    return 0;
}
