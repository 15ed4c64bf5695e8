// Our declarations of the Oracle Call Interface functions and constants the
// access layer uses, written from Oracle's published OCI documentation, and
// the run-time loading of the client library. No other file declares OCI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quarlen::oci {

using ub1 = uint8_t;
using sb1 = int8_t;
using ub2 = uint16_t;
using sb2 = int16_t;
using ub4 = uint32_t;
using sb4 = int32_t;
using sword = int32_t;
using oraub8 = uint64_t;
using OraText = unsigned char;

// Opaque handles and descriptors.
struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIStmt;
struct OCIDefine;
struct OCIServer;
struct OCISession;
struct OCISnapshot;
struct OCIParam;
struct OCILobLocator;

// Return codes.
inline constexpr sword OCI_SUCCESS = 0;
inline constexpr sword OCI_SUCCESS_WITH_INFO = 1;
inline constexpr sword OCI_NEED_DATA = 99;
inline constexpr sword OCI_NO_DATA = 100;
inline constexpr sword OCI_ERROR = -1;
inline constexpr sword OCI_INVALID_HANDLE = -2;

// Handle and descriptor types.
inline constexpr ub4 OCI_HTYPE_ENV = 1;
inline constexpr ub4 OCI_HTYPE_ERROR = 2;
inline constexpr ub4 OCI_HTYPE_SVCCTX = 3;
inline constexpr ub4 OCI_HTYPE_STMT = 4;
inline constexpr ub4 OCI_HTYPE_DEFINE = 6;
inline constexpr ub4 OCI_HTYPE_SERVER = 8;
inline constexpr ub4 OCI_HTYPE_SESSION = 9;
inline constexpr ub4 OCI_DTYPE_LOB = 50;
inline constexpr ub4 OCI_DTYPE_PARAM = 53;

// Attributes; a number names different attributes on different handle types.
inline constexpr ub4 OCI_ATTR_DATA_SIZE = 1;       // param, ub2
inline constexpr ub4 OCI_ATTR_DATA_TYPE = 2;       // param, ub2
inline constexpr ub4 OCI_ATTR_NAME = 4;            // param, OraText*
inline constexpr ub4 OCI_ATTR_PRECISION = 5;       // param of a select list, sb2
inline constexpr ub4 OCI_ATTR_SCALE = 6;           // param, sb1
inline constexpr ub4 OCI_ATTR_SERVER = 6;          // service context
inline constexpr ub4 OCI_ATTR_SESSION = 7;         // service context
inline constexpr ub4 OCI_ATTR_ROW_COUNT = 9;       // statement, ub4
inline constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;  // statement, ub4
inline constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;    // statement, ub4
inline constexpr ub4 OCI_ATTR_USERNAME = 22;       // session
inline constexpr ub4 OCI_ATTR_PASSWORD = 23;       // session
inline constexpr ub4 OCI_ATTR_STMT_TYPE = 24;      // statement, ub2
inline constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;   // param and define, ub1
inline constexpr ub4 OCI_ATTR_ROWS_FETCHED = 197;  // statement, ub4
inline constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;     // param, ub2
// Service context, ub4 milliseconds: the longest one round trip may take
// (clients from 18c on; older ones refuse the attribute).
inline constexpr ub4 OCI_ATTR_CALL_TIMEOUT = 531;

// Modes.
inline constexpr ub4 OCI_DEFAULT = 0;
inline constexpr ub4 OCI_THREADED = 0x1;
inline constexpr ub4 OCI_CRED_RDBMS = 1;
inline constexpr ub4 OCI_SYSDBA = 0x2;
inline constexpr ub4 OCI_SYSOPER = 0x4;
inline constexpr ub4 OCI_NTV_SYNTAX = 1;
inline constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x20;
inline constexpr ub2 OCI_FETCH_NEXT = 2;
inline constexpr ub1 OCI_FIRST_PIECE = 1;
inline constexpr ub1 OCI_NEXT_PIECE = 2;
inline constexpr ub2 OCI_STMT_SELECT = 1;
inline constexpr ub2 AL32UTF8_CHARSET_ID = 873;
inline constexpr ub1 SQLCS_IMPLICIT = 1;  // the database character set
inline constexpr ub1 SQLCS_NCHAR = 2;     // the national character set

// Data type codes of describes and defines (Oracle Call Interface
// Programmer's Guide, "Data Types": the internal data types and the table of
// external data types and their codes).
inline constexpr ub2 SQLT_CHR = 1;         // VARCHAR2
inline constexpr ub2 SQLT_NUM = 2;         // NUMBER
inline constexpr ub2 SQLT_VNU = 6;         // VARNUM: a NUMBER's bytes after a length byte
inline constexpr ub2 SQLT_LNG = 8;         // LONG
inline constexpr ub2 SQLT_RID = 11;        // ROWID
inline constexpr ub2 SQLT_DAT = 12;        // DATE, also its seven bytes as a define
inline constexpr ub2 SQLT_BFLOAT = 21;     // NATIVE FLOAT: a C float (define of BINARY_FLOAT)
inline constexpr ub2 SQLT_BDOUBLE = 22;    // NATIVE DOUBLE: a C double (define of BINARY_DOUBLE)
inline constexpr ub2 SQLT_BIN = 23;        // RAW
inline constexpr ub2 SQLT_LBI = 24;        // LONG RAW
inline constexpr ub2 SQLT_AFC = 96;        // CHAR
inline constexpr ub2 SQLT_IBFLOAT = 100;   // BINARY_FLOAT
inline constexpr ub2 SQLT_IBDOUBLE = 101;  // BINARY_DOUBLE
inline constexpr ub2 SQLT_RDD = 104;       // ROWID descriptor
inline constexpr ub2 SQLT_CLOB = 112;
inline constexpr ub2 SQLT_BLOB = 113;
inline constexpr ub2 SQLT_TIMESTAMP = 187;
inline constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
inline constexpr ub2 SQLT_INTERVAL_YM = 189;
inline constexpr ub2 SQLT_INTERVAL_DS = 190;
inline constexpr ub2 SQLT_UROWID = 208;
inline constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;

// Column-level return codes of a define.
inline constexpr ub2 ORA_VALUE_TRUNCATED = 1406;

using OCICallbackLobRead2 = sb4 (*)(void* context, const void* buffer, oraub8 length, ub1 piece,
                                    void** changedBuffer, oraub8* changedLength);

// The functions, resolved by name right after the library is loaded.
struct TOciApi {
    std::string LibraryPath;

    sword (*EnvNlsCreate)(OCIEnv** envp, ub4 mode, void* context, void* (*malloc)(void*, size_t),
                          void* (*realloc)(void*, void*, size_t), void (*free)(void*, void*),
                          size_t extraMemory, void** userMemory, ub2 charset, ub2 ncharset);
    sword (*HandleAlloc)(const void* parent, void** handle, ub4 type, size_t extraMemory,
                         void** userMemory);
    sword (*HandleFree)(void* handle, ub4 type);
    sword (*DescriptorAlloc)(const void* parent, void** descriptor, ub4 type, size_t extraMemory,
                             void** userMemory);
    sword (*DescriptorFree)(void* descriptor, ub4 type);
    sword (*AttrGet)(const void* target, ub4 targetType, void* value, ub4* size, ub4 attribute,
                     OCIError* error);
    sword (*AttrSet)(void* target, ub4 targetType, void* value, ub4 size, ub4 attribute,
                     OCIError* error);
    // Ends the call under way on the server or service context; callable
    // from another thread.
    sword (*Break)(void* handle, OCIError* error);
    sword (*ErrorGet)(void* handle, ub4 record, OraText* sqlState, sb4* code, OraText* buffer,
                      ub4 bufferSize, ub4 type);
    sword (*ServerAttach)(OCIServer* server, OCIError* error, const OraText* dblink, sb4 length,
                          ub4 mode);
    sword (*ServerDetach)(OCIServer* server, OCIError* error, ub4 mode);
    sword (*SessionBegin)(OCISvcCtx* svc, OCIError* error, OCISession* session, ub4 credentials,
                          ub4 mode);
    sword (*SessionEnd)(OCISvcCtx* svc, OCIError* error, OCISession* session, ub4 mode);
    sword (*StmtPrepare2)(OCISvcCtx* svc, OCIStmt** stmt, OCIError* error, const OraText* text,
                          ub4 length, const OraText* key, ub4 keyLength, ub4 language, ub4 mode);
    sword (*StmtRelease)(OCIStmt* stmt, OCIError* error, const OraText* key, ub4 keyLength,
                         ub4 mode);
    sword (*StmtExecute)(OCISvcCtx* svc, OCIStmt* stmt, OCIError* error, ub4 iters, ub4 rowOffset,
                         const OCISnapshot* snapIn, OCISnapshot* snapOut, ub4 mode);
    sword (*StmtFetch2)(OCIStmt* stmt, OCIError* error, ub4 rows, ub2 orientation, sb4 offset,
                        ub4 mode);
    sword (*ParamGet)(const void* handle, ub4 type, OCIError* error, void** param, ub4 position);
    sword (*DefineByPos)(OCIStmt* stmt, OCIDefine** define, OCIError* error, ub4 position,
                         void* value, sb4 valueSize, ub2 dataType, void* indicators, ub2* lengths,
                         ub2* returnCodes, ub4 mode);
    sword (*LobGetLength2)(OCISvcCtx* svc, OCIError* error, OCILobLocator* locator, oraub8* length);
    sword (*LobRead2)(OCISvcCtx* svc, OCIError* error, OCILobLocator* locator, oraub8* byteAmount,
                      oraub8* charAmount, oraub8 offset, void* buffer, oraub8 bufferLength,
                      ub1 piece, void* context, OCICallbackLobRead2 callback, ub2 charset,
                      ub1 charsetForm);
};

// The client library: the file named by QUARLEN_OCI_LIB, else
// $ORACLE_HOME/lib/libclntsh.so, else libclntsh.so through the loader's
// search path; in each of the last two places the plain name first, then
// libclntsh.so.23.1, .21.1, .19.1, .18.1, .12.1 and .11.1. A library once loaded stays loaded for the life of the
// process (Oracle's client does not support being unloaded). Throws
// EDatabaseError listing every path tried with the loader's error, or
// naming the function the library lacks.
std::shared_ptr<const TOciApi> LoadOciApi();

}  // namespace quarlen::oci
