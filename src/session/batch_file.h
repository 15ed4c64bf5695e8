// Batch files: a shell script that starts the program on one saved session
// with its run log, so that the session can run unattended (from cron or
// by hand). The script names sh as its interpreter, sets the Oracle client
// variables that were set when it was written (cron passes almost none),
// and starts the program by its absolute path. Before the script is written, the logon settings of both
// databases are stored in the session file's "SourceDB" and "TargetDB"
// sections, where the unattended run finds them.
#pragma once

#include <memory>
#include <string>

namespace quarlen {

class TLogonOption;

// The text with the value of its first password="..." parameter replaced by
// six asterisks; a text without one, or whose first password is empty, is
// returned unchanged. For showing only.
std::string MaskPassword(const std::string& paramsText);

// The text in double quotes, with the characters that sh still interprets
// inside double quotes (\ " $ `) escaped, so that it reaches the program as is.
std::string ShellDoubleQuoted(const std::string& text);

// The session file's path with its extension replaced by ".log" / ".sh".
std::string DefaultLogFileName(const std::string& sessionFile);
std::string DefaultBatchFileName(const std::string& sessionFile);

class TBatchOptions {
public:
    virtual ~TBatchOptions() = default;

    std::string ParamName = "session";
    std::string SessionFile, LogFile, BatchFile;
    std::string ErrorMessage;
    // The program the script starts; empty means the running program.
    std::string ProgramFile;

    // False with ErrorMessage set when a file name is missing.
    virtual bool Validate();
    // Writes the script, replacing what BatchFile held.
    virtual void Save();

    std::string GetProgramPath() const;
    // The command line of the script, without its line end.
    std::string GetCommandLine() const;
    // The whole script: "#!/bin/sh", an assignment and export of each of
    // QUARLEN_OCI_LIB, ORACLE_HOME, TNS_ADMIN, LD_LIBRARY_PATH and NLS_LANG
    // that is set now (not empty), then the command line.
    std::string GetScriptText() const;

protected:
    void WriteBatchFile() const;
};

class TLogonBatchOptions : public TBatchOptions {
public:
    // The logons in effect; not owned, either may be null.
    TLogonOption* SourceLogon = nullptr;
    TLogonOption* TargetLogon = nullptr;

    // The logon options' own checks come before the file names.
    bool Validate() override;
    // "SourceDB" and "TargetDB" into the session file, then the script.
    void Save() override;

    std::string GetSourceTypeName() const;
    std::string GetTargetTypeName() const;
    // The logon parameters with the password masked; empty without the option.
    std::string GetSourceParamsText() const;
    std::string GetTargetParamsText() const;
};

// Made once by the application with the logons of its current connections;
// every batch-file dialog gets its options from here.
class TBatchFileCreator {
public:
    virtual ~TBatchFileCreator() = default;
    virtual std::unique_ptr<TBatchOptions> NewBatchOptions() const = 0;
};

class TLogonBatchFileCreator : public TBatchFileCreator {
public:
    TLogonBatchFileCreator(TLogonOption* sourceLogon, TLogonOption* targetLogon)
        : sourceLogon_(sourceLogon), targetLogon_(targetLogon) {}

    // Options holding the creator's two logons.
    std::unique_ptr<TBatchOptions> NewBatchOptions() const override;
    // The same options with the file names defaulted from a saved session.
    std::unique_ptr<TBatchOptions> NewBatchOptionsForSession(const std::string& sessionFile) const;

    TLogonOption* SourceLogon() const { return sourceLogon_; }
    TLogonOption* TargetLogon() const { return targetLogon_; }

private:
    TLogonOption* sourceLogon_;
    TLogonOption* targetLogon_;
};

}  // namespace quarlen
