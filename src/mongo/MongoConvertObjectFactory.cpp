#include "mongo/MongoConvertObjectFactory.h"

#include "mongo/MongoWriter.h"

namespace stilbrook {

std::unique_ptr<TMongoWriter> TMongoConvertObjectFactory::CreateDataWriter() {
    auto writer = std::make_unique<TMongoWriter>();
    writer->SetConnection(connection_);
    return writer;
}

}  // namespace stilbrook
