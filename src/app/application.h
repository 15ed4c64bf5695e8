// The one application object of the process and its class chain:
// TApp -> TDataApp -> TConvertApp -> TRARiRezez -> TQuarlen. It decides the
// run mode, owns the long-lived factories and frees them at the end.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarlen {

class TFileLogAppender;
class TConvertSessionObjectFactory;
class TLogonBatchFileCreator;
class TLogonOption;
class TSessionManager;
class TDBObjectFactory;
class TDBConvertObjectFactory;
class TMongoObjectFactory;
class TMongoConvertObjectFactory;

// A silent failure: it ends what is under way without any message.
class EAbort : public std::runtime_error {
public:
    EAbort() : std::runtime_error("Operation aborted") {}
};

class TApp {
public:
    virtual ~TApp();

    // The program's arguments, without the program name.
    void SetArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    const std::vector<std::string>& Arguments() const { return arguments_; }
    const std::string& ApplicationName() const { return applicationName_; }

    // True when the command line holds at least one parameter.
    virtual bool IsCommandLineMode() const { return !arguments_.empty(); }
    virtual void Init() {}
    // Fails with "TApp not create." while no application object exists.
    static TApp& GetInstance();
    // The whole life of the process; the result is the process exit code.
    // A command-line run ends with the code its runner left in
    // commandLineExitCode_ (0 done, 1 items failed, 2 impossible), so that
    // a scheduler sees a failed run.
    virtual int Run();
    virtual bool RunCommandLine() { return false; }
    virtual int RunGUI() = 0;
    virtual std::string GetSystemInfo() const;

    // An exception reached the message loop.
    void HandleException(const std::string& message);
    void StartFileLog();
    void StopFileLog();
    static bool Exists();

protected:
    TApp();
    int commandLineExitCode_ = 2;
    std::string applicationName_;
    std::vector<std::string> arguments_;
    std::unique_ptr<TFileLogAppender> fileLog_;
};

class TDataApp : public TApp {
public:
    // Sets the progress step ceiling of the run page.
    void Init() override;
};

class TConvertApp : public TDataApp {
public:
    ~TConvertApp() override;
    static TConvertApp& Instance();

    virtual void CreateObjectFactories() = 0;
    virtual void FreeObjectFactories() = 0;
    virtual std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() = 0;
    virtual bool UseCanonicalDateTimeText() const { return false; }
    // The logon settings of the Oracle (source) logon.
    virtual TLogonOption* GetSourceLogonOption() = 0;
    // The logon settings of the MongoDB (destination) logon.
    virtual TLogonOption* GetDestLogonOption() = 0;

    TConvertSessionObjectFactory& SessionObjectFactory() { return *sessionFactory_; }
    // Holds the logons of the current connections for the batch-file dialogs.
    TLogonBatchFileCreator& BatchFileCreator() { return *batchFileCreator_; }
    // Asks about and saves the sessions of the wizards; holds the batch-file creator.
    TSessionManager& SessionManager() { return *sessionManager_; }

protected:
    TConvertApp();
    // The construction steps that need the finished object (virtual calls).
    void Construct();

    std::unique_ptr<TConvertSessionObjectFactory> sessionFactory_;
    std::unique_ptr<TLogonBatchFileCreator> batchFileCreator_;
    std::unique_ptr<TSessionManager> sessionManager_;
};

class TRARiRezez : public TConvertApp {
public:
    static TRARiRezez& Instance();
    ~TRARiRezez() override;

    bool RunCommandLine() override;
    int RunGUI() override;
    std::string GetSystemInfo() const override;
    void CreateObjectFactories() override;
    void FreeObjectFactories() override;
    std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() override;
    TLogonOption* GetSourceLogonOption() override;
    TLogonOption* GetDestLogonOption() override;

    // The process-wide factories; null before CreateObjectFactories and after FreeObjectFactories.
    TDBObjectFactory* DBObjectFactory() const { return dbFactory_.get(); }
    TDBConvertObjectFactory* DBConvertObjectFactory() const { return dbConvertFactory_.get(); }
    TMongoObjectFactory* MongoObjectFactory() const { return mongoFactory_.get(); }
    TMongoConvertObjectFactory* MongoConvertObjectFactory() const {
        return mongoConvertFactory_.get();
    }

protected:
    TRARiRezez();

private:
    std::unique_ptr<TDBObjectFactory> dbFactory_;
    std::unique_ptr<TDBConvertObjectFactory> dbConvertFactory_;
    std::unique_ptr<TMongoObjectFactory> mongoFactory_;
    std::unique_ptr<TMongoConvertObjectFactory> mongoConvertFactory_;
};

class TQuarlen : public TRARiRezez {
public:
    // Creates the application object on the first call, returns it afterwards.
    static TQuarlen& GetInstance();
    // Frees the application object (the end of Run does this too).
    static void Shutdown();

private:
    TQuarlen() = default;
};

// The desktop program's event loop, installed by the program when it has
// the windows (the windows sit above this layer). RunGUI runs it.
using TGUIRunner = std::function<int(TApp& app)>;
void SetGUIRunner(TGUIRunner runner);

// Start-up before the application object: logging, config.ini, launch flag.
void RunUnitStartups();
// Whether the start dialog is shown; "NotShowLaunch" in the user store.
bool ShowLaunch();
void SetShowLaunch(bool show);

}  // namespace quarlen
