// What the command line accepts, told once: the parameter table behind
// --help (and the man page written from it), the check that refuses a
// misspelt name, the passwords that come from outside the command line,
// and the wiping of passwords from the process's argument memory.
#pragma once

#include <string>
#include <vector>

#include "session/logon_option.h"

namespace quarlen {

// "quarlen " + the version of the build.
std::string VersionText();
// The text of --help: usage, every parameter, session kinds, exit codes,
// an example, where files go. The man page quarlen.1 is made from it.
std::string UsageText();

// The man page quarlen.1 (roff), written from UsageText: its "Usage:" lines
// are the synopsis, each unindented line ending with ":" heads a section.
std::string ManPageText();

// The known name nearest to `name` (edit distance, without regard to case),
// or "" when none is near enough to be a likely misspelling.
std::string NearestName(const std::string& name, const std::vector<std::string>& names);
// "unknown parameter 'sesion' (did you mean 'session'?)" for the first
// argument whose name is not a parameter; "" when all are known.
std::string UnknownParameterMessage(const TParamList& arguments);

// Adds oracle_password= and mongo_password= from oracle_password_file= /
// mongo_password_file= or from QUARLEN_ORACLE_PASSWORD /
// QUARLEN_MONGO_PASSWORD, for each side whose password is not on the
// command line. A password file is refused (std::runtime_error, naming the
// rule) unless it is a regular file, not reached through a symbolic link,
// owned by the user running the program, with no group or other mode bits;
// so is one that cannot be read.
void AddOutsidePasswords(TParamList& params);

// Overwrites the value of every password argument in argv with zero bytes,
// so that ps and /proc/PID/cmdline no longer show it: every name ending in
// "password" and every misspelling of one (refused later, but its value is
// a password all the same), and a connection string's password (stars), or
// the whole string when it cannot be read. Call after the arguments were
// copied.
void WipePasswordArguments(int argc, char** argv);

}  // namespace quarlen
