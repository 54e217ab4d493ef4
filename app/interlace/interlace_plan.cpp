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
#include "seq2print/turned_view_rows.h"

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

// How a refusal names a size of the canvas: its words and its unit. The
// library's canvas of horizontal lenses is the print turned a quarter, so
// its heights are the print's widths and the other way round.
std::pair<const char*, const char*> size_words(CanvasSize size, bool horizontal) {
    switch (size) {
        case CanvasSize::ColumnWidth:
            return {horizontal ? "view row height" : "view column width", "pixels"};
        case CanvasSize::CellSize: return {"cell size", "pixels"};
        case CanvasSize::FrameHeight: return {horizontal ? "frame width" : "frame height", "pixels"};
        case CanvasSize::FrameCells: return {horizontal ? "frame height" : "frame width", "lens cells"};
        case CanvasSize::VerticalMargin: return {horizontal ? "margin" : "vertical margin", "pixels"};
        case CanvasSize::TargetWidth: return {horizontal ? "target height" : "target width", "pixels"};
        case CanvasSize::CanvasCells: return {horizontal ? "height" : "width", "lens cells"};
        case CanvasSize::CanvasWidth: return {horizontal ? "height" : "width", "pixels"};
        case CanvasSize::CanvasHeight: return {horizontal ? "width" : "height", "pixels"};
    }
    return {"size", "pixels"};
}

// The canvas's geometry, its failures refused in the job's words: the
// density across the lenses is ppi for vertical lenses, vppi for horizontal.
CanvasGeometry canvas_of(const InterlaceJob& job, int nim) {
    const bool horizontal = job.horizontal();
    const std::string across = horizontal ? "vppi " + number_text(job.vppi) : "ppi " + number_text(job.ppi);
    try {
        return canvas_geometry(lens_canvas_request(job, nim));
    } catch (const SequenceTooLong&) {
        // The least density without the product's rounding noise ("360.72", not "360.71999999999997").
        refuse(across + ": too low for " + std::to_string(nim) + " views at " + number_text(job.lpic) +
               " lpi; each view needs more than half a pixel per lens, so more than " +
               number_text(round_to_decimals(job.lpic * nim / 2, 6)) + " ppi");
    } catch (const CanvasOutOfRange& e) {
        // The column width passes the largest side before it is rounded.
        if (e.size == CanvasSize::ColumnWidth && std::holds_alternative<double>(e.value))
            refuse(across + (horizontal ? ": the view rows would be too tall" : ": the view columns would be too wide"));
        const auto [what, unit] = size_words(e.size, horizontal);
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

// The share of the picture's extent across the lenses (where the views
// land: from `offset`, `cells` lenses) under the three targets, each a
// target zone wide: at the canvas's two edges across the lenses (`extent`
// pixels apart) and at its centre moved down to a whole cell.
double target_share(const InterlacePlan& plan, std::int64_t offset, std::int64_t cells, std::int64_t extent) {
    const std::int64_t left = std::max<std::int64_t>(offset, 0);
    const std::int64_t right = std::min<std::int64_t>(offset + cells * plan.cs, extent);
    if (right <= left) return 0;
    const std::int64_t w = plan.tpatw;
    const std::int64_t centre = (extent - w) / 2 / plan.cs * plan.cs;
    std::vector<char> covered(static_cast<std::size_t>(right - left), 0);
    for (const std::int64_t at : {std::int64_t{0}, extent - w, centre})
        for (std::int64_t x = std::max(at, left); x < std::min(at + w, right); ++x)
            covered[static_cast<std::size_t>(x - left)] = 1;
    return static_cast<double>(std::count(covered.begin(), covered.end(), 1)) / static_cast<double>(right - left);
}

}  // namespace

CanvasRequest lens_canvas_request(const InterlaceJob& job, int nim) {
    const bool horizontal = job.horizontal();
    return {.lpic = job.lpic,
            .nim = nim,
            .frameh = horizontal ? job.fw : job.fh,
            .framew = horizontal ? job.fh : job.fw,
            .marginv = job.marginv,
            .printden = horizontal ? job.vppi : job.ppi,
            .printdenv = horizontal ? job.ppi : job.vppi,
            .tpos = job.tpos,
            .nsteps = job.nsteps};
}

InterlacePlan plan_interlace(const InterlaceJob& job, const std::string& dir) {
    InterlacePlan plan;
    plan.dir = dir;
    plan.lens = job.lens;
    const bool horizontal = job.horizontal();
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
    // aspect; one pixel per lens across the lens lines, one per printed pixel
    // along them.
    const SequenceFile& first = plan.files.front();
    const FittedPicture picture = fitted_picture(first.width, first.height, job.fw, job.fh);
    const ViewDensities density = view_densities(job);
    plan.view_width = side_mm(picture.width_mm, density.width, "view width");
    plan.view_height = side_mm(picture.height_mm, density.height, "view height");
    if (plan.view_width < 1 || plan.view_height < 1)
        refuse("fw " + number_text(job.fw) + ", fh " + number_text(job.fh) + ": the pictures fitted to the frame would be " +
               std::to_string(plan.view_width) + " x " + std::to_string(plan.view_height) +
               " view pixels; a view needs at least one lens and one row");

    // The library's canvas has its lens lines down its columns; with
    // horizontal lenses it is the print turned a quarter, so its widths are
    // the print's heights and the other way round.
    const CanvasGeometry g = canvas_of(job, plan.nim);
    plan.cpw = g.cpw;
    plan.cs = g.cs;
    plan.framehp = g.framehp;
    plan.frame_ncells = g.frame_ncells;
    plan.marginvp = g.marginvp;
    plan.tpatw = g.tpatw;
    plan.canvas_ncells = g.canvas_ncells;
    plan.canvas_width = horizontal ? g.canvas_heightp : g.canvas_width;
    plan.canvas_height = horizontal ? g.canvas_width : g.canvas_heightp;

    // Where the sequence lands, as the canvas lays it: its lenses across, its
    // pixels along.
    const int view_cells = horizontal ? plan.view_height : plan.view_width;
    const int view_along = horizontal ? plan.view_width : plan.view_height;
    const FramePlacement at = frame_placement(g, view_cells, view_along);
    plan.hor_offset = horizontal ? at.ver_offset : at.hor_offset;
    plan.ver_offset = horizontal ? at.hor_offset : at.ver_offset;

    // The calibration resamples each half of the canvas across the lenses
    // from lpic * cs to the density across them.
    if (g.canvas_width < 2)
        refuse(horizontal ? "fh " + number_text(job.fh) + ": the interlaced image would be " +
                                std::to_string(g.canvas_width) + " pixels high, too low to calibrate"
                          : "fw " + number_text(job.fw) + ": the interlaced image would be " +
                                std::to_string(g.canvas_width) + " pixels wide, too narrow to calibrate");
    const CalibratedSize calibrated =
        calibrated_size(g.canvas_width, job.lpic * plan.cs, horizontal ? job.vppi : job.ppi);
    const int calibrated_across = side(calibrated.width, horizontal ? "calibrated height" : "calibrated width");
    plan.final_width = horizontal ? plan.canvas_width : calibrated_across;
    plan.final_height = horizontal ? calibrated_across : plan.canvas_height;
    plan.rfactor = calibrated.half.rfactor;
    plan.print_width_mm = plan.final_width / job.ppi * 25.4;
    plan.print_height_mm = plan.final_height / job.vppi * 25.4;
    plan.lens_count = plan.canvas_ncells;
    if (job.nsteps >= 1)
        plan.target_share = target_share(plan, horizontal ? plan.ver_offset : plan.hor_offset, view_cells,
                                         g.canvas_width);

    // The memory at each step. Reading: the views kept so far (see ViewRows,
    // and TurnedViewRows for horizontal lenses), for each file being decoded
    // its reader's own peak and the file resized across the lenses.
    // Drawing: the kept views, each thread's row buffers, the resampling
    // weights (of the pass along the lenses for each file size along them,
    // and of the calibration), the targets' one-row images, and the final
    // image held whole or the band buffers of the stream. Either way a view
    // is kept at most as long along the lenses as its file.
    const std::uint64_t chc = static_cast<std::uint64_t>(channels(plan.mode));
    const int view_across = horizontal ? plan.view_height : plan.view_width;
    std::uint64_t kept = 0, reading_extra = 0;
    std::vector<int> file_alongs;
    for (const SequenceFile& f : plan.files) {
        const int ch = channels(f.mode);
        const int file_along = horizontal ? f.width : f.height;
        kept = saturating_add({kept, horizontal ? TurnedViewRows::kept_bytes(plan.view_width, plan.view_height, f.width, ch)
                                                : ViewRows::kept_bytes(plan.view_width, plan.view_height, f.height, ch)});
        const std::uint64_t resized =
            saturating_mul({count_bytes(view_across), count_bytes(file_along), static_cast<std::uint64_t>(ch)});
        reading_extra = std::max(reading_extra, saturating_add({f.read_peak_bytes, resized}));
        if (std::find(file_alongs.begin(), file_alongs.end(), file_along) == file_alongs.end())
            file_alongs.push_back(file_along);
    }
    // A weight table: per position its start, count and taps (at most 13
    // for the shrinks readers allow: 2 * ceil(2 * scale) + 1 per 2x) doubles.
    auto weights = [](std::uint64_t positions, std::uint64_t taps) {
        return saturating_mul({positions, saturating_add({8, saturating_mul({taps, 8})})});
    };
    std::uint64_t height_weights = 0;
    for (int along : file_alongs) {
        const double scale = std::max(1.0, static_cast<double>(along) / view_along);
        const std::uint64_t taps =
            scale < 1e6 ? static_cast<std::uint64_t>(std::ceil(2 * scale)) * 2 + 1 : kSaturatedBytes;
        height_weights = saturating_add({height_weights, weights(count_bytes(view_along), taps)});
    }
    const std::uint64_t calibration_weights = weights(saturating_mul({2, count_bytes(calibrated_across)}), 5);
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

AcrossTheLenses across_the_lenses(const InterlaceJob& job, const InterlacePlan& plan) {
    if (job.horizontal())
        return {.canvas = plan.canvas_height, .frame_offset = plan.ver_offset, .frame_cells = plan.view_height,
                .density = job.vppi};
    return {.canvas = plan.canvas_width, .frame_offset = plan.hor_offset, .frame_cells = plan.view_width,
            .density = job.ppi};
}

}  // namespace lenvra
