#include "dbaccess/oci_session.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/log.h"
#include "dbaccess/db_error.h"
#include "platform/stop_request.h"

namespace quarlen::oci {

namespace {

// The first error record of a handle, without Oracle's trailing line break.
bool ReadError(const TOciApi& api, void* handle, ub4 type, std::string& message, sb4& code) {
    OraText buffer[3072] = {};
    code = 0;
    if (api.ErrorGet(handle, 1, nullptr, &code, buffer, sizeof buffer, type) != OCI_SUCCESS)
        return false;
    message = reinterpret_cast<const char*>(buffer);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return true;
}

EDatabaseError CallFailure(const TOciApi& api, sword status, void* handle, ub4 type,
                           const char* action) {
    std::string message;
    sb4 code = 0;
    if (status == OCI_INVALID_HANDLE) {
        message = "The Oracle client refused an invalid handle";
    } else if (handle == nullptr || !ReadError(api, handle, type, message, code)) {
        message = "The Oracle client call failed with status " + std::to_string(status);
    }
    return EDatabaseError(action, message, code);
}

}  // namespace

// Looks at the stop request every slice and breaks the server's call under
// way once when its grace is over (a call that ends by itself by then is
// left alone). It has an error handle of its own: the session's
// belongs to the thread making the calls.
class TOciSession::TBreakWatcher {
public:
    TBreakWatcher(const TOciApi& api, OCIServer* server, OCIError* error)
        : api_(api), server_(server), error_(error), thread_([this] { Watch(); }) {}
    ~TBreakWatcher() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    TBreakWatcher(const TBreakWatcher&) = delete;
    TBreakWatcher& operator=(const TBreakWatcher&) = delete;

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, kStopPollSlice, [&] { return quit_; })) {
            if (!StopGraceOver()) continue;
            api_.Break(server_, error_);
            return;
        }
    }

    const TOciApi& api_;
    OCIServer* server_;
    OCIError* error_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;  // last: it starts when everything above is ready
};

TOciSession::TOciSession(std::shared_ptr<const TOciApi> api, const TLogonSettings& settings)
    : api_(std::move(api)) {
    try {
        Logon(settings);
    } catch (...) {
        Release();
        throw;
    }
}

TOciSession::~TOciSession() { Release(); }

void TOciSession::Check(sword status, const char* action) const {
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO) return;
    throw CallFailure(*api_, status, error_, OCI_HTYPE_ERROR, action);
}

void* TOciSession::Allocate(ub4 type, const char* action) {
    void* handle = nullptr;
    sword status = api_->HandleAlloc(env_, &handle, type, 0, nullptr);
    if (status != OCI_SUCCESS) throw CallFailure(*api_, status, env_, OCI_HTYPE_ENV, action);
    return handle;
}

void TOciSession::Logon(const TLogonSettings& settings) {
    // Threaded: the watcher breaks calls from its own thread.
    sword status = api_->EnvNlsCreate(&env_, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0,
                                      nullptr, kCharsetId, kNCharsetId);
    // A warning (OCI_SUCCESS_WITH_INFO) still leaves a usable environment.
    if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO)
        throw CallFailure(*api_, status, env_, OCI_HTYPE_ENV, "creating the OCI environment");
    error_ = static_cast<OCIError*>(Allocate(OCI_HTYPE_ERROR, "allocating the error handle"));
    server_ = static_cast<OCIServer*>(Allocate(OCI_HTYPE_SERVER, "allocating the server handle"));
    breakError_ = static_cast<OCIError*>(Allocate(OCI_HTYPE_ERROR, "allocating the error handle"));
    watcher_ = std::make_unique<TBreakWatcher>(*api_, server_, breakError_);
    const std::string& link = settings.ConnectString;
    Check(api_->ServerAttach(server_, error_, reinterpret_cast<const OraText*>(link.data()),
                             static_cast<sb4>(link.size()), OCI_DEFAULT),
          "connecting to the server");
    attached_ = true;

    svc_ = static_cast<OCISvcCtx*>(Allocate(OCI_HTYPE_SVCCTX, "allocating the service context"));
    Check(api_->AttrSet(svc_, OCI_HTYPE_SVCCTX, server_, 0, OCI_ATTR_SERVER, error_), "logging on");
    session_ =
        static_cast<OCISession*>(Allocate(OCI_HTYPE_SESSION, "allocating the session handle"));
    std::string username = settings.Username, password = settings.Password;
    Check(api_->AttrSet(session_, OCI_HTYPE_SESSION, username.data(),
                        static_cast<ub4>(username.size()), OCI_ATTR_USERNAME, error_),
          "logging on");
    Check(api_->AttrSet(session_, OCI_HTYPE_SESSION, password.data(),
                        static_cast<ub4>(password.size()), OCI_ATTR_PASSWORD, error_),
          "logging on");
    Check(api_->SessionBegin(svc_, error_, session_, OCI_CRED_RDBMS, settings.Mode), "logging on");
    loggedOn_ = true;
    Check(api_->AttrSet(svc_, OCI_HTYPE_SVCCTX, session_, 0, OCI_ATTR_SESSION, error_),
          "logging on");
    if (settings.CallTimeoutMs > 0) SetCallTimeout(settings.CallTimeoutMs);
}

// A client before 18c refuses the attribute; the session then runs without
// the limit, as it would have without the setting.
void TOciSession::SetCallTimeout(ub4 milliseconds) {
    if (api_->AttrSet(svc_, OCI_HTYPE_SVCCTX, &milliseconds, 0, OCI_ATTR_CALL_TIMEOUT, error_) !=
        OCI_SUCCESS)
        TLog::GetLogger().Debug("The Oracle client does not support a call timeout (" +
                                std::to_string(milliseconds) + " ms); the calls run without one");
}

// Failures while closing have nobody left to report to; each step runs anyway.
void TOciSession::Release() {
    if (loggedOn_) api_->SessionEnd(svc_, error_, session_, OCI_DEFAULT);
    if (attached_) api_->ServerDetach(server_, error_, OCI_DEFAULT);
    loggedOn_ = attached_ = false;
    watcher_.reset();
    if (session_) api_->HandleFree(session_, OCI_HTYPE_SESSION);
    if (svc_) api_->HandleFree(svc_, OCI_HTYPE_SVCCTX);
    if (server_) api_->HandleFree(server_, OCI_HTYPE_SERVER);
    if (error_) api_->HandleFree(error_, OCI_HTYPE_ERROR);
    if (breakError_) api_->HandleFree(breakError_, OCI_HTYPE_ERROR);
    if (env_) api_->HandleFree(env_, OCI_HTYPE_ENV);
    session_ = nullptr;
    svc_ = nullptr;
    server_ = nullptr;
    error_ = nullptr;
    breakError_ = nullptr;
    env_ = nullptr;
}

}  // namespace quarlen::oci
