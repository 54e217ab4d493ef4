// lenvra-interlace as a user runs it: exit statuses, messages, the
// --geometry report and the direction questions.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "example_sequence.h"
#include "image/codecs.h"
#include "interlace_cli/interlace_cli.h"
#include "paths/temp_folder.h"

#ifndef LENVRA_INTERLACE_EXE
#error "LENVRA_INTERLACE_EXE must name the lenvra-interlace program"
#endif

namespace lenvra::interlace_cli {
namespace {

namespace fs = std::filesystem;

// Runs the interlacing command line on a small example job and checks exit status, standard output
// and standard error separately. Most tests call run_interlace_cli inside the test process, with
// string streams in place of the two outputs; the last two start the built program through a
// shell, where only real exit codes and redirected files can be seen. Jobs lie in a "jobs" folder
// beside their frames, and a relative "seq" is resolved from the job file's folder. Outputs go to
// the folder above, so a test can check that a refused job left no image there.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// GoogleTest builds a new fixture for each test, so a test may add a marker file or spoil a frame
// without affecting the others.
class InterlaceCli : public ::testing::Test {
protected:
    testing::TempFolder dir;

    void SetUp() override {
        // The frames come first because this call also makes the "jobs" folder, which the file
        // stream in write_job would not create.
        examples::write_example_sequence(dir / "jobs" / "frames", {6, 90, 60, Mode::RGB, 30});
        write_job("job.txt", "seq:frames\nlpic:40.3\nppi:300\nfw:40\nfh:30\nnsteps:3\ntpos:ec\n");
    }
    fs::path write_job(const std::string& name, const std::string& text) {
        // The stream is a temporary that is closed at the end of this statement, so the job is
        // completely on disk before its path is returned. An existing file of that name is
        // overwritten.
        std::ofstream(dir / "jobs" / name) << text;
        return dir / "jobs" / name;
    }
    // The arguments exclude the program's name, and the status is the function's return value, so
    // nothing here depends on a process exit.
    Outcome run(std::vector<std::string> args) {
        std::ostringstream out, err;
        Outcome r;
        r.status = run_interlace_cli(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    std::string job() const { return dir.text("jobs/job.txt"); }
};

TEST_F(InterlaceCli, AJobWritesItsTiffAndReportsProgressOnStandardError) {
    // The output is given without an extension, and ".tif" is added to it, as the saved message
    // and the file opened below show.
    const Outcome r = run({job(), "-o", dir.text("out")});
    EXPECT_EQ(r.status, kDone) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Interlacing...\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Interlaced image saved to " + dir.text("out.tif") + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(open_image(dir / "out.tif").mode(), Mode::RGB);

    const Outcome quiet = run({job(), "-o", dir.text("quiet.tif"), "--quiet"});
    EXPECT_EQ(quiet.status, kDone);
    EXPECT_EQ(quiet.err, "");
    EXPECT_TRUE(fs::exists(dir / "quiet.tif"));
}

TEST_F(InterlaceCli, GeometryReportsThePlanWithoutWritingAnImage) {
    const Outcome r = run({job(), "--geometry"});
    // Asserted before parsing, because a failed run has no report and the JSON parser would throw
    // on its output.
    ASSERT_EQ(r.status, kDone) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // 300 / 40.3 / 6 = 1.24: one pixel per view; 40 mm at 40.3 lpi: 63 cells;
    // 90 x 60 frames fitted to 40 x 30 mm: 63 cells x 315 rows (26.67 mm at 300 ppi).
    EXPECT_EQ(j["nim"], 6);
    EXPECT_EQ(j["cpw"], 1);
    EXPECT_EQ(j["cs"], 6);
    EXPECT_EQ(j["mode"], "RGB");
    EXPECT_EQ(j["dir"], "LR");
    // Counted in cells, not in printed pixels: each view gives one pixel per cell, and the six
    // views side by side make a cell 6 pixels wide.
    EXPECT_EQ(j["view_width"], 63);
    EXPECT_EQ(j["view_height"], 315);
    // The job's targets add 3 cells to the 63 of the picture, and 66 cells of 6 pixels make a
    // canvas 396 pixels wide.
    EXPECT_EQ(j["canvas_ncells"], 63 + 3);
    EXPECT_EQ(j["canvas_width"], 66 * 6);
    EXPECT_EQ(j["hor_offset"], 9);  // half a target of 3 cells: 18 / 2
    EXPECT_GT(j["peak_memory_bytes"].get<std::uint64_t>(), 0u);

    // The same numbers as the image the job makes.
    ASSERT_EQ(run({job(), "-o", dir.text("out.tif"), "--quiet"}).status, kDone);
    // Reading the size from a written TIFF ties the report to the real result, so the plan and the
    // job cannot drift apart unnoticed.
    const Image im = open_image(dir / "out.tif");
    EXPECT_EQ(j["final_width"], im.width());
    EXPECT_EQ(j["final_height"], im.height());
}

TEST_F(InterlaceCli, DirectionQuestionsArePrintedAndAnsweredYesUnlessKeepDirection) {
    // The job has no "dir" line and counts as left-to-right, so this marker in the frames folder
    // contradicts it and raises the question.
    std::ofstream(dir / "jobs" / "frames" / "RL.txt") << "";
    const std::string question =
        "Warning: You have specified left-to-right direction in the job form, but the sequence contains a "
        "direction indicator right-to-left. Do you want to switch the direction to right-to-left?";
    const Outcome yes = run({job(), "--geometry"});
    EXPECT_EQ(nlohmann::json::parse(yes.out)["dir"], "RL");
    EXPECT_NE(yes.err.find(question + " Yes\n"), std::string::npos) << yes.err;
    // The question is still printed with the option; only the answer changes, and with it the
    // reported direction.
    const Outcome no = run({job(), "--geometry", "--keep-direction"});
    EXPECT_EQ(nlohmann::json::parse(no.out)["dir"], "LR");
    EXPECT_NE(no.err.find(question + " No (--keep-direction)\n"), std::string::npos) << no.err;
}

TEST_F(InterlaceCli, HelpAndVersion) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, kDone);
    // Only fragments are searched for, so the layout of the help may change, whereas the version
    // line below is compared whole and has to follow each new version.
    for (const char* text : {"JOBFILE", "-o,--output", "--geometry", "--quiet", "--strict", "--keep-direction", "--version",
                             "Exit status:", "0  done", "1  the job was refused or failed", "2  the command line is wrong"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, kDone);
    EXPECT_EQ(version.out, "lenvra-interlace 7.3\n");
}

TEST_F(InterlaceCli, AWrongCommandLineExitsWithTwo) {
    // In order: no arguments, a job with neither output nor --geometry, -o without its value, an
    // unknown option, and a second job file.
    const std::vector<std::vector<std::string>> lines = {
        {}, {job()}, {job(), "-o"}, {job(), "-o", "a.tif", "--colour"}, {job(), "other.txt", "-o", "a.tif"}};
    for (const auto& args : lines) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Outcome r = run(args);
        EXPECT_EQ(r.status, kUsageError);
        EXPECT_NE(r.err.find("usage: lenvra-interlace JOBFILE -o OUT.tif"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(InterlaceCli, ARefusedJobExitsWithOneAndOneLineNamingWhy) {
    struct Case {
        std::string job_text;
        std::string output;
        std::string message;
    };
    // The prefix tells the two kinds of failure apart: "Error: " for a job whose values or frames
    // are refused, the program's name for a job file that cannot be parsed or an output that
    // cannot be used.
    const std::vector<Case> cases = {
        {"seq:frames\nlpic:0.5\nppi:300\nfw:40\nfh:30\n", "a.tif",
         "Error: lpic 0.5: the lens pitch must be at least 1 lens per inch\n"},
        {"seq:frames\nlpic:40\nppi:300\nfw:40\nfh:30\nformat:jpg\n", "a.tif",
         "Error: seq \"" + dir.text("jobs/frames") + "\": no numbered images (1.jpg, 01.jpg or 001.jpg) in the folder\n"},
        {"seq:frames\nlpic:abc\n", "a.tif",
         "lenvra-interlace: job file \"" + dir.text("jobs/bad.txt") + "\", line 2: the value \"abc\" of \"lpic\" is not a number\n"},
        {"seq:frames\nlpic:40\nppi:300\nfw:40\nfh:30\n", "no/such/folder/a.tif",
         "lenvra-interlace: cannot write \"" + dir.text("no/such/folder/a.tif") + "\": the folder \"" +
             dir.text("no/such/folder") + "\" does not exist\n"},
        {"seq:frames\nlpic:40\nppi:300\nfw:40\nfh:30\n", "jobs",
         "lenvra-interlace: \"" + dir.text("jobs") + "\" is a folder\n"},
        {"seq:frames\nlpic:40\nppi:300\nfw:40\nfh:30\n", "a.png",
         "lenvra-interlace: the image can only be saved as a TIFF file (\".tif\"), not as \"" + dir.text("a.png") +
             "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        write_job("bad.txt", c.job_text);
        const Outcome r = run({dir.text("jobs/bad.txt"), "-o", dir.text(c.output), "--quiet"});
        EXPECT_EQ(r.status, kFailed);
        EXPECT_EQ(r.err, c.message);
        // In this case the output names the folder that holds the jobs, which exists before the
        // run and must stay.
        if (c.output != "jobs") {
            EXPECT_FALSE(fs::exists(dir / c.output));
        }
        // Since an extension can be added to the output name, a file such as "jobs.tif" would be a
        // sign of a refused job that was written anyway.
        EXPECT_FALSE(fs::exists(dir / (c.output + ".tif")));
    }
    const Outcome missing = run({dir.text("none.txt"), "-o", dir.text("a.tif")});
    EXPECT_EQ(missing.status, kFailed);
    EXPECT_NE(missing.err.find(dir.text("none.txt")), std::string::npos) << missing.err;
}

// A misspelt key is named with the one it was most likely meant to be, and
// the job goes on without it; --strict refuses the file.
TEST_F(InterlaceCli, AMisspeltKeyIsAWarningOrWithStrictAnError) {
    // The misspelt key is the sixth line, which is the number both messages must give.
    write_job("typo.txt", "seq:frames\nlpic:40.3\nppi:300\nfw:40\nfh:30\nnstep:3\n");
    const Outcome warned = run({dir.text("jobs/typo.txt"), "--geometry"});
    EXPECT_EQ(warned.status, kDone);
    EXPECT_EQ(warned.err, "Warning: unknown key \"nstep\" in line 6 (did you mean \"nsteps\"?)\n");
    EXPECT_EQ(nlohmann::json::parse(warned.out)["tpatw"], 0);  // no targets: nsteps is its default, 0
    const Outcome strict = run({dir.text("jobs/typo.txt"), "-o", dir.text("a.tif"), "--strict"});
    EXPECT_EQ(strict.status, kFailed);
    EXPECT_EQ(strict.err, "Error: unknown key \"nstep\" in line 6 (did you mean \"nsteps\"?)\n");
    EXPECT_FALSE(fs::exists(dir / "a.tif"));
}

// Escape sequences and NULs in the job's texts reach the terminal escaped,
// in one whole line; a NUL in the folder's name is no way to name a folder.
TEST_F(InterlaceCli, HostileTextsInTheJobAreEscapedInItsOneLine) {
    // Appended after each hostile line to complete the job, so the refusal can only come from that
    // line.
    const std::string values = "lpic:40\nppi:300\nfw:40\nfh:30\n";
    // Texts with a NUL are built with an explicit length, since a string made from a plain literal
    // would end at the NUL: "in\0t" is 4 bytes, "frames\0/x" is 9. In the expected messages the
    // doubled backslash stands for a printed one.
    const struct {
        std::string line;
        std::string message;
    } cases[] = {
        {"seq:frames\nformat:\x1b[2Jpng", "Error: format \"\\x1b[2Jpng\": must be png, jpg, jpeg, tif or tiff\n"},
        {"seq:frames\ndir:L\x1b]0;x\x07R", "Error: dir \"L\\x1b]0;x\\x07R\": must be LR or RL\n"},
        {"seq:frames\ntpos:" + std::string("in\0t", 4), "Error: tpos \"in\\x00t\": must be int, ec or ext\n"},
        {"seq:" + std::string("frames\0/x", 9), "Error: seq \"frames\\x00/x\": a folder's name cannot hold a NUL byte\n"},
        {"seq:\x1b[31mred", "Error: seq \"\\x1b[31mred\": no such folder (\"" + dir.text("jobs") + "/\\x1b[31mred\")\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        write_job("hostile.txt", c.line + "\n" + values);
        const Outcome r = run({dir.text("jobs/hostile.txt"), "--geometry"});
        EXPECT_EQ(r.status, kFailed);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

// Even at one byte per pixel the claimed size would need 1,600,000,000 bytes. The length is passed
// explicitly because the data contains NULs.
TEST_F(InterlaceCli, AFrameWithAHostileHeaderFailsWithOneNamingTheFile) {
    // 65 bytes of PNG claiming 40000 x 40000 pixels.
    testing::write_bytes(dir / "jobs" / "frames" / "03.png",
                         std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x9c\x40\x00\x00\x9c\x40\x08\x02\x00"
                                     "\x00\x00\xde\x6e\x99\x52\x00\x00\x00\x08IDAT\x78\x9c\x03\x00\x00\x00\x00\x01"
                                     "\x48\x06\x89\xd2\x00\x00\x00\x00IEND\xae\x42\x60\x82",
                                     65));
    // The report alone must fail as well, so the bad header has to be noticed while planning and
    // not only when the pixels are read.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{job(), "--geometry"}, std::vector<std::string>{job(), "-o", dir.text("a.tif")}}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, kFailed);
        EXPECT_NE(r.err.find(dir.text("jobs/frames/03.png")), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "a.tif"));
    }
}

// The program itself: its exit statuses reach the shell.
// The output passes the checks before the work but its write fails (here the
// file-size limit): the job is a failure, not a success without a file.
TEST_F(InterlaceCli, AWriteThatFailsAfterTheWorkExitsWithOne) {
    // An ignored signal stays ignored in the program the shell starts, so passing the limit
    // becomes a write error instead of a kill. The limit of 16 blocks is 8,192 or 16,384 bytes
    // depending on the shell, while the picture alone has 378 x 315 x 3 = 357,210. It also applies
    // to err.txt, which stays far below it.
    const std::string cmd = "trap '' XFSZ; ulimit -f 16; '" + std::string(LENVRA_INTERLACE_EXE) + "' '" + job() +
                            "' -o '" + dir.text("big.tif") + "' 2>'" + dir.text("err.txt") + "'";
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, from which an exit code may be taken only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), kFailed);
    const std::string err = testing::read_bytes(dir / "err.txt");
    EXPECT_NE(err.find("cannot write \"" + dir.text("big.tif") + "\""), std::string::npos) << err;
    EXPECT_EQ(err.find("Interlaced image saved to"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "big.tif"));
}

TEST_F(InterlaceCli, TheProgramsExitStatuses) {
    // The arguments are inserted as they are, so the caller quotes them. A shell ended by a signal
    // gives -1, which matches none of the expected codes.
    auto status = [&](const std::string& args) {
        std::string cmd = "'";
        cmd.append(LENVRA_INTERLACE_EXE).append("' ").append(args).append(" >/dev/null 2>&1");
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    // Each argument quoted for the shell.
    auto args = [](const std::vector<std::string>& words) {
        std::string line;
        for (const std::string& w : words) line.append(" '").append(w).append("'");
        return line;
    };
    // Plain numbers instead of the named constants, because scripts rely on these values:
    // renumbering the constants would fail here.
    EXPECT_EQ(status(args({job(), "-o", dir.text("p.tif")})), 0);
    EXPECT_TRUE(fs::exists(dir / "p.tif"));
    EXPECT_EQ(status(args({dir.text("none.txt"), "-o", dir.text("q.tif")})), 1);
    EXPECT_EQ(status("--no-such-option"), 2);
}

}  // namespace
}  // namespace lenvra::interlace_cli
