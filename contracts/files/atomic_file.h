// Output files that appear whole or not at all.
//
// An AtomicFile is written in the target's folder under no name (Linux,
// O_TMPFILE, where the file system supports it) or under a short unique
// temporary name, and put in place of the target only by commit(): the data
// are flushed to disk, the file is renamed over the target, and the folder is
// flushed, so that a failure, a killed process or a power loss leaves either
// the previous file or the new one, never a partial or empty one. Without
// commit() the destructor discards the file. Temporary names are short and
// fixed in length, so any name the file system takes for the target works.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace lenvra {

class AtomicFile {
public:
    // Opens the temporary file for reading and writing. Throws
    // std::runtime_error ("cannot write "<target>": <reason>") when the
    // folder does not exist or takes no new file.
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    // The open file descriptor (a C runtime descriptor on Windows), for
    // writers that drive the file themselves. It stays owned by this object.
    int fd() const { return fd_; }
    // True when the temporary file has no name in the folder.
    bool anonymous() const { return temporary_.empty() && fd_ >= 0; }

    // Writes all `size` bytes at the current position; throws on failure.
    void write(const void* data, std::size_t size);

    // Asks the system to start writing what has been written so far to disk
    // without waiting for it, so that commit() finds less left to flush when
    // a large file is written piece by piece (Linux; elsewhere it does
    // nothing). Failures are left for commit() to find.
    void start_writeback() noexcept;

    // Flushes the file to disk and renames it over the target, then flushes
    // the folder. Throws std::runtime_error naming the target on failure; the
    // previous file, if any, is then left as it was and nothing is left behind.
    void commit();

    // Throws std::runtime_error("cannot write "<target>": <reason>").
    [[noreturn]] void fail(const std::string& reason) const;

private:
    void open_named();
    void remove_temporary() noexcept;

    std::filesystem::path target_;
    std::filesystem::path folder_;
    std::filesystem::path temporary_;  // empty while the file has no name
    int fd_ = -1;
    bool committed_ = false;
};

// Whether new AtomicFiles may write under no name where the system supports
// it (the default). Tests switch it off to run the named fallback. Returns
// the previous setting.
bool allow_anonymous_temporaries(bool allow);

// Checks, before any long work, that an AtomicFile could be committed to
// `target`: the target is no folder, its folder exists and takes a new file,
// and its name is within the file system's length limit. Throws
// std::runtime_error ("cannot write "<target>": <reason>") otherwise.
void check_can_write(const std::filesystem::path& target);

}  // namespace lenvra
