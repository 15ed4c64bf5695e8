/*
 * Holds everything the command line accepts in one place. The parameter table feeds `UsageText`,
 * and `ManPageText` rebuilds `UsageText`'s output as roff. `KnownNames` and `NearestName` back
 * both the unknown-parameter message and the password-argument test. `AddOutsidePasswords` fills
 * in missing passwords from a file or an environment variable. `WipePasswordArguments` overwrites
 * password values in argv in place, so it must run only after the arguments have been copied
 * elsewhere.
 */
#include "app/cmd_line_params.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "mongo/mongo_uri.h"
#include "platform/text_codec.h"

#ifndef QUARLEN_VERSION
// Used when the build does not define the version, so `--version` prints "quarlen unknown".
#define QUARLEN_VERSION "unknown"
#endif

namespace quarlen {

namespace {

// One `--help` entry: the parameter name, a placeholder for its value, and a description whose
// '\n' characters start continuation lines that `HelpEntry` indents.
struct TParameterHelp {
    const char* name;
    const char* value;
    const char* text;
};

// Every parameter, in the order --help lists them.
const TParameterHelp kParameters[] = {
    {"session", "FILE",
     "the session file to run (.uld .ulq .ula .uls);\n"
     "without it the program only logs on"},
    {"preview", "ROWS",
     "print the documents the first ROWS rows of each\n"
     "item would become, as relaxed extended JSON, one\n"
     "per line on standard output, and write nothing;\n"
     "needs session= and only the Oracle logon"},
    {"logfile", "FILE",
     "the run log, appended to; without it every\n"
     "run-log line goes to standard error, with it\n"
     "only the error lines"},
    {"oracle_username", "NAME", "Oracle user"},
    {"oracle_password_file", "FILE", "file holding the Oracle password (mode 0600)"},
    {"oracle_password", "TEXT",
     "the Oracle password; other users can see it\n"
     "while the program starts: prefer the file or\n"
     "QUARLEN_ORACLE_PASSWORD"},
    {"oracle_database", "TEXT", "a net service alias, or host:port:SID"},
    {"oracle_mode", "MODE", "normal, sysdba or sysoper"},
    {"oracle_unicode", "BOOL", "true to read texts as Unicode"},
    {"oracle_call_timeout", "SECONDS",
     "longest wait for one round trip to Oracle\n"
     "(Oracle client 18c or later; default: none)"},
    {"mongo_host", "HOST", "MongoDB host"},
    {"mongo_port", "PORT", "MongoDB port (MongoDB's usual one is 27017)"},
    {"mongo_database", "NAME", "MongoDB database"},
    {"mongo_username", "NAME", "MongoDB user, when the server checks logins"},
    {"mongo_password_file", "FILE", "file holding the MongoDB password (mode 0600)"},
    {"mongo_password", "TEXT",
     "the MongoDB password; prefer the file or\n"
     "QUARLEN_MONGO_PASSWORD"},
    {"mongo_batch_size", "ROWS",
     "rows sent in one insert (default 1000, at least 1;\n"
     "1 sends each row on its own)"},
    {"mongo_connect_timeout", "SECONDS",
     "longest wait to connect to MongoDB, TLS\n"
     "handshake included (default 30; 0: no limit)"},
    {"mongo_socket_timeout", "SECONDS",
     "longest wait for each MongoDB reply; the run\n"
     "then fails with \"no reply\" (default 300;\n"
     "0: no limit)"},
    {"mongo_uri", "URI",
     "a mongodb:// or mongodb+srv:// connection\n"
     "string, instead of mongo_host, mongo_port and\n"
     "mongo_database; a password in it is hidden\n"
     "like mongo_password; its connectTimeoutMS and\n"
     "socketTimeoutMS win over the two above"},
    {"mongo_tls", "BOOL", "true to connect to mongo_host with TLS"},
    {"mongo_tls_ca_file", "FILE",
     "PEM file of the authorities that sign the\n"
     "server's certificate (default: the system's)"},
    {"parallel", "N",
     "read each table in N slices side by side, each\n"
     "with its own Oracle session and MongoDB\n"
     "connection (1 to 64; default: the session's\n"
     "Parallel, else 1)"},
    {"partition", "K/N",
     "read only part K (0 to N-1) of N of every item,\n"
     "so that N runs share the tables; auto/N takes K\n"
     "from JOB_COMPLETION_INDEX or SLURM_ARRAY_TASK_ID.\n"
     "Load type Replace is refused"},
};

// Older names the logons still read when the oracle_/mongo_ one is absent;
// accepted, not advertised.
const char* const kOlderNames[] = {"username", "password", "database", "mode",
                                   "unicode",  "host",     "port"};

// Options are whole arguments without '='; `ParamNameOf` returns them unchanged, so they are
// matched as written (after lowering).
const char* const kOptions[] = {"--help", "-h", "--version"};

// If `NearestName` maps a misspelt name to one of these, the value is still treated as a password
// and wiped; "password" is the older name of the Oracle password.
const char* const kPasswordNames[] = {"oracle_password", "mongo_password", "password"};

// One password that can come from outside the command line: the parameter it fills, the parameter
// naming its file, and the environment variable tried last.
struct TOutsidePassword {
    const char* param;
    const char* fileParam;
    const char* variable;
};

// Each entry is handled on its own by `AddOutsidePasswords`, so the Oracle and MongoDB passwords
// may come from different sources.
const TOutsidePassword kOutsidePasswords[] = {
    {"oracle_password", "oracle_password_file", "QUARLEN_ORACLE_PASSWORD"},
    {"mongo_password", "mongo_password_file", "QUARLEN_MONGO_PASSWORD"},
};

// Printed after the parameter list. `ManPageText` turns each unindented line ending in ':' into a
// man-page section, so headings here must keep that form and body lines must stay indented.
const char* const kUsageTail = R"(Passwords:
  A password given as oracle_password= or mongo_password= is wiped from the
  program's argument memory as soon as it is read, but other users can see it
  while the program starts. The safe ways, used when the parameter is absent:
  the file named by oracle_password_file= / mongo_password_file= (its first
  line; it must be a regular file of your own, not a symbolic link, that no
  one else may read or write: chmod 600), else the environment
  variable QUARLEN_ORACLE_PASSWORD / QUARLEN_MONGO_PASSWORD.

Logons:
  When any parameter name holds "database" or "server", both logons come from
  the command line; otherwise from the session file's SourceDB and TargetDB
  sections (written by the batch-file dialog).

Session kinds:
  .uld  TableToMongoCollection        one table into one collection
  .ulq  QueryToMongoCollection        the rows of one SQL query into one collection
  .ula  TableSetToMongoCollectionSet  many tables, each into its own collection
  .uls  TableSetToMongoCollection     many similar tables into one collection

Exit codes:
  0  everything asked for was done
  1  an item failed or ended partly (row errors, error allowance, stop signal)
  2  the run could not start (parameters, logon, session file, the same
     session already running, HOME not set)

Example:
  export QUARLEN_OCI_LIB=/opt/oracle/instantclient/libclntsh.so
  export QUARLEN_ORACLE_PASSWORD QUARLEN_MONGO_PASSWORD   # set beforehand
  quarlen session=/data/emp.uld logfile=/data/emp.log \
      oracle_username=scott oracle_database=dbhost:1521:ORCL \
      mongo_host=mongo.example.com mongo_port=27017 mongo_database=sales \
      mongo_username=loader

Files:
  run log              where logfile= says (lines end with a line feed)
  rejected rows        $XDG_DOCUMENTS_DIR/Quarlen/TABLE_bad.csv
                       (default ~/Documents/Quarlen/)
  per-user settings    $XDG_CONFIG_HOME/Quarlen/ (default ~/.config/Quarlen/):
                       registry.ini (remembered logons, recent sessions),
                       config.ini (read buffer sizes)

SIGTERM and SIGINT stop a run after the record in progress; a wait for a
server (connecting, a reply, an Oracle call, the SSH tunnel) gets one more
second to finish, and the run exits with code 1 within two seconds. When standard
error is a terminal, a progress line shows the rows done, the rate and, when
the row count is known, the percentage and the time left.
)";

// Where the descriptions of the parameters start in --help.
constexpr std::size_t kHelpColumn = 29;

// "  head" and the text beside it; continuation lines start at the same column.
std::string HelpEntry(const std::string& head, const std::string& text) {
    // Example: "  session=FILE" is 14 characters and gets 15 spaces to reach column 29. "
    // mongo_connect_timeout=SECONDS" is 31 characters, so its text starts on the next line at
    // column 29.
    const std::string indent(kHelpColumn, ' ');
    std::string entry = "  " + head;
    entry +=
        entry.size() < kHelpColumn ? std::string(kHelpColumn - entry.size(), ' ') : "\n" + indent;
    // Each newline in the description is followed by the indent, so every continuation line starts
    // at the description column.
    for (char c : text) entry += c == '\n' ? "\n" + indent : std::string(1, c);
    return entry + "\n";
}

// For "session=a.uld" this gives "session". An argument without '=' gives the whole text, since
// `find` returns npos. Case is kept; callers lower it.
std::string ParamNameOf(const std::string& argument) {
    if (!argument.empty() && argument[0] == '-') return argument;
    return argument.substr(0, argument.find('='));
}

// Every name here is lower case, so callers lower the argument's name before comparing.
std::vector<std::string> KnownNames() {
    std::vector<std::string> names;
    for (const auto& parameter : kParameters) names.push_back(parameter.name);
    names.insert(names.end(), std::begin(kOlderNames), std::end(kOlderNames));
    names.insert(names.end(), std::begin(kOptions), std::end(kOptions));
    return names;
}

// Levenshtein distance kept in a single row. For example, "sesion" against "session" gives 1, one
// inserted 's'.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // `diagonal` is the previous row's value at j-1. It is saved before `row[j]` is
        // overwritten, and `above` becomes the next column's diagonal.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A password parameter, also when its name is misspelt (and so refused):
// every name ending in "password", and every name nearest to one.
bool IsPasswordArgument(const char* argument) {
    // Without '=' there is no value to wipe.
    const char* eq = std::strchr(argument, '=');
    if (!eq) return false;
    static const std::string kSuffix = "password";
    // The name is lowered, so "Mongo_Password=" counts as well.
    std::string name = LowerAscii(std::string(argument, eq));
    if (name.size() >= kSuffix.size() &&
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        return true;
    // A misspelt password name such as "oracle_pasword" does not end in "password", but it lies at
    // distance 1 from "oracle_password" and so is still caught.
    std::string nearest = NearestName(name, KnownNames());
    return std::find(std::begin(kPasswordNames), std::end(kPasswordNames), nearest) !=
           std::end(kPasswordNames);
}

// True only when the name is exactly "mongo_uri", ignoring case.
bool IsUriArgument(const char* argument) {
    const char* eq = std::strchr(argument, '=');
    return eq && LowerAscii(std::string(argument, eq)) == "mongo_uri";
}

[[noreturn]] void RefusePasswordFile(const std::string& file, const std::string& reason) {
    throw std::runtime_error("password file: " + file + reason);
}

// The first line of a regular file of the user's own that no one else may
// read or write. The rules are checked on the file that was opened, so that
// the file cannot be swapped between the check and the read; a symbolic
// link is not followed, since whoever can replace it chooses the password.
std::string ReadPasswordFile(const std::string& file) {
    // `O_NOFOLLOW` makes `open` fail with `ELOOP` when the last path component is a symbolic link.
    // `O_NONBLOCK` keeps `open` from waiting on a FIFO, which the `S_ISREG` check then refuses.
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP)
        RefusePasswordFile(file, " is a symbolic link; name the file itself");
    if (fd < 0) RefusePasswordFile(file, std::string(": ") + std::strerror(errno));
    // From here on the `FILE` owns the descriptor and `fclose` closes it. Only when `fdopen` fails
    // is the descriptor closed by hand.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(::fdopen(fd, "r"), &std::fclose);
    if (!in) {
        ::close(fd);
        RefusePasswordFile(file, std::string(": ") + std::strerror(errno));
    }
    // `fstat` on the open descriptor checks the very file that will be read, not whatever the path
    // names now.
    struct stat info {};
    if (::fstat(fd, &info) != 0) RefusePasswordFile(file, std::string(": ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) RefusePasswordFile(file, " is not a regular file");
    if (info.st_uid != ::geteuid())
        RefusePasswordFile(file, " belongs to user id " + std::to_string(info.st_uid) +
                                     ", not to the user running the program (" +
                                     std::to_string(::geteuid()) + ")");
    // Any group or other permission bit refuses the file. Mode 0640, for example, gives the
    // message "(mode 0640)".
    if (info.st_mode & (S_IRWXG | S_IRWXO)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        RefusePasswordFile(file, std::string(" can be read or written by others (mode ") + mode +
                                     "); allow its owner only: chmod 600 " + file);
    }
    std::string line;
    char buffer[4096];
    // `fgets` returns at most 4095 characters per call. The loop keeps appending until a newline
    // has been read or the file ends, so a longer first line is still read whole.
    while (line.find('\n') == std::string::npos && std::fgets(buffer, sizeof buffer, in.get()))
        line += buffer;
    if (std::ferror(in.get())) RefusePasswordFile(file, std::string(": ") + std::strerror(errno));
    // Only the first line is kept. A trailing '\r' from a CRLF file is dropped, and an empty file
    // yields an empty password.
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Answers no look-up: a connection string is only read here, to see where
// its password stands, never used to connect.
class TNoLookups : public IDnsResolver {
public:
    std::vector<TSrvRecord> LookupSrv(const std::string&) override {
        throw EDnsLookupError("no look-ups here");
    }
    std::vector<std::string> LookupTxt(const std::string&) override {
        throw EDnsLookupError("no look-ups here");
    }
};

// True when the text cannot be read as a connection string (up to the
// point where the look-ups of mongodb+srv:// would begin).
bool UnreadableUri(const std::string& text) {
    TNoLookups resolver;
    try {
        // An `EDnsLookupError` means the syntax was accepted up to the look-ups. Any other
        // exception means the text is not a connection string.
        ParseMongoUri(text, resolver);
    } catch (const EDnsLookupError&) {
        return false;
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

// A help line as roff text: a backslash is "\\e", and a line starting with
// "." or "'" is text, not a request.
std::string RoffLine(const std::string& line) {
    // "\&" is a zero-width roff escape, so a leading '.' or '\'' is printed instead of being read
    // as a request.
    std::string text = !line.empty() && (line[0] == '.' || line[0] == '\'') ? "\\&" : "";
    for (char c : line) text += c == '\\' ? std::string("\\e") : std::string(1, c);
    return text;
}

}  // namespace

std::string VersionText() { return std::string("quarlen ") + QUARLEN_VERSION; }

// The first line starts with "Usage:", the second holds "quarlen", and a blank line follows;
// `ManPageText` relies on this shape to find the synopsis.
std::string UsageText() {
    std::ostringstream text;
    text << "Usage: quarlen session=FILE [logfile=FILE] [LOGON PARAMETERS]\n"
            "       quarlen --help | -h | --version\n\n"
            "Copies Oracle data into MongoDB: runs one saved conversion session\n"
            "unattended, as a scheduler or a script starts it.\n\n"
            "Parameters (name=value; names without regard to case):\n";
    // Entries are written in table order, each through `HelpEntry` for alignment.
    for (const auto& parameter : kParameters)
        text << HelpEntry(std::string(parameter.name) + "=" + parameter.value, parameter.text);
    text << HelpEntry("--help, -h", "print this text")
         << HelpEntry("--version", "print the program name and version") << "\n"
         << kUsageTail;
    return text.str();
}

std::string ManPageText() {
    // The `.TH` line carries `VersionText` in its source field.
    std::string page =
        ".TH QUARLEN 1 \"\" \"" + VersionText() + "\" \"User Commands\"\n" +
        ".SH NAME\nquarlen \\- copy Oracle data into MongoDB by running a saved session\n" +
        ".SH SYNOPSIS\n.nf\n";
    std::istringstream help(UsageText());
    std::string line;
    bool synopsis = true;
    while (std::getline(help, line)) {
        if (synopsis) {
            // "Usage: quarlen ..." and the lines below it, up to the first blank one.
            if (line.empty()) {
                page += ".fi\n.SH DESCRIPTION\n.nf\n";
                synopsis = false;
            } else {
                // Cutting at "quarlen" drops "Usage: " and the leading spaces, so both synopsis
                // lines begin with the program name.
                page += RoffLine(line.substr(line.find("quarlen"))) + "\n";
            }
        } else if (!line.empty() && line[0] != ' ' && line.back() == ':') {
            // "Parameters (name=value; ...):" heads PARAMETERS, its note below.
            std::size_t note = line.find(" (");
            // For "Parameters (name=value; names without regard to case):" the note starts at 10,
            // so the section is "PARAMETERS" and its note is the text between " (" and "):". For
            // "Passwords:" the note is npos, and `size-1` drops the colon to give "PASSWORDS".
            page += ".fi\n.SH \"" + UpperAscii(line.substr(0, std::min(note, line.size() - 1))) +
                    "\"\n.nf\n";
            if (note != std::string::npos)
                page += RoffLine(line.substr(note + 2, line.size() - note - 4)) + "\n";
        } else {
            page += RoffLine(line) + "\n";
        }
    }
    // Closes the last `.nf` block opened for a section.
    return page + ".fi\n";
}

// Candidates must already be lower case, since only `name` is lowered. On equal distances the
// earlier candidate wins. An empty list leaves `best` at npos, which yields "".
std::string NearestName(const std::string& name, const std::vector<std::string>& names) {
    std::string lowered = LowerAscii(name);
    std::string nearest;
    std::size_t best = std::string::npos;
    for (const std::string& candidate : names) {
        std::size_t distance = EditDistance(lowered, candidate);
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    // A likely misspelling: a few edits, and fewer than half the name.
    return best <= 3 && best * 2 < std::max(lowered.size(), nearest.size()) ? nearest
                                                                            : std::string();
}

// Reports only the first unknown argument. Names are lowered before comparison, so "SESSION=x" is
// known.
std::string UnknownParameterMessage(const TParamList& arguments) {
    const std::vector<std::string> names = KnownNames();
    for (const std::string& argument : arguments) {
        std::string name = ParamNameOf(argument);
        if (std::find(names.begin(), names.end(), LowerAscii(name)) != names.end()) continue;
        // An argument starting with '-' is called an option, for example "unknown option '--hlep'
        // (did you mean '--help'?)".
        const bool option = !name.empty() && name[0] == '-';
        std::string message =
            std::string(option ? "unknown option '" : "unknown parameter '") + name + "'";
        std::string nearest = NearestName(name, names);
        if (!nearest.empty()) message += " (did you mean '" + nearest + "'?)";
        return message + "; see quarlen --help";
    }
    return {};
}

// A non-empty parameter on the command line wins. Otherwise the file named by the file parameter
// is read, and only without one is the environment variable used. An empty variable adds nothing.
// A refused file throws `std::runtime_error` out of this function.
void AddOutsidePasswords(TParamList& params) {
    for (const auto& source : kOutsidePasswords) {
        if (!ParamValue(params, source.param).empty()) continue;
        std::string file = Trim(ParamValue(params, source.fileParam));
        if (!file.empty()) {
            params.push_back(std::string(source.param) + "=" + ReadPasswordFile(file));
            continue;
        }
        const char* value = std::getenv(source.variable);
        if (value && *value) params.push_back(std::string(source.param) + "=" + value);
    }
}

// The password of a connection string is overwritten with "*", so that the
// rest of the string still tells what the program was started with. A
// string that cannot be read may hold a password anywhere: all of it goes.
void WipeUriPassword(char* argument) {
    // Callers pass only arguments for which `IsUriArgument` found '=', so the +1 lands on the
    // value.
    char* value = std::strchr(argument, '=') + 1;
    // An unreadable string is zeroed entirely. Otherwise `UriPasswordSpan` gives the password's
    // offset and length, and stars of the same length keep the rest of the string in place.
    if (UnreadableUri(value))
        std::memset(value, 0, std::strlen(value));
    else if (auto span = UriPasswordSpan(value))
        std::memset(value + span->first, '*', span->second);
}

// Index 0 is the program path and is skipped. A `mongo_uri` argument gets its own treatment first
// and is then tested like any other argument.
void WipePasswordArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (IsUriArgument(argv[i])) WipeUriPassword(argv[i]);
        if (!IsPasswordArgument(argv[i])) continue;
        char* value = std::strchr(argv[i], '=') + 1;
        // Zero bytes are written in place over the value, up to its terminating zero. The name and
        // '=' stay visible.
        std::memset(value, 0, std::strlen(value));
    }
}

}  // namespace quarlen
