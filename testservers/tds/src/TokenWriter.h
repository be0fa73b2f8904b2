#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "TdsBuffer.h"

namespace stilbrook::tds {

class SqlError;

enum DoneStatus : uint16_t {
    kDoneFinal = 0x00, kDoneMore = 0x01, kDoneError = 0x02, kDoneInTransaction = 0x04, kDoneCount = 0x10,
    kDoneAttention = 0x20, kDoneServerError = 0x100,
};

enum DoneCommand : uint16_t {
    kCmdNone = 0, kCmdSelect = 0xC1, kCmdInsert = 0xC3, kCmdDelete = 0xC4, kCmdUpdate = 0xC5,
};

enum EnvChangeType : uint8_t {
    kEnvDatabase = 1, kEnvLanguage = 2, kEnvPacketSize = 4, kEnvCollation = 7,
};

/// Appends the non-row tokens of a response to a buffer.
class TokenWriter {
public:
    static constexpr std::string_view kServerName = "tds-test-server";

    explicit TokenWriter(TdsBuffer& out) : out_(out) {}

    void Error(const SqlError& e, int line);
    void Message(bool isError, int number, int state, int severity, std::string_view text, int line);
    void Done(uint16_t status, uint16_t command, uint64_t rowCount, uint8_t token = 0xFD);
    void EnvChange(EnvChangeType type, std::string_view newValue, std::string_view oldValue);
    void CollationChange();
    void LoginAck(uint32_t tdsVersion);
    void FeatureExtAck();
    /// RETURNVALUE of an int output parameter (the handle of a prepared statement).
    void ReturnValueInt(uint16_t ordinal, std::string_view name, int32_t value);

    /// B_VARCHAR: a one-byte character count, then UTF-16LE.
    void BVarChar(std::string_view utf8);
    /// US_VARCHAR: a two-byte character count, then UTF-16LE.
    void UsVarChar(std::string_view utf8);

private:
    TdsBuffer& out_;
};

}  // namespace stilbrook::tds
