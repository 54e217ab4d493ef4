// Makes writes to files fail past a few bytes for as long as it lives, so a
// test can make a write fail part way even when it runs as root (for whom
// read-only folders are no obstacle).
//
// POSIX only (a process's file size limit); LENVRA_CAN_LIMIT_FILE_SIZE says
// whether it is there, so the tests that need it leave that part out on
// Windows.
#pragma once

#ifndef _WIN32
#define LENVRA_CAN_LIMIT_FILE_SIZE 1

#include <csignal>

#include <sys/resource.h>

namespace lenvra::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // write() then fails with EFBIG
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

}  // namespace lenvra::testing

#endif  // _WIN32
