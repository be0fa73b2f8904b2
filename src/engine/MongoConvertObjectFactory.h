#pragma once

#include <memory>

namespace stilbrook {

class TMongoWriter;

/// Creates the writers of the target side over the open MongoDB connection.
class TMongoConvertObjectFactory {
public:
    virtual ~TMongoConvertObjectFactory() = default;

    virtual std::unique_ptr<TMongoWriter> CreateDataWriter() = 0;
};

}  // namespace stilbrook
