#include "dest/dest_registration.h"

#include "app/class_registry.h"
#include "app/session_object_factory.h"
#include "dest/collection_dest_options.h"
#include "dest/n_to_n_item_map.h"

namespace quarlen {

void RegisterDestClasses() {
    using Factory = TRARiRezezSessionObjectFactory;
    TRttiUtil::RegisterClass<TMongoCollectionDestOptions>("MongoCollectionDestOptions");
    TRttiUtil::RegisterClass<TMongoCollectionsContainOptions>("MongoCollectionsContainOptions");
    TRttiUtil::RegisterClass<TNToNItemMapOptions>("NToNItemMapOptions");
    TRttiUtil::RegisterClass<TTableItemMapSourceColumnOptions>(Factory::kItemMapSourceColumnOptions);
    TRttiUtil::RegisterClass<TMongoCollectionItemMapDestColumnOptions>(Factory::kItemMapDestColumnOptions);
}

}  // namespace quarlen
