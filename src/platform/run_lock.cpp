#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/folders.h"

namespace quarlen {

namespace fs = std::filesystem;

namespace {

// How long a run that finds the lock held waits for the holder's id to
// appear in the file: the holder writes it right after taking the lock.
constexpr int kHolderIdTries = 50;
constexpr auto kHolderIdPause = std::chrono::milliseconds(10);

// The session's full path with links resolved, so that two ways of naming
// one file meet at one lock.
fs::path CanonicalSession(const fs::path& sessionFile) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(sessionFile), ec);
    return ec ? fs::absolute(sessionFile) : canonical;
}

// FNV-1a: the same number for the same path in every build of the program.
std::uint64_t PathHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string HashText(const std::string& text) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(PathHash(text)));
    return hex;
}

fs::path FallbackFile(const TRunLockKey& key, const fs::path& session) {
    return RunLockFolder() / (HashText(session.string()) + key.FileName());
}

int OpenLockFile(const fs::path& file) {
    return ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool FolderRefusesFiles(int error) {
    return error == EACCES || error == EROFS || error == EPERM;
}

[[noreturn]] void RaiseOpenFailure(const fs::path& file, int error) {
    throw std::runtime_error("Cannot open the run lock file \"" + file.string() +
                             "\": " + std::strerror(error));
}

// The id the holder wrote; 0 while it has written none.
pid_t ReadHolder(int fd) {
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    return static_cast<pid_t>(std::strtol(text, nullptr, 10));
}

void WriteHolder(int fd) {
    const std::string text = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

std::string TRunLockKey::FileName() const {
    std::string name = "." + SessionFile.filename().string();
    if (!Partition.empty()) name += "." + Partition;
    return name + ".lock";
}

fs::path RunLockFolder() {
    fs::path folder = UserDataFolder() / "run";
    ForceFolder(folder);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

std::unique_ptr<TRunLock> TRunLock::TryTake(const TRunLockKey& key, pid_t* holder) {
    fs::path session = CanonicalSession(key.SessionFile);
    fs::path file = session.parent_path() / key.FileName();
    int fd = OpenLockFile(file);
    if (fd < 0 && FolderRefusesFiles(errno)) {
        file = FallbackFile(key, session);
        fd = OpenLockFile(file);
    }
    if (fd < 0) RaiseOpenFailure(file, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        WriteHolder(fd);
        return std::unique_ptr<TRunLock>(new TRunLock(fd, file));
    }
    const int error = errno;
    *holder = 0;
    for (int i = 0; i < kHolderIdTries && error == EWOULDBLOCK && *holder == 0; ++i) {
        *holder = ReadHolder(fd);
        if (*holder == 0) std::this_thread::sleep_for(kHolderIdPause);
    }
    ::close(fd);
    if (error != EWOULDBLOCK)
        throw std::runtime_error("Cannot lock \"" + file.string() + "\": " + std::strerror(error));
    return nullptr;
}

TRunLock::~TRunLock() { ::close(fd_); }

}  // namespace quarlen
