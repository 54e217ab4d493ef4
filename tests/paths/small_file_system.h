// A file system of a few MB for a test: a tmpfs mounted on a fresh
// temporary folder, which only root can mount (on Linux). A test that needs
// one skips, with the reason, where it cannot be made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "paths/temp_folder.h"

#if defined(__linux__)
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace lenvra::testing {

class SmallFileSystem {
public:
    // `bytes` is rounded up to whole pages by the kernel.
    explicit SmallFileSystem(std::uint64_t bytes) {
#if defined(__linux__)
        if (::geteuid() != 0) {
            why_not_ = "only root can mount a file system for the test";
            return;
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_not_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
#else
        (void)bytes;
        why_not_ = "a file system for the test is mounted on Linux only";
#endif
    }
    ~SmallFileSystem() {
#if defined(__linux__)
        if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
#endif
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }  // when not mounted
    const std::filesystem::path& path() const { return folder_.path(); }
    std::string text(const std::string& name = "") const { return folder_.text(name); }

private:
    TempFolder folder_;  // removed after the unmount
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace lenvra::testing
