/*
 * Checks how folder paths are brought to one form, looked up by name, read from a paths file and
 * written back. The record handed to openpaths is both the list of names to look for and the
 * values to fall back on, and savepaths takes such a record to disk. Tests that touch the disk
 * work in a TempFolder of their own and compare whole records or raw bytes, so entry order and
 * line ends count too.
 */
#include "paths/paths.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paths/file_size_limit.h"
#include "paths/native_text.h"
#include "paths/temp_folder.h"

namespace lenvra {
namespace {

using testing::native_lines;
using testing::native_separators;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// Empty values make it visible which entries came from the file: a name without a line stays "",
// while a line with nothing after its "?" gives ".".
const PathsRecord no_folders_known = {{"job", ""}, {"out", ""}};

// A ".." stays because removing it together with the step before is only right when that step is
// no symbolic link: "a/../b" need not be "b".
TEST(NormalPath, DropsEmptyAndDotStepsAndKeepsDotDot) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a//b/./c/", "a/b/c"},
        {"../x/..", "../x/.."},
        {"a/../b", "a/../b"},
        {"", "."},
        {".", "."},
        {"./", "."},
        {"/", "/"},
        {"//", "/"},
        {"///a//", "/a"},
        {"/data/jobs/", "/data/jobs"},
        {"./a/./", "a"},
        {"a", "a"},
        {"..", ".."},
        {"/..", "/.."},
        {"a b/ c ", "a b/ c "},  // blanks inside a name are part of it
    };
    for (const auto& c : cases) EXPECT_EQ(normal_path(c.in), native_separators(c.out)) << '"' << c.in << '"';
}

#ifdef _WIN32
// Windows: both separators, a drive, a network share.
TEST(NormalPath, WindowsDrivesSharesAndBothSeparators) {
    // Expected texts are spelled with backslashes here and compared unconverted. "C:\a.txt" must
    // give "C:\" with its separator, because a bare "C:" means the current folder of that drive.
    const struct {
        const char* in;
        const char* normal;
        const char* folder;
    } cases[] = {
        {"C:/data//jobs/./a.txt", "C:\\data\\jobs\\a.txt", "C:\\data\\jobs"},
        {"C:\\data\\jobs\\", "C:\\data\\jobs", "C:\\data"},
        {"C:\\a.txt", "C:\\a.txt", "C:\\"},
        {"C:", "C:", "C:"},
        {"c:rel/a.txt", "c:rel\\a.txt", "c:rel"},
        {"\\\\server\\share\\jobs\\a.txt", "\\\\server\\share\\jobs\\a.txt",
         "\\\\server\\share\\jobs"},
        {"//server/share/", "\\\\server\\share", "\\\\server"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normal_path(c.in), c.normal) << '"' << c.in << '"';
        EXPECT_EQ(folder_of(c.in), c.folder) << '"' << c.in << '"';
    }
}
#endif

// The normal form comes first: "/data/jobs/" becomes "/data/jobs" and then "/data". A single
// relative step leaves ".", and the root stays the root.
TEST(FolderOf, DropsTheLastStepOfTheNormalForm) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/data/jobs/a.txt", "/data/jobs"},
        {"/data/jobs/", "/data"},
        {"a.txt", "."},
        {"", "."},
        {".", "."},
        {"/a.txt", "/"},
        {"/", "/"},
        {"a//b/./c.txt", "a/b"},
        {"x/..", "x"},
        {"..", "."},
        {"../a.txt", ".."},
    };
    for (const auto& c : cases) EXPECT_EQ(folder_of(c.in), native_separators(c.out)) << '"' << c.in << '"';
}

TEST(PathsRecordEntries, LookUpAndSetByName) {
    PathsRecord paths = {{"job", "/j"}, {"out", ""}};
    EXPECT_EQ(path_value(paths, "job"), "/j");
    EXPECT_EQ(path_value(paths, "out"), "");
    EXPECT_EQ(path_value(paths, "seq"), "");

    set_path(paths, "out", "/o");    // replaced where it stands
    set_path(paths, "seq", "/s");    // a new name goes last
    const PathsRecord want = {{"job", "/j"}, {"out", "/o"}, {"seq", "/s"}};
    EXPECT_EQ(paths, want);
}

// A line is cut at its "?", both sides lose their blanks, and the value gets its normal form: "
// \tjob \t?/data/jobs" sets job to "/data/jobs". A second "?" ends the value, so "/data/what?now"
// gives "/data/what", and of two lines for one name the later wins. The expected values hold as
// long as no plain file exists at these paths, since openpaths would then answer with its folder.
TEST(OpenPaths, FileLinesTable) {
    const struct {
        const char* bytes;
        const char* job;
        const char* out;
    } cases[] = {
        {"job?\nout?\n", ".", "."},
        {"job? /data/jobs/ \n", "/data/jobs", ""},
        {"job?\t/data/jobs\t\n", "/data/jobs", ""},
        {" \tjob \t?/data/jobs\n", "/data/jobs", ""},
        {"out?/data/what?now\n", "", "/data/what"},
        {"out?/data/one\nout?/data/two\n", "", "/data/two"},
        {"job?a//b/./c/\n", "a/b/c", ""},
        {"job?/x/../y\n", "/x/../y", ""},
        {"job?/data/jobs", "/data/jobs", ""},  // last line without line end
        {"job?/j\r\nout?/o\r\n", "/j", "/o"},
        {"job?/j\rout?/o\r", "/j", "/o"},
        {"job?/j\rout?/o", "/j", "/o"},
        {"job?/j\n\r\n\rout?/o\n", "/j", "/o"},  // blank lines of every kind
        {"a note\n\njob?/j\n", "/j", ""},           // lines without "?" name nothing
        {"last?/data/x\n", "", ""},
        {"Job?/j\nOUT?/o\n", "", ""},  // names match exactly, case included
        {"?/j\n", "", ""},
        {"", "", ""},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        write_bytes(tmp / "paths.txt", c.bytes);
        const PathsRecord got = openpaths(no_folders_known, tmp / "paths.txt");
        const PathsRecord want = {{"job", native_separators(c.job)}, {"out", native_separators(c.out)}};
        EXPECT_EQ(got, want) << '"' << c.bytes << '"';
    }
}

TEST(OpenPaths, MissingFileOrFolderInItsPlaceGivesTheDefaults) {
    TempFolder tmp;
    EXPECT_EQ(openpaths(no_folders_known, tmp / "Lenvra_paths.txt"), no_folders_known);

    std::filesystem::create_directory(tmp / "Lenvra_paths.txt");
    const PathsRecord defaults = {{"job", "/data/jobs"}, {"out", ""}};
    EXPECT_EQ(openpaths(defaults, tmp / "Lenvra_paths.txt"), defaults);
}

TEST(OpenPaths, ADeviceOrAnOversizedFileInItsPlaceIsRefused) {
    TempFolder tmp;
    std::vector<std::string> names = {"big.txt"};
#ifndef _WIN32
    // /dev/zero has no end, so a reader that waits for one would not return; the link shows that
    // the refusal goes by what the name leads to.
    std::filesystem::create_symlink("/dev/zero", tmp / "zero.txt");
    names.push_back("zero.txt");
#endif
    // The first line is a valid entry; only the size, 15 + 1048576 bytes, gives a reason to refuse
    // the file.
    write_bytes(tmp / "big.txt", "job?/data/jobs\n" + std::string(1 << 20, '\n'));
    for (const std::string& name : names) {
        EXPECT_THROW(openpaths(no_folders_known, tmp / name), std::runtime_error) << name;
    }
}

TEST(OpenPaths, ResultFollowsTheCallersNamesAndOrder) {
    TempFolder tmp;
    write_bytes(tmp / "paths.txt", "job?/j\nlast?/l\nout?/o\n");
    // "extra" has no line in the file, so its text comes back unnormalized, and "last" was not
    // asked for, so its line is dropped.
    const PathsRecord asked = {{"out", "default-out"}, {"extra", "some//odd/"}, {"job", ""}};
    const PathsRecord want = {{"out", native_separators("/o")}, {"extra", "some//odd/"},
                              {"job", native_separators("/j")}};
    EXPECT_EQ(openpaths(asked, tmp / "paths.txt"), want);
}

TEST(OpenPaths, APathNamingAnExistingFileGivesItsFolder) {
    TempFolder tmp;
    std::filesystem::create_directory(tmp / "jobs");
    write_bytes(tmp / "jobs" / "a.txt", "ppi:700\n");
    // The program's normal form of a path under the temporary folder.
    const auto normal = [&](const std::string& name = "") { return native_separators(tmp.text(name)); };

    const std::string file = tmp.text("jobs/a.txt");
    write_bytes(tmp / "paths.txt", "job?" + file + "\n" + "out?" + tmp.text("jobs/gone.txt") + "\n");
    EXPECT_EQ(openpaths(no_folders_known, tmp / "paths.txt"),
              (PathsRecord{{"job", normal("jobs")}, {"out", normal("jobs/gone.txt")}}));

#ifndef _WIN32
    // A link to a file counts as the file; the folder is the link's own.
    // (Windows lets only privileged users make links.)
    std::filesystem::create_symlink(tmp / "jobs" / "a.txt", tmp / "link.txt");
    write_bytes(tmp / "paths.txt", "job?" + tmp.text("link.txt") + "\nout?" + tmp.text("jobs") + "\n");
    EXPECT_EQ(openpaths(no_folders_known, tmp / "paths.txt"),
              (PathsRecord{{"job", tmp.text()}, {"out", tmp.text("jobs")}}));
#endif

    // Defaults follow the same rule when the file does not name them; a
    // default that names no file stays as given.
    std::filesystem::remove(tmp / "paths.txt");
    const PathsRecord defaults = {{"job", file}, {"out", tmp.text("jobs/gone.txt")}};
    EXPECT_EQ(openpaths(defaults, tmp / "paths.txt"),
              (PathsRecord{{"job", normal("jobs")}, {"out", tmp.text("jobs/gone.txt")}}));
}

TEST(OpenPaths, Latin1FileReadsItsNonAsciiFolder) {
    TempFolder tmp;
    // The literal is split because a hex escape takes in all hex digits that follow: "\xBCfung"
    // would read the "f" as part of it.
    const std::string utf8_folder = tmp.text() + "/Pr\xC3\xBC" "fung";
    // A path built from char8_t text is taken as UTF-8 on each platform; from a plain string
    // Windows would use its code page.
    std::filesystem::create_directory(std::u8string(utf8_folder.begin(), utf8_folder.end()));
    const std::string utf8_file = utf8_folder + "/a.txt";
    // This file has to exist: the job line is cut to its folder only if the converted name is
    // found on disk.
    write_bytes(std::u8string(utf8_file.begin(), utf8_file.end()), "x");

    // An older file written in a legacy code page: "ü" is the one byte FC.
    write_bytes(tmp / "paths.txt", "job?" + tmp.text() + "/Pr\xFC" "fung/a.txt\nout?" + tmp.text() +
                                       "/Pr\xFC" "fung\n");
    EXPECT_EQ(openpaths(no_folders_known, tmp / "paths.txt"),
              (PathsRecord{{"job", native_separators(utf8_folder)}, {"out", native_separators(utf8_folder)}}));
}

TEST(SavePaths, WritesOneLinePerEntryInTheRecordsOrder) {
    TempFolder tmp;
    // savepaths cuts a path to an existing file to its folder, so this file turns the saved job
    // into the temporary folder while missing.tif stays whole.
    write_bytes(tmp / "a.txt", "x");
    const struct {
        PathsRecord record;
        std::string bytes;
    } cases[] = {
        {no_folders_known, "job?\nout?\n"},
        {{{"job", "/data/jobs"}, {"out", "/data/prints"}}, "job?/data/jobs\nout?/data/prints\n"},
        {{{"out", "/data//prints/"}, {"job", "./jobs"}}, "out?/data/prints\njob?jobs\n"},
        {{{"job", tmp.text("a.txt")}, {"out", tmp.text("missing.tif")}},
         "job?" + tmp.text() + "\nout?" + tmp.text("missing.tif") + "\n"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        savepaths(c.record, tmp / "paths.txt");
        EXPECT_EQ(read_bytes(tmp / "paths.txt"), native_lines(native_separators(c.bytes)));
    }
}

TEST(PathsFile, FirstStartWritesEmptyFoldersThatReadBackAsCurrentFolder) {
    TempFolder tmp;
    const auto file = tmp / "Lenvra_paths.txt";

    // An empty value does not survive the round trip: "" is saved as "job?", read back as ".", and
    // then saved as "job?.". The file after the first start therefore differs from the one after
    // the second.
    PathsRecord paths = openpaths(no_folders_known, file);
    EXPECT_EQ(paths, no_folders_known);
    savepaths(paths, file);
    EXPECT_EQ(read_bytes(file), native_lines("job?\nout?\n"));

    paths = openpaths(no_folders_known, file);
    EXPECT_EQ(paths, (PathsRecord{{"job", "."}, {"out", "."}}));
    savepaths(paths, file);
    EXPECT_EQ(read_bytes(file), native_lines("job?.\nout?.\n"));
}

TEST(PathsFile, ReadingThenWritingKeepsOnlyTheCallersEntries) {
    TempFolder tmp;
    const auto file = tmp / "Lenvra_paths.txt";
    write_bytes(file, "last?/data/x\r\nout?/data/prints/\r\n\r\njob? /data/jobs \r\n");
    // openpaths runs as the argument and has finished reading before savepaths replaces the file.
    // The output order is that of no_folders_known, not of the file.
    savepaths(openpaths(no_folders_known, file), file);
    EXPECT_EQ(read_bytes(file), native_lines(native_separators("job?/data/jobs\nout?/data/prints\n")));
}

TEST(SavePaths, AFailedWriteThrowsAndKeepsThePreviousFile) {
    TempFolder tmp;
    const PathsRecord record = {{"job", "/a/rather/long/folder/name/for/jobs"}, {"out", "/prints"}};

    // The file's folder is missing: nothing is created.
    EXPECT_THROW(savepaths(record, tmp / "no-such-folder" / "paths.txt"), std::runtime_error);
    // The folder was empty before the call, so a count of 0 rules out both a created folder and a
    // leftover temporary file.
    EXPECT_EQ(testing::entries_in(tmp.path()), 0u);

    // A folder stands where the file should go.
    std::filesystem::create_directory(tmp / "taken");
    EXPECT_THROW(savepaths(record, tmp / "taken"), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "taken"));
    EXPECT_EQ(testing::entries_in(tmp.path()), 1u);

#ifdef LENVRA_CAN_LIMIT_FILE_SIZE
    // The disk fills part way through: the old file stays whole.
    const std::string old = "job?/old\nout?/old\n";
    // Written before the limit starts, since its 18 bytes would already exceed 8.
    write_bytes(tmp / "paths.txt", old);
    {
        // The new text needs 52 bytes, so writing it must fail after 8. The limit holds for the
        // whole process, hence the block that ends it before the checks below run.
        testing::FileSizeLimit limit(8);
        EXPECT_THROW(savepaths(record, tmp / "paths.txt"), std::runtime_error);
    }
    EXPECT_EQ(read_bytes(tmp / "paths.txt"), old);
    EXPECT_EQ(testing::entries_in(tmp.path()), 2u);  // "taken" and the old file, no leftovers
#endif
}

}  // namespace
}  // namespace lenvra
