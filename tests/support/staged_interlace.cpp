// The interlacing job's steps, whole images one after the other.
#include "support/staged_interlace.h"

#include <cstring>
#include <utility>

#include "image/codecs.h"
#include "image/ops.h"
#include "interlace/interlace_plan.h"
#include "interlace/view_modes.h"
#include "seq2print/calibrated_size.h"
#include "seq2print/interlace.h"
#include "seq2print/lens_grid_sampler.h"
#include "seq2print/sequence_reader.h"

namespace lenvra {

// Swaps rows and columns, so pixel (x, y) goes to (y, x) and a second call restores the image. The
// loops write each pixel of the uninitialized output.
Image transposed(const Image& image) {
    Image out(image.height(), image.width(), image.mode(), Image::uninitialized);
    const std::size_t ch = static_cast<std::size_t>(image.channels());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            std::memcpy(out.row(x) + static_cast<std::size_t>(y) * ch, image.row(y) + static_cast<std::size_t>(x) * ch,
                        ch);
    return out;
}

// For horizontal lenses the views are transposed first and the result transposed back, so the
// steps between handle one direction only.
Image staged_interlace(const InterlaceJob& job, Mode canvas, toolkit::Toolkit& tk) {
    const bool horizontal = job.horizontal();
    const std::string dir = chkdir(job.seq.string(), job.dir, tk);
    Sequence views;
    if (horizontal) {
        // Each file turned a quarter and resized as readim resizes a file,
        // for the canvas of the turned print.
        const ViewDensities density = view_densities(job);
        const SequenceFiles files =
            locate_views(job.fw, job.fh, density.width, density.height, job.format, dir, job.seq.string(), tk);
        for (const auto& file : files.files)
            views.push_back(resize(transposed(open_image(file)), files.height, files.width, Filter::Bicubic));
    } else {
        views = readim(job.fw, job.fh, job.lpic, job.vppi, job.format, dir, job.seq.string(), tk);
    }
    // The canvas and its views must share a mode before they are interlaced.
    for (Image& v : views) v = widen_mode(std::move(v), canvas);
    const int nim = static_cast<int>(views.size());
    const CanvasRequest r = lens_canvas_request(job, nim);
    Interlace inter(r.lpic, nim, canvas, r.frameh, r.framew, r.marginv, r.printden, r.printdenv, r.tpos, r.nsteps, tk);
    inter.interlace(views);
    // Before the width is corrected, so the targets are resampled together with the pattern.
    if (job.nsteps >= 1) inter.paste_targets(job.nsteps, job.a, job.d);
    if (job.sampling == "nearest") {
        // To the calibration's width.
        const int width = static_cast<int>(calibrated_size(inter.im.width(), job.lpic * inter.cs, r.printden).width);
        const LensGridSampler grid(inter.im.width(), inter.im.channels(), inter.whole_cs(), job.lpic, r.printden,
                                   width, job.phase);
        Image sampled(width, inter.im.height(), canvas, Image::uninitialized);
        // One grid serves all rows, since the sampling changes only the width.
        for (int y = 0; y < sampled.height(); ++y) grid.resample(inter.im.row(y), sampled.row(y));
        inter.im = std::move(sampled);
    } else {
        inter.calibrate(job.lpic, r.printden);
    }
    // The canvas is a member of `inter`, so without the move it would be copied on return.
    return horizontal ? transposed(inter.im) : std::move(inter.im);
}

}  // namespace lenvra
