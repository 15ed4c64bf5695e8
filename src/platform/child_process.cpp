/*
 * Starts other programs through posix_spawnp, either waiting for one while feeding its standard
 * input and collecting both outputs, or leaving one to run on its own in a new session. RunProgram
 * creates three close-on-exec pipes, maps their child ends onto descriptors 0, 1 and 2, spawns,
 * closes those ends in the parent and then lets Exchange pump data until all its pipe ends are
 * closed, before WaitFor reaps the child. ProgramInstalled searches the folders of PATH for an
 * executable file without starting anything.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quarlen {

namespace {

// Owns both ends of one pipe; an end set to -1 counts as closed, which lets Exchange tell open
// ends from closed ones and makes closing twice harmless.
class TPipe {
public:
    TPipe() {
        // Both ends are close-on-exec so that no other spawned child inherits them; the copies
        // that dup2 places on 0, 1 and 2 in the child do not carry the flag, so only those survive
        // the exec.
        if (::pipe2(fd_, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
    }
    ~TPipe() {
        CloseRead();
        CloseWrite();
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;
    int Read() const { return fd_[0]; }
    int Write() const { return fd_[1]; }
    void CloseRead() { Close(fd_[0]); }
    void CloseWrite() { Close(fd_[1]); }

private:
    static void Close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int fd_[2] = {-1, -1};
};

// The pointers point into the strings of argv, so the array is usable only while argv lives
// unchanged; the trailing null ends the list as exec expects.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    if (argv.empty()) throw std::invalid_argument("No program to run");
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

pid_t Spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t& actions,
            const posix_spawnattr_t* attributes) {
    std::vector<char*> args = ArgvOf(argv);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], &actions, attributes, args.data(), environ);
    // posix_spawnp returns its error number instead of setting errno, hence strerror(rc).
    if (rc != 0) throw std::runtime_error("Cannot start " + argv[0] + ": " + std::strerror(rc));
    return pid;
}

// Feeds the input and drains both outputs together, so that a program that
// writes much before reading all its input never blocks either side.
void Exchange(TPipe& in, TPipe& out, TPipe& err, const std::string& input, TProgramResult& result) {
    size_t written = 0;
    if (input.empty()) in.CloseWrite();
    // A blocking write of more than the pipe holds would wait for a reader
    // that itself waits for us to read its output.
    if (in.Write() >= 0) ::fcntl(in.Write(), F_SETFL, ::fcntl(in.Write(), F_GETFL) | O_NONBLOCK);
    bool outOpen = true, errOpen = true;
    // Runs until both outputs have reached end of file and the input end is closed; poll ignores
    // entries with a negative descriptor, so closed ends drop out of the set.
    while (outOpen || errOpen || in.Write() >= 0) {
        pollfd fds[3] = {
            {out.Read(), POLLIN, 0}, {err.Read(), POLLIN, 0}, {in.Write(), POLLOUT, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::strerror(errno));
        }
        char buffer[4096];
        auto drain = [&](pollfd& fd, TPipe& pipe, bool& open, std::string& into) {
            // POLLHUP and POLLERR also lead to a read, so a pipe whose writer has gone is read to
            // its end, gets 0 and is closed.
            if (!open || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) return;
            ssize_t n = ::read(pipe.Read(), buffer, sizeof buffer);
            if (n > 0) into.append(buffer, static_cast<size_t>(n));
            if (n == 0 || (n < 0 && errno != EINTR)) {
                open = false;
                pipe.CloseRead();
            }
        };
        drain(fds[0], out, outOpen, result.Output);
        drain(fds[1], err, errOpen, result.ErrorOutput);
        if (in.Write() >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // Writes may be partial: if 4096 of 10000 bytes go through, written becomes 4096 and
            // the next round sends from there.
            ssize_t n = ::write(in.Write(), input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            bool retry = n < 0 && (errno == EINTR || errno == EAGAIN);
            // EAGAIN and EINTR keep the end open for another round; any other failure, such as
            // EPIPE once the child has closed its input, drops the rest of the input by closing
            // our end.
            if ((n < 0 && !retry) || written == input.size()) in.CloseWrite();
        }
    }
}

// Gives -1 when the wait fails or the child ended by a signal rather than by exiting.
int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input) {
    TPipe in, out, err;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, in.Read(), 0);
    ::posix_spawn_file_actions_adddup2(&actions, out.Write(), 1);
    ::posix_spawn_file_actions_adddup2(&actions, err.Write(), 2);
    pid_t pid = 0;
    try {
        pid = Spawn(argv, actions, nullptr);
    } catch (...) {
        ::posix_spawn_file_actions_destroy(&actions);
        throw;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copies of the child's ends: while it holds the write ends of out
    // and err, reading them would not reach end of file.
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();
    // A program that exits before reading its input must not kill us with SIGPIPE.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    TProgramResult result;
    try {
        Exchange(in, out, err, input, result);
    } catch (...) {
        ::sigaction(SIGPIPE, &old, nullptr);
        WaitFor(pid);
        throw;
    }
    ::sigaction(SIGPIPE, &old, nullptr);
    result.ExitCode = WaitFor(pid);
    return result;
}

void StartDetached(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    try {
        pid = Spawn(argv, actions, &attributes);
    } catch (...) {
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
        throw;
    }
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    // The child is reaped when it ends, so that no zombie stays behind.
    std::thread([pid] { WaitFor(pid); }).detach();
}

bool ProgramInstalled(const std::string& name) {
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    // The <= lets a trailing colon yield one last empty entry: for PATH "/bin:" the folders tried
    // are /bin and then the current folder; an unset or empty PATH tries only the current folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        // An empty entry of PATH stands for the current folder.
        std::string folder = end > start ? folders.substr(start, end - start) : ".";
        if (::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace quarlen
