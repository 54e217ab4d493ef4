#include "files/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <climits>
#include <unistd.h>
#endif

#include "files/quoted_text.h"
#include "files/utf8_path.h"

namespace lenvra {

namespace {

std::atomic<bool> anonymous_allowed{true};

long process_id() {
#ifdef _WIN32
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// A short name of fixed length, "lenvra-" and 12 hex digits and ".tmp", that
// is unlikely to be taken; the callers retry when it is.
std::string temporary_name() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x = static_cast<std::uint64_t>(process_id()) << 32 ^ counter++ ^
                      static_cast<std::uint64_t>(
                          std::chrono::steady_clock::now().time_since_epoch().count());
    // splitmix64: spreads nearby inputs over the whole range.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    static const char hex[] = "0123456789abcdef";
    std::string name = "lenvra-";
    for (int k = 0; k < 12; ++k) name += hex[(x >> (4 * k)) & 0xF];
    return name + ".tmp";
}

constexpr int kNameAttempts = 100;

std::string system_reason(int error) { return std::generic_category().message(error); }

#ifndef _WIN32
int open_folder(const std::filesystem::path& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Flushes a folder's entries to disk. Some file systems cannot flush a
// folder at all (EINVAL); the file itself has been flushed by then.
void sync_folder(const std::filesystem::path& folder) {
    const int dir = open_folder(folder);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}
#endif

}  // namespace

bool allow_anonymous_temporaries(bool allow) { return anonymous_allowed.exchange(allow); }

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    folder_ = target_.parent_path();
    if (folder_.empty()) folder_ = ".";
#if defined(__linux__) && defined(O_TMPFILE)
    if (anonymous_allowed) {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            // Linking it later goes through /proc; without /proc (some
            // containers) the file could not be given a name.
            const std::string link = "/proc/self/fd/" + std::to_string(fd_);
            if (::access(link.c_str(), F_OK) == 0) return;
            ::close(fd_);
            fd_ = -1;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            // The folder is missing or takes no file: a named temporary fails
            // the same way, with the same reason.
            fail(system_reason(errno));
        }
    }
#endif
    open_named();
}

void AtomicFile::open_named() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path candidate = folder_ / temporary_name();
#ifdef _WIN32
        fd_ = ::_wopen(candidate.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
#else
        fd_ = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
#endif
        if (fd_ >= 0) {
            temporary_ = candidate;
            return;
        }
        if (errno != EEXIST) fail(system_reason(errno));
    }
    fail("no free temporary name in the folder");
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
#ifdef _WIN32
        ::_close(fd_);
#else
        ::close(fd_);
#endif
    }
    if (!committed_) remove_temporary();
}

void AtomicFile::remove_temporary() noexcept {
    if (temporary_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    temporary_.clear();
}

void AtomicFile::fail(const std::string& reason) const {
    throw cannot_write(target_, reason);
}

void AtomicFile::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
#ifdef _WIN32
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        const int written = ::_write(fd_, bytes, chunk);
#else
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0 && errno == EINTR) continue;
#endif
        if (written < 0) fail(system_reason(errno));
        if (written == 0) fail("the file system took no more data");
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void AtomicFile::start_writeback() noexcept {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void AtomicFile::commit() {
    if (committed_ || fd_ < 0) fail("the file has already been committed");
#ifdef _WIN32
    if (::_commit(fd_) != 0) fail(system_reason(errno));
    ::_close(fd_);
    fd_ = -1;
    // MoveFileEx with MOVEFILE_REPLACE_EXISTING underneath.
    std::error_code ec;
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        remove_temporary();
        fail(ec.message());
    }
#else
    if (::fsync(fd_) != 0) fail(system_reason(errno));
    if (temporary_.empty()) {
        // Give the anonymous file a name of its own first: linkat cannot
        // replace an existing file, rename can.
        const std::string link = "/proc/self/fd/" + std::to_string(fd_);
        int error = EEXIST;
        for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
            const std::filesystem::path candidate = folder_ / temporary_name();
            if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary_ = candidate;
                error = 0;
            } else {
                error = errno;
            }
        }
        if (error != 0) fail(system_reason(error));
    }
    ::close(fd_);
    fd_ = -1;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        remove_temporary();
        fail(system_reason(error));
    }
    temporary_.clear();
    sync_folder(folder_);
#endif
    committed_ = true;
}

void check_can_write(const std::filesystem::path& target) {
    auto fail = [&](const std::string& reason) {
        throw cannot_write(target, reason);
    };
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) fail("it is a folder");
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::exists(folder, ec)) fail("the folder " + quote_path(folder) + " does not exist");
    if (!std::filesystem::is_directory(folder, ec)) fail(quote_path(folder) + " is not a folder");
#ifdef _WIN32
    if (target.filename().native().size() > 255) fail(system_reason(ENAMETOOLONG));
#else
    const long name_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (name_max > 0 && target.filename().native().size() > static_cast<std::size_t>(name_max))
        fail(system_reason(ENAMETOOLONG));
#endif
    // Whether the folder takes a new file, tried for real: permissions,
    // read-only file systems and quotas all answer here.
    AtomicFile probe(target);
}

}  // namespace lenvra
