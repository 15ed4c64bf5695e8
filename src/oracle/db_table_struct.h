// The column structure of a database source, filled from the catalogue and
// from the result columns of the source's SQL.
#pragma once

#include <string>

#include "data/table_struct.h"

namespace quarlen {

class TDBObjectFactory;

class TDBTableStruct : public TTableStruct {
public:
    // Keeps the factory (not owned) and takes its kind as DBType.
    void SetFactory(TDBObjectFactory* factory);
    TDBObjectFactory* Factory() const { return factory_; }

    // Needs TableName (SchemaName may be empty: the current schema).
    // FieldDBTypes from the dictionary, then the names and types of the
    // result columns of "select * from <schema.table> where 1=0".
    void FillStruct();
    // Replaces FieldNames and FieldTypes by the result columns of the query,
    // opened with one row per fetch and without counting. A failure is raised.
    void FetchFieldNamesAndTypes(const std::string& sql);

private:
    TDBObjectFactory& CheckedFactory() const;

    TDBObjectFactory* factory_ = nullptr;
};

}  // namespace quarlen
