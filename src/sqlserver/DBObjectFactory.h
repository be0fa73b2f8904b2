#pragma once

#include <memory>
#include <string>

namespace stilbrook {

class TDBConnection;
class TDBDictionary;
class TDBHelper;

/// Owns the logon, the connection and the dictionary of the source side for
/// the life of the process.
class TDBObjectFactory {
public:
    virtual ~TDBObjectFactory() = default;

    /// Short name of the database kind ("MsSql").
    virtual std::string DatabaseType() const = 0;
    virtual TDBConnection& Connection() = 0;
    virtual TDBDictionary& Dictionary() = 0;
    /// A new dialect object for the source kind; the caller owns it.
    virtual std::unique_ptr<TDBHelper> NewHelper() const = 0;
};

}  // namespace stilbrook
