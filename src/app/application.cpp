/*
 * Runs the application object's life: start-up registration before the object exists, one
 * process-wide instance, the choice between a command-line run and an installed desktop event
 * loop, an error-level file log, and the Oracle and MongoDB factories the product class creates
 * and frees. gApplication points at the live object; TConvertApp::Construct sets it and the
 * accessors cast it to the class they need. TQuarlen::GetInstance creates and constructs the
 * object on first use, and TQuarlen::Shutdown frees the factories before the object itself.
 */
#include "app/application.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/utsname.h>

#include <cstdlib>

#include "app/cmd_line_processor.h"
#include "app/product_session_object_factory.h"
#include "base/log.h"
#include "base/run_settings.h"
#include "convert/export_settings.h"
#include "dest/collection_dest_options.h"
#include "dest/dest_registration.h"
#include "dest/mongo_object_factory.h"
#include "oracle/db_convert_object_factory.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_logon.h"
#include "oracle/db_logon_option.h"
#include "oracle/db_object_factory.h"
#include "oracle/db_source_options.h"
#include "oracle/source_registration.h"
#include "oracle/ssh_connection.h"
#include "platform/folders.h"
#include "platform/user_store.h"
#include "session/batch_file.h"
#include "session/session_saver.h"

namespace quarlen {

namespace {

// Set only in TConvertApp::Construct; cleared when Construct fails or when the object it points at
// is destroyed.
TApp* gApplication = nullptr;

const char* kQuarlenKey = "Software\\Corvane\\Quarlen";

// Takes the first non-empty of LC_ALL, LC_MESSAGES and LANG and cuts it at the first dot:
// "pl_PL.UTF-8" gives "pl_PL", a value with no dot is kept whole, and none set gives "C".
std::string UserLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            std::string locale = value;
            return locale.substr(0, locale.find('.'));
        }
    }
    return "C";
}

std::string UserDecimalSeparator() {
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (!locale) return ".";
    // The text is copied into a std::string before freelocale, because the returned pointer
    // belongs to the locale being freed.
    std::string separator = nl_langinfo_l(RADIXCHAR, locale);
    freelocale(locale);
    return separator.empty() ? "." : separator;
}

}  // namespace

// The logger is created first so later steps can log; a config.ini failure is logged at debug
// level and start-up goes on. ShowLaunch is called only for its side effect of writing
// NotShowLaunch when it is missing.
void RunUnitStartups() {
    TLog::GetLogger();
    TDebugHelper::Install();
    try {
        TDBExportSettings::Load(UserDataFolder() / "config.ini");
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(e.what());
    }
    ShowLaunch();
    RegisterOracleClasses();
    RegisterOracleSourceClasses();
    RegisterSSHTunnel();
    RegisterDestClasses();
}

// Only a stored value that parses as a non-zero integer hides the launch dialog: "1" gives false,
// "0" gives true. A missing value is written as empty and gives true, and any store error also
// gives true.
bool ShowLaunch() {
    try {
        TUserStore store = TUserStore::Current();
        auto value = store.ReadString(kQuarlenKey, "NotShowLaunch");
        if (!value) {
            store.WriteString(kQuarlenKey, "NotShowLaunch", "");
            return true;
        }
        auto number = ParseIniInteger(*value);
        return !(number && *number != 0);
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug(e.what());
        return true;
    }
}

void SetShowLaunch(bool show) {
    // The store keeps the inverse of the flag, so show=true is written as the numeric text for
    // false.
    TUserStore::Current().WriteString(kQuarlenKey, "NotShowLaunch", NumericBoolText(!show));
}

// TApp

TApp::TApp() {
    // A second application object is refused with the silent EAbort.
    if (gApplication) throw EAbort();
    applicationName_ = quarlen::ApplicationName();
}

TApp::~TApp() {
    StopFileLog();
    // Clears the global only when it points at this object, so destroying an object that never
    // finished Construct leaves the live one registered.
    if (gApplication == this) gApplication = nullptr;
}

TApp& TApp::GetInstance() {
    if (!gApplication) throw std::runtime_error("TApp not create.");
    return *gApplication;
}

bool TApp::Exists() { return gApplication != nullptr; }

int TApp::Run() {
    TLog::GetLogger().Debug("Start " + applicationName_);
    // Init runs in both modes; in command-line mode any exception becomes exit code 2 and no file
    // log is started.
    Init();
    if (IsCommandLineMode()) {
        try {
            RunCommandLine();
        } catch (const std::exception& e) {
            TLog::GetLogger().Debug(e.what());
            commandLineExitCode_ = 2;
        }
        return commandLineExitCode_;
    }
    SetGUIMode(true);
    StartFileLog();
    int code = RunGUI();
    StopFileLog();
    return code;
}

std::string TApp::GetSystemInfo() const {
    struct utsname info {};
    uname(&info);
    return std::string(info.sysname) + " " + info.release + " " + info.version + " (" +
           info.machine + ")" + "\r\n" + "System Language: " + UserLocaleName() + "\r\n" +
           "System Decimal Separator: " + UserDecimalSeparator();
}

void TApp::HandleException(const std::string& message) {
    TLog::GetLogger().Error(message);
    TExceptionStat::Clear();
}

// Calling this again is a no-op. The logger holds only the raw pointer, so StopFileLog must remove
// the appender before the object is freed.
void TApp::StartFileLog() {
    if (fileLog_) return;
    fileLog_ = std::make_unique<TFileLogAppender>(
        (AppConfigFolder(applicationName_) / "exception.log").string());
    fileLog_->SetErrorLevel();
    TLog::GetLogger().AddAppender(fileLog_.get());
    TExceptionStat::Start();
}

void TApp::StopFileLog() {
    if (!fileLog_) return;
    TLog::GetLogger().RemoveAppender(fileLog_.get());
    fileLog_.reset();
    TExceptionStat::Stop();
}

// TDataApp

void TDataApp::Init() { SetProgressStepCeiling(1000); }

// TConvertApp

TConvertApp::TConvertApp() = default;

TConvertApp::~TConvertApp() { SetGUIMode(false); }

void TConvertApp::Construct() {
    // Set before the factories are made so Instance works while they are built. The batch-file
    // creator needs the logon options, which exist only after CreateObjectFactories.
    gApplication = this;
    try {
        sessionFactory_ = CreateSessionObjectFactory();
        CreateObjectFactories();
        SetCurrentSessionObjectFactory(sessionFactory_.get());
        SetUseCanonicalDateTimeText(UseCanonicalDateTimeText());
        batchFileCreator_ =
            std::make_unique<TLogonBatchFileCreator>(GetSourceLogonOption(), GetDestLogonOption());
        sessionManager_ = std::make_unique<TSessionManager>(*batchFileCreator_);
    } catch (const std::exception& e) {
        // The failure is shown (logged here) and start-up ends silently.
        TLog::GetLogger().Error(e.what());
        gApplication = nullptr;
        throw EAbort();
    }
}

TConvertApp& TConvertApp::Instance() {
    // dynamic_cast makes Instance fail when the live object is not of this class.
    auto* app = dynamic_cast<TConvertApp*>(gApplication);
    if (!app) throw std::runtime_error("TConvertApp not create.");
    return *app;
}

// TRARiRezez

TRARiRezez& TRARiRezez::Instance() {
    auto* app = dynamic_cast<TRARiRezez*>(gApplication);
    if (!app) throw std::runtime_error("TRARiRezez not create.");
    return *app;
}

TRARiRezez::TRARiRezez() = default;

TRARiRezez::~TRARiRezez() = default;

std::unique_ptr<TConvertSessionObjectFactory> TRARiRezez::CreateSessionObjectFactory() {
    return std::make_unique<TRARiRezezSessionObjectFactory>();
}

// The database object factory and its convert factory join here with the
// Oracle subsystem.
void TRARiRezez::CreateObjectFactories() {
    dbFactory_ = std::make_unique<TDBObjectFactory>("Oracle");
    dbConvertFactory_ = std::make_unique<TDBConvertObjectFactory>();
    // Each convert factory gets a pointer to its database factory's connection, so the database
    // factory must be created first.
    dbConvertFactory_->SetConnection(&dbFactory_->GetConnection());
    TDBConvertObjectFactory::InstallDateFormatParserCreator();
    mongoFactory_ = std::make_unique<TMongoObjectFactory>();
    mongoConvertFactory_ = std::make_unique<TMongoConvertObjectFactory>();
    mongoConvertFactory_->SetConnection(&mongoFactory_->GetConnection());
    InstallApplicationDBFactories(dbFactory_.get(), dbConvertFactory_.get());
    InstallApplicationMongoFactories(mongoFactory_.get(), mongoConvertFactory_.get());
}

// The convert factory only points at the connection: it goes first.
void TRARiRezez::FreeObjectFactories() {
    // The global installs are cleared first; then each convert factory is freed before the
    // database factory whose connection it points at.
    InstallApplicationDBFactories(nullptr, nullptr);
    InstallApplicationMongoFactories(nullptr, nullptr);
    mongoConvertFactory_.reset();
    mongoFactory_.reset();
    dbConvertFactory_.reset();
    dbFactory_.reset();
}

TLogonOption* TRARiRezez::GetSourceLogonOption() {
    // Null once the factories are freed.
    return dbFactory_ ? &dbFactory_->GetLogon().GetLogonOption() : nullptr;
}

TLogonOption* TRARiRezez::GetDestLogonOption() {
    return mongoFactory_ ? &mongoFactory_->GetLogon().GetLogonOption() : nullptr;
}

bool TRARiRezez::RunCommandLine() {
    TRARiRezezCmdLineProcessor processor(Arguments(), sessionFactory_.get());
    processor.SetDBObjectFactory(dbFactory_.get());
    processor.SetMongoObjectFactory(mongoFactory_.get());
    processor.SetDBConvertObjectFactory(dbConvertFactory_.get());
    processor.SetMongoConvertObjectFactory(mongoConvertFactory_.get());
    bool result = processor.Execute();
    // The exit code comes from the processor, replacing the default of 2 that Run returns.
    commandLineExitCode_ = processor.ExitCode();
    return result;
}

namespace {
// A function-local static, so the runner exists on first use; it stays empty until SetGUIRunner
// installs one.
TGUIRunner& GUIRunner() {
    static TGUIRunner runner;
    return runner;
}
}  // namespace

void SetGUIRunner(TGUIRunner runner) { GUIRunner() = std::move(runner); }

int TRARiRezez::RunGUI() {
    // With no runner installed, the error is logged and the run ends with code 1.
    if (!GUIRunner()) {
        TLog::GetLogger().Error(
            "This build has no graphical interface; run a session with: quarlen session=FILE "
            "logfile=FILE");
        return 1;
    }
    return GUIRunner()(*this);
}

std::string TRARiRezez::GetSystemInfo() const {
    std::string info = TConvertApp::GetSystemInfo();
    // Each version line is added only while its connection is up; a failure to read it is logged
    // at debug level and that line is left out.
    if (dbFactory_ && dbFactory_->GetLogon().IsConnected()) {
        try {
            info += "\r\nSource DB Version: " + dbFactory_->GetDictionary().GetServerVersion();
        } catch (const std::exception& e) {
            TLog::GetLogger().Debug("TRARiRezez.GetSystemInfo " + std::string(e.what()));
        }
    }
    if (mongoFactory_ && mongoFactory_->GetConnection().IsConnected()) {
        try {
            info += "\r\nDest DB Version: " +
                    ServerVersionOf(mongoFactory_->GetConnection().GetBuildInfo());
        } catch (const std::exception& e) {
            TLog::GetLogger().Debug("TRARiRezez.GetSystemInfo " + std::string(e.what()));
        }
    }
    return info;
}

// TQuarlen

namespace {
std::unique_ptr<TQuarlen> gQuarlen;
}

TQuarlen& TQuarlen::GetInstance() {
    if (!gQuarlen) {
        // Construct runs before the pointer is stored: if it throws, the unique_ptr deletes the
        // object, gQuarlen stays null, and the next call tries again.
        std::unique_ptr<TQuarlen> app(new TQuarlen());
        app->Construct();
        gQuarlen = std::move(app);
    }
    return *gQuarlen;
}

void TQuarlen::Shutdown() {
    if (!gQuarlen) return;
    // The factories and the current session factory are released before the object is deleted;
    // with no object this does nothing.
    gQuarlen->FreeObjectFactories();
    SetCurrentSessionObjectFactory(nullptr);
    gQuarlen.reset();
}

}  // namespace quarlen
