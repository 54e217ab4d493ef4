// One view of a print held in memory drawn at screen size, as the desktop
// preview's slider draws one per step: the print is read whole first (not
// timed), then each view is drawn in turn and timed.
//
//   screen_view_bench PRINT.tif LPI VIEWS [WIDTH]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "image/codecs.h"
#include "image/tiff_rows.h"
#include "lens_model/view_render.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: screen_view_bench PRINT.tif LPI VIEWS [WIDTH]\n");
        return 2;
    }
    try {
        using namespace lenvra;
        const double xres = TiffRows(argv[1]).xres(), yres = TiffRows(argv[1]).yres();
        const Image print = open_image(argv[1]);
        const LensSheet sheet{.lpi = std::atof(argv[2])};
        const int views = std::atoi(argv[3]);
        const int width = argc > 4 ? std::atoi(argv[4]) : 1280;
        double total = 0, slowest = 0;
        int height = 0;
        for (int k = 0; k < views; ++k) {
            const auto start = std::chrono::steady_clock::now();
            const Image seen =
                render_view(print, xres, yres, sheet, Viewer{.angle_deg = view_angle_deg(sheet, k, views)}, width);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            height = seen.height();
            total += s;
            if (s > slowest) slowest = s;
        }
        std::printf("%-22s %d x %d from %d x %d\n", "view", width, height, print.width(), print.height());
        std::printf("%-22s %.3f s (slowest %.3f s, %d views)\n", "per view", total / views, slowest, views);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screen_view_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
