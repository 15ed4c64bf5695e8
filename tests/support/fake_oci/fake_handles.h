// The handles and descriptors of the test OCI library. Every one starts with
// a magic number and its OCI type so that a wrong or freed pointer is
// answered with OCI_INVALID_HANDLE instead of undefined behaviour.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database.h"
#include "oci_defs.h"
#include "sql_translate.h"
#include "value_format.h"

namespace quarlen::fakeoci {

inline constexpr ub4 kHandleMagic = 0x51464F43;

struct Env;

struct Handle {
    Handle(ub4 handleType, Env* owner) : type(handleType), env(owner) {}
    virtual ~Handle() { magic = 0; }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    ub4 magic = kHandleMagic;
    ub4 type;
    Env* env;
};

// Owns every handle and descriptor allocated under it, as OCI frees them
// with the environment.
struct Env : Handle {
    Env() : Handle(OCI_HTYPE_ENV, this) {}
    ~Env() override;
    template <class T, class... Args>
    T* Make(Args&&... args) {
        auto handle = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = handle.get();
        owned.insert(handle.release());
        return raw;
    }
    void Destroy(Handle* handle);

    std::set<Handle*> owned;
};

struct ErrorHandle : Handle {
    explicit ErrorHandle(Env* owner) : Handle(OCI_HTYPE_ERROR, owner) {}
    sb4 code = 0;
    std::string text;
};

struct Server : Handle {
    explicit Server(Env* owner) : Handle(OCI_HTYPE_SERVER, owner) {}
    bool attached = false;
    // Set by OCIBreak, from any thread; taken by the call it ends.
    std::atomic<bool> breakRequested{false};
    std::string dblink;
    std::filesystem::path dataDir;
};

struct Session : Handle {
    explicit Session(Env* owner) : Handle(OCI_HTYPE_SESSION, owner) {}
    std::string username;
    std::string password;
    std::unique_ptr<Database> database;
};

struct SvcCtx : Handle {
    explicit SvcCtx(Env* owner) : Handle(OCI_HTYPE_SVCCTX, owner) {}
    Server* server = nullptr;
    Session* session = nullptr;
    ub4 callTimeoutMs = 0;  // OCI_ATTR_CALL_TIMEOUT; 0: none
};

struct Column {
    std::string name;
    OracleType type;
};

struct Stmt;

struct Param : Handle {
    Param(Env* owner, Stmt* statement, size_t index)
        : Handle(OCI_DTYPE_PARAM, owner), stmt(statement), column(index) {}
    Stmt* stmt;
    size_t column;
};

struct Define : Handle {
    explicit Define(Env* owner) : Handle(OCI_HTYPE_DEFINE, owner) {}
    void* value = nullptr;
    sb4 valueSize = 0;
    ub2 dty = 0;
    sb2* indicators = nullptr;
    ub2* lengths = nullptr;
    ub2* returnCodes = nullptr;
    ub1 charsetForm = SQLCS_IMPLICIT;  // OCI_ATTR_CHARSET_FORM set on the define
};

struct LobLocator : Handle {
    explicit LobLocator(Env* owner) : Handle(OCI_DTYPE_LOB, owner) {}
    bool character = false;
    bool national = false;  // an NCLOB: read with SQLCS_NCHAR only
    std::string data;    // UTF-8 text of a CLOB, bytes of a BLOB
    size_t readPos = 0;  // byte position of a polling read
    size_t readEnd = 0;
};

struct Stmt : Handle {
    explicit Stmt(Env* owner) : Handle(OCI_HTYPE_STMT, owner) {}
    ~Stmt() override;
    void CloseCursor();

    std::string text;
    StatementKind kind = StatementKind::Other;
    SvcCtx* svc = nullptr;
    sqlite3_stmt* cursor = nullptr;
    bool executed = false;
    bool rowPending = false;
    std::vector<Column> columns;
    std::vector<std::unique_ptr<Define>> defines;  // by position - 1
    std::vector<std::unique_ptr<Param>> params;
    ub4 prefetchRows = 1;
    ub4 rowsFetched = 0;
    ub4 rowCount = 0;
};

// Appends a line to the file named by QUARLEN_FAKE_ORACLE_TRACE, when set.
void Trace(const std::string& line);

// Statement work shared by the entry points.
void ExecuteStatement(Stmt& stmt, ub4 iters);
// Fills up to rows rows into the defines; the number fetched. Sets
// *truncated when a value did not fit its buffer.
ub4 FetchRows(Stmt& stmt, ub4 rows, bool* truncated);

}  // namespace quarlen::fakeoci
