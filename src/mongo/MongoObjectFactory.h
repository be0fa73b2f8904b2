#pragma once

namespace stilbrook {

class TMongoDictionary;

/// Owns the logon, the connection and the dictionary of the target side for
/// the life of the process.
class TMongoObjectFactory {
public:
    virtual ~TMongoObjectFactory() = default;

    virtual TMongoDictionary& Dictionary() = 0;
};

}  // namespace stilbrook
