/*
 * Writes and reads text files in two ways: WriteFile goes through a binary stream to truncate or
 * append, and AppendPrivate goes through a raw descriptor, creating the file owner-only without
 * following a symbolic link. Both report failure by throwing, and FailureOf turns that throw into
 * a message for the Check functions, which run the same writes. WriteAll is the descriptor loop
 * that AppendPrivate relies on.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/date_time.h"

namespace quarlen {

namespace {

void WriteFile(const std::filesystem::path& file, const std::string& text,
               std::ios::openmode mode) {
    // Binary mode writes "\r\n" exactly as given, with no line-end translation.
    std::ofstream out(file, std::ios::binary | mode);
    if (!out || !(out << text) || !out.flush())
        throw std::runtime_error("Cannot write file \"" + file.string() +
                                 "\": " + std::strerror(errno));
}

// The message of a failed write, or "" when it worked.
template <class Write>
std::string FailureOf(Write write) {
    try {
        write();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

[[noreturn]] void RaiseAppendFailure(const std::filesystem::path& file, int error) {
    // With O_NOFOLLOW, open fails with ELOOP when the last path component is a symbolic link, so
    // that case gets its own message.
    throw std::runtime_error("Cannot write file \"" + file.string() + "\": " +
                             (error == ELOOP ? std::string("it is a symbolic link")
                                             : std::strerror(error)));
}

// Logs hold row data and server messages: a new one is readable by its
// owner only, and a symbolic link planted where it is to be written is
// refused rather than followed (O_NONBLOCK: a FIFO without a reader fails
// instead of hanging the run).
void AppendPrivate(const std::filesystem::path& file, const std::string& text) {
    int fd = ::open(file.c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) RaiseAppendFailure(file, errno);
    // The error is kept before close runs, since close may change errno, and the descriptor is
    // closed so it is not leaked by the throw.
    if (int error = WriteAll(fd, text)) {
        ::close(fd);
        RaiseAppendFailure(file, error);
    }
    // A failing close is reported too, since a delayed write error can surface there.
    if (::close(fd) != 0) RaiseAppendFailure(file, errno);
}

}  // namespace

int WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write cut short by a signal is retried; a partial write moves done on and writes the
        // rest.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::string WithLineFeeds(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') result += text[i];
    return result;
}

std::string LogLineText(const std::string& text) {
    return "[" + FormatLogTime(Now()) + "] " + WithLineFeeds(text) + "\n";
}

void AppendLogLine(const std::filesystem::path& file, const std::string& text) {
    if (file.empty()) return;
    AppendPrivate(file, LogLineText(text));
}

void AppendLine(const std::filesystem::path& file, const std::string& text) {
    if (file.empty()) return;
    // Unlike log lines, these lines end in "\r\n".
    WriteFile(file, text + "\r\n", std::ios::app);
}

void WriteTextFile(const std::filesystem::path& file, const std::string& text) {
    WriteFile(file, text + "\r\n", std::ios::trunc);
}

std::string ReadTextFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read file \"" + file.string() +
                                 "\": " + std::strerror(errno));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string CheckFileWritable(const std::filesystem::path& file) {
    // Truncates an existing file to a single line end, so its content is lost.
    return FailureOf([&] { WriteFile(file, "\r\n", std::ios::trunc); });
}

std::string CheckFileAppendable(const std::filesystem::path& file) {
    // Appending an empty text only creates or opens the file; existing content is kept.
    return FailureOf([&] { AppendPrivate(file, ""); });
}

}  // namespace quarlen
