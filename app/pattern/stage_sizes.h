// The sizes of every image a pattern job makes, worked out from its geometry
// before any of them exists: the memory check and the command-line program's
// geometry report use them.
#pragma once

#include <cstdint>

#include "pattern/annotation_layout.h"
#include "pattern/pattern_job.h"

namespace lenvra {

struct ImageSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

struct StageSizes {
    ImageSize view;       // one of the nim views of the sequence
    std::int64_t views = 0;
    ImageSize canvas;     // the interlaced canvas
    ImageSize warped;     // after the warp's crop to whole cells
    AnnotationLayout layout{};
    ImageSize annotated;
    ImageSize margins;    // with the alignment margins
    std::int64_t target_width = 0;
    ImageSize final_image;  // resampled to the printing density
};

// The canvas the interlacing library builds for the job: mm2pix(framew, lpic)
// cells of cell_size pixels across, mm2pix(frameh, printden) rows. Throws
// JobRefused like stage_sizes.
ImageSize canvas_size(const PatternJob& job);

// Every stage's image size, for the geometry of derive_geometry with
// canvas_width and nph holding the canvas size and the annotation measured
// for that job (its warped width and layout). Throws JobRefused ("The pattern
// would be too large: ...") when a size does not fit in 64 bits.
StageSizes stage_sizes(const PatternJob& job, const AnnotationPlan& annotation);

}  // namespace lenvra
