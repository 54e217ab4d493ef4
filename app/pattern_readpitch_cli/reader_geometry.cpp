/*
 * Turns a job's preflight into the places of the pattern's parts in pixels of the final,
 * calibrated image. job_file_geometry reads and checks the job file, runs the preflight and hands
 * it to reader_geometry, which works out the numbers without drawing. Columns and horizontal
 * lengths are scaled by the calibration factor, while rows are only offset by the margin and
 * header.
 */
#include "pattern_readpitch_cli/reader_geometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "getjob/job_checks.h"
#include "getjob/job_file.h"
#include "numbers/rounding.h"
#include "pattern/pattern_form.h"
#include "platform/platform.h"
#include "seq2print/calibrated_size.h"

namespace lenvra::readpitch {

namespace {

// The date only changes the header's text, never where anything lies.
constexpr const char* kAnyDate = "01/01/2000";

}  // namespace

pitch::PitchTestGeometry reader_geometry(const PatternPreflight& p) {
    const PatternJob& job = p.job;
    const AnnotationPasses& passes = p.annotation.passes;
    const AnnotationLayout& layout = p.annotation.layout;
    const double W = static_cast<double>(p.annotation.pattern_width);
    // The calibration scales each half outward from the margins image's
    // middle.
    const CalibratedSize cal = calibrated_size(p.sizes.margins.width, job.lpic * job.cell_size, job.printden);
    const double rfactor = cal.half.rfactor;
    // Maps a column of the margins image to the final image: its distance from the middle, w, is
    // stretched by rfactor and laid off from kept, where the middle lands. With w 1000, kept 1010
    // and rfactor 1.01, column 1100 goes to 1010 + 100 * 1.01 = 1111.
    const auto final_column = [&](double margins_column) {
        return static_cast<double>(cal.half.kept) + (margins_column - static_cast<double>(cal.half.w)) * rfactor;
    };
    const bool centre = job.pattern_mode == "center";
    // In centre mode a pitch label column and a ruler also stand left of the pattern, so it starts
    // further right by both widths.
    const double pattern_start = static_cast<double>(p.sizes.target_width) +
                                 (centre ? static_cast<double>(layout.lpi_column_width + layout.ruler_width) : 0.0);

    pitch::PitchTestGeometry g;
    g.ppi = job.printden;
    g.image_width = static_cast<int>(p.sizes.final_image.width);
    g.image_height = static_cast<int>(p.sizes.final_image.height);
    g.pattern_left = final_column(pattern_start);
    g.pattern_right = final_column(pattern_start + W);
    g.pattern_top = static_cast<double>(job.marginhp + layout.headerhp);
    g.pattern_rows = job.nph;
    // The column from which debug_image measures x in the fitted phase: the pattern's middle in
    // centre mode, otherwise its left edge.
    g.phase_anchor = centre ? (g.pattern_left + g.pattern_right) / 2 : g.pattern_left;
    g.centre_column = centre && job.theme == "bright";
    g.dark = job.theme == "dark";
    g.views_per_lens = job.nim;
    g.cell_size = job.cell_size;
    g.columns_per_label_inch = job.gamma * rfactor;
    g.line_thickness = PatternJob::l_width;
    const double seg = static_cast<double>(mm2pix(PatternJob::seg_length, job.gamma));
    g.dash_period = seg * rfactor;
    // Half the dash period is cut to a whole number before scaling: a seg of 25 gives 12 *
    // rfactor, not 12.5 * rfactor.
    g.dash_white = std::trunc(seg / 2) * rfactor;
    g.label_step = passes.dlpir;
    g.label_decimals = passes.lsd;
    for (const LabelledRow& row : passes.rows) {
        // Keeps only lines lying wholly inside the pattern. With nph 1000 and an l_width of 3,
        // linep 997 stays and 998 is dropped.
        if (row.linep < 0 || row.linep + PatternJob::l_width > job.nph) continue;
        g.label_lines.push_back({g.pattern_top + static_cast<double>(row.linep), row.l});
    }
    // Sorting must come first, as std::unique removes only neighbouring duplicates. Comparing the
    // rows exactly works because equal linep values get the same pattern_top added.
    std::sort(g.label_lines.begin(), g.label_lines.end(),
              [](const pitch::LabelLine& a, const pitch::LabelLine& b) { return a.row < b.row; });
    g.label_lines.erase(std::unique(g.label_lines.begin(), g.label_lines.end(),
                                    [](const pitch::LabelLine& a, const pitch::LabelLine& b) { return a.row == b.row; }),
                        g.label_lines.end());
    for (const TickMark& t : passes.ticks)
        if (t.row >= 0 && t.row < job.nph) g.ticks.push_back({g.pattern_top + static_cast<double>(t.row), t.bold});
    // The right-hand ruler begins in the column where the pattern ends.
    g.ruler_left = final_column(pattern_start + W);
    g.normal_tick_length = static_cast<double>(mm2pix(PatternJob::tickMargin - 2, job.gamma)) * rfactor;
    g.lpic = job.lpic;
    g.rows_times_width = passes.geometry.rows_times_width();
    g.twice_eta = passes.geometry.twice_eta();
    return g;
}

pitch::PitchTestGeometry job_file_geometry(const std::filesystem::path& job_file) {
    const FormDescription form = pattern_form();
    const CheckResult checked = check_values(form, read_job_file(job_file, form));
    // Refused values must stop here, before the preflight uses them. The text reads "title: text
    // (range)", without the brackets when there is no range.
    if (!checked.ok()) {
        std::string text = checked.failure->title + ": " + checked.failure->text;
        if (!checked.failure->range.empty()) text += " (" + checked.failure->range + ")";
        throw std::runtime_error(text);
    }
    const std::string OS = platform::platform_tag(platform::platform_description());
    return reader_geometry(pattern_preflight(checked.values, OS, kAnyDate));
}

}  // namespace lenvra::readpitch
