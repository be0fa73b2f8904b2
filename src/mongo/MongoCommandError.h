#pragma once

#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

namespace stilbrook {

/// A command the MongoDB server refused, with the server's error code
/// (0 when the failure did not come from the server).
class EMongoCommandError : public EStilbrook {
public:
    EMongoCommandError(const std::string& message, std::int32_t code)
        : EStilbrook(message), code_(code) {}
    std::int32_t Code() const { return code_; }

private:
    std::int32_t code_;
};

/// Whether a failed write, as libmongoc's error domain and code, means the
/// server could not be reached or cannot take writes just now (a broken or
/// refused connection, no server to select, a new connection that cannot log
/// in again, a server shutting down or no longer primary), rather than that
/// it refused what was sent.
bool IsConnectionLoss(std::uint32_t domain, std::uint32_t code);

}  // namespace stilbrook
