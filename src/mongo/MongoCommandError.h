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

}  // namespace stilbrook
