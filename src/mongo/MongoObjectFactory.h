#pragma once

#include <memory>

#include "mongo/MongoDictionary.h"
#include "mongo/MongoLogon.h"

namespace stilbrook {

/// Owns the logon, the connection and the dictionary of the MongoDB target
/// for the life of the process.
class TMongoObjectFactory {
public:
    TMongoObjectFactory();
    virtual ~TMongoObjectFactory() = default;

    virtual TMongoDictionary& Dictionary() { return dictionary_; }
    TMongoLogon& Logon() { return logon_; }
    TMongoConnection& Connection() { return logon_.Connection(); }

private:
    TMongoLogon logon_;
    TMongoDictionary dictionary_;
};

}  // namespace stilbrook
