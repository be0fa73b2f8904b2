#pragma once

#include <string>

#include "platform/Exceptions.h"

namespace stilbrook {

/// A failure reported by the SQL Server client layer: the server's (or the
/// driver's) message with its SQLSTATE and native error number, and for a
/// server's message its severity and the line of the batch it names (0
/// when the driver did not tell them).
class EUniError : public EStilbrook {
public:
    EUniError(const std::string& message, std::string sqlState, long nativeError, int severity = 0, int line = 0)
        : EStilbrook(message), sqlState_(std::move(sqlState)), nativeError_(nativeError), severity_(severity),
          line_(line) {}

    const std::string& SqlState() const { return sqlState_; }
    long NativeError() const { return nativeError_; }
    int Severity() const { return severity_; }
    int Line() const { return line_; }

private:
    std::string sqlState_;
    long nativeError_;
    int severity_;
    int line_;
};

}  // namespace stilbrook
