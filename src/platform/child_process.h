// Running other programs: one that the caller waits for, with its input
// given and its output and error output collected, and one started detached
// that outlives the caller (a script run by hand from the task list).
#pragma once

#include <string>
#include <vector>

namespace quarlen {

struct TProgramResult {
    int ExitCode = -1;  // -1 when the program did not end normally
    std::string Output;
    std::string ErrorOutput;
};

// Runs argv[0] (looked up on PATH) with the given standard input and waits for
// it. Fails when the program cannot be started.
TProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input = {});

// True when a program of that name is an executable file in a folder of PATH
// (a name with a "/" is checked as it is).
bool ProgramInstalled(const std::string& name);

// Starts argv[0] in its own session with its standard streams on /dev/null
// and does not wait for it. Fails with the reason when it cannot be started.
void StartDetached(const std::vector<std::string>& argv);

}  // namespace quarlen
