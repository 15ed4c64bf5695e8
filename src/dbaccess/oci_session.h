// The OCI handles of one logged-on connection and the translation of failed
// OCI calls into EDatabaseError.
#pragma once

#include <memory>
#include <string>

#include "dbaccess/oci_api.h"

namespace quarlen::oci {

struct TLogonSettings {
    std::string ConnectString;  // alias or connect descriptor
    std::string Username;
    std::string Password;
    ub4 Mode = OCI_DEFAULT;  // OCI_DEFAULT, OCI_SYSDBA or OCI_SYSOPER
    // The longest one round trip to the server may take; 0: no limit. A
    // client older than 18c, which does not know the limit, runs without it.
    ub4 CallTimeoutMs = 0;
};

// Environment (AL32UTF8), error handle, server attachment and user session.
// A logon that fails half-way undoes what it had done; the destructor ends
// the session, detaches and frees the handles in reverse order. From the
// attach on, a watcher thread breaks the call under way (OCIBreak) when a
// stop is requested, so that no Oracle call outlives a stop by more than a
// slice; the call then fails with the client's "user requested cancel".
class TOciSession {
public:
    TOciSession(std::shared_ptr<const TOciApi> api, const TLogonSettings& settings);
    ~TOciSession();
    TOciSession(const TOciSession&) = delete;
    TOciSession& operator=(const TOciSession&) = delete;

    // The character sets the environment was created with: AL32UTF8 for
    // both the database and the national forms.
    static constexpr ub2 kCharsetId = AL32UTF8_CHARSET_ID;
    static constexpr ub2 kNCharsetId = AL32UTF8_CHARSET_ID;
    // The environment's character set of a form (SQLCS_IMPLICIT or
    // SQLCS_NCHAR), for calls that take the character set of their buffer.
    static ub2 CharsetIdOf(ub1 form) { return form == SQLCS_NCHAR ? kNCharsetId : kCharsetId; }

    const TOciApi& Api() const { return *api_; }
    OCIEnv* Env() const { return env_; }
    OCIError* Error() const { return error_; }
    OCISvcCtx* Svc() const { return svc_; }

    // Raises EDatabaseError with the message on the error handle unless the
    // status is OCI_SUCCESS or OCI_SUCCESS_WITH_INFO.
    void Check(sword status, const char* action) const;

private:
    class TBreakWatcher;

    void Logon(const TLogonSettings& settings);
    void SetCallTimeout(ub4 milliseconds);
    void Release();
    void* Allocate(ub4 type, const char* action);

    std::shared_ptr<const TOciApi> api_;
    OCIEnv* env_ = nullptr;
    OCIError* error_ = nullptr;
    OCIError* breakError_ = nullptr;  // the watcher's
    OCIServer* server_ = nullptr;
    OCISvcCtx* svc_ = nullptr;
    OCISession* session_ = nullptr;
    bool attached_ = false;
    bool loggedOn_ = false;
    std::unique_ptr<TBreakWatcher> watcher_;
};

}  // namespace quarlen::oci
