// Where the rows of a session go in MongoDB: one collection (with its field
// list and load type), or the collections of the current database for the
// many-tables-to-many-collections kind, which points one collection options
// object at each item's collection in turn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/dest_options.h"
#include "session/set_options.h"

namespace quarlen {

class TMongoDictionary;
class TMongoConvertObjectFactory;
class TMongoWriter;

class TMongoObjectFactory;

// The process-wide factories that the destination options created by name
// read through. The application installs them at start-up and clears them
// (null) before it frees them; a missing one is an error.
void InstallApplicationMongoFactories(TMongoObjectFactory* mongoFactory,
                                      TMongoConvertObjectFactory* convertFactory);
// The dictionary of the installed MongoDB object factory, which the target pages list.
TMongoDictionary& ApplicationMongoDictionary();

class TMongoCollectionDestOptions : public TDestOptions {
public:
    // On the application's MongoDB dictionary and convert object factory.
    TMongoCollectionDestOptions();
    TMongoCollectionDestOptions(TMongoDictionary& dictionary,
                                TMongoConvertObjectFactory& convertFactory);
    ~TMongoCollectionDestOptions() override;

    std::string Collection;
    // "Append" or "Replace"; only "replace" in any letter case drops the collection.
    std::string LoadType;
    // The field names of the existing collection, as of the last Refresh.
    std::vector<std::string> CollectionFields;

    std::string ClassName() const override { return "TMongoCollectionDestOptions"; }
    // "Collection", "LoadType", "DestFields" (the field names joined by "|").
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    // Appends the "DestFields" names to the field list; the lists are not cleared first.
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    // Collection and load type, then the field lists (flags are not compared).
    bool SameAs(const TDataConvertModel& other) const override;
    // Reads the collection's field names; none for an empty or missing collection.
    void Refresh() override;

    std::unique_ptr<TDataWriter> CreateWriter() override;
    std::unique_ptr<TDataWriter> CreateSliceWriter() override;
    // LoadType "Replace" in any letter case.
    bool ReplacesTarget() const override;
    void ConfigureWriter() override;
    bool NeedRefreshAfterNTo1First() const override { return true; }
    // Every later table of a many-to-one run writes all its columns under their own names.
    void RefreshAfterNTo1First(const std::vector<std::string>& names) override;
    std::string GetItemDescription() const override { return "Collection: " + Collection; }
    std::string GetDestName() const override { return Collection; }

    TMongoWriter& MongoWriter();

private:
    TMongoDictionary& dictionary_;
    TMongoConvertObjectFactory& convertFactory_;
};

class TMongoCollectionsContainOptions : public TDestSetContainOptions {
public:
    // On the application's MongoDB dictionary; both read the existing collections.
    TMongoCollectionsContainOptions();
    explicit TMongoCollectionsContainOptions(TMongoDictionary& dictionary);

    // Applied to every collection of the set.
    std::string LoadType;
    std::vector<std::string> ExistingCollections;

    std::string ClassName() const override { return "TMongoCollectionsContainOptions"; }
    // "LoadType" only.
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    // Re-reads the collection names of the current database.
    void Refresh() override;

    // Points the collection options at MakeItemName of the item's destination
    // name, with the set's load type and an empty field list.
    void SetCurrentItem(TDestOptions& destOptions, const TReferableItems& items) override;
    // True when no existing collection has exactly the name (letter case counts).
    bool IsNewItem(const std::string& name) const override;
    // The connection's database.
    std::string GetContainerName() const override;

private:
    TMongoDictionary& dictionary_;
};

}  // namespace quarlen
