// Small text-file helpers used by the logs, the bad-rows files and the
// template session dump. Each call opens and closes the file.
#pragma once

#include <filesystem>
#include <string>

namespace quarlen {

// Writes the whole text to the open descriptor; 0, or the errno of the
// write that failed.
int WriteAll(int fd, const std::string& text);

// The text with every "\r\n" made "\n".
std::string WithLineFeeds(const std::string& text);

// "[yyyy-mm-dd hh:mm:ss:zzz] " + text + "\n" (local time): one line of a log.
// Log files are read with Linux tools, so every line end, also those inside
// a message of several lines, is a line feed alone.
std::string LogLineText(const std::string& text);

// Appends LogLineText(text), creating the file when missing (mode 0600); a
// symbolic link in the file's place is refused, not followed. An empty file
// name writes nothing. Throws when the file cannot be written.
void AppendLogLine(const std::filesystem::path& file, const std::string& text);

// Appends text + "\r\n", creating the file when missing; nothing for an empty name.
void AppendLine(const std::filesystem::path& file, const std::string& text);

// Replaces the file's content by text + "\r\n".
void WriteTextFile(const std::filesystem::path& file, const std::string& text);

// The whole content; throws when the file cannot be read.
std::string ReadTextFile(const std::filesystem::path& file);

// Tries WriteTextFile(file, "") and returns the failure message, or "" on success.
std::string CheckFileWritable(const std::filesystem::path& file);

// Opens the file for appending as AppendLogLine does (creating it when
// missing, keeping what it holds) and returns the failure message, or "" on
// success.
std::string CheckFileAppendable(const std::filesystem::path& file);

}  // namespace quarlen
