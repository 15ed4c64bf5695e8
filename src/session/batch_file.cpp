#include "session/batch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/folders.h"
#include "platform/text_file.h"
#include "session/logon_option.h"

namespace quarlen {

namespace fs = std::filesystem;

namespace {

const char kPasswordPiece[] = "password=\"";

// What a run needs to find the Oracle client and read its texts; cron
// starts the script with almost nothing set, so the values in effect when
// the script is written go into it.
const char* const kRunVariables[] = {"QUARLEN_OCI_LIB", "ORACLE_HOME", "TNS_ADMIN",
                                     "LD_LIBRARY_PATH", "NLS_LANG"};

std::string WithExtension(const std::string& file, const char* extension) {
    return fs::path(file).replace_extension(extension).string();
}

[[noreturn]] void RaiseWriteFailure(const std::string& file, int error) {
    throw std::runtime_error("Cannot write batch file \"" + file + "\": " + std::strerror(error));
}

// Replaces the file's content with text; the script must be executable
// whatever the umask or the mode of a file it replaces.
void WriteExecutable(const std::string& file, const std::string& text) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (fd < 0) RaiseWriteFailure(file, errno);
    if (int error = WriteAll(fd, text)) {
        ::close(fd);
        RaiseWriteFailure(file, error);
    }
    if (::fchmod(fd, 0755) != 0 || ::close(fd) != 0) RaiseWriteFailure(file, errno);
}

std::string TypeNameOf(const TLogonOption* option) {
    return option ? option->GetTypeName() : std::string();
}

std::string MaskedParamsOf(const TLogonOption* option) {
    return option ? MaskPassword(option->GetCmdLineParams()) : std::string();
}

}  // namespace

std::string MaskPassword(const std::string& paramsText) {
    std::size_t start = paramsText.find(kPasswordPiece);
    if (start == std::string::npos) return paramsText;
    std::size_t valueStart = start + sizeof(kPasswordPiece) - 1;
    // The value may hold escaped quotes (\"); the first unescaped one closes it.
    std::size_t close = valueStart;
    while (close < paramsText.size() && paramsText[close] != '"')
        close += paramsText[close] == '\\' ? 2 : 1;
    // No password is shown as none: stars would suggest one is stored.
    if (close == valueStart) return paramsText;
    std::string rest = close < paramsText.size() ? paramsText.substr(close + 1) : std::string();
    return paramsText.substr(0, start) + kPasswordPiece + "******\"" + rest;
}

std::string ShellDoubleQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"' || c == '$' || c == '`') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string DefaultLogFileName(const std::string& sessionFile) {
    return WithExtension(sessionFile, ".log");
}

std::string DefaultBatchFileName(const std::string& sessionFile) {
    return WithExtension(sessionFile, ".sh");
}

// TBatchOptions

bool TBatchOptions::Validate() {
    if (SessionFile.empty())
        ErrorMessage = "Please enter sessoin file name.";
    else if (LogFile.empty())
        ErrorMessage = "Please enter log file name.";
    else if (BatchFile.empty())
        ErrorMessage = "Please enter batch file name.";
    else
        return true;
    return false;
}

void TBatchOptions::Save() { WriteBatchFile(); }

std::string TBatchOptions::GetProgramPath() const {
    return ProgramFile.empty() ? ProgramPath().string() : fs::absolute(ProgramFile).string();
}

std::string TBatchOptions::GetCommandLine() const {
    return ShellDoubleQuoted(GetProgramPath()) + "  " + ParamName + "=" +
           ShellDoubleQuoted(SessionFile) + " logfile=" + ShellDoubleQuoted(LogFile);
}

std::string TBatchOptions::GetScriptText() const {
    std::string text = "#!/bin/sh\n";
    for (const char* name : kRunVariables) {
        const char* value = std::getenv(name);
        if (value && *value)
            text += std::string(name) + "=" + ShellDoubleQuoted(value) + "\nexport " + name + "\n";
    }
    return text + GetCommandLine() + "\n";
}

// Line feeds only: under sh a carriage return would end up in the last
// argument, and the run log would be written to a name ending in it.
void TBatchOptions::WriteBatchFile() const { WriteExecutable(BatchFile, GetScriptText()); }

// TLogonBatchOptions

bool TLogonBatchOptions::Validate() {
    for (TLogonOption* logon : {SourceLogon, TargetLogon}) {
        if (logon && !logon->Validate()) {
            ErrorMessage = logon->ErrorMessage;
            return false;
        }
    }
    return TBatchOptions::Validate();
}

void TLogonBatchOptions::Save() {
    if (SourceLogon) SourceLogon->SaveToIni(SessionFile, "SourceDB");
    if (TargetLogon) TargetLogon->SaveToIni(SessionFile, "TargetDB");
    WriteBatchFile();
}

std::string TLogonBatchOptions::GetSourceTypeName() const { return TypeNameOf(SourceLogon); }
std::string TLogonBatchOptions::GetTargetTypeName() const { return TypeNameOf(TargetLogon); }
std::string TLogonBatchOptions::GetSourceParamsText() const { return MaskedParamsOf(SourceLogon); }
std::string TLogonBatchOptions::GetTargetParamsText() const { return MaskedParamsOf(TargetLogon); }

// TLogonBatchFileCreator

std::unique_ptr<TBatchOptions> TLogonBatchFileCreator::NewBatchOptions() const {
    auto options = std::make_unique<TLogonBatchOptions>();
    options->SourceLogon = sourceLogon_;
    options->TargetLogon = targetLogon_;
    return options;
}

std::unique_ptr<TBatchOptions> TLogonBatchFileCreator::NewBatchOptionsForSession(
    const std::string& sessionFile) const {
    std::unique_ptr<TBatchOptions> options = NewBatchOptions();
    options->SessionFile = sessionFile;
    options->LogFile = DefaultLogFileName(sessionFile);
    options->BatchFile = DefaultBatchFileName(sessionFile);
    return options;
}

}  // namespace quarlen
