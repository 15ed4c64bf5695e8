#include "app/cmd_line_processor.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "app/cmd_line_params.h"
#include "app/console.h"
#include "base/log.h"
#include "convert/batch_outputer.h"
#include "convert/outputer.h"
#include "convert/pending_events.h"
#include "convert/session_executor.h"
#include "convert/session_preview.h"
#include "dest/mongo_logon.h"
#include "dest/mongo_object_factory.h"
#include "oracle/db_logon.h"
#include "oracle/db_object_factory.h"
#include "platform/ini_file.h"
#include "platform/stop_request.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "session/convert_item.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/misc_options.h"
#include "session/session_object_factory.h"

namespace quarlen {

namespace fs = std::filesystem;

namespace {

const TConvertTypeOptions* gCurrentTypeOptions = nullptr;

// Publishes the running session's convert type options for as long as it runs.
class TCurrentTypeOptionsScope {
public:
    explicit TCurrentTypeOptionsScope(const TConvertTypeOptions& options) {
        gCurrentTypeOptions = &options;
    }
    ~TCurrentTypeOptionsScope() { gCurrentTypeOptions = nullptr; }
    TCurrentTypeOptionsScope(const TCurrentTypeOptionsScope&) = delete;
    TCurrentTypeOptionsScope& operator=(const TCurrentTypeOptionsScope&) = delete;
};

// The executor tells a batch outputer the result of every item ("Success",
// "Partly", "Failed"); the command line has no grid to show them in, but
// they decide the exit code.
class TItemResultTally : public TBatchOutputer {
public:
    bool AllSucceeded() const { return unsuccessful_ == 0; }

    void SetResult(const std::string& result) override {
        if (result != "Success") ++unsuccessful_;
    }
    void SetSourceName(const std::string&) override {}
    void SetConverted(std::int64_t) override {}
    void SetDestName(const std::string&) override {}
    void Start() override { unsuccessful_ = 0; }
    void SetItemCount(int) override {}
    void SetTotal(std::int64_t) override {}
    void ShowMessage(const std::string&) override {}

private:
    int unsuccessful_ = 0;
};

extern "C" void RequestStopOnSignal(int) { RequestStop(); }

// SIGTERM (a scheduler's time limit, kill) and SIGINT (Ctrl+C) during the
// whole run, logons included, set the stop request. The handler is
// installed without SA_RESTART, so that a blocking call of a library
// returns with EINTR instead of carrying on; our own waits look at the
// request every slice (platform/socket_wait.h).
class TStopSignals {
public:
    TStopSignals() {
        ClearStopRequest();
        struct sigaction action {};
        action.sa_handler = RequestStopOnSignal;
        action.sa_flags = 0;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &previousTerm_);
        sigaction(SIGINT, &action, &previousInt_);
    }
    ~TStopSignals() {
        sigaction(SIGTERM, &previousTerm_, nullptr);
        sigaction(SIGINT, &previousInt_, nullptr);
    }
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

private:
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

// A stop request ends the session's run the way the run page's Stop button
// does: the record in progress is finished, the remaining items are
// skipped, and the run log says "Stopped", so that what was written is
// accounted for. The row loop looks at the request after every record.
class TStopOnRequest {
public:
    explicit TStopOnRequest(TConvertSessionExecutor& executor) {
        SetPendingEventsHandler([&executor] {
            if (StopRequested() && !executor.Stopped()) executor.Stop();
        });
    }
    ~TStopOnRequest() { SetPendingEventsHandler(nullptr); }
    TStopOnRequest(const TStopOnRequest&) = delete;
    TStopOnRequest& operator=(const TStopOnRequest&) = delete;
};

std::string ParamName(const std::string& param) {
    std::size_t eq = param.find('=');
    return eq == std::string::npos ? std::string() : param.substr(0, eq);
}

// A connection string is a full MongoDB logon, so it counts like a database.
bool HoldsDatabaseOrServer(const std::string& param) {
    std::string name = LowerAscii(ParamName(param));
    return name.find("database") != std::string::npos || name.find("server") != std::string::npos ||
           name == "mongo_uri";
}

struct TRequiredParam {
    const char* name;
    const char* olderName;
};

// "a, b" of the required parameters that params lack.
std::string MissingParams(const TParamList& params,
                          std::initializer_list<TRequiredParam> required) {
    std::string missing;
    for (const auto& param : required) {
        if (!TrimmedParam(params, param.name, param.olderName).empty()) continue;
        missing += (missing.empty() ? "" : ", ") + std::string(param.name);
    }
    return missing;
}

}  // namespace

TRunOutcome WorseOutcome(TRunOutcome a, TRunOutcome b) {
    return static_cast<int>(a) >= static_cast<int>(b) ? a : b;
}

const TConvertTypeOptions* CurrentConvertTypeOptions() { return gCurrentTypeOptions; }

// TCmdLineProcessor

TCmdLineProcessor::TCmdLineProcessor(TParamList arguments, TSessionObjectFactory* sessionFactory)
    : sessionFactory_(sessionFactory),
      logger_(TLog::GetLogger("cmdline")),
      arguments_(std::move(arguments)) {}

TCmdLineProcessor::~TCmdLineProcessor() {
    if (appender_) logger_.RemoveAppender(appender_.get());
    if (console_) logger_.RemoveAppender(console_.get());
    if (errorsTold_) logger_.RemoveAppender(errorsTold_.get());
}

std::string TCmdLineProcessor::TrimmedValue(const std::string& name) const {
    return Trim(ParamValue(parameters_, name));
}

bool TCmdLineProcessor::AnswerInfoOption() const {
    for (const std::string& argument : arguments_) {
        if (argument == "--help" || argument == "-h") {
            std::cout << UsageText();
            return true;
        }
        if (argument == "--version") {
            std::cout << VersionText() << "\n";
            return true;
        }
    }
    return false;
}

// Without a run log every line of it goes to standard error; beside one,
// only the error lines. The console comes first, so that a line the run
// log cannot take has been shown all the same.
void TCmdLineProcessor::AttachAppenders() {
    const bool toFile = !logFileName_.empty();
    console_ = std::make_unique<TConsoleLogAppender>(toFile ? TConsoleLogAppender::TForm::Brief
                                                            : TConsoleLogAppender::TForm::RunLog);
    console_->SetLevel(toFile ? TLogLevel::Error : TLogLevel::Info);
    logger_.AddAppender(console_.get());
    appender_ = std::make_unique<TFileLogAppender>(logFileName_);
    appender_->SetInfoLevel();
    logger_.AddAppender(appender_.get());
    errorsTold_ = std::make_unique<TMemoryLogAppender>();
    errorsTold_->SetErrorLevel();
    logger_.AddAppender(errorsTold_.get());
}

bool TCmdLineProcessor::AlreadyTold(const std::string& message) const {
    if (!errorsTold_ || message.empty()) return false;
    return std::any_of(
        errorsTold_->Lines().begin(), errorsTold_->Lines().end(), [&](const std::string& line) {
            return line.size() > message.size() &&
                   line.compare(line.size() - message.size(), message.size(), message) == 0 &&
                   (line[line.size() - message.size() - 1] == '\n' ||
                    line[line.size() - message.size() - 1] == '\t');
        });
}

bool TCmdLineProcessor::ParseParams() {
    parameters_ = arguments_;
    logFileName_ = TrimmedValue("logfile");
    std::string problem = logFileName_.empty() ? "" : CheckFileAppendable(logFileName_);
    if (!problem.empty()) {
        // Reported once, on standard error only: the run log is what failed.
        TConsole::WriteLine("quarlen: " + problem);
        return false;
    }
    AttachAppenders();
    problem = UnknownParameterMessage(arguments_);
    if (!problem.empty()) {
        LogError(problem);
        return false;
    }
    try {
        AddOutsidePasswords(parameters_);
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
    return true;
}

bool TCmdLineProcessor::Execute() {
    if (arguments_.empty()) {
        ReportOutcome(TRunOutcome::Impossible);
        return false;
    }
    if (AnswerInfoOption()) return true;
    if (!ParseParams()) {
        ReportOutcome(TRunOutcome::Impossible);
        return false;
    }
    TStopSignals stopSignals;
    bool ok = false;
    try {
        ok = Run();
        if (!ok) ReportOutcome(TRunOutcome::Impossible);
    } catch (const std::exception& e) {
        LogError(e.what());
        ReportOutcome(TRunOutcome::Impossible);
    }
    if (StopRequested()) ReportStop();
    return ok;
}

// A stop is an ended run, not an impossible one, also when it came during a
// logon; the session's executor has said "Stopped" already when it ran.
void TCmdLineProcessor::ReportStop() {
    if (outcome_ != TRunOutcome::Impossible) return ReportOutcome(TRunOutcome::ItemsFailed);
    logger_.Info("Stopped");
    outcome_ = TRunOutcome::ItemsFailed;
}

void TCmdLineProcessor::LogError(const std::string& message) {
    // The reader's "Run sql error: " line, for one, already holds the
    // server's message that then ends the run.
    if (AlreadyTold(message)) return;
    try {
        logger_.Error(message);
    } catch (const std::exception& e) {
        // The message itself reached standard error through the console.
        TConsole::WriteLine("quarlen: " + std::string(e.what()));
    }
}

// TRARiRezezCmdLineProcessor

bool TRARiRezezCmdLineProcessor::Run() {
    sessionFile_ = TrimmedValue("session");
    if (std::string preview = TrimmedValue("preview"); !preview.empty()) {
        RunPreview(preview);
        return true;
    }
    try {
        split_ = ReadRunSplit(Parameters(), [](const char* name) { return std::getenv(name); });
    } catch (const std::exception& e) {
        LogError(e.what());
        ReportOutcome(TRunOutcome::Impossible);
        return true;
    }
    if (!sessionFile_.empty() && (!CheckSessionFile() || !TakeRunLock())) {
        ReportOutcome(TRunOutcome::Impossible);
        return true;
    }
    bool ok = Logon();
    if (ok && !sessionFile_.empty()) RunSession();
    return ok;
}

bool TRARiRezezCmdLineProcessor::LogonFromParamsWanted() const {
    return std::any_of(Parameters().begin(), Parameters().end(), HoldsDatabaseOrServer);
}

bool TRARiRezezCmdLineProcessor::SessionHasSection(const std::string& section) const {
    return !sessionFile_.empty() && fs::is_regular_file(sessionFile_) &&
           TIniFile(sessionFile_).SectionExists(section);
}

bool TRARiRezezCmdLineProcessor::CheckSessionFile() {
    if (!fs::exists(sessionFile_)) {
        LogError("session file: " + sessionFile_ + " not exists.");
        return false;
    }
    logger_.Info(sessionFile_);
    // A file without a "[Convert]" (or older) section naming its source and
    // destination types is no session, whatever its extension.
    if (!sessionFactory_->IsSessionFile(sessionFile_) ||
        !TConvertTypeOptions::LoadFromSessionFile(sessionFile_)) {
        LogError("invalid session file: " + sessionFile_);
        return false;
    }
    return true;
}

bool TRARiRezezCmdLineProcessor::TakeRunLock() {
    pid_t holder = 0;
    runLock_ = TRunLock::TryTake({sessionFile_, split_.LockName()}, &holder);
    if (runLock_) return true;
    const TSlice& part = split_.Partition;
    std::string partition = part.PartCount > 1 ? " partition " + std::to_string(part.PartIndex) +
                                                     "/" + std::to_string(part.PartCount)
                                               : "";
    LogError("session " + sessionFile_ + partition + " is already running" +
             (holder ? " (pid " + std::to_string(holder) + ")" : ""));
    return false;
}

std::vector<std::string> TRARiRezezCmdLineProcessor::IncompleteLogonParams() const {
    const std::string trigger =
        ParamName(*std::find_if(Parameters().begin(), Parameters().end(), HoldsDatabaseOrServer));
    auto problem = [&](const char* side, const std::string& missing) {
        return "Can not logon " + std::string(side) + " DB: the parameter " + trigger +
               " takes both logons from the command line (the session file's logon sections are "
               "not read), and the command line lacks " +
               missing + ".";
    };
    std::vector<std::string> problems;
    std::string missing;
    if (dbFactory_)
        missing = MissingParams(Parameters(), {{"oracle_username", "username"},
                                               {"oracle_password", "password"},
                                               {"oracle_database", "database"}});
    if (!missing.empty()) problems.push_back(problem("Source", missing));
    missing.clear();
    if (mongoFactory_ && targetWanted_ &&
        TrimmedParam(Parameters(), "mongo_uri", "mongo_uri").empty())
        missing = MissingParams(
            Parameters(),
            {{"mongo_host", "host"}, {"mongo_port", "port"}, {"mongo_database", "database"}});
    if (!missing.empty()) problems.push_back(problem("Target", missing));
    return problems;
}

bool TRARiRezezCmdLineProcessor::Logon() {
    if (!dbFactory_ && !mongoFactory_) return true;
    const bool fromParams = LogonFromParamsWanted();
    if (fromParams) {
        std::vector<std::string> problems = IncompleteLogonParams();
        for (const std::string& problem : problems) LogError(problem);
        if (!problems.empty()) return false;
    }
    try {
        if (dbFactory_) {
            bool ok = false;
            if (fromParams)
                ok = dbFactory_->GetLogon().LogonFromParams(Parameters());
            else if (SessionHasSection("SourceDB"))
                ok = dbFactory_->GetLogon().LogonFromIni(sessionFile_, "SourceDB", Parameters());
            else
                LogError("Can not logon Source DB, no cmd params, no ini values.");
            if (!ok) return false;
        }
        if (!mongoFactory_ || !targetWanted_) return true;
        if (fromParams) return mongoFactory_->GetLogon().LogonFromParams(Parameters());
        // The batch size and the time limits of the command line apply to any logon.
        if (SessionHasSection("TargetDB"))
            return mongoFactory_->GetLogon().LogonFromIni(sessionFile_, "TargetDB", Parameters());
        LogError("Can not logon Target DB, no cmd params, no ini values.");
        return false;
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

void TRARiRezezCmdLineProcessor::RunSession() {
    TConvertSessionCmdHandler handler(*sessionFactory_);
    ReportOutcome(handler.Run(sessionFile_, LogFileName(), split_));
}

// Standard output holds the documents only, one per line; the reasons of
// the rows that would fail go where errors go. Nothing needs the run lock:
// nothing is written.
void TRARiRezezCmdLineProcessor::RunPreview(const std::string& rowsText) {
    std::optional<long long> rows = ParseIniInteger(rowsText);
    if (!rows || *rows < 1) {
        LogError("preview=" + rowsText + ": give the number of rows to preview, 1 or more");
        return ReportOutcome(TRunOutcome::Impossible);
    }
    if (sessionFile_.empty()) {
        LogError("preview= needs the session to preview: session=FILE");
        return ReportOutcome(TRunOutcome::Impossible);
    }
    targetWanted_ = false;
    if (!CheckSessionFile() || !Logon()) return ReportOutcome(TRunOutcome::Impossible);
    std::unique_ptr<TConvertSession> session = sessionFactory_->CreateSessionFromFile(sessionFile_);
    TSessionPreview preview(*session, *rows);
    bool built = preview.Run([](const std::string& document) { std::cout << document << '\n'; },
                             [this](const std::string& reason) { LogError(reason); });
    std::cout.flush();
    ReportOutcome(built ? TRunOutcome::Done : TRunOutcome::ItemsFailed);
}

// TConvertSessionCmdHandler

TRunOutcome TConvertSessionCmdHandler::Run(const std::string& sessionFile,
                                           const std::string& logFile, const TRunSplit& split) {
    std::unique_ptr<TConvertSession> session = sessionFactory_.CreateSessionFromFile(sessionFile);
    if (split.Parallel > 0) session->MiscOptions().SetParallelForAll(split.Parallel);
    session->ConvertItem().Partition = split.Partition;
    std::unique_ptr<TConvertOutputer> outputer =
        sessionFactory_.CreateCmdOutputer(sessionFile, logFile);
    std::unique_ptr<TConvertSessionExecutor> executor = sessionFactory_.CreateExecutor(sessionFile);
    TCurrentTypeOptionsScope current(session->ConvertTypeOptions());
    TItemResultTally results;
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    executor->SetBatchOutputer(&results);
    TStopOnRequest stopOnRequest(*executor);
    bool ran = executor->Execute();
    return ran && results.AllSucceeded() ? TRunOutcome::Done : TRunOutcome::ItemsFailed;
}

}  // namespace quarlen
