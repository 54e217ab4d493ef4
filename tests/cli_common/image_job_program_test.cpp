// The runner of the image job programs, through a small program built on it
// whose job file name says what its job does: the exit statuses, the
// messages and where they stand against the progress line, which steps run
// (the output refused before the job, --geometry without -o), and the
// program's own options in --help.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli_common/exit_status.h"
#include "cli_common/image_job_program.h"
#include "job/job_refused.h"
#include "paths/temp_folder.h"
#include "program_exit/program_exit.h"

namespace lenvra::cli {
namespace {

constexpr const char* kUsage = "usage: fake-job JOBFILE -o OUT.tif [--size N] [--geometry] [--quiet] [--slow]";

// Job files: "plain" makes its image; "unreadable", "refused-on-reading",
// "fatal-on-reading" and "broken" fail while the job is read; "too-large"
// is refused by its report; "refused-in-run", "fatal" and "failing" fail
// while the image is made, after a first status text.
class FakeProgram : public ImageJobProgram {
public:
    FakeProgram()
        : ImageJobProgram({.name = "fake-job",
                           .description = "Makes a picture of nothing from a job file.",
                           .usage = kUsage,
                           .job_file_help = "the job file",
                           .geometry_help = "print the picture's size as JSON",
                           .image_noun = "picture"}) {}

    void add_job_options(CLI::App& app) override { app.add_option("--size", size_, "the size")->option_text("N"); }
    void add_run_options(CLI::App& app) override { app.add_flag("--slow", slow_, "take one's time"); }

    FormDescription job_file_form() const override {
        return {{{"size", "Size", std::string(), "float", 1, 100}}, {}};
    }

    bool read_job(const std::string& job_file, std::ostream& err) override {
        steps.push_back("read " + job_file);
        job_ = job_file;
        if (job_ == "unreadable") {
            err << "Job error: Enter numeric values in numeric fields\n";
            return false;
        }
        if (job_ == "refused-on-reading") throw JobRefused("The size must be at least 1");
        if (job_ == "fatal-on-reading") throw ProgramExit{0};
        if (job_ == "broken") throw std::runtime_error("cannot read \"broken\"");
        return true;
    }

    void report_geometry(toolkit::Toolkit& tk, std::ostream& out) override {
        // A status text here is not shown: the report writes JSON only.
        steps.push_back("report, save dialog \"" + tk.save_file({}) + "\"");
        if (job_ == "too-large") throw JobRefused("The picture would be too large");
        out << "{\n  \"size\": " << size_ << "\n}\n";
    }

    void run_job(const ImageJobRun& run) override {
        toolkit::FileDialog dialog;
        dialog.defaultextension = ".tif";
        steps.push_back("run " + run.output + " size " + std::to_string(size_) + (slow_ ? " slow" : "") +
                        (run.quiet ? " quiet" : "") + ", save dialog \"" + run.tk.save_file(dialog) + "\"");
        run.progress.set("Drawing...");
        if (job_ == "refused-in-run") {
            run.tk.show_error("Error", "No room for the picture");
            throw JobRefused("No room for the picture");
        }
        if (job_ == "fatal") {
            run.tk.show_error("Error", "Sequence too long for the specified printing pixel density.");
            throw ProgramExit{0};
        }
        if (job_ == "failing") throw std::runtime_error("cannot write \"" + run.output + "\": No space left on device");
        run.progress.set("Picture saved.");
    }

    std::vector<std::string> steps;  // what the runner asked of the program, in order

private:
    std::string job_;
    int size_ = 0;
    bool slow_ = false;
};

struct Outcome {
    int status = -1;
    std::string out, err;
    std::vector<std::string> steps;
};

class ImageJobProgramTest : public ::testing::Test {
protected:
    testing::TempFolder dir;

    // "@" in the arguments and in the expected texts stands for the folder.
    std::string here(std::string text) const {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.text());
        return text;
    }
    Outcome run(const std::vector<std::string>& args, bool terminal) {
        std::vector<std::string> placed;
        for (const std::string& a : args) placed.push_back(here(a));
        FakeProgram program;
        std::ostringstream out, err;
        Outcome r;
        r.status = run_image_job_program(program, placed, out, err, terminal);
        r.out = out.str();
        r.err = err.str();
        r.steps = program.steps;
        return r;
    }
};

TEST_F(ImageJobProgramTest, EachOutcomeHasItsStatusItsMessageAndItsSteps) {
    const std::string usage_end = std::string("\n") + kUsage + "\nRun fake-job --help for more.\n";
    struct Case {
        std::vector<std::string> args;
        bool terminal;
        int status;
        std::string out, err;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        // Made: the progress a line per text, or one line rewritten in place
        // and ended at the end; the output named as the save dialog's answer.
        {{"plain", "-o", "@/out"}, false, kDone, "", "Drawing...\nPicture saved.\n",
         {"read plain", "run @/out.tif size 0, save dialog \"@/out.tif\""}},
        {{"plain", "-o", "@/out.tif", "--size", "7", "--slow"}, true, kDone, "",
         "\r\x1b[KDrawing...\r\x1b[KPicture saved.\n",
         {"read plain", "run @/out.tif size 7 slow, save dialog \"@/out.tif\""}},
        {{"plain", "-o", "@/out.tif", "--quiet"}, true, kDone, "", "",
         {"read plain", "run @/out.tif size 0 quiet, save dialog \"@/out.tif\""}},
        // A repeated -o takes its last value.
        {{"plain", "-o", "@/a.tif", "-o", "@/b"}, false, kDone, "", "Drawing...\nPicture saved.\n",
         {"read plain", "run @/b.tif size 0, save dialog \"@/b.tif\""}},
        // --geometry: the report alone, no -o needed, no progress.
        {{"plain", "--geometry", "--size", "3"}, true, kDone, "{\n  \"size\": 3\n}\n", "",
         {"read plain", "report, save dialog \"\""}},
        {{"too-large", "--geometry"}, false, kFailed, "", "Error: The picture would be too large\n",
         {"read too-large", "report, save dialog \"\""}},
        // Refused or failing while read: nothing else runs.
        {{"unreadable", "-o", "@/out.tif"}, true, kFailed, "", "Job error: Enter numeric values in numeric fields\n",
         {"read unreadable"}},
        {{"refused-on-reading", "--geometry"}, false, kFailed, "", "Error: The size must be at least 1\n",
         {"read refused-on-reading"}},
        {{"fatal-on-reading", "-o", "@/out.tif"}, false, kFailed, "", "", {"read fatal-on-reading"}},
        {{"broken", "-o", "@/out.tif"}, false, kFailed, "", "fake-job: cannot read \"broken\"\n", {"read broken"}},
        // An output that cannot be written is refused before the job runs.
        {{"plain", "-o", "@/no/such/out.tif"}, true, kFailed, "",
         "fake-job: cannot write \"@/no/such/out.tif\": the folder \"@/no/such\" does not exist\n", {"read plain"}},
        {{"plain", "-o", "@/out.png"}, false, kFailed, "",
         "fake-job: the picture can only be saved as a TIFF file (\".tif\"), not as \"@/out.png\"\n", {"read plain"}},
        {{"plain", "-o", "@"}, false, kFailed, "", "fake-job: \"@\" is a folder\n", {"read plain"}},
        // Failing in the run: a refusal or a fatal check has its box's
        // message only; any other failure is named after the program. Each
        // message starts a line of its own.
        {{"refused-in-run", "-o", "@/out.tif"}, true, kFailed, "",
         "\r\x1b[KDrawing...\nError: No room for the picture\n",
         {"read refused-in-run", "run @/out.tif size 0, save dialog \"@/out.tif\""}},
        {{"fatal", "-o", "@/out.tif"}, true, kFailed, "",
         "\r\x1b[KDrawing...\nError: Sequence too long for the specified printing pixel density.\n",
         {"read fatal", "run @/out.tif size 0, save dialog \"@/out.tif\""}},
        {{"failing", "-o", "@/out.tif"}, true, kFailed, "",
         "\r\x1b[KDrawing...\nfake-job: cannot write \"@/out.tif\": No space left on device\n",
         {"read failing", "run @/out.tif size 0, save dialog \"@/out.tif\""}},
        {{"failing", "-o", "@/out.tif"}, false, kFailed, "",
         "Drawing...\nfake-job: cannot write \"@/out.tif\": No space left on device\n",
         {"read failing", "run @/out.tif size 0, save dialog \"@/out.tif\""}},
        // A wrong command line: the program is not asked anything.
        {{"plain"}, false, kUsageError, "", "fake-job: -o,--output is required (unless --geometry)" + usage_end, {}},
        {{}, false, kUsageError, "", "fake-job: JOBFILE is required" + usage_end, {}},
        {{"--colour"}, false, kUsageError, "",
         "fake-job: The following argument was not expected: --colour" + usage_end, {}},
        {{"plain", "-o", "@/out.tif", "--size"}, false, kUsageError, "",
         "fake-job: --size: 1 required INT missing" + usage_end, {}},
        {{"plain", "-o", "@/out.tif", "--size", "big"}, false, kUsageError, "",
         "fake-job: Could not convert: --size = big" + usage_end, {}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown + (c.terminal ? "(terminal)" : ""));
        const Outcome r = run(c.args, c.terminal);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, here(c.err));
        std::vector<std::string> steps;
        for (const std::string& s : c.steps) steps.push_back(here(s));
        EXPECT_EQ(r.steps, steps);
    }
}

// Lines of the job file that are not read as written: each a warning before
// the job goes on as before, or with --strict an error that refuses it
// before it is read.
TEST_F(ImageJobProgramTest, JobFileLinesNotReadAsWrittenAreWarningsOrWithStrictErrors) {
    testing::write_bytes(dir / "job.txt", "size:3\nSize:4\nsize:5\n");
    testing::write_bytes(dir / "clean.txt", "size:3\n");
    const std::string lines[] = {"unknown key \"Size\" in line 2 (did you mean \"size\"?)\n",
                                 "key \"size\" in lines 1 and 3: the value of line 3 is used\n"};
    const std::string warned = "Warning: " + lines[0] + "Warning: " + lines[1];
    const std::string refused = "Error: " + lines[0] + "Error: " + lines[1];
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::size_t steps;  // how many steps the program was asked to take
    };
    const Case cases[] = {
        {{"@/job.txt", "-o", "@/out.tif"}, kDone, warned + "Drawing...\nPicture saved.\n", 2},
        {{"@/job.txt", "--geometry"}, kDone, warned, 2},
        {{"@/job.txt", "-o", "@/out.tif", "--quiet"}, kDone, warned, 2},
        {{"@/job.txt", "-o", "@/out.tif", "--strict"}, kFailed, refused, 0},
        {{"@/job.txt", "--geometry", "--strict"}, kFailed, refused, 0},
        {{"@/clean.txt", "-o", "@/out.tif", "--strict"}, kDone, "Drawing...\nPicture saved.\n", 2},
        // A file that cannot be read is the job reader's to report.
        {{"broken", "-o", "@/out.tif", "--strict"}, kFailed, "fake-job: cannot read \"broken\"\n", 1},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Outcome r = run(c.args, false);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, here(c.err));
        EXPECT_EQ(r.steps.size(), c.steps);
    }
}

TEST_F(ImageJobProgramTest, HelpListsTheProgramsOptionsAmongTheSharedOnesAndVersionItsName) {
    const Outcome help = run({"--help"}, false);
    EXPECT_EQ(help.status, kDone);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.steps.empty());
    EXPECT_EQ(help.out.rfind(std::string(kUsage) + "\n\nMakes a picture of nothing from a job file.\n", 0), 0u)
        << help.out;
    // The job's options after -o, the run's after --quiet.
    std::size_t at = 0;
    for (const char* part : {"  JOBFILE                 the job file\n", "  -o,--output OUT.tif", "  --size N",
                             "  --geometry              print the picture's size as JSON\n", "  --quiet",
                             "  --strict", "  --slow                  take one's time\n", kExitStatusHelp}) {
        const std::size_t found = help.out.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after " << at << " in\n" << help.out;
        at = found;
    }
    const Outcome version = run({"--version"}, false);
    EXPECT_EQ(version.status, kDone);
    EXPECT_EQ(version.out.rfind("fake-job ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace lenvra::cli
