/*
 * Fills a preview screen with its texts and a callback that draws the pattern anew for each
 * request, either plainly fitted or as seen through a lens sheet.
 */
#include "pattern_desktop/pattern_preview.h"

#include "desktop_common/preview_step.h"
#include "lens_model/lens_sheet.h"
#include "lens_model/view_render.h"
#include "numbers/number_text.h"

namespace lenvra::desktop {

toolkit::PreviewScreen pattern_preview(const Image& pattern, double xres, double yres, double lpic) {
    toolkit::PreviewScreen screen;
    screen.title = "Preview";
    screen.print = &pattern;
    screen.size_text = printed_size_text(pattern.width(), pattern.height(), xres, yres);
    screen.note = "Through a sheet, the row of its pitch looks uniform.";
    screen.pitch_label = "lens pitch";
    screen.pitch_text = number_text(lpic);
    screen.render = [&pattern, xres, yres](const toolkit::PreviewRequest& request) {
        if (!request.through_sheet) return fitted_print(pattern, xres, yres, request.width, request.height);
        const LensSheet sheet{.lpi = typed_pitch(request.pitch)};
        // The requested box is first reduced to the fitted size of the print, and its width alone
        // goes to the renderer. The typed pitch is read again at each request, so an edited field
        // takes effect on the next drawing.
        const PictureSize size = fitted_size(pattern.width(), pattern.height(), xres, yres, request.width,
                                             request.height);
        return render_view(pattern, xres, yres, sheet, Viewer{}, size.width);
    };
    return screen;
}

}  // namespace lenvra::desktop
