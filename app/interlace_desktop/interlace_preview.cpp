#include "interlace_desktop/interlace_preview.h"

#include <stdexcept>
#include <string>

#include "desktop_common/preview_step.h"
#include "interlace/printed_summary.h"
#include "lens_model/lens_sheet.h"
#include "lens_model/view_render.h"
#include "numbers/number_text.h"

namespace lenvra::interlace_desktop {

toolkit::PreviewScreen interlace_preview(const Image& print, double xres, double yres, const InterlaceJob& job,
                                         const InterlacePlan& plan) {
    toolkit::PreviewScreen screen;
    screen.title = "Preview";
    screen.print = &print;
    screen.size_text = desktop::printed_size_text(print.width(), print.height(), xres, yres);
    screen.note = lens_count_text(plan, job.lpic);
    screen.views = plan.nim;
    screen.view_caption = [nim = plan.nim, rl = plan.dir == "RL"](int view) {
        const int frame = rl ? view + 1 : nim - view;
        return "View " + std::to_string(view + 1) + " of " + std::to_string(nim) + " (frame " +
               std::to_string(frame) + ")";
    };
    screen.pitch_label = "Sheet pitch (lpi)";
    screen.pitch_text = number_text(job.lpic);
    screen.render = [&print, xres, yres, &job, nim = plan.nim](const toolkit::PreviewRequest& request) {
        if (!request.through_sheet) return desktop::fitted_print(print, xres, yres, request.width, request.height);
        // The viewer stands where a sheet of the job's pitch shows view
        // column `view`; the sheet tried may have another pitch.
        LensSheet sheet{.lpi = job.lpic,
                        .direction = job.horizontal() ? LensDirection::Horizontal : LensDirection::Vertical,
                        .offset = job.phase};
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
        sheet.offset = job.phase * sheet.lpi / job.lpic;  // where the print's lenses start, in the sheet's
        const desktop::PictureSize size =
            desktop::fitted_size(print.width(), print.height(), xres, yres, request.width, request.height);
        return render_view(print, xres, yres, sheet, viewer, size.width);
    };
    return screen;
}

}  // namespace lenvra::interlace_desktop
