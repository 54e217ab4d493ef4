// Reading text files is bounded: only regular files are read, and only up to
// a size that no job file or paths file comes near.
#include "files/text_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "paths/temp_folder.h"

namespace lenvra {
namespace {

using testing::TempFolder;
using testing::write_bytes;

std::string error_of(const std::filesystem::path& path, std::size_t limit = kTextFileLimit) {
    try {
        read_text_file(path, limit);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(ReadTextFile, ReadsUpToTheBoundAndRefusesOneByteMore) {
    TempFolder dir;
    write_bytes(dir / "at.txt", std::string(kTextFileLimit, 'a'));
    EXPECT_EQ(read_text_file(dir / "at.txt").size(), kTextFileLimit);
    write_bytes(dir / "past.txt", std::string(kTextFileLimit + 1, 'a'));
    EXPECT_EQ(error_of(dir / "past.txt"), "cannot read \"" + (dir / "past.txt").string() + "\": it is larger than 1 MiB");
    // Any bound, and a file far past it is refused just the same.
    write_bytes(dir / "big.txt", std::string(10000, 'b'));
    EXPECT_EQ(error_of(dir / "big.txt", 100), "cannot read \"" + (dir / "big.txt").string() + "\": it is larger than 100 bytes");
}

#ifndef _WIN32  // FIFOs, /dev/zero and symbolic links to it are POSIX
TEST(ReadTextFile, RefusesWhatIsNoRegularFileWithoutReadingIt) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // opening it would wait for a writer
    std::filesystem::create_symlink("/dev/zero", dir / "zero.txt");  // would never end
    struct Case {
        std::filesystem::path path;
        std::string reason;
    };
    const Case cases[] = {
        {dir / "folder", "it is a folder"},
        {dir / "pipe", "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {dir / "zero.txt", "it is not a regular file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_of(c.path), "cannot read \"" + c.path.string() + "\": " + c.reason);
}
#endif

TEST(ReadTextFile, AMissingFileSaysSo) {
    TempFolder dir;
    EXPECT_EQ(error_of(dir / "none.txt"),
              "cannot open \"" + (dir / "none.txt").string() + "\" for reading: No such file or directory");
}

}  // namespace
}  // namespace lenvra
