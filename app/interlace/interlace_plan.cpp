#include "interlace/interlace_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>

#include <omp.h>
#include <system_error>

#include "files/utf8_path.h"
#include "image/codecs.h"
#include "image/tiff_band_stream.h"
#include "interlace/interlaced_rows.h"
#include "interlace/view_modes.h"
#include "numbers/number_text.h"
#include "numbers/rounding.h"
#include "job/memory_check.h"
#include "job/job_refused.h"
#include "seq2print/sequence_reader.h"

namespace lenvra {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFixedOverhead = 64ull << 20;  // tables, row buffers, the program itself
constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

// Byte counts saturate instead of wrapping: an absurd job must still read as
// needing more than any machine has.
std::uint64_t mul(std::initializer_list<std::uint64_t> factors) {
    std::uint64_t out = 1;
    for (std::uint64_t f : factors)
        if (__builtin_mul_overflow(out, f, &out)) return kSaturated;
    return out;
}
std::uint64_t add(std::initializer_list<std::uint64_t> terms) {
    std::uint64_t out = 0;
    for (std::uint64_t t : terms)
        if (__builtin_add_overflow(out, t, &out)) return kSaturated;
    return out;
}
std::uint64_t u(std::int64_t v) { return v > 0 ? static_cast<std::uint64_t>(v) : 0; }

[[noreturn]] void refuse(const std::string& text) { throw JobRefused(text); }

constexpr int kMaxSide = std::numeric_limits<int>::max();

int side(std::int64_t v, const std::string& what, const char* unit = "pixels") {
    if (v > kMaxSide)
        refuse("The interlaced image would be too large: its " + what + " of " + std::to_string(v) + " " + unit +
               " passes the largest image side, " + std::to_string(kMaxSide));
    return static_cast<int>(v);
}

// mm2pix for a size of the image, refused before it can pass a whole count.
int side_mm(double mm, double density, const std::string& what, const char* unit = "pixels") {
    const double v = mm / 25.4 * density;
    if (!(v <= kMaxSide)) {
        char approx[32];
        std::snprintf(approx, sizeof approx, "%.3g", v);
        refuse("The interlaced image would be too large: its " + what + " of about " + approx + " " + unit +
               " passes the largest image side, " + std::to_string(kMaxSide));
    }
    return side(mm2pix(mm, density), what, unit);
}

SequenceFile header_of(const fs::path& path) {
    const ImageInfo info = read_image_info(path);
    return {path, info.width, info.height, info.mode, info.read_peak_bytes};
}

}  // namespace

InterlacePlan plan_interlace(const InterlaceJob& job, const std::string& dir) {
    InterlacePlan plan;
    plan.dir = dir;
    const std::vector<fs::path> paths = numbered_files(path_text(job.seq), job.format);
    if (paths.empty())
        refuse("seq \"" + path_text(job.seq) + "\": no numbered images (1." + job.format + ", 01." + job.format +
               " or 001." + job.format + ") in the folder");
    plan.nim = static_cast<int>(paths.size());

    std::vector<Mode> modes;
    for (const fs::path& p : paths) {
        plan.files.push_back(header_of(p));
        modes.push_back(plan.files.back().mode);
    }
    plan.mode = canvas_mode(modes);

    // The first image sets the views' size: it fits the frame and keeps its
    // aspect; one pixel per lens across, one per printed row down.
    const SequenceFile& first = plan.files.front();
    const FittedPicture picture = fitted_picture(first.width, first.height, job.fw, job.fh);
    plan.view_width = side_mm(picture.width_mm, job.lpic, "view width");
    plan.view_height = side_mm(picture.height_mm, job.vppi, "view height");
    if (plan.view_width < 1 || plan.view_height < 1)
        refuse("fw " + number_text(job.fw) + ", fh " + number_text(job.fh) + ": the pictures fitted to the frame would be " +
               std::to_string(plan.view_width) + " x " + std::to_string(plan.view_height) +
               " view pixels; a view needs at least one lens and one row");

    const double cpw_exact = (job.ppi / job.lpic) / plan.nim;
    if (!(cpw_exact <= kMaxSide)) refuse("ppi " + number_text(job.ppi) + ": the view columns would be too wide");
    const std::int64_t cpw = round_to_int(cpw_exact);
    if (cpw < 1)
        refuse("ppi " + number_text(job.ppi) + ": too low for " + std::to_string(plan.nim) + " views at " +
               number_text(job.lpic) + " lpi; each view needs more than half a pixel per lens, so more than " +
               number_text(job.lpic * plan.nim / 2) + " ppi");
    plan.cpw = side(cpw, "view column width");
    plan.cs = side(cpw * plan.nim, "cell size");
    plan.framehp = side_mm(job.fh, job.vppi, "frame height");
    plan.frame_ncells = side_mm(job.fw, job.lpic, "frame width", "lens cells");
    plan.marginvp = side_mm(job.marginv, job.vppi, "vertical margin");
    plan.tpatw = side(static_cast<std::int64_t>(job.nsteps) * plan.cs, "target width");
    const std::int64_t extra = job.tpos == "ec" ? job.nsteps : job.tpos == "ext" ? 2 * std::int64_t{job.nsteps} : 0;
    plan.canvas_ncells = side(plan.frame_ncells + extra, "width", "lens cells");
    plan.canvas_width = side(std::int64_t{plan.canvas_ncells} * plan.cs, "width");
    plan.canvas_height = side(std::int64_t{plan.framehp} + 2 * std::int64_t{plan.marginvp}, "height");

    // Where the sequence lands, as the canvas lays it.
    const std::int64_t frame_offset =
        floor_div((std::int64_t{plan.frame_ncells} - plan.view_width) * plan.cs, 2);
    const std::int64_t margin_offset = job.tpos == "ext" ? plan.tpatw : job.tpos == "ec" ? floor_div(plan.tpatw, 2) : 0;
    plan.hor_offset = margin_offset + frame_offset;
    plan.ver_offset = plan.marginvp + round_to_int((static_cast<double>(plan.framehp) - plan.view_height) / 2);

    // The calibration resamples each half of the canvas from lpic * cs to
    // ppi; a canvas of even width already at the density is kept.
    const double ratio = job.ppi / (job.lpic * plan.cs);
    const std::int64_t half = plan.canvas_width / 2;
    const std::int64_t p1 = 2 * half;
    const std::int64_t p2 = round_to_int(static_cast<double>(p1) * ratio);
    if (plan.canvas_width < 2)
        refuse("fw " + number_text(job.fw) + ": the interlaced image would be " + std::to_string(plan.canvas_width) +
               " pixels wide, too narrow to calibrate");
    if (plan.canvas_width % 2 == 0 && p2 == p1) {
        plan.final_width = plan.canvas_width;
    } else {
        plan.final_width = side(2 * round_to_int(static_cast<double>(half) * ratio), "calibrated width");
        plan.rfactor = static_cast<double>(p2) / static_cast<double>(p1);
    }
    plan.final_height = plan.canvas_height;

    // The memory at each step. Reading: the views kept so far (see ViewRows),
    // for each file being decoded its reader's own peak and its rows resized
    // across. Drawing: the kept views, each thread's row buffers, the
    // resampling weights (of the height pass for each file height, and of the
    // calibration), the targets' one-row images, and the final image held
    // whole or the band buffers of the stream.
    const std::uint64_t chc = static_cast<std::uint64_t>(channels(plan.mode));
    std::uint64_t kept = 0, reading_extra = 0;
    std::vector<int> file_heights;
    for (const SequenceFile& f : plan.files) {
        const int ch = channels(f.mode);
        kept = add({kept, ViewRows::kept_bytes(plan.view_width, plan.view_height, f.height, ch)});
        reading_extra = std::max(reading_extra, add({f.read_peak_bytes, mul({u(plan.view_width), u(f.height),
                                                                              static_cast<std::uint64_t>(ch)})}));
        if (std::find(file_heights.begin(), file_heights.end(), f.height) == file_heights.end())
            file_heights.push_back(f.height);
    }
    // A weight table: per position its start, count and taps (at most 13
    // for the shrinks readers allow: 2 * ceil(2 * scale) + 1 per 2x) doubles.
    auto weights = [](std::uint64_t positions, std::uint64_t taps) { return mul({positions, add({8, mul({taps, 8})})}); };
    std::uint64_t height_weights = 0;
    for (int fh : file_heights) {
        const double scale = std::max(1.0, static_cast<double>(fh) / plan.view_height);
        const std::uint64_t taps = scale < 1e6 ? static_cast<std::uint64_t>(std::ceil(2 * scale)) * 2 + 1 : kSaturated;
        height_weights = add({height_weights, weights(u(plan.view_height), taps)});
    }
    const std::uint64_t calibration_weights = weights(mul({2, u(plan.final_width)}), 5);
    std::uint64_t target = 0;
    if (job.nsteps >= 1) {
        // A target's views (drawn up to ten times wider, then shrunk), its
        // interlaced row and that row calibrated, one row each.
        const double width = job.a + (job.nsteps - 1) * job.d;
        const std::uint64_t cols = width < 1e15 ? static_cast<std::uint64_t>(width) + 1 : kSaturated;
        target = mul({cols, chc, add({u(job.nsteps), 10, mul({2, u(plan.cpw), u(job.nsteps)}), u(plan.cs)})});
    }
    plan.readers = std::max(1, std::min(omp_get_max_threads(), plan.nim));
    const std::uint64_t threads = static_cast<std::uint64_t>(std::max(1, omp_get_max_threads()));
    const std::uint64_t drawing = add({kept, mul({threads, InterlacedRows::thread_bytes(plan)}), height_weights,
                                       calibration_weights, target});
    const std::uint64_t reading = add({kept, mul({static_cast<std::uint64_t>(plan.readers), reading_extra})});
    const std::uint64_t final_image = mul({u(plan.final_width), u(plan.final_height), chc});
    const std::uint64_t bands = band_buffer_bytes(plan.final_width, plan.final_height, plan.mode);
    plan.peak_memory = add({std::max(reading, add({drawing, final_image})), kFixedOverhead});
    plan.streamed_peak_memory = add({std::max(reading, add({drawing, bands})), kFixedOverhead});
    return plan;
}

std::optional<std::string> memory_refusal(const InterlacePlan& plan, std::optional<std::uint64_t> available,
                                          bool streamed) {
    const std::uint64_t need = streamed ? plan.streamed_peak_memory : plan.peak_memory;
    if (!available || need <= *available) return std::nullopt;
    return "The interlaced image would be " + std::to_string(plan.final_width) + " x " +
           std::to_string(plan.final_height) + " pixels " + mode_name(plan.mode) + " (" + std::to_string(plan.nim) +
           " views of " + std::to_string(plan.view_width) + " x " + std::to_string(plan.view_height) +
           ", canvas " + std::to_string(plan.canvas_width) + " x " + std::to_string(plan.canvas_height) +
           ") and needs about " + memory_text(need) + " of memory, but only " +
           memory_text(*available) + " is available";
}

}  // namespace lenvra
