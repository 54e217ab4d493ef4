// The command-line program, run as a user runs it: exit codes, messages,
// the --geometry report, the TIFF it writes.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "image/font.h"
#include "pattern_cli/geometry_report.h"
#include "pattern_cli/pattern_cli.h"
#include "pattern_cli/pattern_options.h"
#include "image/codecs.h"
#include "getjob/job_checks.h"
#include "getjob/job_file.h"
#include "pattern/pattern_form.h"
#include "pattern/pattern_preflight.h"
#include "pattern_test_support.h"

#ifndef LENVRA_PATTERN_EXE
#error "LENVRA_PATTERN_EXE must name the lenvra-pattern program"
#endif
#ifndef LENVRA_VERSION
#error "LENVRA_VERSION must give the project's version"
#endif
#ifndef LENVRA_EXAMPLE_JOB
#error "LENVRA_EXAMPLE_JOB must name the example job file"
#endif

namespace lenvra {
namespace {

namespace fs = std::filesystem;

// Returns the bytes as they stand, with no line-end translation, so images can be compared too. A
// file that cannot be opened gives an empty string rather than an error, so two missing files
// would compare equal; check the exit status before comparing contents.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives a test its own scratch folder and the helpers to write a job file there, run the program
// on it and collect what it printed. Files a test names under dir_ vanish with the folder
// afterwards.
class CliTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side apart, and the static counter
    // keeps apart the tests that share one process.
    void SetUp() override {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("lenvra-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    // The error_code overload is used so that a folder that cannot be removed does not throw out
    // of the teardown and fail a test that passed.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // What one run left behind. A status of -1 means the shell command did not end by a normal
    // exit, which no expected exit code here can be mistaken for.
    struct Result {
        int status = -1;
        std::string out, err;
    };

    // Runs the program with the arguments (each quoted) and an environment prefix.
    Result run(const std::vector<std::string>& args, const std::string& env = "") {
        // The prefix goes in unquoted, so it may be an assignment such as OMP_NUM_THREADS=1 or
        // whole shell commands ending in a semicolon, such as a ulimit that the program then
        // inherits.
        std::string cmd = env + " '" + std::string(LENVRA_PATTERN_EXE) + "'";
        // Single quotes let blanks, escape bytes and even an empty argument reach the program
        // unchanged. An argument must not hold a single quote or a NUL byte itself, since either
        // would end it early.
        for (const std::string& a : args) cmd += " '" + a + "'";
        // Both captures lie in dir_ under fixed names, so a later run overwrites them; the Result
        // keeps its own copy. They also show up when a test lists the folder.
        cmd += " >'" + (dir_ / "stdout").string() + "' 2>'" + (dir_ / "stderr").string() + "'";
        const int raw = std::system(cmd.c_str());
        Result r;
        // system() returns a wait status, not an exit code: exit code 2 arrives packed and has to
        // be unpacked before it can be compared.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_file(dir_ / "stdout");
        r.err = read_file(dir_ / "stderr");
        return r;
    }

    // A second call with the same name replaces the earlier job, which the loops over cases rely
    // on. Pass another name to keep two jobs at once.
    fs::path job_file(const std::string& text, const std::string& name = "job.txt") {
        const fs::path p = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is handed to a run. Writing a std::string also keeps NUL bytes inside
        // it.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // The values are taken as text, not as numbers, so that a test can write "inf", "nan", "1e8"
    // or "700" against "700.0" exactly as a user would type them. The margin is fixed at 5.0.
    static std::string job_text(const std::string& ppi, const std::string& fw, const std::string& fh,
                                const std::string& lpic, const std::string& mode = "edge",
                                const std::string& theme = "bright", const std::string& scale = "0.1") {
        return "ppi:" + ppi + "\nfw:" + fw + "\nfh:" + fh + "\nmarginh:5.0\nlpic:" + lpic + "\nscale:" + scale +
               "\ncomment:\nMode:" + mode + "\nTheme:" + theme + "\n";
    }

    // Set by SetUp, so it is valid only inside a running test.
    fs::path dir_;
};

// The value of a member of the report, as written.
std::string member(const std::string& json, const std::string& key) {
    // The opening quote belongs to the search text: looking for "mode" therefore does not stop at
    // "pattern_mode", where an underscore stands before the word.
    const std::string tag = "\"" + key + "\": ";
    const std::size_t at = json.find(tag);
    if (at == std::string::npos) return "<missing>";
    const std::size_t from = at + tag.size();
    // The value ends at the first comma or line end, so the last member, which has no comma, works
    // as well. Text values keep their quotes, and a text holding a comma would be cut there.
    return json.substr(from, json.find_first_of(",\n", from) - from);
}

// The worked example: 700 ppi, a strip of 400 x 10 mm, 25 lpi, scale 0.1.
const std::string kWorkedExample =
    "ppi:700.0\nfw:400.0\nfh:10.0\nmarginh:5.0\nlpic:25.0\nscale:0.1\ncomment:\nMode:edge\nTheme:bright\n";

// Pins the numbers derived from the job. For example 400 mm at 700 ppi is 400 / 25.4 x 700 =
// 11023.6, reported as 11024, and 395 cells of 28 pixels give npw 11060, which is 36 more: the
// shift.
TEST_F(CliTest, GeometryOfTheWorkedExample) {
    const Result r = run({job_file(kWorkedExample).string(), "--geometry", "--date", "05/03/2024"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::pair<const char*, const char*> expected[] = {
        {"printden", "700.0"},   {"framew", "400.0"},   {"frameh", "10.0"},     {"marginh", "5.0"},
        {"lpic", "25.0"},        {"cpw", "1"},          {"nim", "28"},          {"cell_size", "28"},
        {"gamma", "700.0"},      {"framewp", "11024"},  {"dlpi", "0.1"},        {"n_cells", "395"},
        {"npw", "11060"},        {"shift", "36"},       {"eta", "36"},          {"framehp", "276"},
        {"second_colour_view", "13"}, {"nsteps", "15"}, {"nph", "276"}, {"canvas_width", "11032"}, {"canvas_height", "276"},
        {"marginhp", "138"},     {"cmh", "69"},         {"pattern_mode", "\"edge\""}, {"theme", "\"bright\""},
        {"comment", "\"\""},     {"date", "\"05/03/2024\""}, {"warped_width", "11032"}, {"headerhp", "138"},
        {"ruler_width", "168"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(member(r.out, key), value) << key;
    // Ten characters are compared here, up to the fourth decimal; the next test holds the full
    // digits.
    EXPECT_EQ(member(r.out, "npw_float").substr(0, 10), "11038.7182");
    // The file the labels are drawn from.
    const fs::path label_font = Font::load("Arial.ttf", 20).file();
    EXPECT_TRUE(label_font.is_absolute()) << label_font;
    EXPECT_EQ(member(r.out, "label_font"), "\"" + label_font.string() + "\"");
    EXPECT_EQ(r.out.front(), '{');
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
}

// Fixes the layout of the text and not just its values: a reader that depends on the order of
// lines would break if a key moved. A new member of the report has to be added to this list at its
// place.
TEST_F(CliTest, GeometryReportKeepsItsKeysOrderAndNumberForms) {
    const Result r = run({job_file(kWorkedExample).string(), "--geometry", "--date", "05/03/2024"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Every member on a line of its own, two blanks in, in this order.
    const std::vector<std::string> keys = {
        "seg_length", "lines_gap", "tickMargin", "l_width", "mode", "headerh", "nb", "printden", "framew",
        "frameh", "marginh", "lpic", "scale", "comment", "pattern_mode", "theme", "ver_printden", "cpw", "nim",
        "cell_size", "gamma", "framewp", "dlpi", "npw_float", "n_cells", "npw", "shift", "eta", "framehp",
        "second_colour_view", "nsteps", "nph", "marginhp", "cmh", "OS", "date", "label_font", "canvas_width",
        "canvas_height",
        "warped_width", "ruler_width", "lpi_column_width", "headerhp", "annotated_width", "annotated_height",
        "margins_width", "margins_height", "final_width", "final_height", "peak_memory_bytes"};
    std::istringstream lines(r.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "{");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::string start = "  \"" + keys[i] + "\": ";
        EXPECT_EQ(line.substr(0, start.size()), start);
        // Compares two truths at once: a comma must end each line before the last member, and must
        // be absent from the last one.
        EXPECT_EQ(line.back() == ',', i + 1 < keys.size()) << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "}");
    // Nothing may follow the closing brace, so a key added to the report but not to the list fails
    // at the brace check or here.
    EXPECT_FALSE(std::getline(lines, line));
    // Doubles as number text: ".0" on whole numbers, shortest round trip.
    const std::pair<const char*, const char*> forms[] = {
        {"seg_length", "20.0"}, {"scale", "0.006666666666666667"}, {"dlpi", "0.1"},
        {"npw_float", "11038.71829105474"}, {"l_width", "4"}, {"mode", "\"L\""}, {"OS", "\"Linux\""}};
    // Note that "scale" is not the job's scale: the job's 0.1 is reported as "dlpi", while "scale"
    // is 0.00666..., which equals 0.1 / 15, 15 being nsteps for this job.
    for (const auto& [key, value] : forms) EXPECT_EQ(member(r.out, key), value) << key;
}

// The bundled example is a pitch test as a user makes one: a strip labelled
// every 0.05 lpi around 60 lpi, made in well under a second.
TEST_F(CliTest, TheBundledExampleIsAPitchTestWithItsRowsLabelled) {
    // The example is read from its own path, not from a copy in dir_, so this fails when the
    // bundled file itself is changed in a way that alters its geometry or draws a warning.
    const Result r = run({LENVRA_EXAMPLE_JOB, "--geometry", "--date", "05/03/2024"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // every line of it read as written
    const std::pair<const char*, const char*> expected[] = {
        {"printden", "720.0"}, {"framew", "150.0"}, {"frameh", "60.0"}, {"lpic", "60.0"}, {"dlpi", "0.05"},
        {"final_width", "4920"}, {"final_height", "2127"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(member(r.out, key), value) << key;

    // The label texts are not in the report, so the same steps are taken in process: read the file
    // against the form, check the values, then plan the pattern from them.
    const FormDescription form = pattern_form();
    const CheckResult values = check_values(form, read_job_file(LENVRA_EXAMPLE_JOB, form));
    // The checked values are used below, so a refused job has to stop the test here.
    ASSERT_TRUE(values.ok());
    const PatternPreflight preflight = pattern_preflight(values.values, "Linux", "05/03/2024");
    // Each pass from the centre out labels its rows; the centre's row is in both.
    const std::set<std::string> labels(preflight.annotation.label_texts.begin(),
                                       preflight.annotation.label_texts.end());
    // Five labels in steps of 0.05 around 60. The set drops the repeated centre label, and
    // comparing whole sets also catches an extra or a missing one.
    EXPECT_EQ(labels, (std::set<std::string>{"59.9", "59.95", "60.0", "60.05", "60.1"}));

    // The image is really made as well, to show that it has the size the report gave above, 4920 x
    // 2127.
    const fs::path out = dir_ / "example.tif";
    ASSERT_EQ(run({LENVRA_EXAMPLE_JOB, "-o", out.string(), "--quiet", "--date", "05/03/2024"}).status, 0);
    const Image im = open_image(out);
    EXPECT_EQ(im.width(), 4920);
    EXPECT_EQ(im.height(), 2127);
}

// These cases separate values that coincide in the first example. At 720 ppi and 100 mm framehp is
// 2836 but nph 2835, where both were 276 before; warped_width is 4266 but canvas_width 4248. The
// first case shows "center" mode: cpw 2 and nim 14 still make a cell of 28.
TEST_F(CliTest, GeometryOfTheOtherWorkedExamples) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> values;
    };
    const Case cases[] = {
        {job_text("700.0", "400.0", "10.0", "25.0", "center", "dark"),
         {{"cpw", "2"}, {"nim", "14"}, {"cell_size", "28"}, {"framewp", "11024"}, {"n_cells", "395"},
          {"shift", "36"}, {"second_colour_view", "6"}, {"nsteps", "15"}, {"canvas_width", "11032"},
          {"canvas_height", "276"}}},
        {job_text("720", "150", "100", "40"),
         {{"nim", "18"}, {"cell_size", "18"}, {"gamma", "720.0"}, {"framewp", "4252"}, {"n_cells", "239"},
          {"shift", "50"}, {"framehp", "2836"}, {"second_colour_view", "8"}, {"nsteps", "9"},
          {"nph", "2835"}, {"canvas_width", "4248"}, {"canvas_height", "2835"}, {"warped_width", "4266"}}},
    };
    for (const Case& c : cases) {
        // The job file is rewritten under the same name for each case, so a run has to finish
        // before the next text is written.
        const Result r = run({job_file(c.text).string(), "--geometry"});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto& [key, value] : c.values) EXPECT_EQ(member(r.out, key), value) << key;
    }
}

TEST_F(CliTest, WritesThePatternWithProgressLines) {
    const fs::path out = dir_ / "small.tif";
    const fs::path job = job_file(job_text("700.0", "20.0", "10.0", "25.0"));
    const Result r = run({job.string(), "-o", out.string(), "--date", "05/03/2024"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole of standard error is compared, so an added, dropped or reordered stage message
    // fails here. Since the output is a file, standard output has to stay empty.
    EXPECT_EQ(r.err, "Creating pattern...\nInterlacing...\nAdding alignment aids...\nCalibrating...\nJob completed.\n"
                     "Pattern saved to " + out.string() + "\n");
    EXPECT_EQ(r.out, "");
    const Image im = open_image(out);

    // The report predicts the size without making the images.
    const Result g = run({job.string(), "--geometry", "--date", "05/03/2024"});
    ASSERT_EQ(g.status, 0);
    // Compared with the image just read and not with fixed numbers, so this keeps holding when the
    // layout changes, as long as report and image change together.
    EXPECT_EQ(member(g.out, "final_width"), std::to_string(im.width()));
    EXPECT_EQ(member(g.out, "final_height"), std::to_string(im.height()));
}

// Whole files are compared, so besides the pixels nothing else in the TIFF may vary between runs,
// such as a time of writing.
TEST_F(CliTest, SameJobAndDateGiveTheSameBytesWhateverTheThreads) {
    const fs::path job = job_file(job_text("720", "45", "12", "40", "center", "dark"));
    const fs::path one = dir_ / "one.tif", two = dir_ / "two.tif", again = dir_ / "again.tif";
    ASSERT_EQ(run({job.string(), "-o", one.string(), "--quiet", "--date", "01/02/2025"}, "OMP_NUM_THREADS=1").status, 0);
    ASSERT_EQ(run({job.string(), "-o", two.string(), "--quiet", "--date", "01/02/2025"}, "OMP_NUM_THREADS=2").status, 0);
    // The third run sets no thread count and takes whatever the surroundings give.
    ASSERT_EQ(run({job.string(), "-o", again.string(), "--quiet", "--date", "01/02/2025"}).status, 0);
    // The three statuses were asserted first; without that, files that were not written would read
    // as empty and pass as equal.
    EXPECT_EQ(read_file(one), read_file(two));
    EXPECT_EQ(read_file(one), read_file(again));
    // Another date is another header.
    const fs::path other = dir_ / "other.tif";
    // One day's difference must show in the bytes. This also proves that the equalities above can
    // fail.
    ASSERT_EQ(run({job.string(), "-o", other.string(), "--quiet", "--date", "02/02/2025"}).status, 0);
    EXPECT_NE(read_file(one), read_file(other));
}

TEST_F(CliTest, QuietWritesNothingAndANameWithoutExtensionGetsTif) {
    const fs::path job = job_file(job_text("700", "20", "10", "25"));
    // The name is given without an extension, and the file is then looked for under the name with
    // ".tif" added.
    const Result r = run({job.string(), "-o", (dir_ / "pattern").string(), "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(dir_ / "pattern.tif"));
}

TEST_F(CliTest, TimingsNameEveryStage) {
    const fs::path job = job_file(job_text("700", "20", "10", "25"));
    // The timings are asked for together with --quiet: quiet drops the progress lines but must
    // leave these on standard error.
    const Result r = run({job.string(), "-o", (dir_ / "t.tif").string(), "--quiet", "--timings"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* stage : {"plan", "draw", "save", "total"})
        EXPECT_NE(r.err.find(std::string("timing: ") + stage), std::string::npos) << stage;
}

// libtiff's own tools read the compressed files as the uncompressed one:
// tiffinfo names the scheme, tiffcmp compares the decoded pixels (-t: the
// compression tag differs by design; without -t it would stop there).
TEST_F(CliTest, CompressedPatternsHoldTheUncompressedPixelsForLibtiffsTools) {
    // The two tools are run through the shell, so tiffcmp and tiffinfo must be on the PATH for
    // this test to pass.
    const fs::path job = job_file(job_text("720", "97.7", "13.1", "41", "center", "bright"));
    const fs::path plain = dir_ / "plain.tif";
    // The reference is made without --compress. Date and job are the same in the runs that follow,
    // since another date alone would change the pixels.
    ASSERT_EQ(run({job.string(), "-o", plain.string(), "--quiet", "--date", "05/03/2024"}).status, 0);
    const std::pair<const char*, const char*> cases[] = {
        {"deflate", "Compression Scheme: AdobeDeflate"}, {"lzw", "Compression Scheme: LZW"}, {"none", "None"}};
    for (const auto& [name, scheme] : cases) {
        const fs::path packed = dir_ / (std::string(name) + ".tif");
        const Result r = run({job.string(), "-o", packed.string(), "--quiet", "--date", "05/03/2024", "--compress", name});
        ASSERT_EQ(r.status, 0) << r.err;
        // An exit status of 0 from tiffcmp means no difference was found. A missing tool also
        // fails here, because the shell then returns a status other than 0.
        EXPECT_EQ(std::system(("tiffcmp -t '" + plain.string() + "' '" + packed.string() + "' >/dev/null").c_str()), 0)
            << name;
        // The output goes to a file of its own, because the names stdout and stderr in this folder
        // belong to run().
        EXPECT_EQ(std::system(("tiffinfo '" + packed.string() + "' > '" + (dir_ / "info").string() + "' 2>&1").c_str()), 0);
        EXPECT_NE(read_file(dir_ / "info").find(scheme), std::string::npos) << read_file(dir_ / "info");
        // The same comparison through open_image, so that the project's own way of reading is
        // covered beside the tools.
        EXPECT_TRUE(open_image(packed) == open_image(plain)) << name;
        // The uncompressed case has nothing to gain in size. The other two must come out below a
        // quarter of the plain file, which shows that the scheme was applied and not just named in
        // the tag.
        if (std::string(name) != "none") {
            EXPECT_LT(fs::file_size(packed), fs::file_size(plain) / 4) << name;
        }
    }
    // tiffcmp does tell different pixels apart.
    const fs::path other = dir_ / "other.tif";
    // A counter-check with a pattern dated one day later: if tiffcmp reported success for any two
    // files, the comparisons in the loop would prove nothing.
    ASSERT_EQ(run({job.string(), "-o", other.string(), "--quiet", "--date", "06/03/2024", "--compress", "deflate"}).status, 0);
    EXPECT_NE(std::system(("tiffcmp -t '" + plain.string() + "' '" + other.string() + "' >/dev/null").c_str()), 0);
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    const std::string job = job_file(job_text("700", "20", "10", "25")).string();
    // From an empty line, through a missing output and an option without its value, to a date in
    // another order, a day February lacks, and two job files.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {job},
        {job, "-o"},
        {job, "-o", "x.tif", "--colour"},
        {job, "-o", "x.tif", "--date", "2024-03-05"},
        {job, "-o", "x.tif", "--date", "31/02/2024"},
        {job, job, "-o", "x.tif"},
    };
    for (const auto& args : cases) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        // The usage text must come with the error, wherever the parser stopped.
        EXPECT_NE(r.err.find(pattern_cli::kUsage), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, UsageErrorsNameTheOption) {
    const std::string job = job_file(job_text("700", "20", "10", "25")).string();
    // A message is looked for as part of standard error, so entries such as "--output" ask just
    // that the option be named. The empty strings reach the program as real empty arguments thanks
    // to the quoting in run().
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "JOBFILE is required"},
        {{job}, "-o,--output is required (unless --geometry)"},
        {{job, "-o"}, "--output"},
        {{job, "-o", ""}, "--output: the output file name is empty"},
        {{"", "-o", "x.tif"}, "JOBFILE: the job file name is empty"},
        {{job, "-o", "x.tif", "--colour"}, "--colour"},
        // An unknown option is named even when it is all the line holds.
        {{"--colour"}, "not expected: --colour"},
        {{job, "-o", "x.tif", "--date", "31/02/2024"}, "--date: \"31/02/2024\" is not a date DD/MM/YYYY"},
        {{job, "-o", "x.tif", "--date"}, "--date"},
        {{job, "-o", "x.tif", "--compress", "zip"}, "--compress"},
        {{job, "-o", "x.tif", "--compress"}, "--compress"},
    };
    for (const auto& [args, message] : cases) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2);
        // rfind with position 0 can match at the start alone, so this asks that the text begin
        // with the program's name.
        EXPECT_EQ(r.err.rfind("lenvra-pattern: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliTest, HelpDescribesEveryOptionAndTheExitStatusesAndVersionPrintsTheVersion) {
    // Both spellings must give the full help on standard output, with nothing on standard error.
    for (const char* flag : {"--help", "-h"}) {
        const Result help = run({flag});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        // The usage line has to come first and stand on a line of its own.
        EXPECT_EQ(help.out.rfind(std::string(pattern_cli::kUsage) + "\n", 0), 0u) << help.out;
        for (const char* part : {"JOBFILE", "-o,--output OUT.tif", "--date DD/MM/YYYY", "--geometry", "--quiet",
                                 "--timings", "--version", "-h,--help", "Exit status:", "  0  done",
                                 "  1  the job was refused or failed", "  2  the command line is wrong"})
            EXPECT_NE(help.out.find(part), std::string::npos) << part;
        std::istringstream lines(help.out);
        // Lines are kept within 80 columns to fit a plain terminal; the usage line is let off.
        for (std::string line; std::getline(lines, line);)
            if (line != pattern_cli::kUsage) {
                EXPECT_LE(line.size(), 80u) << line;
            }
    }
    // Help is answered whatever else the line holds.
    EXPECT_EQ(run({"job.txt", "--help"}).status, 0);

    // The expected number comes from the build's LENVRA_VERSION, so this test needs no edit when
    // the version goes up.
    const Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("lenvra-pattern ") + LENVRA_VERSION + "\n");
}

// The messages have three openings: "Input error" for a value outside its field's range, "Job
// error" for fields missing or empty, and "Error" for values that do not work together or are
// refused later on.
TEST_F(CliTest, RefusedAndFailingJobsExitWithOne) {
    struct Case {
        std::string job;
        std::string message;
    };
    // Some limits depend on two values: 100 ppi is allowed in itself, but with 80 lpi at least 161
    // is asked, which equals 2 x 80 + 1. A margin of 2e17 mm counts twice: 4e17 / 25.4 x 700 gives
    // the 1.1e19 pixels in the message. "nan" fails the range check, while "inf" is refused by a
    // check of its own.
    const Case cases[] = {
        {job_text("700", "36", "10", "25"), "Error: Scale must be larger than 0.001\n"},
        {job_text("100", "400", "10", "80"), "Error: Printing density must be at least 161 ppi\n"},
        {job_text("700", "400", "10", "25", "edge", "sepia"),
         "Error: Unknown theme \"sepia\": it must be \"bright\" or \"dark\"\n"},
        {job_text("700", "inf", "10", "25"), "Error: Value of Pattern width (mm) must be a finite number\n"},
        // Refused by the annotation: after the geometry's checks, before the sizes'.
        {job_text("600", "100", "200", "10", "edge", "bright", "0.9"),
         "Error: The lpi scale is too large for this pattern height: below the center the pitch grows so fast "
         "that the ticks of the lpi scale would never end. Use a smaller lpi scale or a smaller pattern "
         "height.\n"},
        {job_text("300", "100", "25", "1", "edge", "bright", "0.996"),
         "Error: The lpi scale is too large for this center lpi value: the lpi values marked above the center "
         "would reach 0. Use a smaller lpi scale or a larger center lpi value.\n"},
        // The command line adds the range the value breaks.
        {job_text("50", "400", "10", "25"),
         "Input error: Value of Printing density (pixels/inch) is out of range (at least 100)\n"},
        {job_text("700", "400", "10", "25", "edge", "bright", "0.00009"),
         "Input error: Value of lpi scale (1/inch/division) is out of range (0.0001 to 1)\n"},
        {job_text("700", "400", "nan", "25"),
         "Input error: Value of Pattern height (mm) is out of range (at least 10)\n"},
        {"fw:400\nfh:10\nlpic:25\n", "Job error: Enter numeric values in numeric fields (missing: ppi)\n"},
        {"ppi:700\nfw:400\nfh:10\n", "Job error: Enter numeric values in numeric fields (missing: lpic)\n"},
        {"ppi:700\nfw:\nfh:10\nlpic:25\n", "Job error: Enter numeric values in numeric fields (missing: fw)\n"},
        {"ppi:700\nfw:20\nfh:10\nmarginh:2e17\nlpic:25\nscale:0.1\ncomment:\nMode:edge\nTheme:bright\n",
         "Error: The pattern would be too large: the height with the margins would be 1.1023622047244095e+19 "
         "pixels\n"},
        {job_text("2880", "1e8", "10", "60"),
         "Error: The pattern would be 11338586832 x 2835 pixels: too large, an image can be at most "
         "2147483647 pixels wide and high\n"},
    };
    for (const Case& c : cases) {
        const fs::path out = dir_ / "refused.tif";
        // The error must be printed in spite of --quiet, and be the whole of standard error.
        const Result r = run({job_file(c.job).string(), "-o", out.string(), "--quiet"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message);
        // The output name is shared by the cases, so a file left by one of them would be noticed
        // in the later ones too.
        EXPECT_FALSE(fs::exists(out)) << c.message;
        // --geometry has to refuse the same jobs in the same words, and must not print part of a
        // report first. A user can thus trust it as a trial run.
        const Result g = run({job_file(c.job).string(), "--geometry"});
        EXPECT_EQ(g.status, 1) << c.message;
        EXPECT_EQ(g.err, c.message);
        EXPECT_EQ(g.out, "");
    }
}

// Misspelt and wrongly cased keys, and a repeated one, are named on
// standard error and the job goes on as the file reads (the defaults in
// their place); --strict refuses the file for them.
TEST_F(CliTest, KeysNotReadAsWrittenAreWarnedAboutAndRefusedWithStrict) {
    const fs::path job = job_file("ppi:700\nfw:400\nfh:10\nlpic:25\nlpic:30\nscal:0.05\nmode:center\ntheme:dark\n");
    // In the order of the lines in the file. The texts are shared by both runs below; just the
    // word in front differs, "Warning" or "Error".
    const std::string lines[] = {
        "key \"lpic\" in lines 4 and 5: the value of line 5 is used\n",
        "unknown key \"scal\" in line 6 (did you mean \"scale\"?)\n",
        "unknown key \"mode\" in line 7 (did you mean \"Mode\"?)\n",
        "unknown key \"theme\" in line 8 (did you mean \"Theme\"?)\n",
    };
    std::string warned, refused;
    for (const std::string& line : lines) {
        warned += "Warning: " + line;
        refused += "Error: " + line;
    }
    const Result g = run({job.string(), "--geometry"});
    ASSERT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.err, warned);
    // The later lpic wins. The other three show the defaults: 0.1 and not the 0.05 given to
    // "scal", "edge" and not "center", "bright" and not "dark".
    EXPECT_EQ(member(g.out, "lpic"), "30.0");
    EXPECT_EQ(member(g.out, "dlpi"), "0.1");
    EXPECT_EQ(member(g.out, "pattern_mode"), "\"edge\"");
    EXPECT_EQ(member(g.out, "theme"), "\"bright\"");

    const fs::path out = dir_ / "warned.tif";
    // Warnings survive --quiet, because the pattern made may not be the one the user meant.
    const Result made = run({job.string(), "-o", out.string(), "--quiet"});
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.err, warned);
    EXPECT_TRUE(fs::exists(out));

    const fs::path strict_out = dir_ / "strict.tif";
    // Run without --quiet on purpose: with standard error equal to the refusals, no stage message
    // can have come before them.
    const Result strict = run({job.string(), "-o", strict_out.string(), "--strict"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.err, refused);
    EXPECT_FALSE(fs::exists(strict_out));
}

// At 130 000 ppi the label font is 46 063 pixels: a glyph bitmap alone would
// take about a gigabyte. The labels are measured without bitmaps, so the
// geometry (label column as wide as rendering gives it) and the job's
// refusal for memory both come within 1.5 GB of address space.
TEST_F(CliTest, HugeDensityIsMeasuredAndRefusedWithoutRenderingTheLabels) {
    const fs::path job = job_file(job_text("130000", "400.0", "10.0", "25.0"));
    // The limit is counted in units of 1024 bytes and set in the shell, whose child, the program,
    // inherits it. The semicolon ends the command; without it the program's path would be taken as
    // another argument of ulimit.
    const std::string limit = "ulimit -v 1500000;";
    const Result g = run({job.string(), "--geometry"}, limit);
    ASSERT_EQ(g.status, 0) << g.err;
    // At 130000 ppi and 25 lpi a cell is 5200 pixels wide, and the label column measures 93600,
    // which is 18 of them.
    EXPECT_EQ(member(g.out, "lpi_column_width"), "93600");
    EXPECT_EQ(member(g.out, "final_width"), "29224000");
    EXPECT_EQ(member(g.out, "final_height"), "127954");

    const fs::path out = dir_ / "huge.tif";
    const Result r = run({job.string(), "-o", out.string(), "--quiet"}, limit);
    EXPECT_EQ(r.status, 1);
    // Compared up to "but only", since the amount of memory available after it depends on the
    // machine. The figures before it follow from the job: 29224000 x 127954 is about 3739327.7
    // million pixels.
    EXPECT_EQ(r.err.rfind("Error: The pattern would be 29224000 x 127954 pixels (3739327.7 million pixels) and "
                          "needs about 1806.67 GB of memory, but only ", 0), 0u)
        << r.err;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(CliTest, UnreadableJobFileAndUnwritableOutputExitWithOne) {
    // The message must name the file the user gave, so that a mistyped path can be spotted.
    const Result missing = run({(dir_ / "nothing.txt").string(), "-o", (dir_ / "x.tif").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nothing.txt"), std::string::npos) << missing.err;

    // A value that is no number: a message of some kind is required here, its wording is left
    // open.
    const Result bad = run({job_file("ppi:abc\n").string(), "-o", (dir_ / "x.tif").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(bad.err.empty());

    const std::string job = job_file(job_text("700", "20", "10", "25")).string();
    // The folders "no" and "such" are absent, and the program is expected to report that rather
    // than create them.
    const Result no_folder = run({job, "-o", (dir_ / "no" / "such" / "x.tif").string(), "--quiet"});
    EXPECT_EQ(no_folder.status, 1);
    EXPECT_NE(no_folder.err.find("x.tif"), std::string::npos) << no_folder.err;

    // Another extension is refused and not silently replaced or followed by ".tif"; the message
    // has to say which format is possible.
    const Result png = run({job, "-o", (dir_ / "x.png").string(), "--quiet"});
    EXPECT_EQ(png.status, 1);
    EXPECT_NE(png.err.find("TIFF"), std::string::npos) << png.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

// The output passes the checks before the work but its write fails (here the
// file-size limit): the job is a failure, not a success without a file.
TEST_F(CliTest, AWriteThatFailsAfterTheWorkExitsWithOne) {
    const std::string job = job_file(job_text("700", "20", "10", "25")).string();
    // Going past the file-size limit normally kills a process by the XFSZ signal. Ignoring the
    // signal in the shell is passed on to the program, whose write then fails with an error it has
    // to handle. The limit covers the captured standard error as well, but that text stays small.
    const Result r = run({job, "-o", (dir_ / "x.tif").string()}, "trap '' XFSZ; ulimit -f 16;");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write \"" + (dir_ / "x.tif").string() + "\""), std::string::npos) << r.err;
    // The closing message must not appear, and no partly written file may stay behind under the
    // output's name.
    EXPECT_EQ(r.err.find("Pattern saved to"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.tif"));
}

TEST_F(CliTest, AnOutputThatNamesAFolderIsRefusedBeforeTheWork) {
    const std::string job = job_file(job_text("700", "20", "10", "25")).string();
    fs::create_directory(dir_ / "prints");
    fs::create_directory(dir_ / "taken.tif");
    // The trap of this test: a name without an extension gets ".tif", so "-o prints" could be
    // turned into prints.tif and overwrite this older file, although the user named the folder.
    std::ofstream(dir_ / "prints.tif") << "an older pattern";
    const std::string prints = (dir_ / "prints").string();
    // A trailing "/" or "/." means a folder even where none exists yet, as with "new/". In the
    // last case the name becomes a folder's only once ".tif" is added, so the check has to look at
    // the final name too.
    const std::pair<std::string, std::string> cases[] = {
        {prints, "\"" + prints + "\" is a folder"},
        {prints + "/", "\"" + prints + "/\" is a folder"},
        {prints + "/.", "\"" + prints + "/.\" is a folder"},
        {(dir_ / "new").string() + "/", "\"" + (dir_ / "new").string() + "/\" names a folder, not a file"},
        {(dir_ / "taken").string(), "\"" + (dir_ / "taken.tif").string() + "\" is a folder"},
    };
    for (const auto& [output, message] : cases) {
        const Result r = run({job, "-o", output});
        EXPECT_EQ(r.status, 1) << output;
        // Without --quiet, a stage message would show here if the work had begun before the
        // refusal.
        EXPECT_EQ(r.err, "lenvra-pattern: " + message + "\n");
    }
    // The refusals must leave the disk as it was: the old file unchanged, nothing put into the
    // folder, and "new" not created.
    EXPECT_EQ(read_file(dir_ / "prints.tif"), "an older pattern");
    EXPECT_TRUE(fs::is_empty(dir_ / "prints"));
    EXPECT_FALSE(fs::exists(dir_ / "new"));
}

TEST_F(CliTest, TheLongestOutputNamesWorkAndLongerOnesAreRefusedBeforeTheWork) {
    const std::string job = job_file(job_text("700", "20", "10", "25")).string();
    // 251 letters and the 4 characters of ".tif" make 255, the longest single file name usual
    // Linux file systems accept.
    const std::string longest = (dir_ / (std::string(251, 'p') + ".tif")).string();  // 255 bytes
    const Result ok = run({job, "-o", longest, "--quiet"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(open_image(longest).mode(), Mode::L);

    // Without an extension the name grows by ".tif" past the limit.
    const std::string too_long = (dir_ / std::string(252, 'q')).string();
    const Result refused = run({job, "-o", too_long});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "lenvra-pattern: cannot write \"" + too_long + ".tif\": File name too long\n");

    // The folder is listed to show that neither run leaves a temporary or partial file behind;
    // stdout and stderr are the captures of run(). Sorting is needed because a directory is listed
    // in no particular order.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"job.txt", std::string(251, 'p') + ".tif", "stderr", "stdout"}));
}

TEST_F(CliTest, AJobFileThatIsNoRegularFileIsRefusedAtOnce) {
    // Reading /dev/zero would go on without end, so the kind of file has to be checked before its
    // contents are read.
    const Result r = run({"/dev/zero", "-o", (dir_ / "x.tif").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lenvra-pattern: cannot read \"/dev/zero\": it is not a regular file\n");
}

TEST_F(CliTest, OutsideTextInMessagesIsEscapedAndShortened) {
    const std::string ellipsis = "\xE2\x80\xA6";
    // The first text is built with its length, 6, as a plain literal would stop at the NUL inside
    // it. A million letters must come back as 60 and an ellipsis, so that a broken job file cannot
    // flood the terminal.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("se\0pia", 6), "\"se\\x00pia\""},
        {"\x1b[2J\x1b]0;title\x07", "\"\\x1b[2J\\x1b]0;title\\x07\""},
        {std::string(1000000, 'd'), "\"" + std::string(60, 'd') + ellipsis + "\""},
    };
    for (const auto& [theme, quoted] : cases) {
        // The odd text goes in as the theme because the refusal of an unknown theme quotes it
        // back.
        const fs::path job = job_file(job_text("700", "20", "10", "25", "edge", theme));
        const Result r = run({job.string(), "-o", (dir_ / "x.tif").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: Unknown theme " + quoted + ": it must be \"bright\" or \"dark\"\n");
    }
    // File names too: the escape sequences they hold are not written raw.
    const std::string job = job_file(job_text("700", "20", "10", "25")).string();
    // This file is not created, so opening it fails and the message has to quote its name. The
    // output below has a refused extension for the same reason.
    const std::string odd_job = (dir_ / "job\x1b[31m.txt").string();
    const std::string odd_output = (dir_ / "x\x1b[31m.png").string();
    const std::pair<std::vector<std::string>, std::string> names[] = {
        {{odd_job, "-o", (dir_ / "x.tif").string()},
         "lenvra-pattern: cannot open \"" + dir_.string() + "/job\\x1b[31m.txt\" for reading: No such file or directory\n"},
        {{job, "-o", odd_output},
         "lenvra-pattern: the pattern can only be saved as a TIFF file (\".tif\"), not as \"" + dir_.string() +
             "/x\\x1b[31m.png\"\n"},
    };
    for (const auto& [args, message] : names) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message);
    }
}

// In process, with standard error taken for a terminal.
TEST_F(CliTest, OnATerminalTheStagesShareOneLineEndedBeforeOtherMessages) {
    // Calling the program's function directly lets the test pass "is a terminal" as the last
    // argument, and string streams collect the two outputs.
    const fs::path job = job_file(job_text("700.0", "20.0", "10.0", "25.0"));
    const fs::path tif = dir_ / "t.tif";
    std::ostringstream out, err;
    ASSERT_EQ(pattern_cli::run_pattern_cli({job.string(), "-o", tif.string(), "--date", "05/03/2024"}, out, err, true), 0)
        << err.str();
    // The carriage return goes back to the start of the line and ESC[K clears the rest of it, so a
    // short message leaves no tail of a longer one. One line end closes the whole, after the last
    // message.
    EXPECT_EQ(err.str(), "\r\x1b[KCreating pattern...\r\x1b[KInterlacing...\r\x1b[KAdding alignment aids..."
                         "\r\x1b[KCalibrating...\r\x1b[KJob completed.\r\x1b[KPattern saved to " + tif.string() + "\n");

    // Timing lines stand on lines of their own between the stages.
    std::ostringstream timed;
    ASSERT_EQ(pattern_cli::run_pattern_cli({job.string(), "-o", tif.string(), "--timings"}, out, timed, true), 0);
    // The open stage line must be ended before a timing is printed; otherwise the two would run
    // together as "...timing", which the next check rules out.
    EXPECT_NE(timed.str().find("\r\x1b[KAdding alignment aids...\ntiming: plan"), std::string::npos) << timed.str();
    EXPECT_EQ(timed.str().find("...timing"), std::string::npos) << timed.str();

    std::ostringstream quiet;
    ASSERT_EQ(pattern_cli::run_pattern_cli({job.string(), "-o", tif.string(), "--quiet"}, out, quiet, true), 0);
    EXPECT_EQ(quiet.str(), "");
    // The stream was shared by the three runs, so this covers them together.
    EXPECT_EQ(out.str(), "");
}

// The program itself on a pseudo-terminal: it finds that standard error is
// a terminal and rewrites its line; TERM=dumb gets plain lines.
TEST_F(CliTest, OnAPseudoTerminalTheProgressIsRewrittenInPlace) {
    const fs::path job = job_file(job_text("700.0", "20.0", "10.0", "25.0"));
    const fs::path tif = dir_ / "pty.tif";
    for (const char* term : {"xterm", "dumb"}) {
        int master = -1;
        // The child gets the new terminal as standard input, output and error, so what is read
        // from the master side is both outputs in one. If the exec fails, the child ends with 127,
        // which the status check below reports.
        const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("TERM", term, 1);
            ::execl(LENVRA_PATTERN_EXE, LENVRA_PATTERN_EXE, job.c_str(), "-o", tif.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::string seen;
        char buf[4096];
        // Reading goes on until the child has closed its side; Linux then reports an error instead
        // of an end of file, which is why the loop stops on a negative count too. It has to come
        // before waitpid, since a child blocked on a full terminal buffer would not end.
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) seen.append(buf, static_cast<std::size_t>(n));
        ::close(master);
        int status = 0;
        // Waiting also clears away the ended child before the next round starts another one.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << seen;
        // The terminal turns each "\n" into "\r\n".
        if (std::string(term) == "xterm") {
            EXPECT_EQ(seen, "\r\x1b[KCreating pattern...\r\x1b[KInterlacing...\r\x1b[KAdding alignment aids..."
                            "\r\x1b[KCalibrating...\r\x1b[KJob completed.\r\x1b[KPattern saved to " + tif.string() + "\r\n");
        } else {
            // With TERM=dumb no escape sequence may appear, although standard error is a terminal
            // here as well.
            EXPECT_EQ(seen, "Creating pattern...\r\nInterlacing...\r\nAdding alignment aids...\r\nCalibrating...\r\n"
                            "Job completed.\r\nPattern saved to " + tif.string() + "\r\n");
        }
    }
}

// The form is strict, two digits for day and month, and the day must exist: 29 February passes in
// the leap year 2024 but not in 2023, and April has no 31st.
TEST(CliArgs, DatesMustBeRealDays) {
    EXPECT_TRUE(pattern_cli::valid_date("05/03/2024"));
    EXPECT_TRUE(pattern_cli::valid_date("29/02/2024"));
    EXPECT_FALSE(pattern_cli::valid_date("29/02/2023"));
    EXPECT_FALSE(pattern_cli::valid_date("31/04/2024"));
    EXPECT_FALSE(pattern_cli::valid_date("5/3/2024"));
    EXPECT_FALSE(pattern_cli::valid_date("00/01/2024"));
    EXPECT_FALSE(pattern_cli::valid_date("01/13/2024"));
}

TEST(GeometryReport, DoublesAreNumberTextWhereJsonWritersDiffer) {
    // Between 10^15 and 10^16 the shortest form of a JSON writer turns to an
    // exponent, number text does not; below 10^-4 both take one.
    PatternPreflight preflight = pattern_preflight(test::job_record({}), "Linux", "05/03/2024");
    // A reference, so the fields are changed in place after the planning. The report must print
    // them as they stand, without working the sizes out again.
    PatternJob& job = preflight.job;
    const StageSizes& sizes = preflight.sizes;
    job.framew = 2e15;
    job.frameh = 1e16;
    job.scale = 0.00001;
    // The sum is not exactly 0.3 in binary, and 17 digits are needed to read the same double back:
    // 0.30000000000000004.
    job.printden = 0.1 + 0.2;
    const std::string report = pattern_cli::geometry_json(job, sizes, 0);
    // 2e15 is still written out in full with ".0", while 1e16 is the first power of ten to take an
    // exponent. The exponent has a sign and at least two digits, as in 1e-05.
    EXPECT_EQ(member(report, "framew"), "2000000000000000.0");
    EXPECT_EQ(member(report, "frameh"), "1e+16");
    EXPECT_EQ(member(report, "scale"), "1e-05");
    EXPECT_EQ(member(report, "printden"), "0.30000000000000004");
    // JSON has no way to write infinity, so the report must throw rather than give text that a
    // JSON reader would reject.
    job.lpic = std::numeric_limits<double>::infinity();
    EXPECT_THROW(pattern_cli::geometry_json(job, sizes, 0), std::invalid_argument);
}

}  // namespace
}  // namespace lenvra
