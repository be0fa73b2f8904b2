#pragma once

#include <memory>

namespace stilbrook {

class TMongoConnection;
class TMongoWriter;

/// Creates the writers of the target side over the MongoDB connection.
class TMongoConvertObjectFactory {
public:
    virtual ~TMongoConvertObjectFactory() = default;

    /// The target connection (not owned), set when the user logs on.
    void SetConnection(TMongoConnection* connection) { connection_ = connection; }
    TMongoConnection* Connection() const { return connection_; }

    /// A writer bound to the connection.
    virtual std::unique_ptr<TMongoWriter> CreateDataWriter();

private:
    TMongoConnection* connection_ = nullptr;
};

}  // namespace stilbrook
