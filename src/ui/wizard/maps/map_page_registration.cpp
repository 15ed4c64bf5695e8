/*
 * Registers the field map grid's controller with the class registry under the name
 * "MongoCollectionFieldMapController".
 */
#include "ui/wizard/maps/map_page_registration.h"

#include "base/rtti_util.h"
#include "ui/wizard/maps/field_map_page.h"

namespace quarlen {

void RegisterMapPageClasses() {
    TRttiUtil::RegisterClass<TMongoCollectionFieldMapController>(
        "MongoCollectionFieldMapController");
}

}  // namespace quarlen
