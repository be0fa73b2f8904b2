#pragma once

#include <string>

#include "platform/Exceptions.h"

namespace stilbrook {

/// A failure reported by the SQL Server client layer: the server's (or the
/// driver's) message with its SQLSTATE and native error number.
class EUniError : public EStilbrook {
public:
    EUniError(const std::string& message, std::string sqlState, long nativeError)
        : EStilbrook(message), sqlState_(std::move(sqlState)), nativeError_(nativeError) {}

    const std::string& SqlState() const { return sqlState_; }
    long NativeError() const { return nativeError_; }

private:
    std::string sqlState_;
    long nativeError_;
};

}  // namespace stilbrook
