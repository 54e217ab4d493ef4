#include "paths/paths.h"

#include <string>

#include <gtest/gtest.h>

#include "paths/file_size_limit.h"
#include "paths/temp_folder.h"

namespace lenvra {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

const PathsRecord no_folders_known = {{"job", ""}, {"out", ""}};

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
    for (const auto& c : cases) EXPECT_EQ(normal_path(c.in), c.out) << '"' << c.in << '"';
}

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
    for (const auto& c : cases) EXPECT_EQ(folder_of(c.in), c.out) << '"' << c.in << '"';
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
        const PathsRecord want = {{"job", c.job}, {"out", c.out}};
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
    std::filesystem::create_symlink("/dev/zero", tmp / "zero.txt");
    write_bytes(tmp / "big.txt", "job?/data/jobs\n" + std::string(1 << 20, '\n'));
    for (const char* name : {"zero.txt", "big.txt"}) {
        EXPECT_THROW(openpaths(no_folders_known, tmp / name), std::runtime_error) << name;
    }
}

TEST(OpenPaths, ResultFollowsTheCallersNamesAndOrder) {
    TempFolder tmp;
    write_bytes(tmp / "paths.txt", "job?/j\nlast?/l\nout?/o\n");
    const PathsRecord asked = {{"out", "default-out"}, {"extra", "some//odd/"}, {"job", ""}};
    const PathsRecord want = {{"out", "/o"}, {"extra", "some//odd/"}, {"job", "/j"}};
    EXPECT_EQ(openpaths(asked, tmp / "paths.txt"), want);
}

TEST(OpenPaths, APathNamingAnExistingFileGivesItsFolder) {
    TempFolder tmp;
    std::filesystem::create_directory(tmp / "jobs");
    write_bytes(tmp / "jobs" / "a.txt", "ppi:700\n");
    std::filesystem::create_symlink(tmp / "jobs" / "a.txt", tmp / "link.txt");

    const std::string file = tmp.text("jobs/a.txt");
    write_bytes(tmp / "paths.txt", "job?" + file + "\n" + "out?" + tmp.text("jobs/gone.txt") + "\n");
    EXPECT_EQ(openpaths(no_folders_known, tmp / "paths.txt"),
              (PathsRecord{{"job", tmp.text("jobs")}, {"out", tmp.text("jobs/gone.txt")}}));

    // A link to a file counts as the file; the folder is the link's own.
    write_bytes(tmp / "paths.txt", "job?" + tmp.text("link.txt") + "\nout?" + tmp.text("jobs") + "\n");
    EXPECT_EQ(openpaths(no_folders_known, tmp / "paths.txt"),
              (PathsRecord{{"job", tmp.text()}, {"out", tmp.text("jobs")}}));

    // Defaults follow the same rule when the file does not name them.
    std::filesystem::remove(tmp / "paths.txt");
    const PathsRecord defaults = {{"job", file}, {"out", tmp.text("jobs/gone.txt")}};
    EXPECT_EQ(openpaths(defaults, tmp / "paths.txt"),
              (PathsRecord{{"job", tmp.text("jobs")}, {"out", tmp.text("jobs/gone.txt")}}));
}

TEST(OpenPaths, Latin1FileReadsItsNonAsciiFolder) {
    TempFolder tmp;
    const std::string utf8_folder = tmp.text() + "/Pr\xC3\xBC" "fung";
    std::filesystem::create_directory(std::u8string(utf8_folder.begin(), utf8_folder.end()));
    const std::string utf8_file = utf8_folder + "/a.txt";
    write_bytes(std::u8string(utf8_file.begin(), utf8_file.end()), "x");

    // An older file written in a legacy code page: "ü" is the one byte FC.
    write_bytes(tmp / "paths.txt", "job?" + tmp.text() + "/Pr\xFC" "fung/a.txt\nout?" + tmp.text() +
                                       "/Pr\xFC" "fung\n");
    EXPECT_EQ(openpaths(no_folders_known, tmp / "paths.txt"),
              (PathsRecord{{"job", utf8_folder}, {"out", utf8_folder}}));
}

TEST(SavePaths, WritesOneLinePerEntryInTheRecordsOrder) {
    TempFolder tmp;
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
        EXPECT_EQ(read_bytes(tmp / "paths.txt"), c.bytes);
    }
}

TEST(PathsFile, FirstStartWritesEmptyFoldersThatReadBackAsCurrentFolder) {
    TempFolder tmp;
    const auto file = tmp / "Lenvra_paths.txt";

    PathsRecord paths = openpaths(no_folders_known, file);
    EXPECT_EQ(paths, no_folders_known);
    savepaths(paths, file);
    EXPECT_EQ(read_bytes(file), "job?\nout?\n");

    paths = openpaths(no_folders_known, file);
    EXPECT_EQ(paths, (PathsRecord{{"job", "."}, {"out", "."}}));
    savepaths(paths, file);
    EXPECT_EQ(read_bytes(file), "job?.\nout?.\n");
}

TEST(PathsFile, ReadingThenWritingKeepsOnlyTheCallersEntries) {
    TempFolder tmp;
    const auto file = tmp / "Lenvra_paths.txt";
    write_bytes(file, "last?/data/x\r\nout?/data/prints/\r\n\r\njob? /data/jobs \r\n");
    savepaths(openpaths(no_folders_known, file), file);
    EXPECT_EQ(read_bytes(file), "job?/data/jobs\nout?/data/prints\n");
}

TEST(SavePaths, AFailedWriteThrowsAndKeepsThePreviousFile) {
    TempFolder tmp;
    const PathsRecord record = {{"job", "/a/rather/long/folder/name/for/jobs"}, {"out", "/prints"}};

    // The file's folder is missing: nothing is created.
    EXPECT_THROW(savepaths(record, tmp / "no-such-folder" / "paths.txt"), std::runtime_error);
    EXPECT_EQ(testing::entries_in(tmp.path()), 0u);

    // A folder stands where the file should go.
    std::filesystem::create_directory(tmp / "taken");
    EXPECT_THROW(savepaths(record, tmp / "taken"), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "taken"));
    EXPECT_EQ(testing::entries_in(tmp.path()), 1u);

    // The disk fills part way through: the old file stays whole.
    const std::string old = "job?/old\nout?/old\n";
    write_bytes(tmp / "paths.txt", old);
    {
        testing::FileSizeLimit limit(8);
        EXPECT_THROW(savepaths(record, tmp / "paths.txt"), std::runtime_error);
    }
    EXPECT_EQ(read_bytes(tmp / "paths.txt"), old);
    EXPECT_EQ(testing::entries_in(tmp.path()), 2u);  // "taken" and the old file, no leftovers
}

}  // namespace
}  // namespace lenvra
