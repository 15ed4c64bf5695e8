#include "platform/text_file.h"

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
    std::ofstream out(file, std::ios::binary | mode);
    if (!out || !(out << text) || !out.flush())
        throw std::runtime_error("Cannot write file \"" + file.string() +
                                 "\": " + std::strerror(errno));
}

// The message of a failed write, or "" when it worked.
std::string WriteFailure(const std::filesystem::path& file, const std::string& text,
                         std::ios::openmode mode) {
    try {
        WriteFile(file, text, mode);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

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
    WriteFile(file, LogLineText(text), std::ios::app);
}

void AppendLine(const std::filesystem::path& file, const std::string& text) {
    if (file.empty()) return;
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
    return WriteFailure(file, "\r\n", std::ios::trunc);
}

std::string CheckFileAppendable(const std::filesystem::path& file) {
    return WriteFailure(file, "", std::ios::app);
}

}  // namespace quarlen
