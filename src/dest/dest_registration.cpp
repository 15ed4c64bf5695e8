/*
 * Registers each destination-side class with the class registry under a name, so that it can be
 * created by name; the two item map column options take names held in constants rather than
 * literals.
 */
#include "dest/dest_registration.h"

#include "base/rtti_util.h"
#include "dest/collection_dest_options.h"
#include "dest/item_map_columns.h"
#include "dest/n_to_n_item_map.h"

namespace quarlen {

void RegisterDestClasses() {
    TRttiUtil::RegisterClass<TMongoCollectionDestOptions>("MongoCollectionDestOptions");
    TRttiUtil::RegisterClass<TMongoCollectionsContainOptions>("MongoCollectionsContainOptions");
    TRttiUtil::RegisterClass<TNToNItemMapOptions>("NToNItemMapOptions");
    TRttiUtil::RegisterClass<TTableItemMapSourceColumnOptions>(kItemMapSourceColumnOptions);
    TRttiUtil::RegisterClass<TMongoCollectionItemMapDestColumnOptions>(kItemMapDestColumnOptions);
}

}  // namespace quarlen
