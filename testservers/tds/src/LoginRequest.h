#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stilbrook::tds {

/// The fields of a LOGIN7 message this server acts on.
struct LoginRequest {
    uint32_t tdsVersion = 0;  // e.g. 0x74000004 for 7.4
    uint32_t packetSize = 0;
    std::string hostName, userName, password, appName, serverName, database;
    bool requestsFeatureExtension = false;

    /// nullopt when the message is too short or its offsets point outside it.
    static std::optional<LoginRequest> Parse(std::string_view payload);
    /// Undoes the LOGIN7 password scrambling (swap nibbles, XOR 0xA5 per byte).
    static std::string Unscramble(std::string_view bytes);
};

}  // namespace stilbrook::tds
