/*
 * Wraps one OCI statement handle from the prepare to the last fetched value. The constructor
 * prepares the text and notes whether it is a SELECT. Execute runs any other statement with a
 * commit on success; for a query it executes without fetching, describes each column into a
 * TDBField and a TOciColumnBuffer through LayOut, and defines array buffers. FetchBlock then fills
 * those buffers up to arraySize_ rows at a time, and IsNull, TypedValue and ValueText read one row
 * of that block, with ValueText reading LOB contents through ReadLob. SetTypedDefines takes effect
 * only if it is called before Execute.
 */
#include "dbaccess/oci_statement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "dbaccess/db_error.h"
#include "dbaccess/oracle_date.h"
#include "dbaccess/oracle_number.h"
#include "dbaccess/value_text.h"

namespace quarlen::oci {

namespace {

// The define buffers of one query stay below this size; a row wider than
// this divided by the fetch size makes the array fetch smaller instead.
constexpr size_t kMaxBufferBytes = 32 * 1024 * 1024;
// Text forms of numbers, dates, timestamps and intervals in the session's formats.
constexpr sb4 kFormattedTextBytes = 128;
// ROWID and UROWID columns are fetched as text into a buffer of this many bytes per row.
constexpr sb4 kRowidTextBytes = 4000;
// A return length is 16 bits wide: the longest LONG or LONG RAW value read.
constexpr sb4 kLongBytes = 65535;
// The size of lobChunk_, the buffer that each piece of a LOB read passes through before it is
// appended.
constexpr size_t kLobChunkBytes = 64 * 1024;
// AL32UTF8 takes up to four bytes a character.
constexpr sb4 kMaxBytesPerCharacter = 4;

// NUMBER(9,0) gives Integer, NUMBER(10,0) and NUMBER(18,0) give LargeInt, and NUMBER(19,0),
// NUMBER(8,2) or a precision of 0 give Float.
TDBFieldType NumberType(sb2 precision, sb1 scale) {
    if (scale == 0 && precision > 0 && precision <= 9) return TDBFieldType::Integer;
    if (scale == 0 && precision > 9 && precision <= 18) return TDBFieldType::LargeInt;
    return TDBFieldType::Float;
}

// A descriptor of OCIParamGet, freed when the describe of its column is done.
class TParam {
public:
    TParam(TOciSession& session, OCIStmt* stmt, ub4 position) : api_(session.Api()) {
        session.Check(api_.ParamGet(stmt, OCI_HTYPE_STMT, session.Error(), &param_, position),
                      "describing the result");
    }
    // Runs at the end of each loop pass in Describe, so each column's descriptor is freed before
    // the next one is fetched.
    ~TParam() { api_.DescriptorFree(param_, OCI_DTYPE_PARAM); }
    TParam(const TParam&) = delete;
    TParam& operator=(const TParam&) = delete;
    void* Get() const { return param_; }

private:
    const TOciApi& api_;
    void* param_ = nullptr;
};

struct TColumnDescribe {
    std::string Name;
    ub2 Type = 0;
    ub2 DataSize = 0;
    ub2 CharSize = 0;
    sb2 Precision = 0;
    sb1 Scale = 0;
    ub1 CharsetForm = SQLCS_IMPLICIT;
};

// A column of a typed define gets a buffer of its own form.
void DefineTyped(ub2 type, sb4 size, TOciColumnBuffer& buffer) {
    buffer.DefineType = type;
    buffer.Size = size;
}

// True exactly for the define types that DefineTyped sets in LayOut; TypedValue and ValueText use
// it to send a column to DecodeTyped instead of reading its buffer as text.
bool IsTypedDefine(ub2 type) {
    return type == SQLT_VNU || type == SQLT_BFLOAT || type == SQLT_BDOUBLE || type == SQLT_DAT;
}

// The text Oracle writes for a binary floating-point value that is no number.
const char* NonFiniteText(double value) {
    if (std::isnan(value)) return "Nan";
    return value < 0 ? "-Inf" : "Inf";
}

// The double closest to a BINARY_FLOAT's shortest decimal digits: the
// number the float's text stands for, not the float's binary expansion.
double DoubleOfFloatDigits(float value) {
    // For the float nearest 0.1, plain widening gives 0.10000000149011612, while parsing its
    // shortest digits gives the double 0.1.
    const TDecimalNumber digits = ShortestDecimal(value);
    char text[TDecimalNumber::kMaxPlainText];
    const std::size_t length = digits.WritePlainText(text);
    double result = 0;
    // If parsing fails, std::from_chars leaves result untouched, so the function returns 0.
    std::from_chars(text, text + length, result);
    return result;
}

// The field a described column becomes and the buffer its values are fetched into.
void LayOut(const TColumnDescribe& column, bool typed, TDBField& field, TOciColumnBuffer& buffer) {
    field.Name = column.Name;
    field.OracleType = column.Type;
    field.Precision = column.Precision;
    field.Scale = column.Scale;
    buffer.CharsetForm = column.CharsetForm;
    // This is the default for columns read as text in a session format. TIMESTAMP and the interval
    // types keep it, and so do NUMBER, binary float and DATE columns when typed defines are off;
    // all of these also keep TOciColumnBuffer's default SQLT_CHR define.
    buffer.Size = kFormattedTextBytes;
    switch (column.Type) {
        case SQLT_CHR:
        case SQLT_AFC:
            field.DataType =
                column.Type == SQLT_AFC ? TDBFieldType::FixedChar : TDBFieldType::String;
            field.Size = column.CharSize;
            // This leaves room for the larger of the byte and character lengths at four bytes a
            // character, kept between 1 and 65535. DataSize 400 with CharSize 100 gives 1600, both
            // 0 give 1, and DataSize 20000 gives 65535.
            buffer.Size = std::clamp<sb4>(
                std::max<sb4>(column.DataSize, column.CharSize) * kMaxBytesPerCharacter, 1,
                kLongBytes);
            break;
        case SQLT_NUM:
            field.DataType = NumberType(column.Precision, column.Scale);
            // Without typed defines the NUMBER stays a SQLT_CHR define and arrives as text; the
            // same holds for the three cases below.
            if (typed) DefineTyped(SQLT_VNU, static_cast<sb4>(kVarnumBytes), buffer);
            break;
        case SQLT_IBFLOAT:
            field.DataType = TDBFieldType::Float;
            if (typed) DefineTyped(SQLT_BFLOAT, sizeof(float), buffer);
            break;
        case SQLT_IBDOUBLE:
            field.DataType = TDBFieldType::Float;
            if (typed) DefineTyped(SQLT_BDOUBLE, sizeof(double), buffer);
            break;
        case SQLT_DAT:
            field.DataType = TDBFieldType::DateTime;
            if (typed) DefineTyped(SQLT_DAT, static_cast<sb4>(kOracleDateBytes), buffer);
            break;
        case SQLT_TIMESTAMP:
            field.DataType = TDBFieldType::TimeStamp;
            break;
        case SQLT_TIMESTAMP_TZ:
        case SQLT_TIMESTAMP_LTZ:
            field.DataType = TDBFieldType::TimeStampTZ;
            break;
        case SQLT_INTERVAL_YM:
        case SQLT_INTERVAL_DS:
            field.DataType = TDBFieldType::String;
            break;
        case SQLT_RID:
        case SQLT_RDD:
        case SQLT_UROWID:
            field.DataType = TDBFieldType::String;
            buffer.Size = kRowidTextBytes;
            break;
        // RAW values are fetched as raw bytes, at least one byte per row so that a zero-size
        // column still gets a buffer; ValueText writes them as hexadecimal.
        case SQLT_BIN:
            field.DataType = TDBFieldType::Bytes;
            field.Size = column.DataSize;
            buffer.DefineType = SQLT_BIN;
            buffer.Size = std::max<sb4>(column.DataSize, 1);
            break;
        // A LONG or LONG RAW value is read whole into one row of the array; if OCI marks a longer
        // value as truncated, CheckTruncation raises.
        case SQLT_LNG:
        case SQLT_LBI:
            field.DataType = column.Type == SQLT_LNG ? TDBFieldType::Memo : TDBFieldType::Blob;
            buffer.DefineType = column.Type;
            buffer.Size = kLongBytes;
            break;
        // A LOB define holds one locator pointer per row and Data stays empty; the contents are
        // read later by ReadLob.
        case SQLT_CLOB:
        case SQLT_BLOB:
            field.DataType = column.Type == SQLT_CLOB ? TDBFieldType::Memo : TDBFieldType::Blob;
            buffer.DefineType = column.Type;
            buffer.Size = sizeof(OCILobLocator*);
            break;
        default:
            // Any type not listed stops the describe, so Execute fails before DefineBuffers runs.
            throw EDatabaseError("describing the result", "Column " + column.Name +
                                                              " has the Oracle data type " +
                                                              std::to_string(column.Type) +
                                                              ", which cannot be read as text");
    }
}

}  // namespace

TOciStatement::TOciStatement(TOciSession& session, const std::string& sql)
    : session_(session), api_(session.Api()) {
    session_.Check(
        api_.StmtPrepare2(session_.Svc(), &stmt_, session_.Error(),
                          reinterpret_cast<const OraText*>(sql.data()),
                          static_cast<ub4>(sql.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT),
        "preparing statement");
    ub2 type = 0;
    try {
        session_.Check(api_.AttrGet(stmt_, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE,
                                    session_.Error()),
                       "preparing statement");
    } catch (...) {
        api_.StmtRelease(stmt_, session_.Error(), nullptr, 0, OCI_DEFAULT);
        throw;
    }
    // Only a SELECT counts as a query; every other statement type takes the single-iteration,
    // committing path of Execute.
    isQuery_ = type == OCI_STMT_SELECT;
}

TOciStatement::~TOciStatement() {
    api_.StmtRelease(stmt_, session_.Error(), nullptr, 0, OCI_DEFAULT);
    FreeLocators();
}

void TOciStatement::FreeLocators() {
    for (TOciColumnBuffer& buffer : buffers_) {
        for (OCILobLocator* locator : buffer.Locators) {
            if (locator) api_.DescriptorFree(locator, OCI_DTYPE_LOB);
        }
        buffer.Locators.clear();
    }
}

void TOciStatement::Execute(ub4 fetchRows) {
    // A non-query runs once and commits on success; no describe or buffer definition follows it.
    if (!isQuery_) {
        session_.Check(api_.StmtExecute(session_.Svc(), stmt_, session_.Error(), 1, 0, nullptr,
                                        nullptr, OCI_COMMIT_ON_SUCCESS),
                       "executing statement");
        return;
    }
    ub4 prefetch = fetchRows;
    session_.Check(api_.AttrSet(stmt_, OCI_HTYPE_STMT, &prefetch, sizeof prefetch,
                                OCI_ATTR_PREFETCH_ROWS, session_.Error()),
                   "setting the prefetch count");
    // An iteration count of 0 executes the query without fetching, which leaves the first rows to
    // FetchBlock.
    session_.Check(api_.StmtExecute(session_.Svc(), stmt_, session_.Error(), 0, 0, nullptr, nullptr,
                                    OCI_DEFAULT),
                   "executing statement");
    // Describe must come first, because DefineBuffers sizes the fetch array from the buffer sizes
    // that LayOut sets.
    Describe();
    DefineBuffers(fetchRows);
}

int64_t TOciStatement::RowsAffected() const {
    ub4 rows = 0;
    session_.Check(
        api_.AttrGet(stmt_, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, session_.Error()),
        "reading the row count");
    return rows;
}

void TOciStatement::Describe() {
    const char* action = "describing the result";
    OCIError* error = session_.Error();
    ub4 count = 0;
    session_.Check(
        api_.AttrGet(stmt_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, error), action);
    for (ub4 position = 1; position <= count; ++position) {
        TParam param(session_, stmt_, position);
        // Every attribute is read from the same descriptor with the same error handle; a size
        // pointer is passed only for the name, whose length OCI reports.
        auto get = [&](void* value, ub4* size, ub4 attribute) {
            session_.Check(
                api_.AttrGet(param.Get(), OCI_DTYPE_PARAM, value, size, attribute, error), action);
        };
        TColumnDescribe column;
        OraText* name = nullptr;
        ub4 nameLength = 0;
        get(&column.Type, nullptr, OCI_ATTR_DATA_TYPE);
        get(&column.DataSize, nullptr, OCI_ATTR_DATA_SIZE);
        get(&column.CharSize, nullptr, OCI_ATTR_CHAR_SIZE);
        get(&column.Precision, nullptr, OCI_ATTR_PRECISION);
        get(&column.Scale, nullptr, OCI_ATTR_SCALE);
        get(&column.CharsetForm, nullptr, OCI_ATTR_CHARSET_FORM);
        get(&name, &nameLength, OCI_ATTR_NAME);
        // The name is copied while the descriptor still exists, because it points into memory that
        // TParam frees at the end of this pass.
        column.Name.assign(reinterpret_cast<const char*>(name), nameLength);

        // Both vectors grow together, so index i in each stands for column i+1, which
        // DefineBuffers relies on when it defines by position.
        TDBField& field = fields_.emplace_back();
        TOciColumnBuffer& buffer = buffers_.emplace_back();
        LayOut(column, typedDefines_, field, buffer);
    }
}

void TOciStatement::DefineBuffers(ub4 fetchRows) {
    // This starts at 1 so that an empty column list cannot divide by zero. Buffers of 128, 4000
    // and 1600 bytes give 5729 per row, and 33554432 / 5729 = 5856. So fetchRows 1000 stays 1000,
    // fetchRows 10000 is cut to 5856, and fetchRows 0 gives 1.
    size_t rowBytes = 1;
    for (const TOciColumnBuffer& buffer : buffers_) rowBytes += static_cast<size_t>(buffer.Size);
    arraySize_ = static_cast<ub4>(
        std::clamp<size_t>(kMaxBufferBytes / rowBytes, 1, std::max<ub4>(fetchRows, 1)));
    for (size_t i = 0; i < buffers_.size(); ++i) {
        TOciColumnBuffer& buffer = buffers_[i];
        buffer.Indicators.assign(arraySize_, 0);
        buffer.Lengths.assign(arraySize_, 0);
        buffer.ReturnCodes.assign(arraySize_, 0);
        void* value;
        // Each LOB column gets one newly allocated locator per row of the array, and the define
        // points at the array of locator pointers rather than at Data.
        if (buffer.DefineType == SQLT_CLOB || buffer.DefineType == SQLT_BLOB) {
            buffer.Locators.assign(arraySize_, nullptr);
            for (OCILobLocator*& locator : buffer.Locators) {
                void* descriptor = nullptr;
                session_.Check(
                    api_.DescriptorAlloc(session_.Env(), &descriptor, OCI_DTYPE_LOB, 0, nullptr),
                    "allocating LOB locators");
                locator = static_cast<OCILobLocator*>(descriptor);
            }
            value = buffer.Locators.data();
        } else {
            // Row r of the column starts at Size * r bytes, the same stride that ValueBytes and
            // ValueText use.
            buffer.Data.assign(static_cast<size_t>(buffer.Size) * arraySize_, 0);
            value = buffer.Data.data();
        }
        OCIDefine* define = nullptr;
        session_.Check(
            api_.DefineByPos(stmt_, &define, session_.Error(), static_cast<ub4>(i + 1), value,
                             buffer.Size, buffer.DefineType, buffer.Indicators.data(),
                             buffer.Lengths.data(), buffer.ReturnCodes.data(), OCI_DEFAULT),
            "defining the result buffers");
        // NCHAR, NVARCHAR2 and NCLOB values come in the national character
        // set only when the define says so; otherwise they would pass
        // through the database character set and lose what it cannot hold.
        if (buffer.CharsetForm == SQLCS_NCHAR) {
            ub1 form = SQLCS_NCHAR;
            session_.Check(api_.AttrSet(define, OCI_HTYPE_DEFINE, &form, 0,
                                        OCI_ATTR_CHARSET_FORM, session_.Error()),
                           "defining the result buffers");
        }
    }
}

ub4 TOciStatement::FetchBlock() {
    if (exhausted_) return 0;
    sword status =
        api_.StmtFetch2(stmt_, session_.Error(), arraySize_, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    // OCI_NO_DATA also comes with the last, partly filled block.
    if (status == OCI_NO_DATA) {
        exhausted_ = true;
    } else {
        session_.Check(status, "fetching rows");
    }
    // OCI_ATTR_ROWS_FETCHED gives the rows of this block. With 2500 rows and arraySize_ 1000, the
    // calls return 1000, 1000, then 500 with OCI_NO_DATA, and then 0 without fetching.
    ub4 rows = 0;
    session_.Check(api_.AttrGet(stmt_, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROWS_FETCHED,
                                session_.Error()),
                   "fetching rows");
    CheckTruncation(rows);
    return rows;
}

void TOciStatement::CheckTruncation(ub4 rows) const {
    for (size_t i = 0; i < buffers_.size(); ++i) {
        const TOciColumnBuffer& buffer = buffers_[i];
        // LOB columns are skipped, because their defines hold locators and their return codes are
        // not checked.
        if (!buffer.Locators.empty()) continue;
        for (ub4 row = 0; row < rows; ++row) {
            // The first truncated value found, in column order and then row order, raises and ends
            // the check.
            if (buffer.ReturnCodes[row] == ORA_VALUE_TRUNCATED) {
                throw EDatabaseError("fetching rows", "The value of column " + fields_[i].Name +
                                                          " is longer than the " +
                                                          std::to_string(buffer.Size) +
                                                          " bytes read for it");
            }
        }
    }
}

bool TOciStatement::IsNull(size_t column, ub4 row) const {
    // An indicator of -1 is OCI's mark for NULL; the row must lie within the block just fetched.
    return buffers_[column].Indicators[row] == -1;
}

// This is the start of one row's value in Data, meaningful only for columns that are not LOBs.
const unsigned char* TOciStatement::ValueBytes(size_t column, ub4 row) const {
    const TOciColumnBuffer& buffer = buffers_[column];
    return reinterpret_cast<const unsigned char*>(buffer.Data.data()) +
           static_cast<size_t>(buffer.Size) * row;
}

void TOciStatement::DecodeTyped(size_t column, ub4 row, TTypedValue& out,
                                bool& hasTypedForm) const {
    const unsigned char* bytes = ValueBytes(column, row);
    const std::string& name = fields_[column].Name;
    // This stays true except for a non-finite BINARY_FLOAT or BINARY_DOUBLE.
    hasTypedForm = true;
    switch (buffers_[column].DefineType) {
        case SQLT_VNU:
            out.Kind = TTypedValue::TKind::Number;
            // The slot holds the VARNUM: a length byte followed by the NUMBER bytes, kVarnumBytes
            // in all.
            if (!DecodeVarnum(bytes, out.Number))
                throw EDatabaseError("reading a value",
                                     "The value of column " + name + " is no Oracle NUMBER");
            return;
        case SQLT_BFLOAT: {
            float value;
            std::memcpy(&value, bytes, sizeof value);
            out.Kind = TTypedValue::TKind::Double;
            // The widened float is stored first so that a NaN or infinity still reaches
            // NonFiniteText; only a finite value is replaced by the double of its shortest digits.
            out.Double = value;
            hasTypedForm = std::isfinite(value);
            if (hasTypedForm) out.Double = DoubleOfFloatDigits(value);
            return;
        }
        case SQLT_BDOUBLE: {
            double value;
            std::memcpy(&value, bytes, sizeof value);
            out.Kind = TTypedValue::TKind::Double;
            // Oracle writes a negative zero as "0".
            out.Double = value == 0 ? 0.0 : value;
            hasTypedForm = std::isfinite(value);
            return;
        }
        // Only IsTypedDefine types arrive here, so this case is the SQLT_DAT define.
        default:
            out.Kind = TTypedValue::TKind::DateTime;
            // A year before 1, or bytes that form no valid date or time, raise here rather than
            // give a wrong date.
            if (!DecodeOracleDate(bytes, out.Date))
                throw EDatabaseError("reading a value",
                                     "The value of column " + name +
                                         " is a date before the year 1 (or no DATE), which is "
                                         "not read");
    }
}

bool TOciStatement::TypedValue(size_t column, ub4 row, TTypedValue& out) const {
    const TOciColumnBuffer& buffer = buffers_[column];
    // Returns false without decoding for text-defined columns and for NULL; bytes that are no
    // value still raise from DecodeTyped.
    if (!IsTypedDefine(buffer.DefineType) || buffer.Indicators[row] == -1) return false;
    bool hasTypedForm = false;
    DecodeTyped(column, row, out, hasTypedForm);
    return hasTypedForm;
}

void TOciStatement::ValueText(size_t column, ub4 row, std::string& out) {
    // out is cleared first, so a NULL value leaves it empty.
    out.clear();
    const TOciColumnBuffer& buffer = buffers_[column];
    if (buffer.Indicators[row] == -1) return;
    if (IsTypedDefine(buffer.DefineType)) {
        TTypedValue value;
        bool hasTypedForm = false;
        DecodeTyped(column, row, value, hasTypedForm);
        if (!hasTypedForm) {
            out = NonFiniteText(value.Double);
            return;
        }
        char text[TTypedValue::kMaxText];
        out.assign(text, WriteTypedValueText(value, text));
        return;
    }
    // A LOB column has no inline data: data stays null and length stays 0, and its contents come
    // only from ReadLob.
    const bool isLob = !buffer.Locators.empty();
    const char* data =
        isLob ? nullptr : buffer.Data.data() + static_cast<size_t>(buffer.Size) * row;
    const size_t length = isLob ? 0 : buffer.Lengths[row];
    switch (fields_[column].DataType) {
        case TDBFieldType::Bytes:
            // RAW bytes 0x0A 0xFF give the text 0AFF.
            AppendHexText(data, length, out);
            break;
        case TDBFieldType::Blob:
            if (isLob) {
                std::string bytes;
                ReadLob(column, row, bytes);
                // A BLOB is read into a separate string first, because its bytes must become
                // hexadecimal before they reach out.
                AppendHexText(bytes.data(), bytes.size(), out);
            } else {
                AppendHexText(data, length, out);
            }
            break;
        case TDBFieldType::Memo:
            if (isLob) {
                ReadLob(column, row, out);
            } else {
                out.assign(data, length);
            }
            break;
        case TDBFieldType::TimeStampTZ:
            // The session text is converted to UTC; a text without the shape UtcTimestampText
            // expects comes back unchanged.
            out = UtcTimestampText({data, length});
            break;
        default:
            // String, FixedChar, TimeStamp and text-defined numbers and dates are taken as OCI
            // wrote them, Lengths[row] bytes long.
            out.assign(data, length);
    }
}

// Reads a whole LOB by polling: the first piece asks for everything from
// offset 1, and further pieces follow while OCI answers OCI_NEED_DATA.
// The length is asked first, so that a LOB too long for the destination is
// refused without being read.
void TOciStatement::ReadLob(size_t column, ub4 row, std::string& out) {
    const char* action = "reading a LOB";
    const TOciColumnBuffer& buffer = buffers_[column];
    OCILobLocator* locator = buffer.Locators[row];
    oraub8 length = 0;
    session_.Check(api_.LobGetLength2(session_.Svc(), session_.Error(), locator, &length), action);
    // An empty LOB appends nothing and makes no read call.
    if (length == 0) return;
    if (maxLobLength_ > 0 && length > maxLobLength_) {
        const bool characters = fields_[column].DataType == TDBFieldType::Memo;
        throw EDatabaseError(action, "The value of column " + fields_[column].Name + " holds " +
                                         std::to_string(length) +
                                         (characters ? " characters" : " bytes") +
                                         ", more than the " + std::to_string(maxLobLength_) +
                                         " bytes the destination takes in one value; it is not read");
    }
    lobChunk_.resize(kLobChunkBytes);
    ub1 piece = OCI_FIRST_PIECE;
    while (true) {
        oraub8 bytes = 0, characters = 0;
        sword status = api_.LobRead2(session_.Svc(), session_.Error(), locator, &bytes, &characters,
                                     1, lobChunk_.data(), lobChunk_.size(), piece, nullptr, nullptr,
                                     TOciSession::CharsetIdOf(buffer.CharsetForm),
                                     buffer.CharsetForm);
        // OCI_NEED_DATA means more pieces remain and is not treated as an error; any other status
        // ends the loop after it is checked.
        if (status != OCI_NEED_DATA) session_.Check(status, action);
        // bytes holds how much this piece wrote into lobChunk_, and it is appended for the final
        // piece too.
        out.append(lobChunk_.data(), static_cast<size_t>(bytes));
        if (status != OCI_NEED_DATA) return;
        piece = OCI_NEXT_PIECE;
    }
}

}  // namespace quarlen::oci
