// Lenvra Interlace's preview screen: the print fitted to the screen, or as a
// viewer sees it through a lens sheet, the view slider moving the viewing
// angle through the views of a sheet of the job's pitch, and a field to try
// a sheet of another pitch.
#pragma once

#include "image/image.h"
#include "interlace/interlace_job.h"
#include "interlace/interlace_plan.h"
#include "toolkit/preview_screen.h"

namespace lenvra::interlace_desktop {

// The screen of `print` (the image about to be saved, at xres x yres) of
// `job` as `plan` laid it out: its printed size, its lenses, a slider over
// the plan's nim views ("View 3 of 12 (frame 10)": view k is the k-th view
// column inside a lens from the left, frame k + 1 when the views are read
// "RL", frame nim - k when "LR") and the field "Sheet pitch (lpi)" starting
// at the job's lpic. Through the sheet, view k is seen from the angle at
// which a sheet of the job's pitch shows the k-th view column at the lens
// centres (lens_model/lens_sheet.h), the sheet's lenses starting where the
// print's do (the job's phase). The screen refers to `print`, `job` and
// `plan`, which must outlive it.
toolkit::PreviewScreen interlace_preview(const Image& print, double xres, double yres, const InterlaceJob& job,
                                         const InterlacePlan& plan);

}  // namespace lenvra::interlace_desktop
