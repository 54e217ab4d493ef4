// Output files that appear whole or not at all, written under no name or
// under a short temporary name: both ways replace the target only on commit,
// keep the previous file on any failure and leave no other name behind.
#include "files/atomic_file.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/wait.h>
#endif
#include <unistd.h>

#include "files/text_file.h"
#include "paths/file_size_limit.h"
#include "paths/temp_folder.h"

namespace lenvra {
namespace {

using testing::TempFolder;
using testing::read_bytes;
using testing::write_bytes;

// Exercises the atomic writers and check_can_write in real temporary folders, judging them by the
// target's bytes and by the full list of names left in the folder. The list is sorted because
// directory iteration has no fixed order, which lets whole lists be compared. Where leftovers are
// checked, the AtomicFile lives in an inner block or a try, so its destructor has run before the
// folder is listed.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The longest name most file systems take, one short of it, one past it.
const std::string kName254 = std::string(250, 'n') + ".tif";
// 251 + 4 = 255 bytes, the longest name still accepted; a temporary name made by adding to it
// would already be too long.
const std::string kName255 = std::string(251, 'n') + ".tif";
// 252 + 4 = 256 bytes, refused with "File name too long".
const std::string kName256 = std::string(252, 'n') + ".tif";

// Runs each test with anonymous temporaries allowed (where Linux has them)
// and with the named fallback forced.
class AtomicFileTest : public ::testing::TestWithParam<bool> {
protected:
    // The switch outlives the test, so its earlier value is kept and put back in TearDown for
    // tests that do not set it.
    void SetUp() override { previous_ = allow_anonymous_temporaries(GetParam()); }
    void TearDown() override { allow_anonymous_temporaries(previous_); }
    // Outside Linux both runs expect a named temporary, even when anonymous ones are allowed.
    bool anonymous_expected() const {
#ifdef __linux__
        return GetParam();
#else
        return false;
#endif
    }
    TempFolder dir_;

private:
    bool previous_ = true;
};

TEST_P(AtomicFileTest, CommitReplacesTheTargetAndLeavesNoOtherName) {
    for (const std::string& name : {std::string("out.tif"), kName254, kName255}) {
        const auto target = dir_ / name;
        write_bytes(target, "old contents");
        {
            AtomicFile file(target);
            EXPECT_EQ(file.anonymous(), anonymous_expected());
            // Two writes, 3 + 9 bytes, must join up as "new contents".
            file.write("new", 3);
            file.write(" contents", 9);
            // Until the commit the target is untouched; a named temporary is
            // short, whatever the target's length.
            EXPECT_EQ(read_bytes(target), "old contents");
            for (const std::string& n : names_in(dir_.path())) {
                if (n != name) {
                    // Any second name is a temporary, which may appear only in the named way.
                    EXPECT_FALSE(anonymous_expected()) << n;
                    EXPECT_LE(n.size(), 32u) << n;
                }
            }
            file.commit();
        }
        EXPECT_EQ(read_bytes(target), "new contents") << name.size();
        EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{name});
        // Empties the folder for the next round, whose listing must hold just its own name.
        std::filesystem::remove(target);
    }
}

TEST_P(AtomicFileTest, WritebackStartedEarlyLeavesTheTargetUntilCommit) {
    const auto target = dir_ / "out.tif";
    // The round without commit comes first and must leave the old contents, although writeback has
    // already been started for all the bytes.
    for (const bool commit : {false, true}) {
        write_bytes(target, "old contents");
        {
            AtomicFile file(target);
            file.write("new", 3);
            // Called in the middle of the data and again at its end: writing must be able to go on
            // after it.
            file.start_writeback();
            EXPECT_EQ(read_bytes(target), "old contents");
            file.write(" contents", 9);
            file.start_writeback();
            EXPECT_EQ(read_bytes(target), "old contents");
            if (commit) file.commit();
        }
        EXPECT_EQ(read_bytes(target), commit ? "new contents" : "old contents");
        EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"out.tif"});
    }
}

TEST_P(AtomicFileTest, CreatesANewFileWithTheUsualPermissions) {
    const auto target = dir_ / "new.txt";
    {
        AtomicFile file(target);
        file.write("x", 1);
        file.commit();
    }
    EXPECT_EQ(read_bytes(target), "x");
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const auto perms = std::filesystem::status(target).permissions();
    // With a mask of 022 this is 0644, so narrower permissions on the temporary must not carry
    // over to the target.
    EXPECT_EQ(static_cast<unsigned>(perms), 0666u & ~static_cast<unsigned>(mask));
}

TEST_P(AtomicFileTest, WithoutCommitTheTargetStaysAndNothingIsLeft) {
    const auto target = dir_ / "keep.txt";
    write_bytes(target, "old");
    {
        AtomicFile file(target);
        // No commit follows, so the destructor has to discard the data.
        file.write("partial", 7);
    }
    EXPECT_EQ(read_bytes(target), "old");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"keep.txt"});
}

#ifdef LENVRA_CAN_LIMIT_FILE_SIZE
TEST_P(AtomicFileTest, AFailingWriteThrowsNamingTheTargetAndKeepsTheOldFile) {
    const auto target = dir_ / "keep.txt";
    write_bytes(target, "old");
    const std::string big(100000, 'b');
    try {
        AtomicFile file(target);
        // Declared after `file`, so on an exception the limit is destroyed first and the file is
        // cleaned up afterwards.
        testing::FileSizeLimit limit(1000);
        file.write(big.data(), big.size());
        // Part of the try because a write error may come to light only here; either call may
        // throw.
        file.commit();
        FAIL() << "no error past the file size limit";
    } catch (const std::runtime_error& e) {
        // Checks only up to the colon, as the system's reason follows. The message must name the
        // target, not a temporary.
        EXPECT_NE(std::string(e.what()).find("cannot write \"" + target.string() + "\": "), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(read_bytes(target), "old");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"keep.txt"});
}
#endif

TEST_P(AtomicFileTest, ACommitOverAFolderFailsAndLeavesNothingBehind) {
    std::filesystem::create_directory(dir_ / "taken");
    {
        // Opening succeeds although the target is a folder; only the replacement in commit()
        // fails.
        AtomicFile file(dir_ / "taken");
        file.write("x", 1);
        // After a failed commit the destructor still has to remove the temporary, as the listing
        // below shows.
        EXPECT_THROW(file.commit(), std::runtime_error);
    }
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"taken"});
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "taken"));
}

TEST_P(AtomicFileTest, AMissingFolderIsRefusedAtOnce) {
    const auto target = dir_ / "missing" / "x.tif";
    try {
        // The constructor itself must throw, before any data is written.
        AtomicFile file(target);
        FAIL() << "no error for a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write \"" + target.string() + "\": No such file or directory");
    }
}

TEST_P(AtomicFileTest, TextFilesWithTheLongestNamesAreWritten) {
    for (const std::string& name : {kName254, kName255}) {
        // Goes through the text helper, which must cope with the same name lengths as AtomicFile
        // used directly.
        write_file_atomically(dir_ / name, "ppi:700.0\n");
        EXPECT_EQ(read_text_file(dir_ / name), "ppi:700.0\n");
        std::filesystem::remove(dir_ / name);
    }
    EXPECT_TRUE(names_in(dir_.path()).empty());
}

// Runs every TEST_P above twice; the suffix in the test's name tells which way failed.
INSTANTIATE_TEST_SUITE_P(BothWays, AtomicFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Anonymous" : "Named"; });

#ifdef __linux__
// Not parameterized: it runs with the setting in force, which is why the fixture must restore it.
// A named temporary would stay behind here, since nobody is left to remove it.
TEST(AtomicFile, AKilledWriterLeavesThePreviousFileAndNoOtherName) {
    TempFolder dir;
    const auto target = dir / "pattern.tif";
    write_bytes(target, "previous pattern");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGKILL cannot be caught, so neither this object's destructor nor any exit handler runs
        // in the child.
        AtomicFile file(target);
        const std::string chunk(1 << 20, 'p');
        // Four chunks of 1 MiB, so the child dies with 4 MiB written and nothing committed.
        for (int i = 0; i < 4; ++i) file.write(chunk.data(), chunk.size());
        ::raise(SIGKILL);  // killed part way, as by the user or the system
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Makes sure the child died by the signal; an ordinary exit would mean the kill was never
    // tested.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_bytes(target), "previous pattern");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"pattern.tif"});
}
#endif

TEST(CheckCanWrite, RefusesWhatCouldNotBeWrittenAndLeavesNothing) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "folder");
    write_bytes(dir / "file", "");
    struct Case {
        std::filesystem::path target;
        std::string reason;  // "" when the target can be written
    };
    const Case cases[] = {
        {dir / "out.tif", ""},
        {dir / kName255, ""},
        {dir / "file", ""},  // an existing file is replaced
        {dir / kName256, "File name too long"},
        {dir / "folder", "it is a folder"},
        {dir / "missing" / "out.tif", "the folder \"" + (dir / "missing").string() + "\" does not exist"},
        {dir / "file" / "out.tif", "\"" + (dir / "file").string() + "\" is not a folder"},
    };
    for (const Case& c : cases) {
        // Accepted targets must merely not throw; the final listing shows that the check did not
        // create them.
        if (c.reason.empty()) {
            EXPECT_NO_THROW(check_can_write(c.target)) << c.target;
            continue;
        }
        try {
            check_can_write(c.target);
            ADD_FAILURE() << "no error for " << c.target;
        } catch (const std::runtime_error& e) {
            // Compares the whole message, so each reason in the table must match to the letter.
            EXPECT_EQ(std::string(e.what()), "cannot write \"" + c.target.string() + "\": " + c.reason);
        }
    }
    // Only the two entries made at the start remain, though "out.tif" and the 255-byte name were
    // both accepted.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"file", "folder"}));
}

}  // namespace
}  // namespace lenvra
