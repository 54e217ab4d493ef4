#include "interlace/interlace_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>

#include <omp.h>
#include <system_error>

#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "image/checked_size.h"
#include "image/codecs.h"
#include "image/tiff_band_stream.h"
#include "interlace/interlaced_rows.h"
#include "interlace/sequence_folder.h"
#include "interlace/view_modes.h"
#include "numbers/number_text.h"
#include "numbers/rounding.h"
#include "job/memory_check.h"
#include "job/job_refused.h"
#include "seq2print/calibrated_size.h"
#include "seq2print/canvas_geometry.h"
#include "seq2print/sequence_reader.h"

namespace lenvra {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFixedOverhead = 64ull << 20;  // tables, row buffers, the program itself

[[noreturn]] void refuse(const std::string& text) { throw JobRefused(text); }

[[noreturn]] void refuse_side(const std::string& what, const std::string& amount, const char* unit) {
    refuse("The interlaced image would be too large: its " + what + " of " + amount + " " + unit +
           " passes the largest image side, " + std::to_string(kMaxImageSide));
}

// A length's size before rounding, as the refusal writes it.
std::string about(double v) {
    char approx[32];
    std::snprintf(approx, sizeof approx, "%.3g", v);
    return std::string("about ") + approx;
}

int side(std::int64_t v, const std::string& what, const char* unit = "pixels") {
    if (v > kMaxImageSide) refuse_side(what, std::to_string(v), unit);
    return static_cast<int>(v);
}

// mm2pix for a size of the image, refused before it can pass a whole count.
int side_mm(double mm, double density, const std::string& what, const char* unit = "pixels") {
    const double v = mm / 25.4 * density;
    if (!(v <= kMaxImageSide)) refuse_side(what, about(v), unit);
    return side(mm2pix(mm, density), what, unit);
}

// How a refusal names a size of the canvas: its words and its unit.
std::pair<const char*, const char*> size_words(CanvasSize size) {
    switch (size) {
        case CanvasSize::ColumnWidth: return {"view column width", "pixels"};
        case CanvasSize::CellSize: return {"cell size", "pixels"};
        case CanvasSize::FrameHeight: return {"frame height", "pixels"};
        case CanvasSize::FrameCells: return {"frame width", "lens cells"};
        case CanvasSize::VerticalMargin: return {"vertical margin", "pixels"};
        case CanvasSize::TargetWidth: return {"target width", "pixels"};
        case CanvasSize::CanvasCells: return {"width", "lens cells"};
        case CanvasSize::CanvasWidth: return {"width", "pixels"};
        case CanvasSize::CanvasHeight: return {"height", "pixels"};
    }
    return {"size", "pixels"};
}

// The canvas's geometry, its failures refused in the job's words.
CanvasGeometry canvas_of(const InterlaceJob& job, int nim) {
    try {
        return canvas_geometry({.lpic = job.lpic,
                                .nim = nim,
                                .frameh = job.fh,
                                .framew = job.fw,
                                .marginv = job.marginv,
                                .printden = job.ppi,
                                .printdenv = job.vppi,
                                .tpos = job.tpos,
                                .nsteps = job.nsteps});
    } catch (const SequenceTooLong&) {
        // The least density without the product's rounding noise ("360.72", not "360.71999999999997").
        refuse("ppi " + number_text(job.ppi) + ": too low for " + std::to_string(nim) + " views at " +
               number_text(job.lpic) + " lpi; each view needs more than half a pixel per lens, so more than " +
               number_text(round_to_decimals(job.lpic * nim / 2, 6)) + " ppi");
    } catch (const CanvasOutOfRange& e) {
        // The column width passes the largest side before it is rounded.
        if (e.size == CanvasSize::ColumnWidth && std::holds_alternative<double>(e.value))
            refuse("ppi " + number_text(job.ppi) + ": the view columns would be too wide");
        const auto [what, unit] = size_words(e.size);
        refuse_side(what,
                    std::holds_alternative<double>(e.value) ? about(std::get<double>(e.value))
                                                            : std::to_string(std::get<std::int64_t>(e.value)),
                    unit);
    }
}

// The file's header; its colour profile goes to `profile`.
SequenceFile header_of(const fs::path& path, std::vector<std::uint8_t>& profile) {
    ImageInfo info = read_image_info(path);
    profile = std::move(info.icc_profile);
    return {path, info.width, info.height, info.mode, info.read_peak_bytes};
}

// The share of the picture's columns (where the views land) under the three
// targets, each a target zone wide: at the canvas's left and right edges and
// at its centre moved down to a whole cell.
double target_share(const InterlacePlan& plan) {
    const std::int64_t left = std::max<std::int64_t>(plan.hor_offset, 0);
    const std::int64_t right =
        std::min<std::int64_t>(plan.hor_offset + std::int64_t{plan.view_width} * plan.cs, plan.canvas_width);
    if (right <= left) return 0;
    const std::int64_t w = plan.tpatw;
    const std::int64_t centre = (plan.canvas_width - w) / 2 / plan.cs * plan.cs;
    std::vector<char> covered(static_cast<std::size_t>(right - left), 0);
    for (const std::int64_t at : {std::int64_t{0}, plan.canvas_width - w, centre})
        for (std::int64_t x = std::max(at, left); x < std::min(at + w, right); ++x)
            covered[static_cast<std::size_t>(x - left)] = 1;
    return static_cast<double>(std::count(covered.begin(), covered.end(), 1)) / static_cast<double>(right - left);
}

}  // namespace

InterlacePlan plan_interlace(const InterlaceJob& job, const std::string& dir) {
    InterlacePlan plan;
    plan.dir = dir;
    // The reader stops at the first missing number; the job refuses to let
    // any numbered file be left out unseen.
    const std::vector<NumberedEntry> listed = numbered_entries(job.seq, job.format);
    const std::vector<fs::path> paths = numbered_files(path_text(job.seq), job.format);
    if (paths.empty() && listed.empty())
        refuse("seq " + quote_path(job.seq) + ": no numbered images (1." + job.format + ", 01." + job.format +
               " or 001." + job.format + ") in the folder");
    refuse_left_out(job.seq, job.format, listed, paths);
    plan.nim = static_cast<int>(paths.size());

    // One profile is held besides file 1's, each compared as it is read.
    std::vector<Mode> modes;
    std::vector<std::uint8_t> profile;
    for (const fs::path& p : paths) {
        plan.files.push_back(header_of(p, profile));
        modes.push_back(plan.files.back().mode);
        if (plan.files.size() == 1)
            plan.icc_profile = std::move(profile);
        else if (profile != plan.icc_profile)
            plan.other_profiles.push_back(p);
    }
    // Inks and light are not converted into each other without a profile
    // to say how: such a sequence is refused before any pixel is read.
    if (const auto mixed = cmyk_mixed(modes))
        refuse("seq " + quote_path(job.seq) + ": " + quote_path(paths[mixed->first]) + " is CMYK and " +
               quote_path(paths[mixed->second]) + " is " + mode_name(modes[mixed->second]) +
               "; the images must be all CMYK or none (no colour conversion is guessed)");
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

    const CanvasGeometry g = canvas_of(job, plan.nim);
    plan.cpw = g.cpw;
    plan.cs = g.cs;
    plan.framehp = g.framehp;
    plan.frame_ncells = g.frame_ncells;
    plan.marginvp = g.marginvp;
    plan.tpatw = g.tpatw;
    plan.canvas_ncells = g.canvas_ncells;
    plan.canvas_width = g.canvas_width;
    plan.canvas_height = g.canvas_heightp;

    // Where the sequence lands, as the canvas lays it.
    const FramePlacement at = frame_placement(g, plan.view_width, plan.view_height);
    plan.hor_offset = at.hor_offset;
    plan.ver_offset = at.ver_offset;

    // The calibration resamples each half of the canvas from lpic * cs to ppi.
    if (plan.canvas_width < 2)
        refuse("fw " + number_text(job.fw) + ": the interlaced image would be " + std::to_string(plan.canvas_width) +
               " pixels wide, too narrow to calibrate");
    const CalibratedSize calibrated = calibrated_size(plan.canvas_width, job.lpic * plan.cs, job.ppi);
    plan.final_width = side(calibrated.width, "calibrated width");
    plan.rfactor = calibrated.half.rfactor;
    plan.final_height = plan.canvas_height;
    plan.print_width_mm = plan.final_width / job.ppi * 25.4;
    plan.print_height_mm = plan.final_height / job.vppi * 25.4;
    plan.lens_count = plan.canvas_ncells;
    if (job.nsteps >= 1) plan.target_share = target_share(plan);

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
        kept = saturating_add({kept, ViewRows::kept_bytes(plan.view_width, plan.view_height, f.height, ch)});
        const std::uint64_t resized = saturating_mul(
            {count_bytes(plan.view_width), count_bytes(f.height), static_cast<std::uint64_t>(ch)});
        reading_extra = std::max(reading_extra, saturating_add({f.read_peak_bytes, resized}));
        if (std::find(file_heights.begin(), file_heights.end(), f.height) == file_heights.end())
            file_heights.push_back(f.height);
    }
    // A weight table: per position its start, count and taps (at most 13
    // for the shrinks readers allow: 2 * ceil(2 * scale) + 1 per 2x) doubles.
    auto weights = [](std::uint64_t positions, std::uint64_t taps) {
        return saturating_mul({positions, saturating_add({8, saturating_mul({taps, 8})})});
    };
    std::uint64_t height_weights = 0;
    for (int fh : file_heights) {
        const double scale = std::max(1.0, static_cast<double>(fh) / plan.view_height);
        const std::uint64_t taps =
            scale < 1e6 ? static_cast<std::uint64_t>(std::ceil(2 * scale)) * 2 + 1 : kSaturatedBytes;
        height_weights = saturating_add({height_weights, weights(count_bytes(plan.view_height), taps)});
    }
    const std::uint64_t calibration_weights = weights(saturating_mul({2, count_bytes(plan.final_width)}), 5);
    std::uint64_t target = 0;
    if (job.nsteps >= 1) {
        // A target's views (drawn up to ten times wider, then shrunk), its
        // interlaced row and that row calibrated, one row each.
        const double width = job.a + (job.nsteps - 1) * job.d;
        const std::uint64_t cols = width < 1e15 ? static_cast<std::uint64_t>(width) + 1 : kSaturatedBytes;
        const std::uint64_t steps = count_bytes(job.nsteps);
        target = saturating_mul({cols, chc,
                                 saturating_add({steps, 10, saturating_mul({2, count_bytes(plan.cpw), steps}),
                                                 count_bytes(plan.cs)})});
    }
    plan.readers = std::max(1, std::min(omp_get_max_threads(), plan.nim));
    const std::uint64_t threads = static_cast<std::uint64_t>(std::max(1, omp_get_max_threads()));
    const std::uint64_t drawing =
        saturating_add({kept, saturating_mul({threads, InterlacedRows::thread_bytes(plan)}), height_weights,
                        calibration_weights, target});
    const std::uint64_t reading =
        saturating_add({kept, saturating_mul({static_cast<std::uint64_t>(plan.readers), reading_extra})});
    const std::uint64_t final_image =
        saturating_mul({count_bytes(plan.final_width), count_bytes(plan.final_height), chc});
    const std::uint64_t bands = band_buffer_bytes(plan.final_width, plan.final_height, plan.mode);
    plan.peak_memory = saturating_add({std::max(reading, saturating_add({drawing, final_image})), kFixedOverhead});
    plan.streamed_peak_memory = saturating_add({std::max(reading, saturating_add({drawing, bands})), kFixedOverhead});
    return plan;
}

std::optional<std::string> profile_warning(const InterlacePlan& plan) {
    if (plan.other_profiles.empty()) return std::nullopt;
    std::string names;
    for (std::size_t i = 0; i < plan.other_profiles.size(); ++i) {
        if (i > 0) names += i + 1 == plan.other_profiles.size() ? " and " : ", ";
        names += quote_path(plan.other_profiles[i]);
    }
    const std::string first = quote_path(plan.files.front().path);
    const bool several = plan.other_profiles.size() > 1;
    return std::string(several ? "the colour profiles of " : "the colour profile of ") + names +
           (several ? " differ" : " differs") +
           " from that of " + first +
           (plan.icc_profile.empty() ? ", which has none: the TIFF carries no profile"
                                     : ", which the TIFF carries");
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
