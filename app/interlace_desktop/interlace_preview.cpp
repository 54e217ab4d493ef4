#include "interlace_desktop/interlace_preview.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "desktop_common/preview_step.h"
#include "interlace/printed_summary.h"
#include "lens_model/ghosting.h"
#include "lens_model/lens_sheet.h"
#include "lens_model/view_render.h"
#include "numbers/number_text.h"

namespace lenvra::interlace_desktop {

namespace {

// The print's layout across the lenses, as the interlacing laid it out.
FrameShares frame_shares(const InterlaceJob& job, const InterlacePlan& plan) {
    const AcrossTheLenses across = across_the_lenses(job, plan);
    return FrameShares({.lpic = job.lpic,
                        .density = across.density,
                        .views = plan.nim,
                        .cell = plan.cs,
                        .column = plan.cpw,
                        .canvas_width = across.canvas,
                        .frame_offset = across.frame_offset,
                        .frame_cells = across.frame_cells,
                        .nearest = job.sampling == "nearest",
                        .phase = job.phase});
}

// "; at worst view 3 sees 0.519 of its own frame", or nothing
// when no lens lies wholly on the frames.
std::string worst_ghosting_text(const FrameShares& shares, const LensSheet& sheet, int views) {
    try {
        const std::vector<double> figures = ghosting_figures(shares, sheet, views);
        int worst = 0;
        for (int k = 1; k < views; ++k)
            if (figures[k] < figures[worst]) worst = k;
        char figure[16];
        std::snprintf(figure, sizeof figure, "%.3f", figures[worst]);
        return "; at worst view " + std::to_string(worst + 1) + " sees " + figure + " of its own frame";
    } catch (const std::invalid_argument&) {
        return "";
    }
}

}  // namespace

toolkit::PreviewScreen interlace_preview(const Image& print, double xres, double yres, const InterlaceJob& job,
                                         const InterlacePlan& plan) {
    toolkit::PreviewScreen screen;
    screen.title = "Preview";
    screen.print = &print;
    screen.size_text = desktop::printed_size_text(print.width(), print.height(), xres, yres);
    const LensDirection direction = job.horizontal() ? LensDirection::Horizontal : LensDirection::Vertical;
    std::optional<FrameShares> shares;
    try {
        shares.emplace(frame_shares(job, plan));
    } catch (const std::invalid_argument&) {
        // Not a layout the interlacing makes: the sheet starts at the phase.
    }
    // A sheet laid in register with the print's lenses.
    const double lens_offset = shares ? shares->lens_offset() : job.phase;
    screen.note = lens_count_text(plan, job.lpic);
    if (shares)
        screen.note += worst_ghosting_text(*shares, {.lpi = job.lpic, .direction = direction, .offset = lens_offset},
                                           plan.nim);
    screen.views = plan.nim;
    screen.view_caption = [nim = plan.nim, rl = plan.dir == "RL"](int view) {
        const int frame = rl ? view + 1 : nim - view;
        return "View " + std::to_string(view + 1) + " of " + std::to_string(nim) + " (frame " +
               std::to_string(frame) + ")";
    };
    screen.pitch_label = "Sheet pitch (lpi)";
    screen.pitch_text = number_text(job.lpic);
    screen.render = [&print, xres, yres, &job, nim = plan.nim, direction,
                     lens_offset](const toolkit::PreviewRequest& request) {
        if (!request.through_sheet) return desktop::fitted_print(print, xres, yres, request.width, request.height);
        // The viewer stands where a sheet of the job's pitch shows view
        // column `view`; the sheet tried may have another pitch.
        LensSheet sheet{.lpi = job.lpic, .direction = direction, .offset = lens_offset};
        Viewer viewer;
        try {
            viewer.angle_deg = view_angle_deg(sheet, request.view, nim);
        } catch (const std::invalid_argument&) {
            // A coarse pitch on a thin sheet: the column lies beyond what any ray reaches.
            throw std::invalid_argument("View " + std::to_string(request.view + 1) + " cannot be seen through a sheet of " +
                                        number_text(job.lpic) + " lpi and " + number_text(sheet.thickness_mm) +
                                        " mm: its column lies beyond the lens's widest angle.");
        }
        sheet.lpi = desktop::typed_pitch(request.pitch);
        sheet.offset = lens_offset * sheet.lpi / job.lpic;  // where the print's lenses start, in the sheet's
        const desktop::PictureSize size =
            desktop::fitted_size(print.width(), print.height(), xres, yres, request.width, request.height);
        return render_view(print, xres, yres, sheet, viewer, size.width);
    };
    return screen;
}

}  // namespace lenvra::interlace_desktop
