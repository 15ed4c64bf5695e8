// The unattended run: the program started with name=value parameters logs
// on to both databases, runs one saved session through the session
// executor and reports everything in its run log. The outcome also leaves
// the process as its exit code, so that the scheduler that started the run
// sees a failure.
#pragma once

#include <memory>
#include <string>

#include "app/run_split.h"
#include "platform/run_lock.h"
#include "session/logon_option.h"

namespace quarlen {

class TLogger;
class TFileLogAppender;
class TConsoleLogAppender;
class TMemoryLogAppender;
class TSessionObjectFactory;
class TConvertTypeOptions;
class TDBObjectFactory;
class TDBConvertObjectFactory;
class TMongoObjectFactory;
class TMongoConvertObjectFactory;

// The process exit codes of an unattended run, from best to worst.
enum class TRunOutcome : int {
    Done = 0,         // everything asked for was done
    ItemsFailed = 1,  // an item failed or ended partly (row errors, stop, error allowance)
    Impossible = 2,   // the parameters, a logon or the session file made the run impossible
};

// The worse of the two.
TRunOutcome WorseOutcome(TRunOutcome a, TRunOutcome b);

// The convert type options of the session being run from the command line;
// null while none runs.
const TConvertTypeOptions* CurrentConvertTypeOptions();

class TCmdLineProcessor {
public:
    // arguments: the program's arguments, without the program name.
    TCmdLineProcessor(TParamList arguments, TSessionObjectFactory* sessionFactory);
    virtual ~TCmdLineProcessor();
    TCmdLineProcessor(const TCmdLineProcessor&) = delete;
    TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

    // Answers --help / -h and --version on standard output; otherwise
    // parses the parameters, opens the run log and runs. False without
    // arguments, with an unknown parameter name, an unwritable run log or
    // an unreadable password file, when Run answers false or when it
    // raises (the message then goes to the run log).
    bool Execute();
    virtual bool Run() { return false; }

    const TParamList& Parameters() const { return parameters_; }
    const std::string& LogFileName() const { return logFileName_; }
    TRunOutcome Outcome() const { return outcome_; }
    int ExitCode() const { return static_cast<int>(outcome_); }

protected:
    // The trimmed value of the parameter `name` (compared without regard to case).
    std::string TrimmedValue(const std::string& name) const;
    void ReportOutcome(TRunOutcome outcome) { outcome_ = WorseOutcome(outcome_, outcome); }
    // An error line of the run log, also shown on standard error (once).
    // When the run log itself cannot be written, the reason goes to
    // standard error too, where a scheduler keeps it.
    void LogError(const std::string& message);

    TSessionObjectFactory* sessionFactory_;
    TLogger& logger_;

private:
    // --help / -h or --version among the arguments: answered, true.
    bool AnswerInfoOption() const;
    bool ParseParams();
    void AttachAppenders();
    // The outcome of a run that a stop request ended: 1.
    void ReportStop();
    // True when an error line of this run ends with the message.
    bool AlreadyTold(const std::string& message) const;

    TParamList arguments_;
    TParamList parameters_;
    std::string logFileName_;
    std::unique_ptr<TConsoleLogAppender> console_;
    // The error lines of this run, so that a failure already told by the
    // line of the step that failed is not written a second time.
    std::unique_ptr<TMemoryLogAppender> errorsTold_;
    std::unique_ptr<TFileLogAppender> appender_;
    TRunOutcome outcome_ = TRunOutcome::Done;
};

// The product's runner: Oracle source, MongoDB destination.
class TRARiRezezCmdLineProcessor : public TCmdLineProcessor {
public:
    using TCmdLineProcessor::TCmdLineProcessor;

    // None of the factories is owned; any may be null.
    void SetDBObjectFactory(TDBObjectFactory* factory) { dbFactory_ = factory; }
    void SetMongoObjectFactory(TMongoObjectFactory* factory) { mongoFactory_ = factory; }
    void SetDBConvertObjectFactory(TDBConvertObjectFactory* factory) {
        dbConvertFactory_ = factory;
    }
    void SetMongoConvertObjectFactory(TMongoConvertObjectFactory* factory) {
        mongoConvertFactory_ = factory;
    }

    // Logs on; when that worked and a session is named, runs it. The answer
    // is the logon's; the session's own outcome goes to Outcome(). A
    // session that another run is running is not run at all (Impossible).
    bool Run() override;

    const std::string& SessionFile() const { return sessionFile_; }

private:
    bool Logon();
    // True when some parameter name, lower-cased, holds "database" or "server":
    // then both logons come from the command line and no section is read.
    bool LogonFromParamsWanted() const;
    bool SessionHasSection(const std::string& section) const;
    // Checked before any logon: the file exists and is a session of a
    // known kind. False after logging why not.
    bool CheckSessionFile();
    // Takes the session's run lock for the life of the processor. False
    // after logging "session ... is already running (pid N)" when another
    // process holds it.
    bool TakeRunLock();
    // The errors that the logon parameters of the command line are
    // incomplete, when both logons come from them.
    std::vector<std::string> IncompleteLogonParams() const;
    void RunSession();
    // preview=N: prints the documents of the first N rows of each item on
    // standard output; logs on to Oracle only and writes nothing.
    void RunPreview(const std::string& rowsText);

    std::string sessionFile_;
    TRunSplit split_;
    // False for a preview, which needs no MongoDB logon.
    bool targetWanted_ = true;
    std::unique_ptr<TRunLock> runLock_;
    TDBObjectFactory* dbFactory_ = nullptr;
    TMongoObjectFactory* mongoFactory_ = nullptr;
    TDBConvertObjectFactory* dbConvertFactory_ = nullptr;
    TMongoConvertObjectFactory* mongoConvertFactory_ = nullptr;
};

// Loads a session file and runs it through an executor, reporting into the run log.
class TConvertSessionCmdHandler {
public:
    explicit TConvertSessionCmdHandler(TSessionObjectFactory& sessionFactory)
        : sessionFactory_(sessionFactory) {}

    // Done when every item succeeded, ItemsFailed otherwise; loading the
    // session raises.
    // `split` overrides the session's Parallel and ItemParallel (when set)
    // and names the partition of every item the run reads.
    TRunOutcome Run(const std::string& sessionFile, const std::string& logFile,
                    const TRunSplit& split = {});

private:
    TSessionObjectFactory& sessionFactory_;
};

}  // namespace quarlen
