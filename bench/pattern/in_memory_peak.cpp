// The desktop program's in-memory path for one benchmark job: the plan of the
// final image and the whole image drawn once, held as the program holds it
// until its save dialog. Prints the output pixels, the process's peak
// resident memory (its libraries included) and that peak per output pixel.
//
//   pattern_in_memory_peak JOB     (JOB: a, b, c or d, as in run.sh)
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "pattern/final_image_plan.h"
#include "pattern/pattern_preflight.h"
#include "pattern/view_sequence.h"
#include "toolkit/toolkit.h"

namespace {

class NoToolkit : public lenvra::toolkit::Toolkit {
public:
    void show_error(const std::string&, const std::string&, const void*) override {}
    void show_info(const std::string&, const std::string&, lenvra::toolkit::Icon, const void*) override {}
    bool ask_yes_no(const std::string&, const std::string&, lenvra::toolkit::Icon, const void*,
                    lenvra::toolkit::Answer = lenvra::toolkit::Answer::Yes) override {
        return false;
    }
    std::string open_file(const lenvra::toolkit::FileDialog&) override { return ""; }
    std::string save_file(const lenvra::toolkit::FileDialog&) override { return ""; }
    std::string choose_folder(const lenvra::toolkit::FileDialog&) override { return ""; }
};

struct Job {
    const char* name;
    double ppi, fw, fh, lpic, scale;
};

const Job kJobs[] = {{"a", 700, 400, 10, 25, 0.1},
                     {"b", 1440, 300, 200, 40, 0.1},
                     {"c", 2880, 400, 100, 60, 0.05},
                     {"d", 1440, 200, 100, 60, 0.1}};

double peak_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
    const Job* job = nullptr;
    for (const Job& j : kJobs)
        if (argc == 2 && std::strcmp(argv[1], j.name) == 0) job = &j;
    if (!job) {
        std::fprintf(stderr, "usage: %s a|b|c|d\n", argv[0]);
        return 2;
    }
    using lenvra::JobRecord;
    const JobRecord values{{"ppi", job->ppi},     {"fw", job->fw},       {"fh", job->fh},
                           {"marginh", 5.0},      {"lpic", job->lpic},   {"scale", job->scale},
                           {"comment", std::string()}, {"Mode", std::string("edge")},
                           {"Theme", std::string("bright")}};
    const double before = peak_bytes();
    lenvra::PatternPreflight preflight = lenvra::pattern_preflight(values, "Linux", "05/03/2024");
    lenvra::PatternJob& pattern = preflight.job;
    NoToolkit tk;
    pattern.inter = lenvra::pattern_canvas(pattern, tk, lenvra::Interlace::Canvas::GeometryOnly);
    const lenvra::FinalImagePlan plan(pattern, std::move(preflight.annotation));
    const lenvra::Image image = lenvra::draw_image(plan);
    const double peak = peak_bytes();
    const double pixels = static_cast<double>(image.width()) * image.height();
    std::printf("%-4s %14.0f px  peak %8.1f MiB  %.3f B/px  (%.1f MiB before the plan)\n", job->name, pixels,
                peak / 1048576, peak / pixels, before / 1048576);
    return 0;
}
