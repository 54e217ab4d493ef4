#include "pattern/final_image_plan.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "image/checked_size.h"
#include "image/parallel_rows.h"
#include "numbers/rounding.h"
#include "pattern/annotate.h"
#include "pattern/margin_stripes.h"
#include "pattern/margin_target.h"
#include "pattern/shared_rows.h"
#include "pattern/view_sequence.h"
#include "pattern/warp_geometry.h"
#include "pattern/warp_row.h"
#include "seq2print/calibrate.h"
#include "seq2print/interlace.h"

namespace lenvra {

namespace {

constexpr std::uint8_t kBlackByte = 0;
constexpr std::uint8_t kWhiteByte = 255;

// Sizes past the int range are faults here: the job's checks bound them.
int checked(std::int64_t v, const char* what) { return checked_side(v, "pattern", what); }

// Copies src[0 .. n) to dst at column x of a row `width` wide, cut at its edges.
void put(std::uint8_t* dst, std::int64_t width, std::int64_t x, const std::uint8_t* src, std::int64_t n) {
    const std::int64_t a = std::max<std::int64_t>(x, 0), b = std::min<std::int64_t>(x + n, width);
    if (a < b) std::memcpy(dst + a, src + (a - x), static_cast<std::size_t>(b - a));
}

}  // namespace

struct FinalImagePlan::Parts {
    // The interlaced canvas: a grating row and the row with the sequence laid.
    Image background;
    Image laid;
    CanvasRows canvas;
    WarpPlan warp;
    std::int64_t col_begin = 0, col_end = 0;  // canvas columns the warp computes

    AnnotationParts annotation;
    int annotated_width = 0;
    int annotated_height = 0;

    std::vector<std::uint8_t> stripes;  // one margins row
    SharedRows target;
    std::array<std::int64_t, 3> target_columns{};
    Box box;  // the annotated image in the margins
    int margins_width = 0;
    int margins_height = 0;

    std::optional<CenteredRowResampler> calibration;  // empty when it keeps every row
    int width = 0;

    // Row r of the warped pattern, with its lines and centre column.
    void pattern_row(std::int64_t r, std::uint8_t* dst) const {
        const std::int64_t W = annotation.pattern_width;
        if (is_line_row(annotation, r)) {
            std::memcpy(dst, annotation.dashed.row(0), static_cast<std::size_t>(W));
        } else if (r < 0 || r >= canvas.height || col_begin >= col_end) {
            std::memset(dst, kBlackByte, static_cast<std::size_t>(W));
        } else {
            // Columns the canvas does not reach are black.
            const std::int64_t a = col_begin - warp.crop.left, b = col_end - warp.crop.left;
            std::memset(dst, kBlackByte, static_cast<std::size_t>(a));
            warp_row(canvas, warp.T, static_cast<int>(r), col_begin, col_end, dst + a);
            std::memset(dst + b, kBlackByte, static_cast<std::size_t>(W - b));
        }
        if (annotation.centre_column) {
            const Box& c = *annotation.centre_column;
            const std::int64_t a = std::clamp<std::int64_t>(c.left, 0, W), b = std::clamp<std::int64_t>(c.right, 0, W);
            if (a < b && r >= c.top && r < c.bottom) std::memset(dst + a, kWhiteByte, static_cast<std::size_t>(b - a));
        }
    }

    // Row ya of the annotated image, annotated_width bytes.
    void annotated_row(std::int64_t ya, std::uint8_t* dst) const {
        const std::int64_t headerhp = annotation.layout.headerhp;
        if (ya < headerhp) {
            std::memset(dst, kWhiteByte, static_cast<std::size_t>(annotated_width));
            const SharedRows& header = annotation.header;
            if (header.width() > 0) std::memcpy(dst, header.row(static_cast<int>(ya)), header.row_bytes());
            return;
        }
        const std::int64_t r = ya - headerhp;
        pattern_row(r, dst + annotation.pattern_left);
        for (const AnnotationParts::Side& side : annotation.sides)
            std::memcpy(dst + side.left, side.rows.row(static_cast<int>(r)), side.rows.row_bytes());
    }

    // Row y of the image with its margins, margins_width bytes; `spare` holds
    // an annotated row when it does not fit in the margins' width.
    void margins_row(std::int64_t y, std::uint8_t* dst, std::vector<std::uint8_t>& spare) const {
        // The stripes and targets, but for the columns [a, b) the annotated
        // row will cover.
        const bool annotated = y >= box.top && y < box.bottom;
        const std::int64_t a = annotated ? std::clamp<std::int64_t>(box.left, 0, margins_width) : margins_width;
        const std::int64_t b = annotated ? std::clamp<std::int64_t>(box.right, a, margins_width) : margins_width;
        std::memcpy(dst, stripes.data(), static_cast<std::size_t>(a));
        std::memcpy(dst + b, stripes.data() + b, static_cast<std::size_t>(margins_width - b));
        const std::uint8_t* t = target.row(static_cast<int>(y));
        for (const std::int64_t x : target_columns) {
            put(dst, a, x, t, target.width());
            put(dst + b, margins_width - b, x - b, t, target.width());
        }
        if (!annotated) return;
        if (box.left >= 0 && box.right <= margins_width) {
            annotated_row(y - box.top, dst + box.left);
        } else {
            spare.resize(static_cast<std::size_t>(annotated_width));
            annotated_row(y - box.top, spare.data());
            put(dst, margins_width, box.left, spare.data(), annotated_width);
        }
    }
};

FinalImagePlan::FinalImagePlan(PatternJob& job, AnnotationPlan annotation) {
    auto p = std::make_unique<Parts>();

    // The canvas, two rows of it.
    if (!job.inter) throw std::logic_error("pattern: the plan needs the canvas's geometry");
    Interlace& inter = *job.inter;
    const int canvas_width = checked(static_cast<std::int64_t>(inter.canvas_ncells) * inter.whole_cs(), "the canvas width");
    // The warp and the annotation were measured for the preflight's canvas.
    if (canvas_width != job.canvas_width || inter.canvas_heightp != job.nph)
        throw std::logic_error("pattern: the canvas is not the one the preflight measured");
    const Sequence views = view_sequence(job, 1);
    p->background = inter.background_row();
    p->laid = p->background;
    const Interlace::Placement at = inter.placement(views.front().width(), static_cast<int>(job.framehp));
    interlace(p->laid, views, inter.cpw, at.hor_offset, 0);
    inter.int_ncells = views.front().width();
    p->canvas.width = canvas_width;
    p->canvas.height = inter.canvas_heightp;
    p->canvas.rows.resize(static_cast<std::size_t>(p->canvas.height));
    for (std::int64_t j = 0; j < p->canvas.height; ++j) {
        const bool on_views = j >= at.ver_offset && j < at.ver_offset + job.framehp;
        p->canvas.rows[static_cast<std::size_t>(j)] = (on_views ? p->laid : p->background).row(0);
    }

    // The warp.
    p->warp = warp_plan(job);
    p->col_begin = std::max<std::int64_t>(p->warp.crop.left, 0);
    p->col_end = std::min<std::int64_t>(p->warp.crop.right, canvas_width);

    // The annotation.
    p->annotation = annotation_parts(job, std::move(annotation));
    p->annotated_width = checked(p->annotation.layout.width, "the annotated width");
    p->annotated_height = checked(p->annotation.layout.height, "the annotated height");
    const int cs = inter.whole_cs();
    const std::int64_t ncells = trunc_to_int(p->annotated_width / inter.cs);

    // The margins.
    const std::int64_t back_ncells = ncells + 2 * std::int64_t{job.nsteps};
    p->margins_width = checked(back_ncells * cs, "the width with the margins");
    p->margins_height = checked(p->annotated_height + 2 * job.marginhp, "the height with the margins");
    p->stripes = stripe_row(back_ncells, cs, 1);
    // Every row of a target is one row but for its centre marks.
    p->target = target_rows(p->margins_height, job.cmh, cs, job.nsteps, Mode::L);
    p->target_columns = target_columns(p->margins_width, p->target.width(), cs);
    const std::int64_t left = std::int64_t{job.nsteps} * cs;
    p->box = Box{left, job.marginhp, left + p->annotated_width, job.marginhp + p->annotated_height};
    inter.ncells = checked(back_ncells, "the width in cells");

    // The calibration.
    CenteredRowResampler calibration(p->margins_width, 1, job.lpic * inter.cs, job.printden);
    inter.note_calibration(calibration.rfactor(), job.printden);
    p->width = calibration.out_width();
    if (!calibration.identity()) p->calibration.emplace(std::move(calibration));
    parts_ = std::move(p);
#if defined(__GLIBC__)
    // The labels, glyphs and bands the parts were drawn from are freed, but
    // glibc keeps their memory (in each drawing thread's arena) for later
    // allocations: give it back before the final image is made.
    malloc_trim(0);
#endif
}

FinalImagePlan::~FinalImagePlan() = default;
FinalImagePlan::FinalImagePlan(FinalImagePlan&&) noexcept = default;

int FinalImagePlan::width() const { return parts_->width; }
int FinalImagePlan::height() const { return parts_->margins_height; }

void FinalImagePlan::draw_rows(int y0, int y1, std::uint8_t* out, std::size_t stride,
                               const std::function<void()>& alongside) const {
    const Parts& p = *parts_;
    if (y0 < 0 || y1 > p.margins_height || y0 > y1)
        throw std::out_of_range("pattern: rows " + std::to_string(y0) + " to " + std::to_string(y1) +
                                " are not rows of the final image");
    struct Scratch {
        std::vector<std::uint8_t> spare, row, line;
    };
    draw_rows_alongside(
        y0, y1, alongside,
        [&p] {
            return Scratch{{},
                           std::vector<std::uint8_t>(p.calibration ? static_cast<std::size_t>(p.margins_width) : 0),
                           p.calibration ? p.calibration->make_line() : std::vector<std::uint8_t>{}};
        },
        [&](int y, Scratch& s) {
            std::uint8_t* dst = out + static_cast<std::size_t>(y - y0) * stride;
            if (!p.calibration) {
                p.margins_row(y, dst, s.spare);
            } else {
                p.margins_row(y, s.row.data(), s.spare);
                p.calibration->resample(s.row.data(), dst, s.line);
            }
        });
}

}  // namespace lenvra
