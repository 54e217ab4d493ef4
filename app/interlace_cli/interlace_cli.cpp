#include "interlace_cli/interlace_cli.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "cli_common/command_line.h"
#include "cli_common/exit_status.h"
#include "files/utf8_path.h"
#include "interlace_cli/geometry_json.h"
#include "cli_common/headless_toolkit.h"
#include "interlace/interlace_job.h"
#include "interlace/run_interlace_job.h"
#include "cli_common/output_path.h"
#include "job/save_until_written.h"
#include "cli_common/progress_display.h"
#include "job/job_refused.h"
#include "program_exit/program_exit.h"
#include "seq2print/sequence_reader.h"

namespace lenvra::interlace_cli {

namespace {

constexpr const char* kProgram = "lenvra-interlace";
constexpr const char* kUsage = "usage: lenvra-interlace JOBFILE -o OUT.tif [--geometry] [--quiet] [--keep-direction]";

// No windows: boxes and progress go to standard error; the save dialog
// answers with the output path. A direction question is printed with its
// answer: Yes, or No with --keep-direction.
class CliToolkit : public cli::HeadlessToolkit {
public:
    CliToolkit(std::string output, std::ostream& err, cli::ProgressDisplay& progress, bool keep_direction)
        : HeadlessToolkit(std::move(output), err, progress),
          err_(err),
          progress_(progress),
          keep_direction_(keep_direction) {}
    bool ask_yes_no(const std::string& title, const std::string& text, toolkit::Icon, const void*) override {
        progress_.end_line();
        err_ << title << ": " << text << (keep_direction_ ? " No (--keep-direction)" : " Yes") << '\n' << std::flush;
        return !keep_direction_;
    }

private:
    std::ostream& err_;
    cli::ProgressDisplay& progress_;
    bool keep_direction_;
};

struct Options {
    std::string jobfile;
    std::string output;
    bool geometry = false;
    bool quiet = false;
    bool keep_direction = false;
};

const char* kJobFileHelp =
    "the job file: \"key:value\" lines: seq (the folder of the numbered images, relative to the "
    "job file's folder), format (png, jpg, jpeg, tif, tiff; default png), dir (LR or RL; default LR), "
    "lpic (lens pitch, lenses per inch), ppi, vppi (default: ppi), fw, fh (frame, mm), marginv (mm, "
    "default 0), tpos (int, ec, ext; default int), nsteps (target steps, default 0: no targets), a, d "
    "(hairline width and step, default 1), comment";

int make_image(const InterlaceJob& job, const Options& o, bool terminal, std::ostream& err) {
    // An output that cannot be written is reported before the work, not after it.
    std::string output;
    try {
        output = cli::checked_tiff_path(o.output, "image");
    } catch (const cli::OutputRefused& e) {
        err << kProgram << ": " << e.what() << '\n';
        return kFailed;
    }
    cli::ProgressDisplay info(err, cli::progress_style(o.quiet, terminal));
    CliToolkit tk(output, err, info, o.keep_direction);
    cli::NoWindowFrame frame;
    PathsRecord paths{{"out", ""}};
    // The file is known before the job starts: the image goes straight to it.
    InterlaceJobContext ctx{.common = {.tk = tk,
                                       .info = info,
                                       .info_frame = frame,
                                       .root = nullptr,
                                       .paths = paths,
                                       .paths_file = {},  // the command line stores no folders
                                       .log = {},
                                       .memory_available = {},
                                       .stream_to = utf8_path(output),
                                       .compression = TiffCompression::None},
                            .planned = {}};
    try {
        run_interlace_job(job, ctx);
    } catch (const JobRefused&) {
        return kFailed;  // its box has put the message on standard error
    } catch (const ProgramExit&) {
        return kFailed;  // a fatal check of the library: its box has been shown
    } catch (...) {
        info.end_line();  // the caller's message starts a line of its own
        throw;
    }
    info.end_line();
    if (!o.quiet) err << "Interlaced image saved to " << shown_path(output) << '\n';
    return kDone;
}

}  // namespace

int run_interlace_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      bool err_is_terminal) {
    Options o;
    cli::CommandLine line(kProgram,
                          "Interlaces a numbered image sequence for a lenticular lens sheet of a measured "
                          "pitch and writes the print TIFF (mode L, RGB or RGBA as the images are, with "
                          "the printing densities as its resolution).",
                          kUsage);
    CLI::App& app = line.app();
    app.add_option("JOBFILE", o.jobfile, cli::wrap_words(kJobFileHelp))->required()->option_text(" ");
    app.add_option("-o,--output", o.output,
                   cli::wrap_words("the TIFF file to write (\".tif\" is added to a name without extension); "
                                   "it is checked before the work starts, and an existing file is replaced "
                                   "only when the new one is complete"))
        ->option_text("OUT.tif")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--geometry", o.geometry,
                 cli::wrap_words("print the derived values (views, cells, canvas, offsets, final size, peak "
                                 "memory) as JSON on standard output after reading only the images' headers, "
                                 "and write no image (-o is not needed)"));
    app.add_flag("--quiet", o.quiet,
                 cli::wrap_words("no progress on standard error (by default each stage is named: on a "
                                 "terminal on one line updated in place, elsewhere on a line of its own)"));
    app.add_flag("--keep-direction", o.keep_direction,
                 cli::wrap_words("answer No when the folder's LR.txt or RL.txt contradicts the job's dir "
                                 "(default: Yes, switch); each question is printed"));
    if (const auto status = line.parse(args, out, err)) return *status;
    if (o.output.empty() && !o.geometry) return line.usage_error("-o,--output is required (unless --geometry)", err);

    try {
        const std::filesystem::path jobfile = utf8_path(o.jobfile);
        const InterlaceJob job = read_interlace_job_file(jobfile);
        if (!o.geometry) return make_image(job, o, err_is_terminal, err);
        cli::ProgressDisplay silent(err, cli::ProgressStyle::quiet);
        CliToolkit tk("", err, silent, o.keep_direction);
        const InterlacePlan plan = plan_interlace(job, chkdir(path_text(job.seq), job.dir, tk));
        out << geometry_json(plan);
        return kDone;
    } catch (const JobRefused& e) {
        err << "Error: " << e.what() << '\n';
        return kFailed;
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << '\n';
        return kFailed;
    }
}

}  // namespace lenvra::interlace_cli
