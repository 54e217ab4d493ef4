#include "pattern_cli/pattern_cli.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "pattern_cli/cli_args.h"
#include "pattern_cli/geometry_report.h"
#include "getjob/job_checks.h"
#include "getjob/job_file.h"
#include "files/utf8_path.h"
#include "cli_common/exit_status.h"
#include "cli_common/headless_toolkit.h"
#include "cli_common/output_path.h"
#include "cli_common/progress_display.h"
#include "image/tiff_strip_writer.h"
#include "pattern/annotate.h"
#include "pattern/job_fit.h"
#include "job/job_refused.h"
#include "pattern/pattern_form.h"
#include "pattern/pattern_geometry.h"
#include "pattern/run_pattern_job.h"
#include "pattern/stage_sizes.h"
#include "platform/platform.h"
#include "program_exit/program_exit.h"

namespace lenvra::cli {

namespace {

// The job file's values, checked as the form checks its entries: every
// loaded value becomes the text an entry would show.
CheckResult checked_job_values(const std::string& jobfile) {
    const FormDescription form = pattern_form();
    const JobRecord loaded = read_job_file(jobfile, form);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Field& field : form.fields) {
        const JobValue* v = find_value(loaded, field.key);
        entries.emplace_back(field.key, v ? job_value_text(*v) : "");
    }
    std::vector<std::pair<std::string, std::string>> groups;
    for (const ButtonGroup& group : form.groups) {
        const JobValue* v = find_value(loaded, group.name);
        groups.emplace_back(group.name, v ? job_value_text(*v) : group.def);
    }
    return check_entries(form, entries, groups);
}

int report_geometry(const JobRecord& values, const std::string& OS, const std::string& date,
                    std::ostream& out, std::ostream& err) {
    PatternJob job = derive_geometry(values);
    job.OS = OS;
    job.date = date;
    const std::int64_t npw = job.npw;
    const ImageSize canvas = canvas_size(job);
    job.npw = canvas.width;
    job.nph = canvas.height;
    if (const auto refusal = annotation_refusal(job)) {
        err << "Error: " << *refusal << '\n';
        return kFailed;
    }
    const StageSizes sizes = stage_sizes(job);
    // Images too large for any machine are refused here too; whether this
    // machine's memory suffices is left to the job itself.
    if (const auto refusal = fit_refusal(sizes, std::nullopt, PatternOutput::Streamed)) {
        err << "Error: " << *refusal << '\n';
        return kFailed;
    }
    job.npw = npw;  // reported as the geometry sets it
    out << geometry_json(job, sizes, peak_memory(sizes, PatternOutput::Streamed));
    return kDone;
}

// "timing: warp         0.123 s"
std::string timing_line(const std::string& stage, double seconds) {
    char line[96];
    std::snprintf(line, sizeof line, "timing: %-9s %8.3f s", stage.c_str(), seconds);
    return line;
}

int make_pattern(const JobRecord& values, const CliOptions& o, const std::string& OS,
                 const std::string& date, bool terminal, std::ostream& err) {
    // An output that cannot be written is reported before the work, not after it.
    std::string output;
    try {
        output = checked_tiff_path(o.output, "pattern");
    } catch (const OutputRefused& e) {
        err << "lenvra-pattern: " << e.what() << '\n';
        return kFailed;
    }
    ProgressDisplay info(err, progress_style(o.quiet, terminal));
    HeadlessToolkit tk(output, err, info);
    NoWindowFrame frame;
    PathsRecord paths{{"job", ""}, {"out", ""}};
    // The file is known before the job starts: the pattern goes straight to it.
    PatternJobContext ctx{.common = {.tk = tk,
                                     .info = info,
                                     .info_frame = frame,
                                     .root = nullptr,
                                     .paths = paths,
                                     .paths_file = {},  // the command line stores no folders
                                     .log = {},
                                     .memory_available = {},
                                     .stream_to = utf8_path(output),
                                     .compression = tiff_compression_from_name(o.compress)},
                          .OS = OS,
                          .script = false,
                          .date = date,
                          .stage_done = {}};
    if (o.timings)
        ctx.stage_done = [&err, &info](const std::string& stage, double seconds) {
            info.end_line();
            err << timing_line(stage, seconds) << '\n';
        };
    const auto start = std::chrono::steady_clock::now();
    try {
        run_pattern_job(values, o.jobfile, ctx);
    } catch (const JobRefused&) {
        return kFailed;  // its box has put the message on standard error
    } catch (const ProgramExit&) {
        // A fatal check of the interlacing library: its box has been shown.
        // For a command line it is a failed job, not a success.
        return kFailed;
    } catch (...) {
        info.end_line();  // the caller's message starts a line of its own
        throw;
    }
    info.end_line();
    if (o.timings)
        err << timing_line("total", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
            << '\n';
    return kDone;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool err_is_terminal) {
    const ParsedArgs parsed = parse_cli_args(args, out, err);
    if (parsed.exit_status) return *parsed.exit_status;
    const CliOptions& o = parsed.options;
    try {
        const CheckResult checked = checked_job_values(o.jobfile);
        if (!checked.ok()) {
            // The form's text; on a command line there is no form to show
            // which field is empty, so the message names it.
            err << checked.failure->title << ": " << checked.failure->text;
            if (checked.failure->title == "Job error") err << " (missing: " << checked.failure->key << ')';
            err << '\n';
            return kFailed;
        }
        const std::string OS = platform::platform_tag(platform::platform_description());
        const std::string date = o.date.empty() ? platform::local_time_text("%d/%m/%Y") : o.date;
        if (o.geometry) return report_geometry(checked.values, OS, date, out, err);
        return make_pattern(checked.values, o, OS, date, err_is_terminal, err);
    } catch (const JobRefused& e) {
        err << "Error: " << e.what() << '\n';
        return kFailed;
    } catch (const std::exception& e) {
        err << "lenvra-pattern: " << e.what() << '\n';
        return kFailed;
    }
}

}  // namespace lenvra::cli
