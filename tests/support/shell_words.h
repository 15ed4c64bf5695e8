// Splits a command-line text into arguments the way /bin/sh does (quotes
// removed, escapes applied, nothing expanded inside double quotes that the
// text escaped), by letting the shell itself print them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace quarlen::test {

inline std::vector<std::string> ShellWords(const std::string& line) {
    std::string output;
    if (RunCommand("printf '%s\\0' " + line, &output) != 0)
        throw std::runtime_error("sh could not read: " + line);
    std::vector<std::string> words;
    for (std::size_t at = 0, end; (end = output.find('\0', at)) != std::string::npos; at = end + 1)
        words.push_back(output.substr(at, end - at));
    return words;
}

}  // namespace quarlen::test
