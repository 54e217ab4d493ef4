#include "cli_common/image_job_program.h"

#include <exception>
#include <utility>
#include <vector>

#include "cli_common/command_line.h"
#include "cli_common/exit_status.h"
#include "cli_common/output_path.h"
#include "files/utf8_path.h"
#include "getjob/job_file.h"
#include "job/job_refused.h"
#include "program_exit/program_exit.h"

namespace lenvra::cli {

namespace {

// The options every image job program has, as the command line sets them.
struct SharedOptions {
    std::string job_file;
    std::string output;  // not needed with --geometry
    std::string compress;  // the TIFF's strips: "none", "deflate" or "lzw"; empty: the job's own
    bool geometry = false;
    bool quiet = false;
    bool strict = false;
};

// The shared options and the program's own, in the order --help lists them.
void add_options(CommandLine& line, ImageJobProgram& program, SharedOptions& o) {
    CLI::App& app = line.app();
    app.add_option("JOBFILE", o.job_file, wrap_words(program.texts().job_file_help))->required()->option_text(" ");
    app.add_option("-o,--output", o.output,
                   wrap_words("the TIFF file to write (\".tif\" is added to a name without extension); it "
                              "is checked before the work starts, and an existing file is replaced only "
                              "when the new one is complete"))
        ->option_text("OUT.tif")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    program.add_job_options(app);
    app.add_option("--compress", o.compress, wrap_words(program.texts().compress_help))
        ->option_text("deflate|lzw|none")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->check(CLI::IsMember({"deflate", "lzw", "none"}));
    app.add_flag("--geometry", o.geometry, wrap_words(program.texts().geometry_help));
    app.add_flag("--quiet", o.quiet,
                 wrap_words("no progress on standard error (by default each stage is named: on a "
                            "terminal on one line updated in place, elsewhere on a line of its own)"));
    app.add_flag("--strict", o.strict,
                 wrap_words("refuse a job file with a line that is not read as written: an unknown key (a "
                            "misspelling, another letter case), a key without \":\", a key on several lines "
                            "(by default each is a warning on standard error and the job goes on)"));
    program.add_run_options(app);
}

// Step 2: the job file's lines that are not read as they may have been
// meant. False when --strict refuses the job for them.
bool job_file_lines_pass(const ImageJobProgram& program, const SharedOptions& o, std::ostream& err) {
    std::vector<JobFileWarning> warnings;
    try {
        warnings = job_file_warnings(utf8_path(o.job_file), program.job_file_form());
    } catch (const std::exception&) {
        return true;  // read_job says why the file cannot be read
    }
    for (const JobFileWarning& w : warnings) err << (o.strict ? "Error: " : "Warning: ") << w.text << '\n';
    return !o.strict || warnings.empty();
}

// --compress, else what the job asks for.
TiffCompression compression_of(const ImageJobProgram& program, const SharedOptions& o) {
    return o.compress.empty() ? program.job_compression() : tiff_compression_from_name(o.compress);
}

// The output checked, then the job run with its progress shown. A refusal in
// the run has been shown by its box; anything else is left to the caller's
// message, on a line of its own.
int make_image(ImageJobProgram& program, const SharedOptions& o, bool terminal, std::ostream& err,
               const FreeSpaceQuery& free_space) {
    // An output that cannot be written is reported before the work, not after it.
    const std::string output = checked_tiff_path(o.output, program.texts().image_noun);
    if (const std::optional<PlannedTiff> tiff = program.planned_tiff(compression_of(program, o)))
        if (const auto refusal = space_refusal(utf8_path(output), *tiff, free_space)) throw OutputRefused(*refusal);
    ProgressDisplay progress(err, progress_style(o.quiet, terminal));
    const std::unique_ptr<HeadlessToolkit> tk = program.make_toolkit(output, err, progress);
    NoWindowFrame frame;
    try {
        program.run_job(
            ImageJobRun{*tk, progress, frame, output, o.quiet, err, compression_of(program, o)});
    } catch (const JobRefused&) {
        return kFailed;  // its box has put the message on standard error
    } catch (const ProgramExit&) {
        // A fatal check of a library: its box has been shown. For a command
        // line it is a failed job, not a success.
        return kFailed;
    } catch (...) {
        progress.end_line();
        throw;
    }
    progress.end_line();
    return kDone;
}

}  // namespace

std::unique_ptr<HeadlessToolkit> ImageJobProgram::make_toolkit(std::string output, std::ostream& err,
                                                               ProgressDisplay& progress) {
    return std::make_unique<HeadlessToolkit>(std::move(output), err, progress);
}

int run_image_job_program(ImageJobProgram& program, const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err, bool err_is_terminal, const FreeSpaceQuery& free_space) {
    const ImageJobTexts& texts = program.texts();
    CommandLine line(texts.name, texts.description, texts.usage);
    SharedOptions o;
    add_options(line, program, o);
    if (const auto status = line.parse(args, out, err)) return *status;
    if (o.output.empty() && !o.geometry) return line.usage_error("-o,--output is required (unless --geometry)", err);

    try {
        if (!job_file_lines_pass(program, o, err)) return kFailed;
        if (!program.read_job(o.job_file, err)) return kFailed;
        if (!o.geometry) return make_image(program, o, err_is_terminal, err, free_space);
        ProgressDisplay silent(err, ProgressStyle::quiet);
        const std::unique_ptr<HeadlessToolkit> tk = program.make_toolkit("", err, silent);
        program.report_geometry(*tk, out);
        return kDone;
    } catch (const JobRefused& e) {
        err << "Error: " << e.what() << '\n';  // refused before any box could show it
        return kFailed;
    } catch (const ProgramExit&) {
        return kFailed;  // its box has been shown
    } catch (const std::exception& e) {
        err << texts.name << ": " << e.what() << '\n';
        return kFailed;
    }
}

}  // namespace lenvra::cli
