/*
 * Runs an interlacing job from a job file without windows, on the shared command-line program for
 * image jobs. That program calls the overrides here: reading the job file fills the job that the
 * geometry report, the TIFF forecast and the run itself then work from. Direction questions are
 * answered by a toolkit that takes its answer from the --keep-direction flag, so a run never waits
 * for input. The report goes to standard output, while questions, warnings and closing lines go to
 * the error stream.
 */
#include "interlace_cli/interlace_cli.h"

#include <exception>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "cli_common/command_line.h"
#include "cli_common/image_job_program.h"
#include "files/utf8_path.h"
#include "interlace/interlace_description.h"
#include "interlace/interlace_form.h"
#include "interlace/interlace_job.h"
#include "interlace/interlace_plan.h"
#include "interlace/printed_summary.h"
#include "interlace/run_interlace_job.h"
#include "interlace_cli/geometry_json.h"
#include "job/save_until_written.h"
#include "platform/memory.h"
#include "seq2print/sequence_reader.h"

namespace lenvra::interlace_cli {

namespace {

// Plain text, not derived from the options: a new or renamed option has to be changed here as
// well.
constexpr const char* kUsage = "usage: lenvra-interlace JOBFILE -o OUT.tif [--compress deflate|lzw|none] [--geometry] [--quiet] "
                        "[--keep-direction]";

// No windows: boxes and progress go to standard error; the save dialog
// answers with the output path. A direction question is printed with its
// answer: Yes, or No with --keep-direction.
class CliToolkit : public cli::HeadlessToolkit {
public:
    // `err` and `progress` are kept by reference and must outlive the toolkit; the flag is copied.
    CliToolkit(std::string output, std::ostream& err, cli::ProgressDisplay& progress, bool keep_direction)
        : HeadlessToolkit(std::move(output), err, progress),
          err_(err),
          progress_(progress),
          keep_direction_(keep_direction) {}
    // Answers at once from the flag, whatever default answer the caller passes. The question is
    // still printed, so that the output shows why a direction was switched or kept.
    bool ask_yes_no(const std::string& title, const std::string& text, toolkit::Icon, const void*,
                    toolkit::Answer = toolkit::Answer::Yes) override {
        // Closes a progress line still being drawn, so that the question starts on a line of its
        // own.
        progress_.end_line();
        err_ << title << ": " << text << (keep_direction_ ? " No (--keep-direction)" : " Yes") << '\n' << std::flush;
        return !keep_direction_;
    }

private:
    std::ostream& err_;
    cli::ProgressDisplay& progress_;
    bool keep_direction_;
};

// The help repeats the job file's keys, permitted values and defaults in prose. Nothing ties it to
// the job reader, so a change to a key or a default must be made in both places.
cli::ImageJobTexts interlace_texts() {
    return {
        .name = "lenvra-interlace",
        .description = "Interlaces a numbered image sequence for a lenticular lens sheet of a measured pitch and "
                       "writes the print TIFF (mode L, RGB or RGBA as the images are, with the printing "
                       "densities as its resolution).",
        .usage = kUsage,
        .job_file_help =
            "the job file: \"key:value\" lines: seq (the folder of the numbered images, relative to the "
            "job file's folder), format (png, jpg, jpeg, tif, tiff; default png), dir (LR or RL; default LR), "
            "lpic (lens pitch, lenses per inch), ppi, vppi (default: ppi), fw, fh (frame, mm), marginv (mm, "
            "default 0), tpos (int, ec, ext; default int), nsteps (target steps, default 0: no targets), a, d "
            "(hairline width and step, default 1), comment, sampling (bicubic or nearest; default bicubic), phase "
            "(0 to less than 1 lens, nearest only; default 0), lens (vertical or horizontal: the lens lines down "
            "the print, seen by tilting it left and right, or along it, tilted up and down; default vertical), compress (none, deflate or lzw: the TIFF's strips, "
            "the same pixels; default none; --compress overrides it)",
        .geometry_help = "print the derived values (views, cells, canvas, offsets, final size, peak memory, printed "
                         "size and lens count) as "
                         "JSON on standard output after reading only the images' headers, and write no image "
                         "(-o is not needed)",
        .compress_help = "the TIFF's strips: \"none\", or compressed with \"deflate\" or \"lzw\" (default: the job "
                         "file's compress, else none), "
                         "which image editors and RIPs read alike; the strips are compressed in parallel "
                         "as the image is written",
        .image_noun = "image",
    };
}

// Holds the state of one run: the flag set by the option parser and the job set by read_job. The
// overrides that use job_ count on read_job having been called before them.
class InterlaceProgram final : public cli::ImageJobProgram {
public:
    InterlaceProgram() : ImageJobProgram(interlace_texts()) {}

    void add_run_options(CLI::App& app) override {
        // The parser writes straight into keep_direction_, so this object must live until parsing
        // is done.
        app.add_flag("--keep-direction", keep_direction_,
                     cli::wrap_words("answer No when the folder's LR.txt or RL.txt contradicts the job's dir "
                                     "(default: Yes, switch); each question is printed"));
    }

    // The flag's value is copied into the toolkit here, so the options must be parsed before this
    // call.
    std::unique_ptr<cli::HeadlessToolkit> make_toolkit(std::string output, std::ostream& err,
                                                       cli::ProgressDisplay& progress) override {
        return std::make_unique<CliToolkit>(std::move(output), err, progress, keep_direction_);
    }

    FormDescription job_file_form() const override { return interlace_job_file_form(); }

    bool read_job(const std::string& job_file, std::ostream&) override {
        job_ = read_interlace_job_file(utf8_path(job_file));
        return true;
    }

    // The direction is reconciled with the folder first, as in a real run, so the reported "dir"
    // is the one the job would use, and the same question may be printed.
    void report_geometry(toolkit::Toolkit& tk, std::ostream& out) override {
        const InterlacePlan plan = plan_interlace(job_, chkdir(path_text(job_.seq), job_.dir, tk));
        out << geometry_json(plan);
    }

    TiffCompression job_compression() const override { return job_.compression; }

    // A forecast only: std::nullopt means that no size can be given, not that the run is to stop.
    std::optional<PlannedTiff> planned_tiff(TiffCompression compression) override {
        // The plan from the images' headers; its size does not depend on the
        // direction. A job refused there or for its memory is left to the
        // job, which shows that refusal itself.
        try {
            // Takes the job's direction as it stands instead of calling chkdir, which would ask
            // the direction question here and again when the job runs.
            const InterlacePlan plan = plan_interlace(job_, job_.dir);
            // `true` asks for the check of a streamed image, the way run_job writes it; a held
            // image is a different case for the memory check.
            if (memory_refusal(plan, platform::available_memory(), true)) return std::nullopt;
            // The description and the colour profile are counted too, since both are written into
            // the TIFF beside the pixels.
            return PlannedTiff{.width = plan.final_width,
                               .height = plan.final_height,
                               .mode = plan.mode,
                               .compression = compression,
                               .metadata_bytes = tiff_metadata_bytes(
                                   {.description = interlace_description(job_, plan), .icc_profile = plan.icc_profile})};
        } catch (const std::exception&) {
            // Swallowed without a message, because run_interlace_job plans again and reports the
            // same refusal; reporting it here would show it twice.
            return std::nullopt;
        }
    }

    void run_job(const cli::ImageJobRun& run) override {
        PathsRecord paths{{"out", ""}};
        // The file is known before the job starts: the image goes straight to it.
        InterlacePlan plan;
        // The job's plan is local to run_interlace_job, so the callback copies it out for the
        // lines printed below. It is called before the job moves the colour profile out of its own
        // plan, so this copy keeps the profile.
        InterlaceJobContext ctx{.common = run.job_context(paths),
                                .planned = [&](const InterlacePlan& p) { plan = p; }};
        // A refusal leaves by exception (JobRefused), so the warnings and the closing lines below
        // follow only a job that returned.
        run_interlace_job(job_, ctx);
        run.progress.end_line();
        // The share is a fraction of 1: 0.126 prints as 13 %, while exactly 0.1 gives no warning.
        // Both warnings stand outside the quiet test, so --quiet does not silence them.
        if (plan.target_share > 0.1)
            run.err << "Warning: the hairline targets cover " << std::lround(plan.target_share * 100)
                    << " % of the picture\n";
        if (const auto warning = profile_warning(plan)) run.err << "Warning: " << *warning << '\n';
        if (!run.quiet) {
            // Names the output path from the command line; the job's own status says only "Image
            // saved." when it streams.
            run.err << "Interlaced image saved to " << shown_path(run.output) << '\n';
            run.err << printed_summary(plan, job_.lpic) << '\n';
        }
    }

private:
    bool keep_direction_ = false;
    InterlaceJob job_;
};

}  // namespace

int run_interlace_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      bool err_is_terminal) {
    // Made anew for each call, so no flag or job carries over from an earlier one.
    InterlaceProgram program;
    return cli::run_image_job_program(program, args, out, err, err_is_terminal);
}

}  // namespace lenvra::interlace_cli
