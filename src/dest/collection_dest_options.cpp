/*
 * Configures a MongoDB destination at two levels. TMongoCollectionDestOptions describes one target
 * collection with its load type and field names, and TMongoCollectionsContainOptions stands for
 * the database and sets up a collection's options for each item. Both load, save and compare their
 * settings through a static TOptionFields table. Their default constructors take the dictionary
 * and convert factory from pointers that InstallApplicationMongoFactories stores, so it must run
 * first or construction throws std::runtime_error. Collection options copy Collection, LoadType
 * and FieldNames into their writer, which must be a TMongoWriter.
 */
#include "dest/collection_dest_options.h"

#include <algorithm>
#include <stdexcept>

#include "dest/mongo_object_factory.h"
#include "dest/mongo_writer.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_dictionary.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "session/option_fields.h"

namespace quarlen {

namespace {

// Process-wide factories, not owned here, and null until InstallApplicationMongoFactories is
// called.
TMongoObjectFactory* gMongoObjectFactory = nullptr;
TMongoConvertObjectFactory* gMongoConvertObjectFactory = nullptr;

// Raises rather than dereference a factory that was never installed.
TMongoConvertObjectFactory& ApplicationMongoConvertObjectFactory() {
    TMongoConvertObjectFactory* factory = gMongoConvertObjectFactory;
    if (!factory) throw std::runtime_error("The MongoDB convert object factory does not exist");
    return *factory;
}

// The field names are compared by the base, with their formats.
const TOptionFields<TMongoCollectionDestOptions>& CollectionDestFields() {
    using T = TMongoCollectionDestOptions;
    // A function-local static, built on first use and shared by every instance. DestFields loads
    // by adding one field entry for each name SplitBarList finds in the key's text, and saves
    // FieldNames back through JoinBarList.
    static const TOptionFields<T> fields{
        TextField("Collection", &T::Collection),
        TextField("LoadType", &T::LoadType),
        TOptionField<T>{"DestFields",
                        [](T& options, const TIniKey& key) {
                            for (const std::string& name : SplitBarList(key.Text())) {
                                TFieldEntry entry;
                                entry.Name = name;
                                options.AddField(entry);
                            }
                        },
                        [](const T& options) -> std::optional<std::string> {
                            return JoinBarList(options.FieldNames);
                        },
                        nullptr},
    };
    return fields;
}

const TOptionFields<TMongoCollectionsContainOptions>& ContainFields() {
    static const TOptionFields<TMongoCollectionsContainOptions> fields{
        TextField("LoadType", &TMongoCollectionsContainOptions::LoadType),
    };
    return fields;
}

}  // namespace

// Each call fetches the dictionary of the installed object factory and raises if none is
// installed.
TMongoDictionary& ApplicationMongoDictionary() {
    TMongoObjectFactory* factory = gMongoObjectFactory;
    if (!factory) throw std::runtime_error("The MongoDB object factory does not exist");
    return factory->GetDictionary();
}

// Stores both pointers without taking ownership; passing null makes later default constructors
// raise.
void InstallApplicationMongoFactories(TMongoObjectFactory* mongoFactory,
                                      TMongoConvertObjectFactory* convertFactory) {
    gMongoObjectFactory = mongoFactory;
    gMongoConvertObjectFactory = convertFactory;
}

// TMongoCollectionDestOptions

TMongoCollectionDestOptions::TMongoCollectionDestOptions()
    : TMongoCollectionDestOptions(ApplicationMongoDictionary(),
                                  ApplicationMongoConvertObjectFactory()) {}

// Holds references only, so the dictionary and convert factory must outlive these options.
TMongoCollectionDestOptions::TMongoCollectionDestOptions(TMongoDictionary& dictionary,
                                                         TMongoConvertObjectFactory& convertFactory)
    : dictionary_(dictionary), convertFactory_(convertFactory) {}

TMongoCollectionDestOptions::~TMongoCollectionDestOptions() = default;

void TMongoCollectionDestOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    CollectionDestFields().Save(*this, ini, section);
}

void TMongoCollectionDestOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    CollectionDestFields().Load(*this, ini, section);
}

bool TMongoCollectionDestOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TMongoCollectionDestOptions*>(&other);
    // Requires the other object to be collection options too, with equal table fields, and the
    // base comparison to agree.
    return o && CollectionDestFields().Same(*this, *o) && TDestOptions::SameAs(other);
}

void TMongoCollectionDestOptions::Refresh() {
    // An empty Collection gives no field names and does not ask the dictionary.
    CollectionFields =
        Collection.empty() ? std::vector<std::string>() : dictionary_.GetFieldNames(Collection);
}

std::unique_ptr<TDataWriter> TMongoCollectionDestOptions::CreateWriter() {
    return convertFactory_.CreateWriter();
}

std::unique_ptr<TDataWriter> TMongoCollectionDestOptions::CreateSliceWriter() {
    return MongoWriter().NewSliceWriter();
}

bool TMongoCollectionDestOptions::ReplacesTarget() const {
    // Compared in lower case, so Replace or REPLACE also replace the target; any other value,
    // empty included, does not.
    return LowerAscii(LoadType) == "replace";
}

TMongoWriter& TMongoCollectionDestOptions::MongoWriter() {
    // static_cast does not check the type, so Writer() must return a TMongoWriter.
    return static_cast<TMongoWriter&>(Writer());
}

void TMongoCollectionDestOptions::ConfigureWriter() {
    // Copies the current settings into the writer; settings changed later reach it only through
    // another call.
    TMongoWriter& writer = MongoWriter();
    writer.Collection = Collection;
    writer.LoadType = LoadType;
    writer.SetFieldNames(FieldNames);
}

void TMongoCollectionDestOptions::RefreshAfterNTo1First(const std::vector<std::string>& names) {
    // FieldNames and the writer's list both take the new names before NewDocument is called.
    FieldNames = names;
    MongoWriter().SetFieldNames(FieldNames);
    MongoWriter().NewDocument();
}

// TMongoCollectionsContainOptions

TMongoCollectionsContainOptions::TMongoCollectionsContainOptions()
    : TMongoCollectionsContainOptions(ApplicationMongoDictionary()) {}

TMongoCollectionsContainOptions::TMongoCollectionsContainOptions(TMongoDictionary& dictionary)
    : dictionary_(dictionary) {
    // Refresh runs at construction, so ExistingCollections is filled at once, and a connection
    // that names a server is asked for its collections here.
    Refresh();
}

void TMongoCollectionsContainOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ContainFields().Save(*this, ini, section);
}

void TMongoCollectionsContainOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    ContainFields().Load(*this, ini, section);
}

bool TMongoCollectionsContainOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TMongoCollectionsContainOptions*>(&other);
    // Only the table's fields, that is LoadType alone, are compared; the base comparison is not
    // consulted.
    return o && ContainFields().Same(*this, *o);
}

// A connection that names no server (no MongoDB logon was asked for, as in a
// preview) knows no collection; one that names a server must answer.
void TMongoCollectionsContainOptions::Refresh() {
    TMongoConnection* connection = dictionary_.GetConnection();
    bool named = connection && (connection->Wire() || !connection->Host.empty() ||
                                !connection->Uri.empty());
    // Wire(), a Host or a Uri counts as naming a server; with no connection at all the list is
    // empty too.
    ExistingCollections = named ? dictionary_.GetCollectionNames() : std::vector<std::string>();
}

void TMongoCollectionsContainOptions::SetCurrentItem(TDestOptions& destOptions,
                                                     const TReferableItems& items) {
    auto* collection = dynamic_cast<TMongoCollectionDestOptions*>(&destOptions);
    // Any other kind of destination options raises, naming its class.
    if (!collection)
        throw std::runtime_error(
            "TMongoCollectionsContainOptions.SetCurrentItem needs collection options, not " +
            destOptions.ClassName());
    // The item's destination name becomes the collection name through MakeItemName; the fields are
    // then cleared, and Refresh loads the field names of that collection.
    collection->Collection = MakeItemName(items.DestName());
    collection->LoadType = LoadType;
    collection->ClearFields();
    collection->Refresh();
}

// Collection names are case-sensitive: an existing "emp" does not make "EMP"
// exist, and the run must not treat the one as the other.
bool TMongoCollectionsContainOptions::IsNewItem(const std::string& name) const {
    // An exact, linear comparison: a name is new unless it appears verbatim in
    // ExistingCollections.
    return std::find(ExistingCollections.begin(), ExistingCollections.end(), name) ==
           ExistingCollections.end();
}

std::string TMongoCollectionsContainOptions::GetContainerName() const {
    TMongoConnection* connection = dictionary_.GetConnection();
    // Without a connection the container has an empty name.
    return connection ? connection->Database : std::string();
}

}  // namespace quarlen
