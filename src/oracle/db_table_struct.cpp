/*
 * Builds the column structure of one database table. The factory's dictionary gives FieldDBTypes,
 * and a query that returns no rows gives the result column names and their mapped types.
 * SetFactory must come first, because FillStruct and FetchFieldNamesAndTypes both throw through
 * CheckedFactory when there is no factory.
 */
#include "oracle/db_table_struct.h"

#include <stdexcept>

#include "base/log.h"
#include "dbaccess/db_query.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_object_factory.h"

namespace quarlen {

namespace {

// The column data type of the structure for a result column of the access layer.
TFieldType FieldTypeOf(TDBFieldType type) {
    // LargeInt maps to Float, not Integer. String, FixedChar, Bytes and any value the switch does
    // not list reach the String return below.
    switch (type) {
        case TDBFieldType::Integer:
            return TFieldType::Integer;
        case TDBFieldType::LargeInt:
        case TDBFieldType::Float:
            return TFieldType::Float;
        case TDBFieldType::DateTime:
            return TFieldType::DateTime;
        case TDBFieldType::TimeStamp:
        case TDBFieldType::TimeStampTZ:
            return TFieldType::TimeStamp;
        case TDBFieldType::Memo:
        case TDBFieldType::Blob:
            return TFieldType::Memo;
        case TDBFieldType::String:
        case TDBFieldType::FixedChar:
        case TDBFieldType::Bytes:
            break;
    }
    return TFieldType::String;
}

}  // namespace

void TDBTableStruct::SetFactory(TDBObjectFactory* factory) {
    factory_ = factory;
    // A null factory leaves DBType as an empty string, and a later FillStruct then throws in
    // CheckedFactory.
    SetDBType(factory ? factory->GetDBType() : std::string());
}

TDBObjectFactory& TDBTableStruct::CheckedFactory() const {
    if (!factory_) throw std::runtime_error("TDBTableStruct has no database factory.");
    return *factory_;
}

void TDBTableStruct::FillStruct() {
    if (TableName.empty()) throw std::runtime_error("TDBTableStruct.FillStruct: no table name.");
    TDBDictionary& dictionary = CheckedFactory().GetDictionary();
    TLogger& log = TLog::GetLogger();
    log.Info("TDBTableStruct.FillStruct, DBType: " + DBType);
    FieldDBTypes = dictionary.GetDBFieldTypes(SchemaName, TableName);
    log.Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + SchemaName + "." + TableName);
    // Appending "where 1=0" keeps the query free of rows while its result still describes every
    // column.
    std::string sql = dictionary.GetSelectAllSql(SchemaName, TableName) + " where 1=0";
    FetchFieldNamesAndTypes(sql);
    log.Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
    // Both are cleared before the query opens, so when opening throws they stay empty instead of
    // holding the previous table's columns.
    FieldNames.clear();
    FieldTypes.clear();
    TDBQuery query(CheckedFactory().GetConnection());
    query.SetSQL(sql);
    query.SetQueryRecCount(false);
    query.SetFetchRows(1);
    query.Open();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TDBField& field = query.Field(i);
        FieldNames.push_back(field.Name);
        // FieldNames keeps every column in result order, but FieldTypes is keyed by name, so when
        // two columns share a name the later one's type stays.
        FieldTypes[field.Name] = FieldTypeOf(field.DataType);
    }
}

}  // namespace quarlen
