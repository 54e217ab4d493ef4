#include "interlace_cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "files/utf8_path.h"
#include "geometry_json.h"
#include "getjob/job_file.h"
#include "headless_toolkit.h"
#include "image/codecs.h"
#include "interlace/interlace_form.h"
#include "interlace/run_interlace_job.h"
#include "pattern/job_refused.h"
#include "program_exit/program_exit.h"
#include "seq2print/sequence_reader.h"
#include "toolkit/toolkit_rules.h"

#ifndef LENVRA_VERSION
#define LENVRA_VERSION "unknown"
#endif

namespace lenvra::interlace_cli {

namespace {

constexpr const char* kProgram = "lenvra-interlace";

// No windows: boxes and progress go to standard error; the save dialog
// answers with the output path. A direction question is printed with its
// answer: Yes, or No with --keep-direction.
class CliToolkit : public cli::HeadlessToolkit {
public:
    CliToolkit(std::string output, std::ostream& err, bool keep_direction)
        : HeadlessToolkit(std::move(output), err), err_(err), keep_direction_(keep_direction) {}
    bool ask_yes_no(const std::string& title, const std::string& text, toolkit::Icon, const void*) override {
        err_ << title << ": " << text << (keep_direction_ ? " No (--keep-direction)" : " Yes") << '\n' << std::flush;
        return !keep_direction_;
    }

private:
    std::ostream& err_;
    bool keep_direction_;
};

struct Options {
    std::string jobfile;
    std::string output;
    bool geometry = false;
    bool quiet = false;
    bool keep_direction = false;
};

const char* kFooter =
    "The job file holds lines \"key:value\": seq (the folder of the numbered images, relative\n"
    "to the job file's folder), format (png, jpg, jpeg, tif, tiff; default png), dir (LR or RL;\n"
    "default LR), lpic (lens pitch, lenses per inch), ppi, vppi (default: ppi), fw, fh (frame,\n"
    "mm), marginv (mm, default 0), tpos (int, ec, ext; default int), nsteps (target steps,\n"
    "default 0: no targets), a, d (hairline width and step, default 1), comment.\n"
    "\n"
    "Exit status: 0 done; 1 the job was refused or failed (the message on standard error);\n"
    "2 the command line is wrong.";

int make_image(const InterlaceJob& job, const Options& o, std::ostream& err) {
    std::error_code ec;
    // A folder is no output name (it would become "DIR.tif" beside it).
    if (std::filesystem::is_directory(utf8_path(o.output), ec) || o.output.ends_with('/')) {
        err << kProgram << ": cannot write \"" << o.output << "\": it is a folder\n";
        return kFailed;
    }
    const std::string output = toolkit::add_default_extension(o.output, ".tif");
    const std::filesystem::path folder = utf8_path(output).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        err << kProgram << ": cannot write \"" << output << "\": the folder \"" << path_text(folder)
            << "\" does not exist\n";
        return kFailed;
    }
    if (!can_save_as(utf8_path(output))) {
        err << kProgram << ": the image can only be saved as a TIFF file (\".tif\"), not as \"" << output << "\"\n";
        return kFailed;
    }
    CliToolkit tk(output, err, o.keep_direction);
    cli::ProgressLines info(err, o.quiet);
    cli::NoWindowFrame frame;
    PathsRecord paths{{"out", ""}};
    InterlaceJobContext ctx{tk, info, frame, nullptr, paths, {}, nullptr, std::nullopt, nullptr};
    try {
        run_interlace_job(job, ctx);
    } catch (const JobRefused&) {
        return kFailed;  // its box has put the message on standard error
    } catch (const ProgramExit&) {
        return kFailed;  // a fatal check of the library: its box has been shown
    }
    if (!o.quiet) err << "Interlaced image saved to " << path_text(std::filesystem::absolute(utf8_path(output))) << '\n';
    return kDone;
}

}  // namespace

int run_interlace_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    CLI::App app{"Interlaces a numbered image sequence for a lenticular lens sheet of a measured pitch\n"
                 "and writes the print TIFF (mode L, RGB or RGBA as the images are, with the printing\n"
                 "densities as its resolution).",
                 kProgram};
    app.add_option("JOBFILE", o.jobfile, "the job file")->required();
    app.add_option("-o,--output", o.output, "the TIFF to write (\".tif\" is added to a name without extension)");
    app.add_flag("--geometry", o.geometry,
                 "print the derived values (views, cells, canvas, offsets, final size, peak memory) as JSON "
                 "on standard output, read only the images' headers, write nothing");
    app.add_flag("--quiet", o.quiet, "no progress lines");
    app.add_flag("--keep-direction", o.keep_direction,
                 "answer No when the folder's LR.txt or RL.txt contradicts the job's dir (default: Yes, switch)");
    app.set_version_flag("--version", std::string(kProgram) + " " + LENVRA_VERSION, "print the version and exit");
    app.footer(kFooter);
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        if (o.output.empty() && !o.geometry) throw CLI::RequiredError("-o,--output");
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kDone;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return kDone;
    } catch (const CLI::ParseError& e) {
        err << kProgram << ": " << e.what() << '\n'
            << "usage: " << kProgram << " JOBFILE -o OUT.tif [--geometry] [--quiet] [--keep-direction]\n"
            << "Run with --help for more information.\n";
        return kUsageError;
    }

    try {
        const std::filesystem::path jobfile = utf8_path(o.jobfile);
        const JobRecord values = read_job_file(jobfile, interlace_job_file_form());
        const InterlaceJob job = interlace_job_from(values, jobfile.parent_path());
        if (!o.geometry) return make_image(job, o, err);
        CliToolkit tk("", err, o.keep_direction);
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
