/*
 * Points the catalogue at the logon's connection once both exist, and builds writers that share
 * the convert factory's connection.
 */
#include "dest/mongo_object_factory.h"

#include "dest/mongo_writer.h"

namespace quarlen {

// Relies on logon_ being declared first, so its connection exists when this body runs.
TMongoObjectFactory::TMongoObjectFactory() { dictionary_.SetConnection(&logon_.GetConnection()); }

std::unique_ptr<TMongoWriter> TMongoConvertObjectFactory::CreateWriter() {
    auto writer = std::make_unique<TMongoWriter>();
    writer->SetConnection(connection_);
    return writer;
}

}  // namespace quarlen
