#include "app/cmd_line_processor.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "base/log.h"
#include "session/session_object_factory.h"
#include "convert/outputer.h"
#include "convert/pending_events.h"
#include "convert/batch_outputer.h"
#include "convert/session_executor.h"
#include "dest/mongo_logon.h"
#include "dest/mongo_object_factory.h"
#include "oracle/db_logon.h"
#include "oracle/db_object_factory.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"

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

volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void RequestStop(int) { gStopRequested = 1; }

// SIGTERM (a scheduler's time limit, kill) and SIGINT (Ctrl+C) end the run
// the way the run page's Stop button does: the record in progress is
// finished, the remaining items are skipped, and the run log says
// "Stopped", so that what was written is accounted for. The row loop looks
// at the request after every record.
class TStopOnSignal {
public:
    explicit TStopOnSignal(TConvertSessionExecutor& executor) {
        gStopRequested = 0;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &previousTerm_);
        sigaction(SIGINT, &action, &previousInt_);
        SetPendingEventsHandler([&executor] {
            if (gStopRequested && !executor.Stopped()) executor.Stop();
        });
    }
    ~TStopOnSignal() {
        SetPendingEventsHandler(nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
        sigaction(SIGINT, &previousInt_, nullptr);
    }
    TStopOnSignal(const TStopOnSignal&) = delete;
    TStopOnSignal& operator=(const TStopOnSignal&) = delete;

private:
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

std::string ParamName(const std::string& param) {
    std::size_t eq = param.find('=');
    return eq == std::string::npos ? std::string() : param.substr(0, eq);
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
}

std::string TCmdLineProcessor::TrimmedValue(const std::string& name) const {
    return Trim(ParamValue(parameters_, name));
}

bool TCmdLineProcessor::ParseParams() {
    if (arguments_.empty()) return false;
    parameters_ = arguments_;
    logFileName_ = TrimmedValue("logfile");
    appender_ = std::make_unique<TFileLogAppender>(logFileName_);
    appender_->SetInfoLevel();
    logger_.AddAppender(appender_.get());
    return true;
}

bool TCmdLineProcessor::Execute() {
    if (!ParseParams()) {
        ReportOutcome(TRunOutcome::Impossible);
        return false;
    }
    try {
        bool ok = Run();
        if (!ok) ReportOutcome(TRunOutcome::Impossible);
        return ok;
    } catch (const std::exception& e) {
        LogError(e.what());
        ReportOutcome(TRunOutcome::Impossible);
        return false;
    }
}

void TCmdLineProcessor::LogError(const std::string& message) {
    try {
        logger_.Error(message);
    } catch (const std::exception& e) {
        std::cerr << "quarlen: " << message << "\n" << "quarlen: " << e.what() << "\n";
    }
}

// TRARiRezezCmdLineProcessor

bool TRARiRezezCmdLineProcessor::Run() {
    sessionFile_ = TrimmedValue("session");
    bool ok = Logon();
    if (ok && !sessionFile_.empty()) RunSession();
    return ok;
}

bool TRARiRezezCmdLineProcessor::LogonFromParamsWanted() const {
    return std::any_of(Parameters().begin(), Parameters().end(), [](const std::string& param) {
        std::string name = LowerAscii(ParamName(param));
        return name.find("database") != std::string::npos ||
               name.find("server") != std::string::npos;
    });
}

bool TRARiRezezCmdLineProcessor::SessionHasSection(const std::string& section) const {
    return !sessionFile_.empty() && fs::is_regular_file(sessionFile_) &&
           TIniFile(sessionFile_).SectionExists(section);
}

bool TRARiRezezCmdLineProcessor::Logon() {
    if (!dbFactory_ && !mongoFactory_) return true;
    const bool fromParams = LogonFromParamsWanted();
    try {
        if (dbFactory_) {
            bool ok = false;
            if (fromParams)
                ok = dbFactory_->GetLogon().LogonFromParams(Parameters());
            else if (SessionHasSection("SourceDB"))
                ok = dbFactory_->GetLogon().LogonFromIni(sessionFile_, "SourceDB");
            else
                LogError("Can not logon Source DB, no cmd params, no ini values.");
            if (!ok) return false;
        }
        if (!mongoFactory_) return true;
        if (fromParams) return mongoFactory_->GetLogon().LogonFromParams(Parameters());
        if (SessionHasSection("TargetDB"))
            return mongoFactory_->GetLogon().LogonFromIni(sessionFile_, "TargetDB");
        LogError("Can not logon Target DB, no cmd params, no ini values.");
        return false;
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

void TRARiRezezCmdLineProcessor::RunSession() {
    if (!fs::exists(sessionFile_)) {
        LogError("session file: " + sessionFile_ + " not exists.");
        ReportOutcome(TRunOutcome::Impossible);
        return;
    }
    logger_.Info(sessionFile_);
    if (!sessionFactory_->IsSessionFile(sessionFile_)) {
        LogError("invalid session file: " + sessionFile_);
        ReportOutcome(TRunOutcome::Impossible);
        return;
    }
    TConvertSessionCmdHandler handler(*sessionFactory_);
    ReportOutcome(handler.Run(sessionFile_, LogFileName()));
}

// TConvertSessionCmdHandler

TRunOutcome TConvertSessionCmdHandler::Run(const std::string& sessionFile,
                                           const std::string& logFile) {
    std::unique_ptr<TConvertSession> session = sessionFactory_.CreateSessionFromFile(sessionFile);
    std::unique_ptr<TConvertOutputer> outputer =
        sessionFactory_.CreateCmdOutputer(sessionFile, logFile);
    std::unique_ptr<TConvertSessionExecutor> executor = sessionFactory_.CreateExecutor(sessionFile);
    TCurrentTypeOptionsScope current(session->ConvertTypeOptions());
    TItemResultTally results;
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    executor->SetBatchOutputer(&results);
    TStopOnSignal stopOnSignal(*executor);
    bool ran = executor->Execute();
    return ran && results.AllSucceeded() ? TRunOutcome::Done : TRunOutcome::ItemsFailed;
}

}  // namespace quarlen
