#include "dest/mongo_object_factory.h"

namespace quarlen {

TMongoObjectFactory::TMongoObjectFactory() { dictionary_.SetConnection(&logon_.GetConnection()); }

}  // namespace quarlen
