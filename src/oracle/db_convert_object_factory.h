// The database convert object factory: it holds the source connection and
// creates the readers of conversions and the date parser of a database kind.
#pragma once

#include <memory>
#include <string>

namespace quarlen {

class TDBConnection;
class TDBReader;
class TDateFormatParser;

// The fetch size readers get: the configured "ReadBuffer" when it lies
// between 1 and 65535, else 50.
int ReaderFetchRows();

class TDBConvertObjectFactory {
public:
    void SetConnection(TDBConnection* connection) { connection_ = connection; }
    TDBConnection* GetConnection() const { return connection_; }

    // A new reader on the held connection with the configured fetch size.
    std::unique_ptr<TDBReader> CreateReader() const;
    // The short kind of the held connection's provider name ("Oracle"; see
    // NormalizeDBType).
    std::string GetDBType() const;
    // The class "U" + kind + "DateFormatParser.T" + kind + "DateFormatParser"
    // from the class registry, the kind normalised as in GetDBType.
    static std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& kind);
    // Makes CreateDateFormatParser the creator of the date parsers of column
    // structures (SetDateFormatParserCreator).
    static void InstallDateFormatParserCreator();

private:
    TDBConnection* connection_ = nullptr;
};

}  // namespace quarlen
