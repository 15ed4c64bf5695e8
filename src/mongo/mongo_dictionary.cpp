/*
 * Answers catalogue questions over the dictionary's connection: the databases on the server, the
 * current database name, the collections of the current database, and the field names of a
 * collection. Database and collection names are read from command replies through NamesOf. Field
 * names come from the keys of the first document a query returns. connection_ must be set, or each
 * call that reaches the server raises EMongoNotConnected.
 */
#include "mongo/mongo_dictionary.h"

#include <stdexcept>

#include "base/log.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_wire_query.h"

namespace quarlen {

namespace {

// The "name" texts of the documents of an array member, in array order.
std::vector<std::string> NamesOf(const TVariant* array) {
    std::vector<std::string> names;
    // A missing or non-array member gives an empty list.
    if (!array || !array->IsArray()) return names;
    const TVariantArray& items = array->AsArray();
    for (std::size_t i = 0; i < items.Count(); ++i) {
        // Elements that are not documents, or that lack a string "name", are skipped.
        IBSONDocumentPtr element = items.Item(i).AsDocument();
        const TVariant* name = element ? element->Find("name") : nullptr;
        if (name && name->Type() == VT_BSTR) names.push_back(name->AsString());
    }
    return names;
}

}  // namespace

TMongoConnection& TMongoDictionary::Connection() const {
    if (!connection_) throw EMongoNotConnected("MongoWire: not connected");
    return *connection_;
}

std::vector<std::string> TMongoDictionary::GetDatabaseNames() {
    // listDatabases is sent while a TNamespaceSwitch to "admin" exists on the wire; it is
    // destroyed only after the reply has been read.
    TNamespaceSwitch admin(Connection().RequireWire(), "admin");
    return NamesOf(Connection().RunCommandDocument("{ listDatabases: 1 }")->Find("databases"));
}

std::string TMongoDictionary::GetDatabaseName() const { return Connection().Database; }

std::vector<std::string> TMongoDictionary::GetCollectionNames() {
    // Names are read from cursor.firstBatch; a reply without a cursor document gives an empty
    // list.
    IBSONDocumentPtr reply = Connection().RunCommandDocument("{ listCollections: 1 }");
    const TVariant* cursor = reply->Find("cursor");
    IBSONDocumentPtr cursorDocument = cursor ? cursor->AsDocument() : nullptr;
    return cursorDocument ? NamesOf(cursorDocument->Find("firstBatch"))
                          : std::vector<std::string>{};
}

std::vector<std::string> TMongoDictionary::GetFieldNames(const std::string& collection) {
    std::vector<std::string> names;
    try {
        TMongoWireQuery query(Connection().RequireWire());
        // Only one document is asked for, since its keys are all that is used; an empty collection
        // gives no names.
        query.SetNumberToReturn(1);
        query.Query(collection);
        IBSONDocumentPtr document = NewBSONDocument();
        if (query.Next(document)) names = document->Keys();
    } catch (const std::exception& e) {
        // Any std::exception is logged at debug level, and the names found so far (none) are
        // returned.
        TLog::GetLogger().Debug("TMongoDictionary.GetFieldNames(" + collection + ")" + e.what());
    }
    return names;
}

}  // namespace quarlen
