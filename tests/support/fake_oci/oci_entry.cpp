// The OCI entry points of the test library: argument and handle checks,
// attributes, errors, logon and LOB reads. Statement work is in statement.cpp.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <thread>

#include "fake_handles.h"

// Declares each entry point with C linkage and default visibility, so the OCI names are exported
// unmangled and stay visible even when the rest of the library is built with hidden symbols.
#define QUARLEN_OCI_EXPORT extern "C" __attribute__((visibility("default")))

namespace quarlen::fakeoci {

// Deletes every handle and descriptor made through Make. The check against this keeps the
// environment from deleting itself when it also appears in the set.
Env::~Env() {
    for (Handle* handle : owned) {
        if (handle != this) delete handle;
    }
}

// Erases the handle from the set before deleting it, so the environment's destructor never deletes
// it a second time.
void Env::Destroy(Handle* handle) {
    owned.erase(handle);
    delete handle;
}

// Opens the file in append mode for each line, so lines from separate calls keep their order. When
// the variable is unset or empty, this does nothing.
void Trace(const std::string& line) {
    const char* file = std::getenv("QUARLEN_FAKE_ORACLE_TRACE");
    if (file == nullptr || *file == '\0') return;
    std::ofstream out(file, std::ios::app);
    out << line << '\n';
}

namespace {

// Casts away const because several entry points take const void*. The function answers null for a
// null pointer, a pointer without the magic number, or a handle of another OCI type. For example,
// passing a Param where a Stmt is asked for yields null, and the caller turns that into
// OCI_INVALID_HANDLE.
template <class T>
T* As(const void* pointer, ub4 type) {
    auto* handle = static_cast<Handle*>(const_cast<void*>(pointer));
    if (handle == nullptr || handle->magic != kHandleMagic || handle->type != type) return nullptr;
    return static_cast<T*>(handle);
}

// Runs the body of an entry point; an Oracle error is left on the error
// handle and answered with OCI_ERROR, as OCI does.
template <class Body>
sword Guarded(ErrorHandle* error, Body&& body) {
    // Without an error handle there is nowhere to leave an error, so the call is refused before
    // the body runs.
    if (error == nullptr) return OCI_INVALID_HANDLE;
    // Clears the previous error first, so OCIErrorGet reports only what this call left behind.
    error->code = 0;
    error->text.clear();
    try {
        return body();
    } catch (const OraError& e) {
        error->code = e.code;
        error->text = e.text + "\n";
    } catch (const std::bad_alloc&) {
        error->code = 4030;
        error->text = "ORA-04030: out of process memory\n";
    } catch (const std::exception& e) {
        // Any other C++ exception is reported as ORA-00600, with the exception's text inside the
        // brackets. For example, an out-of-range at() in AttrGetParam surfaces this way.
        OraError internal =
            MakeOraError(600, std::string("internal error code, arguments: [") + e.what() + "]");
        error->code = internal.code;
        error->text = internal.text + "\n";
    }
    return OCI_ERROR;
}

// QUARLEN_FAKE_ORACLE_HANG=TEXT makes every fetch of a statement whose text
// holds TEXT a call that never returns, as with a server that stopped
// answering: only OCIBreak (ORA-01013) or the service context's call
// timeout (ORA-03156) ends it.
void HangIfAsked(const Stmt& stmt) {
    // Returns at once unless the variable is set, not empty, and found in the statement text, so
    // ordinary fetches never enter the loop.
    const char* hang = std::getenv("QUARLEN_FAKE_ORACLE_HANG");
    if (hang == nullptr || *hang == '\0' || stmt.svc == nullptr ||
        stmt.text.find(hang) == std::string::npos)
        return;
    SvcCtx& svc = *stmt.svc;
    Trace("hang fetch");
    const auto start = std::chrono::steady_clock::now();
    // Polls every 10 ms. A break is checked before the timeout, so a break and an expired timeout
    // seen together report ORA-01013. With callTimeoutMs 250 the call fails with ORA-03156 after
    // roughly 250 to 260 ms. A zero timeout waits for a break alone.
    while (true) {
        // exchange(false) consumes the request, so one OCIBreak ends at most one hanging call.
        if (svc.server && svc.server->breakRequested.exchange(false))
            Fail(1013, "user requested cancel of current operation");
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (svc.callTimeoutMs > 0 && spent.count() >= svc.callTimeoutMs)
            Fail(3156, "OCI call timed out");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A null pointer gives an empty string whatever the size is.
std::string Text(const void* data, size_t size) {
    return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size);
}

// Copies the raw bytes of value into the caller's buffer, which must hold at least sizeof(T). For
// example, Put<ub2> writes two bytes and stores 2 in *size when size is given.
template <class T>
void Put(void* target, ub4* size, T value) {
    std::memcpy(target, &value, sizeof value);
    if (size) *size = sizeof value;
}

// Checks only that parentheses nest and that the text begins with "(DESCRIPTION=". For example,
// "(DESCRIPTION=(ADDRESS=(HOST=h)))" ends at depth 0 and passes. ")(" goes below zero at its first
// character and fails.
bool BalancedDescriptor(const std::string& text) {
    int depth = 0;
    for (char c : text) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth < 0) return false;
    }
    return depth == 0 && text.find("(DESCRIPTION=") == 0;
}

// OCI_ATTR_PARAM_COUNT is the only statement attribute that needs an executed statement. The
// others read the stored counters as they stand.
sword AttrGetStmt(Stmt& stmt, void* value, ub4* size, ub4 attribute) {
    switch (attribute) {
        case OCI_ATTR_STMT_TYPE:
            Put<ub2>(value, size, StatementTypeCode(stmt.kind));
            break;
        case OCI_ATTR_PARAM_COUNT:
            if (!stmt.executed) Fail(24338, "statement handle not executed");
            Put<ub4>(value, size, static_cast<ub4>(stmt.columns.size()));
            break;
        case OCI_ATTR_ROWS_FETCHED:
            Put<ub4>(value, size, stmt.rowsFetched);
            break;
        case OCI_ATTR_ROW_COUNT:
            Put<ub4>(value, size, stmt.rowCount);
            break;
        case OCI_ATTR_PREFETCH_ROWS:
            Put<ub4>(value, size, stmt.prefetchRows);
            break;
        default:
            Fail(24315, "illegal attribute type");
    }
    return OCI_SUCCESS;
}

// at() throws when the stored column index is past the current column list. Guarded then reports
// ORA-00600 rather than reading out of range.
sword AttrGetParam(Param& param, void* value, ub4* size, ub4 attribute) {
    const Column& column = param.stmt->columns.at(param.column);
    const OracleType& type = column.type;
    switch (attribute) {
        case OCI_ATTR_DATA_TYPE:
            Put<ub2>(value, size, DescribeTypeCode(type));
            break;
        case OCI_ATTR_DATA_SIZE:
            Put<ub2>(value, size, DescribeDataSize(type));
            break;
        // Writes a pointer into the column's own name string, not a copy, with its byte length in
        // *size. The pointer stays usable only while that Column lives.
        case OCI_ATTR_NAME:
            Put<const OraText*>(value, nullptr,
                                reinterpret_cast<const OraText*>(column.name.data()));
            if (size) *size = static_cast<ub4>(column.name.size());
            break;
        case OCI_ATTR_PRECISION:
            Put<sb2>(value, size, static_cast<sb2>(type.precision));
            break;
        // For the three timestamp kinds, the scale reported is the fractional-seconds precision.
        // For every other type it is the declared scale.
        case OCI_ATTR_SCALE: {
            bool timestamp = type.kind == TypeKind::Timestamp ||
                             type.kind == TypeKind::TimestampTZ ||
                             type.kind == TypeKind::TimestampLTZ;
            Put<sb1>(value, size, static_cast<sb1>(timestamp ? type.fraction : type.scale));
            break;
        }
        // Reports the declared character length only for text types other than CLOB. CLOBs and
        // non-text types report 0.
        case OCI_ATTR_CHAR_SIZE:
            Put<ub2>(value, size,
                     static_cast<ub2>(IsTextType(type) && type.kind != TypeKind::Clob ? type.length
                                                                                      : 0));
            break;
        case OCI_ATTR_CHARSET_FORM:
            Put<ub1>(value, size, type.national ? SQLCS_NCHAR : SQLCS_IMPLICIT);
            break;
        // Reports 1 for every column, whatever its definition.
        case OCI_ATTR_IS_NULL:
            Put<ub1>(value, size, 1);
            break;
        default:
            Fail(24315, "illegal attribute type");
    }
    return OCI_SUCCESS;
}

// SYSDBA is tested first, so a mode with both bits set is traced as SYSDBA. This name only appears
// in the trace: the Database receives just the SYSDBA bit.
const char* ModeName(ub4 mode) {
    if (mode & OCI_SYSDBA) return "SYSDBA";
    if (mode & OCI_SYSOPER) return "SYSOPER";
    return "NORMAL";
}

// Byte length of the first `characters` UTF-16 units of UTF-8 text from `start`.
size_t Utf8Span(const std::string& text, size_t start, oraub8 characters) {
    // Sequence length is read from the lead byte alone, and four-byte sequences count as two
    // UTF-16 units. For example, with "a", "é" (2 bytes) and a 4-byte character, asking for 3
    // units takes 1+2 bytes, then stops because the 4-byte character needs 2 units. The result is
    // 3.
    size_t pos = start;
    while (pos < text.size() && characters > 0) {
        unsigned char lead = static_cast<unsigned char>(text[pos]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        oraub8 units = length == 4 ? 2 : 1;
        if (units > characters) break;
        characters -= units;
        pos += length;
    }
    // The end is clamped to the text size, so a lead byte near the end never reports bytes past
    // the string.
    return (pos < text.size() ? pos : text.size()) - start;
}

// Counts every byte that is not a continuation byte (10xxxxxx) as one unit, and lead bytes of 0xF0
// and up as two. For example, "a" followed by a 4-byte character gives 3 units over 5 bytes.
oraub8 Utf16Units(const char* text, size_t size) {
    oraub8 units = 0;
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The character set a LOB read with character set id 0 gets: the one
// NLS_LANG (or NLS_NCHAR, for the national form) names, AL32UTF8 when the
// variable is not set; 1 (US7ASCII) stands for any other one.
ub2 NlsLangCharset(ub1 form) {
    const char* value = std::getenv(form == SQLCS_NCHAR ? "NLS_NCHAR" : "NLS_LANG");
    if (value == nullptr || *value == '\0') return AL32UTF8_CHARSET_ID;
    std::string text = value;
    // Takes the text after the first dot, or the whole value when there is no dot. For example,
    // "AMERICAN_AMERICA.AL32UTF8" and "AL32UTF8" both match.
    std::string charset = text.substr(text.find('.') == std::string::npos ? 0 : text.find('.') + 1);
    return charset == "AL32UTF8" ? AL32UTF8_CHARSET_ID : 1;
}

}  // namespace

}  // namespace quarlen::fakeoci

using namespace quarlen::fakeoci;

// The allocator callbacks are unnamed and never called. All memory comes from new.
QUARLEN_OCI_EXPORT sword OCIEnvNlsCreate(Env** envp, ub4 mode, void* context,
                                         void* (*)(void*, size_t), void* (*)(void*, void*, size_t),
                                         void (*)(void*, void*), size_t extra, void** userMemory,
                                         ub2 charset, ub2 ncharset) {
    (void)mode;
    (void)context;
    // Rejects requests for user memory before *envp is touched, so the caller's pointer stays as
    // it was on this failure.
    if (envp == nullptr || extra != 0 || userMemory != nullptr) return OCI_ERROR;
    *envp = nullptr;
    // The library speaks AL32UTF8 only; 0 takes the default, which is that.
    if ((charset != 0 && charset != AL32UTF8_CHARSET_ID) ||
        (ncharset != 0 && ncharset != AL32UTF8_CHARSET_ID)) {
        return OCI_ERROR;
    }
    *envp = new (std::nothrow) Env();
    // A nothrow allocation failure leaves *envp null and is answered with OCI_ERROR.
    if (*envp == nullptr) return OCI_ERROR;
    // A client may create a usable environment with a warning; the switch
    // makes this one do so.
    const char* warn = std::getenv("QUARLEN_FAKE_ORACLE_ENV_WARNING");
    return warn && *warn ? OCI_SUCCESS_WITH_INFO : OCI_SUCCESS;
}

QUARLEN_OCI_EXPORT sword OCIHandleAlloc(const void* parent, void** handle, ub4 type, size_t extra,
                                        void** userMemory) {
    Env* env = As<Env>(parent, OCI_HTYPE_ENV);
    if (env == nullptr || handle == nullptr) return OCI_INVALID_HANDLE;
    // Only error, server, service context and session handles are made here. Statements come from
    // OCIStmtPrepare2, defines from OCIDefineByPos, and descriptors from OCIDescriptorAlloc or
    // OCIParamGet.
    if (extra != 0 || userMemory != nullptr) return OCI_ERROR;
    switch (type) {
        case OCI_HTYPE_ERROR:
            *handle = env->Make<ErrorHandle>();
            break;
        case OCI_HTYPE_SERVER:
            *handle = env->Make<Server>();
            break;
        case OCI_HTYPE_SVCCTX:
            *handle = env->Make<SvcCtx>();
            break;
        case OCI_HTYPE_SESSION:
            *handle = env->Make<Session>();
            break;
        default:
            return OCI_ERROR;
    }
    return OCI_SUCCESS;
}

// The type passed must match the handle's own type, or the call is answered with
// OCI_INVALID_HANDLE.
QUARLEN_OCI_EXPORT sword OCIHandleFree(void* pointer, ub4 type) {
    auto* handle = static_cast<Handle*>(pointer);
    if (handle == nullptr || handle->magic != kHandleMagic || handle->type != type)
        return OCI_INVALID_HANDLE;
    // Deleting the environment runs its destructor, which frees every handle and descriptor made
    // under it.
    if (type == OCI_HTYPE_ENV) {
        delete static_cast<Env*>(handle);
    } else if (type == OCI_HTYPE_DEFINE) {
        return OCI_ERROR;  // defines belong to their statement
    } else {
        handle->env->Destroy(handle);
    }
    return OCI_SUCCESS;
}

QUARLEN_OCI_EXPORT sword OCIDescriptorAlloc(const void* parent, void** descriptor, ub4 type,
                                            size_t extra, void** userMemory) {
    Env* env = As<Env>(parent, OCI_HTYPE_ENV);
    if (env == nullptr || descriptor == nullptr) return OCI_INVALID_HANDLE;
    // LOB locators are the only descriptor this allocates. Param descriptors are created by
    // OCIParamGet and owned by their statement.
    if (type != OCI_DTYPE_LOB || extra != 0 || userMemory != nullptr) return OCI_ERROR;
    *descriptor = env->Make<LobLocator>();
    return OCI_SUCCESS;
}

QUARLEN_OCI_EXPORT sword OCIDescriptorFree(void* descriptor, ub4 type) {
    // Both the handle's own type and the requested type must agree. A LOB freed as a Param, or the
    // reverse, falls through to OCI_INVALID_HANDLE.
    if (auto* lob = As<LobLocator>(descriptor, OCI_DTYPE_LOB);
        lob != nullptr && type == OCI_DTYPE_LOB) {
        lob->env->Destroy(lob);
        return OCI_SUCCESS;
    }
    if (auto* param = As<Param>(descriptor, OCI_DTYPE_PARAM);
        param != nullptr && type == OCI_DTYPE_PARAM) {
        // Erasing the Param's unique_ptr from its statement's list destroys it. A Param not found
        // there falls through to OCI_INVALID_HANDLE.
        auto& params = param->stmt->params;
        for (auto it = params.begin(); it != params.end(); ++it) {
            if (it->get() == param) {
                params.erase(it);
                return OCI_SUCCESS;
            }
        }
    }
    return OCI_INVALID_HANDLE;
}

QUARLEN_OCI_EXPORT sword OCIErrorGet(void* handle, ub4 record, OraText* sqlState, sb4* code,
                                     OraText* buffer, ub4 bufferSize, ub4 type) {
    (void)sqlState;
    ErrorHandle* error =
        type == OCI_HTYPE_ERROR ? As<ErrorHandle>(handle, OCI_HTYPE_ERROR) : nullptr;
    // An environment handle never holds errors here, so asking it answers OCI_NO_DATA instead of
    // an invalid-handle error.
    if (error == nullptr) return type == OCI_HTYPE_ENV ? OCI_NO_DATA : OCI_INVALID_HANDLE;
    // Only one record is kept. Record 1 exists only while a code is set.
    if (record != 1 || error->code == 0) return OCI_NO_DATA;
    if (code) *code = error->code;
    if (buffer && bufferSize > 0) {
        // Leaves room for the terminating NUL. For example, a bufferSize of 5 copies the first 4
        // bytes of the text and writes '\0' at index 4.
        size_t size = error->text.size() < bufferSize - 1 ? error->text.size() : bufferSize - 1;
        std::memcpy(buffer, error->text.data(), size);
        buffer[size] = '\0';
    }
    return OCI_SUCCESS;
}

QUARLEN_OCI_EXPORT sword OCIAttrSet(void* target, ub4 targetType, void* value, ub4 size,
                                    ub4 attribute, ErrorHandle* errhp) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    return Guarded(error, [&]() -> sword {
        // Attribute numbers repeat across handle types, so the target's type is resolved first.
        // The second test makes sure the cast used the type the caller named.
        if (SvcCtx* svc = As<SvcCtx>(target, targetType); svc && targetType == OCI_HTYPE_SVCCTX) {
            if (attribute == OCI_ATTR_SERVER) {
                svc->server = As<Server>(value, OCI_HTYPE_SERVER);
                return svc->server ? OCI_SUCCESS : OCI_INVALID_HANDLE;
            }
            if (attribute == OCI_ATTR_SESSION) {
                svc->session = As<Session>(value, OCI_HTYPE_SESSION);
                return svc->session ? OCI_SUCCESS : OCI_INVALID_HANDLE;
            }
            // QUARLEN_FAKE_ORACLE_OLD_CLIENT plays a client before 18c,
            // which does not know the attribute.
            if (attribute == OCI_ATTR_CALL_TIMEOUT && value != nullptr &&
                std::getenv("QUARLEN_FAKE_ORACLE_OLD_CLIENT") == nullptr) {
                std::memcpy(&svc->callTimeoutMs, value, sizeof svc->callTimeoutMs);
                Trace("call timeout " + std::to_string(svc->callTimeoutMs));
                return OCI_SUCCESS;
            }
        } else if (Session* session = As<Session>(target, targetType);
                   session && targetType == OCI_HTYPE_SESSION) {
            // Username and password are only stored here. They are checked when OCISessionBegin
            // builds the Database.
            if (attribute == OCI_ATTR_USERNAME || attribute == OCI_ATTR_PASSWORD) {
                (attribute == OCI_ATTR_USERNAME ? session->username : session->password) =
                    Text(value, size);
                return OCI_SUCCESS;
            }
        } else if (Define* define = As<Define>(target, targetType);
                   define && targetType == OCI_HTYPE_DEFINE) {
            if (attribute == OCI_ATTR_CHARSET_FORM && value != nullptr) {
                std::memcpy(&define->charsetForm, value, sizeof define->charsetForm);
                if (define->charsetForm != SQLCS_IMPLICIT && define->charsetForm != SQLCS_NCHAR)
                    Fail(24815, "invalid character set form");
                Trace("define charset form " + std::to_string(define->charsetForm));
                return OCI_SUCCESS;
            }
        } else if (Stmt* stmt = As<Stmt>(target, targetType);
                   stmt && targetType == OCI_HTYPE_STMT) {
            if (attribute == OCI_ATTR_PREFETCH_ROWS && value != nullptr) {
                std::memcpy(&stmt->prefetchRows, value, sizeof stmt->prefetchRows);
                Trace("prefetch " + std::to_string(stmt->prefetchRows));
                return OCI_SUCCESS;
            }
        } else {
            // An unknown or wrongly typed target is answered with OCI_INVALID_HANDLE, not an
            // Oracle error.
            return OCI_INVALID_HANDLE;
        }
        // This is reached when the target handle is valid but the attribute, or a null value, is
        // not one that handle accepts.
        Fail(24315, "illegal attribute type");
    });
}

QUARLEN_OCI_EXPORT sword OCIAttrGet(const void* target, ub4 targetType, void* value, ub4* size,
                                    ub4 attribute, ErrorHandle* errhp) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    return Guarded(error, [&]() -> sword {
        // A null value buffer is refused for every target before the target is checked.
        if (value == nullptr) Fail(24315, "illegal attribute type");
        if (targetType == OCI_HTYPE_STMT) {
            Stmt* stmt = As<Stmt>(target, OCI_HTYPE_STMT);
            return stmt ? AttrGetStmt(*stmt, value, size, attribute) : OCI_INVALID_HANDLE;
        }
        if (targetType == OCI_DTYPE_PARAM) {
            Param* param = As<Param>(target, OCI_DTYPE_PARAM);
            return param ? AttrGetParam(*param, value, size, attribute) : OCI_INVALID_HANDLE;
        }
        Fail(24315, "illegal attribute type");
    });
}

// OCIBreak takes the server or the service context, and may come from
// another thread while a call runs.
QUARLEN_OCI_EXPORT sword OCIBreak(void* hndlp, ErrorHandle* errhp) {
    // A service context hands over its server. The two type checks are exclusive, so at most one
    // of them matches.
    if (As<ErrorHandle>(errhp, OCI_HTYPE_ERROR) == nullptr) return OCI_INVALID_HANDLE;
    Server* server = As<Server>(hndlp, OCI_HTYPE_SERVER);
    if (SvcCtx* svc = As<SvcCtx>(hndlp, OCI_HTYPE_SVCCTX)) server = svc->server;
    if (server == nullptr) return OCI_INVALID_HANDLE;
    // The atomic store lets another thread set the flag while a fetch on this server is polling
    // it.
    server->breakRequested = true;
    Trace("break");
    return OCI_SUCCESS;
}

QUARLEN_OCI_EXPORT sword OCIServerAttach(Server* srvhp, ErrorHandle* errhp, const OraText* dblink,
                                         sb4 length, ub4 mode) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    Server* server = As<Server>(srvhp, OCI_HTYPE_SERVER);
    if (server == nullptr) return OCI_INVALID_HANDLE;
    return Guarded(error, [&]() -> sword {
        (void)mode;
        // A zero or negative length gives an empty connect string.
        std::string link = Text(dblink, length > 0 ? static_cast<size_t>(length) : 0);
        Trace("attach " + link);
        const char* dir = std::getenv("QUARLEN_FAKE_ORACLE_DIR");
        // The data folder is read from the environment at each attach and stored on the server,
        // and OCISessionBegin later passes it to the Database.
        if (dir == nullptr || !std::filesystem::is_directory(dir)) {
            Fail(12541, "TNS:no listener (QUARLEN_FAKE_ORACLE_DIR names no folder)");
        }
        // Only strings that contain a parenthesis are checked as descriptors. A plain alias is
        // accepted as it is.
        if (link.find('(') != std::string::npos && !BalancedDescriptor(link)) {
            Fail(12154, "TNS:could not resolve the connect identifier specified");
        }
        server->dblink = link;
        server->dataDir = dir;
        server->attached = true;
        return OCI_SUCCESS;
    });
}

QUARLEN_OCI_EXPORT sword OCIServerDetach(Server* srvhp, ErrorHandle* errhp, ub4 mode) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    Server* server = As<Server>(srvhp, OCI_HTYPE_SERVER);
    if (server == nullptr) return OCI_INVALID_HANDLE;
    return Guarded(error, [&]() -> sword {
        (void)mode;
        // A second detach without an attach in between fails with ORA-24324. Sessions built over
        // this server are not touched.
        if (!server->attached) Fail(24324, "service handle not initialized");
        server->attached = false;
        Trace("detach");
        return OCI_SUCCESS;
    });
}

QUARLEN_OCI_EXPORT sword OCISessionBegin(SvcCtx* svchp, ErrorHandle* errhp, Session* usrhp,
                                         ub4 credentials, ub4 mode) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    SvcCtx* svc = As<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    Session* session = As<Session>(usrhp, OCI_HTYPE_SESSION);
    if (svc == nullptr || session == nullptr) return OCI_INVALID_HANDLE;
    return Guarded(error, [&]() -> sword {
        // The server must be set on the service context and attached before a logon.
        if (svc->server == nullptr || !svc->server->attached) Fail(3114, "not connected to ORACLE");
        if (credentials != OCI_CRED_RDBMS) Fail(1017, "invalid username/password; logon denied");
        // A session handle carries at most one Database, so beginning it twice fails until
        // OCISessionEnd resets it.
        if (session->database) Fail(24313, "user already authenticated");
        // The Database constructor does the password check. An ORA-01017 thrown from it is turned
        // into OCI_ERROR by Guarded, and session->database stays empty.
        session->database = std::make_unique<Database>(svc->server->dataDir, session->username,
                                                       session->password, (mode & OCI_SYSDBA) != 0);
        Trace("logon " + session->database->User() + " " + ModeName(mode));
        return OCI_SUCCESS;
    });
}

QUARLEN_OCI_EXPORT sword OCISessionEnd(SvcCtx* svchp, ErrorHandle* errhp, Session* usrhp,
                                       ub4 mode) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    SvcCtx* svc = As<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    // Without a session handle, the one set on the service context is ended.
    Session* session = usrhp ? As<Session>(usrhp, OCI_HTYPE_SESSION) : svc ? svc->session : nullptr;
    if (svc == nullptr || session == nullptr) return OCI_INVALID_HANDLE;
    return Guarded(error, [&]() -> sword {
        (void)mode;
        if (!session->database) Fail(24313, "user session not authenticated");
        Trace("logoff " + session->database->User());
        // Resetting the unique_ptr destroys the Database, which closes this session's SQLite side.
        session->database.reset();
        return OCI_SUCCESS;
    });
}

QUARLEN_OCI_EXPORT sword OCIStmtPrepare2(SvcCtx* svchp, Stmt** stmtp, ErrorHandle* errhp,
                                         const OraText* text, ub4 length, const OraText* key,
                                         ub4 keyLength, ub4 language, ub4 mode) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    SvcCtx* svc = As<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    if (svc == nullptr || stmtp == nullptr) return OCI_INVALID_HANDLE;
    return Guarded(error, [&]() -> sword {
        (void)mode;
        // Only calls without a cache key are accepted.
        if (key != nullptr || keyLength != 0)
            Fail(24431, "statement caching is not supported here");
        if (language != OCI_NTV_SYNTAX) Fail(1002, "unsupported language");
        // The new statement is owned by the environment and freed by OCIStmtRelease or with the
        // environment. It is classified here, so OCI_ATTR_STMT_TYPE can be read before any
        // execute.
        Stmt* stmt = svc->env->Make<Stmt>();
        stmt->text = Text(text, length);
        stmt->kind = ClassifyStatement(stmt->text);
        stmt->svc = svc;
        *stmtp = stmt;
        Trace("prepare");
        return OCI_SUCCESS;
    });
}

QUARLEN_OCI_EXPORT sword OCIStmtRelease(Stmt* stmtp, ErrorHandle* errhp, const OraText*, ub4, ub4) {
    Stmt* stmt = As<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (stmt == nullptr || As<ErrorHandle>(errhp, OCI_HTYPE_ERROR) == nullptr)
        return OCI_INVALID_HANDLE;
    Trace("release");
    // Destroying the Stmt also destroys the defines and Param descriptors its vectors own.
    stmt->env->Destroy(stmt);
    return OCI_SUCCESS;
}

QUARLEN_OCI_EXPORT sword OCIStmtExecute(SvcCtx* svchp, Stmt* stmtp, ErrorHandle* errhp, ub4 iters,
                                        ub4 rowOffset, const void* snapIn, void* snapOut,
                                        ub4 mode) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    SvcCtx* svc = As<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    Stmt* stmt = As<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (svc == nullptr || stmt == nullptr) return OCI_INVALID_HANDLE;
    return Guarded(error, [&]() -> sword {
        (void)snapIn;
        (void)snapOut;
        if (rowOffset != 0 || (mode & OCI_DESCRIBE_ONLY)) Fail(24333, "unsupported execute mode");
        // The statement takes the service context of this execute, so later fetches check this
        // context's server for breaks and this context's call timeout.
        stmt->svc = svc;
        ExecuteStatement(*stmt, iters);
        return OCI_SUCCESS;
    });
}

QUARLEN_OCI_EXPORT sword OCIStmtFetch2(Stmt* stmtp, ErrorHandle* errhp, ub4 rows, ub2 orientation,
                                       sb4 offset, ub4 mode) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    Stmt* stmt = As<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (stmt == nullptr) return OCI_INVALID_HANDLE;
    return Guarded(error, [&]() -> sword {
        (void)mode;
        if (orientation != OCI_FETCH_NEXT || offset != 0) Fail(24391, "invalid fetch operation");
        // A zero-row fetch ends the query: the cursor is closed and no rows are read.
        if (rows == 0) {
            stmt->CloseCursor();
            return OCI_SUCCESS;
        }
        // Runs before any row is read, so a hanging fetch fills nothing.
        HangIfAsked(*stmt);
        bool truncated = false;
        ub4 fetched = FetchRows(*stmt, rows, &truncated);
        Trace("fetch " + std::to_string(rows) + " " + std::to_string(fetched));
        // The warning is written after Guarded has cleared the error handle, so OCIErrorGet can
        // read ORA-24345 even though the call does not return OCI_ERROR.
        if (truncated) {
            OraError warning = MakeOraError(24345, "A Truncation or null fetch error occurred");
            error->code = warning.code;
            error->text = warning.text + "\n";
        }
        // A short batch answers OCI_NO_DATA even when some rows were filled, and this takes
        // precedence over the truncation warning. For example, asking for 10 rows and getting 3
        // returns OCI_NO_DATA with 3 rows in the defines.
        if (fetched < rows) return OCI_NO_DATA;
        return truncated ? OCI_SUCCESS_WITH_INFO : OCI_SUCCESS;
    });
}

QUARLEN_OCI_EXPORT sword OCIParamGet(const void* handle, ub4 type, ErrorHandle* errhp, void** param,
                                     ub4 position) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    Stmt* stmt = type == OCI_HTYPE_STMT ? As<Stmt>(handle, OCI_HTYPE_STMT) : nullptr;
    if (stmt == nullptr || param == nullptr) return OCI_INVALID_HANDLE;
    return Guarded(error, [&]() -> sword {
        // Columns are known only once the statement has been executed.
        if (!stmt->executed) Fail(24338, "statement handle not executed");
        if (position < 1 || position > stmt->columns.size())
            Fail(24334, "no descriptor for this position");
        // Each call adds a new Param kept in the statement's list, and position is 1-based. For
        // example, position 1 refers to columns[0].
        stmt->params.push_back(std::make_unique<Param>(stmt->env, stmt, position - 1));
        *param = stmt->params.back().get();
        return OCI_SUCCESS;
    });
}

QUARLEN_OCI_EXPORT sword OCIDefineByPos(Stmt* stmtp, Define** definep, ErrorHandle* errhp,
                                        ub4 position, void* value, sb4 valueSize, ub2 dty,
                                        void* indicators, ub2* lengths, ub2* returnCodes,
                                        ub4 mode) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    Stmt* stmt = As<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (stmt == nullptr || definep == nullptr) return OCI_INVALID_HANDLE;
    return Guarded(error, [&]() -> sword {
        if (mode != OCI_DEFAULT) Fail(24425, "unsupported define mode");
        if (position < 1) Fail(24425, "Invalid mode passed when defining at position 0");
        if (value == nullptr || valueSize <= 0) Fail(1007, "variable not in select list");
        // Growing the list leaves null entries for positions not yet defined. Defining a position
        // again reuses its Define, so a pointer handed out earlier stays valid and takes the new
        // buffers.
        if (stmt->defines.size() < position) stmt->defines.resize(position);
        auto& define = stmt->defines[position - 1];
        if (!define) define = std::make_unique<Define>(stmt->env);
        define->value = value;
        define->valueSize = valueSize;
        define->dty = dty;
        define->indicators = static_cast<sb2*>(indicators);
        define->lengths = lengths;
        define->returnCodes = returnCodes;
        *definep = define.get();
        return OCI_SUCCESS;
    });
}

QUARLEN_OCI_EXPORT sword OCILobGetLength2(SvcCtx* svchp, ErrorHandle* errhp, LobLocator* locp,
                                          oraub8* length) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    LobLocator* lob = As<LobLocator>(locp, OCI_DTYPE_LOB);
    if (As<SvcCtx>(svchp, OCI_HTYPE_SVCCTX) == nullptr || lob == nullptr || length == nullptr) {
        return OCI_INVALID_HANDLE;
    }
    return Guarded(error, [&]() -> sword {
        *length =
            lob->character ? Utf16Units(lob->data.data(), lob->data.size()) : lob->data.size();
        return OCI_SUCCESS;
    });
}

// Polling reads (OCI_FIRST_PIECE, then OCI_NEXT_PIECE while OCI_NEED_DATA is
// answered) and single reads (OCI_ONE_PIECE) without callbacks. A CLOB piece
// never ends inside a UTF-8 sequence.
QUARLEN_OCI_EXPORT sword OCILobRead2(SvcCtx* svchp, ErrorHandle* errhp, LobLocator* locp,
                                     oraub8* byteAmount, oraub8* charAmount, oraub8 offset,
                                     void* buffer, oraub8 bufferLength, ub1 piece, void* context,
                                     void* callback, ub2 charset, ub1 charsetForm) {
    ErrorHandle* error = As<ErrorHandle>(errhp, OCI_HTYPE_ERROR);
    LobLocator* lob = As<LobLocator>(locp, OCI_DTYPE_LOB);
    if (As<SvcCtx>(svchp, OCI_HTYPE_SVCCTX) == nullptr || lob == nullptr || buffer == nullptr) {
        return OCI_INVALID_HANDLE;
    }
    return Guarded(error, [&]() -> sword {
        (void)context;
        if (callback != nullptr) Fail(22275, "LOB read callbacks are not supported here");
        Trace("lob read charset " + std::to_string(charset) + " form " +
              std::to_string(charsetForm));
        // The form must match the LOB: SQLCS_NCHAR for an NCLOB, SQLCS_IMPLICIT for a CLOB. BLOB
        // reads ignore the form.
        if (lob->character && charsetForm != (lob->national ? SQLCS_NCHAR : SQLCS_IMPLICIT))
            Fail(24815, "invalid character set form");
        // 0 takes the client's character set from NLS_LANG (NLS_NCHAR for
        // the national form); this library speaks AL32UTF8 alone.
        const ub2 buffered = charset != 0 ? charset : NlsLangCharset(charsetForm);
        if (lob->character && buffered != AL32UTF8_CHARSET_ID)
            Fail(22275, "only AL32UTF8 reads are supported here");
        // First and single reads set the window. Next-piece reads only continue from readPos.
        if (piece != OCI_NEXT_PIECE) {
            // The offset is 1-based, counted in UTF-16 units for a CLOB and in bytes for a BLOB.
            // For example, offset 3 on a CLOB starting with "a", "é" skips 3 bytes.
            if (offset < 1) Fail(22275, "invalid LOB locator specified");
            size_t start = lob->character ? Utf8Span(lob->data, 0, offset - 1)
                                          : static_cast<size_t>(offset - 1);
            // An offset past the end gives an empty window, so the read copies nothing and answers
            // OCI_SUCCESS.
            if (start > lob->data.size()) start = lob->data.size();
            // For a CLOB, a nonzero charAmount is preferred over byteAmount. Either way the amount
            // is then counted in UTF-16 units by Utf8Span.
            oraub8 wanted = lob->character && charAmount && *charAmount ? *charAmount
                            : byteAmount                                ? *byteAmount
                                                                        : 0;
            size_t span = lob->data.size() - start;
            // An amount of 0 reads from the start to the end of the LOB.
            if (wanted != 0)
                span = lob->character ? Utf8Span(lob->data, start, wanted)
                                      : std::min<size_t>(span, wanted);
            lob->readPos = start;
            lob->readEnd = start + span;
        }
        size_t size = std::min<size_t>(lob->readEnd - lob->readPos, bufferLength);
        if (lob->character) {
            // Backs off until the piece does not end right before a continuation byte. For
            // example, with a window of "aé" (3 bytes) and a 2-byte buffer, the byte at index 2
            // continues "é", so 1 byte is sent and "é" goes whole in the next piece.
            while (size > 0 && lob->readPos + size < lob->readEnd &&
                   (static_cast<unsigned char>(lob->data[lob->readPos + size]) & 0xC0) == 0x80) {
                --size;
            }
        }
        std::memcpy(buffer, lob->data.data() + lob->readPos, size);
        if (byteAmount) *byteAmount = size;
        // charAmount is in UTF-16 units for CLOBs and 0 for BLOBs.
        if (charAmount)
            *charAmount = lob->character ? Utf16Units(lob->data.data() + lob->readPos, size) : 0;
        lob->readPos += size;
        bool more = lob->readPos < lob->readEnd;
        // A single-piece read answers OCI_SUCCESS even when bytes are left, so whatever did not
        // fit the buffer is dropped. Polling reads answer OCI_NEED_DATA until readPos reaches
        // readEnd.
        return more && piece != OCI_ONE_PIECE ? OCI_NEED_DATA : OCI_SUCCESS;
    });
}
