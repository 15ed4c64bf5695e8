// Small helpers shared by the test programs: scratch folders, free ports,
// file contents and child processes (for peers started by a test).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quarlen::test {

// A fresh folder under the build tree's scratch area, removed on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
int FreeLoopbackPort();

// Waits until something accepts connections on 127.0.0.1:port; false on timeout.
bool WaitForPort(int port, int timeoutMs);

// A child process started with argv, stopped by its PID (SIGTERM, then SIGKILL)
// when the object goes away.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const std::filesystem::path& logFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    int Pid() const { return pid_; }
    bool Running() const;
    // SIGTERM, then SIGKILL after five seconds.
    void Stop();
    // SIGKILL at once: the process goes away as in a crash.
    void Kill();

private:
    int pid_ = -1;
};

// Runs a shell command, returns its exit status and fills output with stdout+stderr.
int RunCommand(const std::string& command, std::string* output = nullptr);

}  // namespace quarlen::test
