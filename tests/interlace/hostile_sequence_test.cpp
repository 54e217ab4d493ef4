// lenvra-interlace on hostile sequence folders: entries named like frames
// that are no files (a named pipe, links that lead nowhere or in a loop, a
// folder), files and folders that may not be read, and numbered files the
// reader would leave out. Each is run with --geometry and as a whole job;
// each must end with one line naming the file, exit status 1 and no file
// written. The program runs in a child process under a watchdog: one that
// hangs is killed and fails the test (how fast it is, is not asserted).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "example_sequence.h"
#include "paths/temp_folder.h"

#ifndef LENVRA_INTERLACE_EXE
#error "LENVRA_INTERLACE_EXE must name the lenvra-interlace program"
#endif

namespace lenvra {
namespace {

namespace fs = std::filesystem;

// Far longer than any of these runs takes; only a program that hangs meets it.
constexpr auto kWatchdog = std::chrono::seconds(20);

struct Outcome {
    bool hung = false;
    int status = -1;
    std::string out, err;
};

// `program` with `args`, its output in files of `capture`, killed when it
// outlives the watchdog; as the user `as` when given (a root test sees no
// permission errors).
Outcome run_program(const fs::path& program, const std::vector<std::string>& args, const fs::path& capture,
                    const passwd* as) {
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int out = ::open((capture / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open((capture / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        if (as != nullptr && (::setgroups(0, nullptr) != 0 || ::setgid(as->pw_gid) != 0 || ::setuid(as->pw_uid) != 0))
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    Outcome run;
    int raw = 0;
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    while (::waitpid(pid, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            run.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = testing::read_bytes(capture / "out.txt");
    run.err = testing::read_bytes(capture / "err.txt");
    return run;
}

struct HostileSequence {
    const char* name;
    std::function<void(const fs::path& seq)> make;  // from the frames 01.png .. 12.png
    // The message after "Error: " or "lenvra-interlace: ", with "SEQ" for the folder.
    std::string message;
    bool refusal;  // a refusal of the job ("Error: " on both runs), else a file's error
};

// Frames "01.png" .. "0<last>.png" renamed "1.png" .. "<last>.png".
void drop_leading_zeros(const fs::path& seq, int last) {
    for (int i = 1; i <= last; ++i) {
        const std::string name = std::to_string(i) + ".png";
        fs::rename(seq / ("0" + name), seq / name);
    }
}

std::string with_folder(std::string text, const std::string& seq) {
    for (std::size_t at; (at = text.find("SEQ")) != std::string::npos;) text.replace(at, 3, seq);
    return text;
}

// The frames 01.png .. 12.png changed by `make`, its job run with --geometry
// and as a whole job (as the user `as` when given): each ends with exit
// status 1 and the case's one line, and writes no file.
void expect_refused(const HostileSequence& c, const passwd* as = nullptr) {
    SCOPED_TRACE(c.name);
    testing::TempFolder dir;
    const fs::path seq = dir / "seq", out = dir / "out";
    // What a case takes away, given back so that the folder can be removed.
    struct Restore {
        fs::path seq;
        ~Restore() {
            std::error_code ec;
            fs::permissions(seq, fs::perms::owner_all, ec);
        }
    } restore{seq};
    examples::write_example_sequence(seq, {12, 40, 30, Mode::RGB, 30});
    fs::create_directory(out);
    std::ofstream(dir / "job.txt") << "seq:seq\nlpic:40.3\nppi:300\nfw:40\nfh:30\n";
    fs::path program = LENVRA_INTERLACE_EXE;
    if (as != nullptr) {
        // The other user reads the job and the frames, and could write the image.
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(out, fs::perms::all);
        // The build may lie where only root may go (a clone in /root): that
        // user runs a copy of the program from the test's folder.
        program = dir / "lenvra-interlace";
        fs::copy_file(LENVRA_INTERLACE_EXE, program);
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }
    c.make(seq);

    const std::string message = with_folder(c.message, seq.string());
    const std::string job = dir.text("job.txt"), image = (out / "picture.tif").string();
    for (const bool geometry : {true, false}) {
        SCOPED_TRACE(geometry ? "--geometry" : "a whole job");
        const Outcome r = geometry ? run_program(program, {job, "--geometry"}, dir.path(), as)
                                   : run_program(program, {job, "-o", image, "--quiet"}, dir.path(), as);
        if (r.hung) {
            ADD_FAILURE() << "still running after " << kWatchdog.count() << " s";
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        const std::string prefix = c.refusal || !geometry ? "Error: " : "lenvra-interlace: ";
        EXPECT_EQ(r.err, prefix + message + "\n");
        EXPECT_EQ(testing::entries_in(out), 0u);
    }
}

// The entry `name` of the folder replaced by what `with` makes there.
std::function<void(const fs::path&)> replaced(const char* name, std::function<void(const fs::path&)> with) {
    return [=](const fs::path& seq) {
        fs::remove(seq / name);
        with(seq / name);
    };
}

TEST(HostileSequences, EachEndsAtOnceWithOneLineNamingTheFileAndWritesNothing) {
    const std::vector<HostileSequence> cases = {
        {"a named pipe at a frame's number",
         replaced("02.png", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }),
         "cannot open image \"SEQ/02.png\": it is a named pipe, not a file", false},
        {"a named pipe named like the first frame",
         [](const fs::path& seq) { ASSERT_EQ(::mkfifo((seq / "1.png").c_str(), 0644), 0); },
         "cannot open image \"SEQ/1.png\": it is a named pipe, not a file", false},
        {"a symbolic link to itself", replaced("02.png", [](const fs::path& p) { fs::create_symlink("02.png", p); }),
         "cannot open image \"SEQ/02.png\": Too many levels of symbolic links", false},
        {"a symbolic link that leads nowhere",
         replaced("02.png", [](const fs::path& p) { fs::create_symlink("gone.png", p); }),
         "cannot open image \"SEQ/02.png\": it is a symbolic link to a missing file", false},
        {"a folder named like a frame", replaced("02.png", [](const fs::path& p) { fs::create_directory(p); }),
         "cannot open image \"SEQ/02.png\": it is a folder", false},
        {"a gap", [](const fs::path& seq) { fs::remove(seq / "05.png"); },
         "seq \"SEQ\": the views would be 01.png to 04.png (05.png is missing), leaving out 06.png, 07.png, "
         "08.png, …, 12.png (7 files)",
         true},
        {"a gap before the last three", [](const fs::path& seq) { fs::remove(seq / "09.png"); },
         "seq \"SEQ\": the views would be 01.png to 08.png (09.png is missing), leaving out 10.png, 11.png, 12.png",
         true},
        {"another numbering width after 5.png", [](const fs::path& seq) { drop_leading_zeros(seq, 5); },
         "seq \"SEQ\": the views would be 1.png to 5.png (6.png is missing), leaving out 06.png, 07.png, 08.png, "
         "…, 12.png (7 files)",
         true},
        {"frames numbered 0",
         [](const fs::path& seq) {
             fs::copy_file(seq / "01.png", seq / "0.png");
             fs::copy_file(seq / "01.png", seq / "00.png");
         },
         "seq \"SEQ\": the views would be 01.png to 12.png, leaving out 0.png, 00.png", true},
        {"no first frame", [](const fs::path& seq) { fs::remove(seq / "01.png"); },
         "seq \"SEQ\": no views (no 1.png, 01.png or 001.png), leaving out 02.png, 03.png, 04.png, …, 12.png "
         "(11 files)",
         true},
    };
    for (const HostileSequence& c : cases) expect_refused(c);
}

// Root reads whatever the permissions say: run as root, the program runs as
// the user "nobody" for these.
TEST(HostileSequences, WhatMayNotBeReadIsNamedWithTheSystemsReason) {
    const passwd* as = nullptr;
    if (::geteuid() == 0) {
        as = ::getpwnam("nobody");
        if (as == nullptr) GTEST_SKIP() << "run as root without a user \"nobody\" to see permission errors as";
    }
    const std::vector<HostileSequence> cases = {
        {"a frame that may not be read", [](const fs::path& seq) { fs::permissions(seq / "02.png", fs::perms::none); },
         "cannot open image \"SEQ/02.png\": Permission denied", false},
        {"a folder that may not be read", [](const fs::path& seq) { fs::permissions(seq, fs::perms::none); },
         "seq \"SEQ\": cannot read the folder: Permission denied", true},
    };
    for (const HostileSequence& c : cases) expect_refused(c, as);
}

}  // namespace
}  // namespace lenvra
