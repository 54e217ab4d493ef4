/*
 * Runs a pattern job from the command line by filling in the steps of the shared image job
 * program. read_job checks the job file and stores its values, the platform tag and the date in
 * the PatternProgram; report_geometry, planned_tiff and run_job all work from those members, so
 * read_job must have succeeded before any of them. The first prints the geometry, the second
 * foretells the TIFF to be written, and the third makes it.
 */
#include "pattern_cli/pattern_cli.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

#include "cli_common/image_job_program.h"
#include "files/utf8_path.h"
#include "getjob/job_checks.h"
#include "getjob/job_file.h"
#include "image/tiff_strip_writer.h"
#include "job/job_refused.h"
#include "pattern/job_fit.h"
#include "pattern/pattern_description.h"
#include "pattern/pattern_form.h"
#include "pattern/pattern_preflight.h"
#include "pattern/run_pattern_job.h"
#include "pattern_cli/geometry_report.h"
#include "pattern_cli/pattern_options.h"
#include "platform/memory.h"
#include "platform/platform.h"

namespace lenvra::pattern_cli {

namespace {

// The job file's values, checked as the form checks its entries.
CheckResult checked_job_values(const std::string& jobfile) {
    // One form serves both the reading and the checking, so the two agree on the fields.
    const FormDescription form = pattern_form();
    return check_values(form, read_job_file(utf8_path(jobfile), form));
}

// "timing: warp         0.123 s"
std::string timing_line(const std::string& stage, double seconds) {
    // snprintf cuts an overlong line to fit the buffer and still terminates it. A stage name
    // longer than 9 characters is kept whole and pushes its number to the right.
    char line[96];
    std::snprintf(line, sizeof line, "timing: %-9s %8.3f s", stage.c_str(), seconds);
    return line;
}

cli::ImageJobTexts pattern_texts() {
    // Designated initializers must stand in the order in which ImageJobTexts declares its fields.
    return {
        .name = "lenvra-pattern",
        .description = "Makes the pitch-test pattern of a job file as an 8-bit grey TIFF at the printing "
                       "density, without any window.",
        .usage = kUsage,
        .job_file_help = "the job file: \"name:value\" lines as the desktop program saves them (ppi, fw, fh, "
                         "marginh, lpic, scale, comment, Mode, Theme); missing lines take the form's defaults, "
                         "and the values are checked against the form's ranges",
        .geometry_help = "print the job's derived values and image sizes as JSON on standard output and write "
                         "no image (-o is not needed)",
        .compress_help = "the TIFF's strips: \"none\" (the default), or compressed with \"deflate\" or \"lzw\", "
                         "which image editors and RIPs read alike; the pattern's long runs of black and white "
                         "make compressed files a small part of the size",
        .image_noun = "pattern",
    };
}

class PatternProgram final : public cli::ImageJobProgram {
public:
    PatternProgram() : ImageJobProgram(pattern_texts()) {}

    // The job and run options share one options_, from which read_job takes the date and run_job
    // the timings flag.
    void add_job_options(CLI::App& app) override { add_pattern_job_options(app, options_); }
    void add_run_options(CLI::App& app) override { add_pattern_run_options(app, options_); }

    FormDescription job_file_form() const override { return pattern_form(); }

    // A job that fails the checks gets one line on `err` and leaves the members unset; they are
    // stored only after the checks pass.
    bool read_job(const std::string& job_file, std::ostream& err) override {
        const CheckResult checked = checked_job_values(job_file);
        if (!checked.ok()) {
            // The form's text; on a command line there is no form to show
            // which field is empty or what its range is, so the message
            // names them.
            err << checked.failure->title << ": " << checked.failure->text;
            // The title's exact text decides whether the missing key is named, so the two must
            // change together.
            if (checked.failure->title == "Job error") err << " (missing: " << checked.failure->key << ')';
            if (!checked.failure->range.empty()) err << " (" << checked.failure->range << ')';
            err << '\n';
            return false;
        }
        job_file_ = job_file;
        values_ = checked.values;
        OS_ = platform::platform_tag(platform::platform_description());
        // The date is fixed once, so the preflights and the job agree on it even when the run
        // passes midnight. The format gives the same DD/MM/YYYY shape that --date takes.
        date_ = options_.date.empty() ? platform::local_time_text("%d/%m/%Y") : options_.date;
        return true;
    }

    void report_geometry(toolkit::Toolkit&, std::ostream& out) override {
        const PatternPreflight preflight = pattern_preflight(values_, OS_, date_);
        const StageSizes& sizes = preflight.sizes;
        // Images too large for any machine are refused here too; whether this
        // machine's memory suffices is left to the job itself.
        if (const auto refusal = fit_refusal(sizes, std::nullopt, PatternOutput::Streamed)) throw JobRefused(*refusal);
        // The peak is estimated for streamed output, the same way of writing that the fit check
        // above assumed.
        out << geometry_json(preflight.job, sizes, peak_memory(sizes, PatternOutput::Streamed));
    }

    // Foretells the size, mode, compression and metadata of the final TIFF without making it; no
    // value means that there is no plan to offer.
    std::optional<PlannedTiff> planned_tiff(TiffCompression compression) override {
        // The job's own preflight. A job refused there or by the fit check
        // (its memory, an image side too large) is left to the job, which
        // shows that refusal itself.
        try {
            const PatternPreflight preflight = pattern_preflight(values_, OS_, date_);
            const StageSizes& sizes = preflight.sizes;
            // Unlike report_geometry, this counts the memory available now, so a job can have a
            // report and still no plan here.
            if (fit_refusal(sizes, platform::available_memory(), PatternOutput::Streamed)) return std::nullopt;
            const ImageSize size = sizes.final_image;
            // The sides are narrowed to int only after the fit check, which refuses a side that is
            // too large.
            return PlannedTiff{.width = static_cast<int>(size.width),
                               .height = static_cast<int>(size.height),
                               .mode = Mode::L,
                               .compression = compression,
                               .metadata_bytes = tiff_metadata_bytes({.description = pattern_description(preflight.job)})};
        } catch (const std::exception&) {
            // An exception here ends only the plan, not the program.
            return std::nullopt;
        }
    }

    void run_job(const cli::ImageJobRun& run) override {
        PathsRecord paths{{"job", ""}, {"out", ""}};
        // The file is known before the job starts: the pattern goes straight to it.
        PatternJobContext ctx{.common = run.job_context(paths),
                              .OS = OS_,
                              .script = false,
                              .date = date_,
                              .stage_done = {}};
        // Without --timings the callback stays empty. The lambda holds `run` by reference, which
        // is valid because the job finishes within this call.
        if (options_.timings)
            ctx.stage_done = [&run](const std::string& stage, double seconds) {
                // Progress may be on a line that is still open, so it is ended before the timing
                // text is written.
                run.progress.end_line();
                run.err << timing_line(stage, seconds) << '\n';
            };
        // A steady clock is not moved by changes to the system time. The total covers
        // run_pattern_job alone, not the reading of the job file, and is not printed if the job
        // throws.
        const auto start = std::chrono::steady_clock::now();
        run_pattern_job(values_, job_file_, ctx);
        if (options_.timings) {
            run.progress.end_line();
            run.err << timing_line("total",
                                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
                    << '\n';
        }
    }

private:
    PatternOptions options_;
    std::string job_file_;
    JobRecord values_;  // checked as the form checks them
    std::string OS_;
    std::string date_;  // the header's
};

}  // namespace

// The program object holds the state between the steps, so it lives here until the shared runner
// returns the exit status.
int run_pattern_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    bool err_is_terminal) {
    PatternProgram program;
    return cli::run_image_job_program(program, args, out, err, err_is_terminal);
}

}  // namespace lenvra::pattern_cli
