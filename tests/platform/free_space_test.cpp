// The free space of a file system: exact on a small one the test mounts,
// told for any existing folder, not told for a missing one.
#include "platform/free_space.h"

#include <gtest/gtest.h>

#include <string>

#include "paths/small_file_system.h"
#include "paths/temp_folder.h"

namespace lenvra::platform {
namespace {

TEST(FreeSpace, IsWhatTheFileSystemCanStillTake) {
    lenvra::testing::SmallFileSystem disk(1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    EXPECT_EQ(free_space(disk.path()), std::uint64_t{1} << 20);
    lenvra::testing::write_bytes(disk.path() / "quarter", std::string(256 << 10, 'x'));
    EXPECT_EQ(free_space(disk.path()), std::uint64_t{768} << 10);
}

TEST(FreeSpace, IsToldForAFolderAndNotForOneThatDoesNotExist) {
    lenvra::testing::TempFolder dir;
    EXPECT_TRUE(free_space(dir.path()).has_value());
    EXPECT_EQ(free_space(dir / "missing"), std::nullopt);
}

}  // namespace
}  // namespace lenvra::platform
