/*
 * Builds what a conversion needs from the source database: readers that share the held connection
 * and get a fetch size checked against the settings, the short kind of that connection, and date
 * parsers looked up by class name in the registry. The date parser creator is static, so
 * installing it needs neither a factory instance nor a connection.
 */
#include "oracle/db_convert_object_factory.h"

#include <stdexcept>

#include "base/rtti_util.h"
#include "data/date_format_parser.h"
#include "data/table_struct.h"
#include "dbaccess/db_connection.h"
#include "oracle/db_object_factory.h"
#include "oracle/db_read_settings.h"
#include "oracle/db_reader.h"

namespace quarlen {

namespace {

// Upper limit of an accepted fetch size; a value above it falls back to the default, just like one
// below 1.
constexpr int kMaxFetchRows = 65535;

}  // namespace

// Example: a ReadBuffer of 0 or 70000 yields kDefaultReadBuffer, while 200 is used as it stands.
int ReaderFetchRows() {
    int rows = TDBReadSettings::ReadBuffer();
    return rows >= 1 && rows <= kMaxFetchRows ? rows : TDBReadSettings::kDefaultReadBuffer;
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateReader() const {
    auto reader = std::make_unique<TUniDBReader>();
    // The reader gets the factory's connection pointer itself, so that connection must outlive the
    // reader.
    reader->SetConnection(connection_);
    reader->SetFetchRows(ReaderFetchRows());
    return reader;
}

std::string TDBConvertObjectFactory::GetDBType() const {
    if (!connection_) throw std::runtime_error("TDBConvertObjectFactory.GetDBType: no connection");
    return NormalizeDBType(connection_->ProviderName);
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(
    const std::string& kind) {
    std::string qualifiedName = DBClassName(kind, "DateFormatParser");
    // Keeps what follows the first '.', so "UOracleDateFormatParser.TOracleDateFormatParser" gives
    // "TOracleDateFormatParser"; with no '.', npos + 1 wraps to 0 and the whole name is kept.
    std::string className = qualifiedName.substr(qualifiedName.find('.') + 1);
    return TRttiUtil::CreateByNameAs<TDateFormatParser>(qualifiedName, className);
}

void TDBConvertObjectFactory::InstallDateFormatParserCreator() {
    SetDateFormatParserCreator(&TDBConvertObjectFactory::CreateDateFormatParser);
}

}  // namespace quarlen
