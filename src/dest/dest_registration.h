// The classes of the destination side that are created by name: the
// collection options of the session roles and the many-to-many item map with
// its column options.
#pragma once

namespace quarlen {

// "MongoCollectionDestOptions", "MongoCollectionsContainOptions",
// "NToNItemMapOptions", "TableItemMapSourceColumnOptions" and
// "MongoCollectionItemMapDestColumnOptions" with the class registry.
void RegisterDestClasses();

}  // namespace quarlen
