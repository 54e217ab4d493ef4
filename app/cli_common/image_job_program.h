// A command-line program that makes one image from a job file, as every such
// program runs: the options they share, the output checked before the work,
// progress on standard error, the headless toolkit, the messages and exit
// statuses. A program adds its own options and its job.
//
//   PROGRAM JOBFILE -o OUT.tif [own options] [--compress deflate|lzw|none]
//           [--geometry] [--quiet] [--strict] [own options]
//
// The steps, each message on standard error:
//   1. The command line (command_line.h): --help, --version or a usage error
//      (exit 2); -o is required unless --geometry.
//   2. The job file's lines that are not read as they may have been meant
//      (job_file_warnings on `job_file_form`: unknown or wrongly cased keys,
//      repeated keys) are each written "Warning: <text>"; with --strict
//      "Error: <text>", and the job is refused (exit 1) without reading it.
//      A job file that cannot be read is left to `read_job`.
//   3. The job file is read and checked (`read_job`). With --geometry, the
//      report is written to standard output and no image is made.
//   4. The output is checked (checked_tiff_path), and the TIFF the job plans
//      against the free space of its folder (`planned_tiff`, space_check.h);
//      then the job runs with the progress shown (progress_display.h) and
//      the file named by -o as the save dialog's answer (headless_toolkit.h).
// A refusal outside the job's run (a JobRefused from reading the job file or
// from the report) is written "Error: <text>"; in the run, a JobRefused has
// shown its box already (its message is on standard error) and nothing more
// is written; nor for a ProgramExit (a library's fatal check, after its
// box). Any other failure is written "<program>: <message>", an output
// refused too. Each is exit status 1, written after the progress line has
// been ended.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli_common/headless_toolkit.h"
#include "cli_common/progress_display.h"
#include "files/utf8_path.h"
#include "getjob/job_values.h"
#include "job/job_context.h"
#include "job/space_check.h"
#include "toolkit/toolkit.h"

namespace lenvra::cli {

// What makes a program's command line its own.
struct ImageJobTexts {
    std::string name;           // as it is run: "lenvra-pattern"
    std::string description;    // the paragraph under the usage line in --help
    std::string usage;          // "usage: lenvra-pattern JOBFILE -o OUT.tif [...]"
    std::string job_file_help;  // JOBFILE's description in --help
    std::string geometry_help;  // --geometry's description in --help
    std::string compress_help;  // --compress's description in --help
    std::string image_noun;     // the output in its refusal: "the pattern can only be saved as a TIFF file"
};

// What a job is given to run with.
struct ImageJobRun {
    toolkit::Toolkit& tk;        // answers the save dialog with `output`
    ProgressDisplay& progress;   // the status texts; end its line before writing to `err`
    toolkit::Frame& frame;
    const std::string& output;   // the checked TIFF file to write
    bool quiet;                  // --quiet: the program writes no closing message either
    std::ostream& err;
    TiffCompression compression;  // of the TIFF's strips: --compress, else job_compression()

    // The job's context on a command line: the image streamed to `output`
    // with `compression`, `paths` updated but not stored, no log, the
    // machine's memory.
    JobContext job_context(PathsRecord& paths) const {
        return {.tk = tk,
                .info = progress,
                .info_frame = frame,
                .root = nullptr,
                .paths = paths,
                .paths_file = {},
                .log = {},
                .memory_available = {},
                .stream_to = utf8_path(output),
                .compression = compression};
    }
};

class ImageJobProgram {
public:
    explicit ImageJobProgram(ImageJobTexts texts) : texts_(std::move(texts)) {}
    virtual ~ImageJobProgram() = default;
    const ImageJobTexts& texts() const { return texts_; }

    // The program's own options, listed in --help after -o (options of the
    // job: what the image holds; --compress follows them) and after --quiet
    // (options of the run).
    // The shared options are there already and may be tightened
    // (app.get_option("--output")->check(...)).
    virtual void add_job_options(CLI::App&) {}
    virtual void add_run_options(CLI::App&) {}

    // The toolkit of --geometry and of the run: HeadlessToolkit unless the
    // program answers more itself.
    virtual std::unique_ptr<HeadlessToolkit> make_toolkit(std::string output, std::ostream& err,
                                                          ProgressDisplay& progress);

    // The keys of the job's job files, for the warnings of step 2.
    virtual FormDescription job_file_form() const = 0;

    // Reads and checks the job file named on the command line, keeping what
    // the report and the run need. False when the job is refused, its
    // message written to `err`. May throw (see the steps above).
    virtual bool read_job(const std::string& job_file, std::ostream& err) = 0;

    // --geometry: the job's derived values as JSON on `out`. `tk` has no
    // progress to show; a refusal is thrown as JobRefused.
    virtual void report_geometry(toolkit::Toolkit& tk, std::ostream& out) = 0;

    // The compression of the TIFF when --compress is not given: the job
    // file's own choice, none unless the program's job files have one.
    virtual TiffCompression job_compression() const { return TiffCompression::None; }

    // The TIFF the run will write (its image's size and mode, its strips
    // packed with `compression`), worked out from the job before the work, so that a file
    // larger than the free space is refused at once; std::nullopt when the
    // job will refuse to run (its values, its inputs, its memory: its own
    // message then stands) or the program does not say.
    virtual std::optional<PlannedTiff> planned_tiff(TiffCompression /*compression*/) { return std::nullopt; }

    // Makes the image into `run.output`.
    virtual void run_job(const ImageJobRun& run) = 0;

private:
    ImageJobTexts texts_;
};

// Runs `program` with `args` (the arguments after the program name) and
// returns its exit status (exit_status.h). `err_is_terminal`: the progress
// is one line rewritten in place rather than a line per text. `free_space`
// tells the free space of the output's folder.
int run_image_job_program(ImageJobProgram& program, const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err, bool err_is_terminal,
                          const FreeSpaceQuery& free_space = platform::free_space);

}  // namespace lenvra::cli
