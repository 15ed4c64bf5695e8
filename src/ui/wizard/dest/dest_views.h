// The views of the target pages: one collection with its load type, and the
// list of the database's collections with the import type of a set.
#pragma once

#include <string>

#include "ui/data_convert_view.h"

class QComboBox;
class QTableWidget;

namespace quarlen {

class TMongoDictionary;
class TRadioGroup;

class TMongoCollectionDestView : public TDataConvertView {
public:
    // Offers the collections of the current database.
    TMongoCollectionDestView(QComboBox* collection, QComboBox* loadType,
                             TMongoDictionary& dictionary);
    std::string GetCollection() const;
    void SetCollection(const std::string& name);
    std::string GetLoadType() const;
    // Selects the item equal to the load type.
    void SetLoadType(const std::string& loadType);
    // Proposes the source's name as the collection and, when there is one, announces it.
    void TakeSourceName(const std::string& name);
    bool CheckInput() override;

private:
    QComboBox* collection_;
    QComboBox* loadType_;
};

class TMongoCollectionsContainView : public TDataConvertView {
public:
    // Lists the collections of the current database, for information.
    TMongoCollectionsContainView(QTableWidget* collections, TRadioGroup* importType,
                                 TMongoDictionary& dictionary);
    std::string GetImportType() const;
    void SetImportType(const std::string& importType);

private:
    TRadioGroup* importType_;
};

}  // namespace quarlen
