// One run of a session at a time. A run holds an exclusive flock on a lock
// file for its whole life; a second run of the same session finds it held
// and ends at once. The kernel drops the lock with the process, so a run
// that is killed leaves no stale lock behind (the file itself stays, empty
// of meaning until the next run locks it again).
//
// The lock file lies beside the session file (".emp.uld.lock"); when that
// folder cannot take a file, in the user's run folder
// (<config root>/Quarlen/run/, named after the session's full path). The key
// holds a partition so that runs of different parts of one session can lock
// separately ("" locks the whole session).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace quarlen {

struct TRunLockKey {
    std::filesystem::path SessionFile;
    std::string Partition;  // "" for the whole session

    // ".emp.uld.lock", or ".emp.uld.<partition>.lock".
    std::string FileName() const;
};

// <config root>/Quarlen/run/, created (mode 0700) when missing.
std::filesystem::path RunLockFolder();

class TRunLock {
public:
    // The lock of the key, taken; null when another process holds it, with
    // *holder set to that process's id (0 when it cannot be told). Fails
    // (std::runtime_error) when no lock file can be opened.
    static std::unique_ptr<TRunLock> TryTake(const TRunLockKey& key, pid_t* holder);

    ~TRunLock();
    TRunLock(const TRunLock&) = delete;
    TRunLock& operator=(const TRunLock&) = delete;

    const std::filesystem::path& File() const { return file_; }

private:
    TRunLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}

    int fd_;
    std::filesystem::path file_;
};

}  // namespace quarlen
