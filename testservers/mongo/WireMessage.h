#pragma once

#include "CommandRequest.h"

#include <bson/bson.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stilbrook::mongoserver {

/// Malformed input on the wire; the connection is closed.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One MongoDB wire message: OP_MSG, or OP_QUERY on "<db>.$cmd" (the legacy
/// handshake drivers still open with). Parsing keeps views into the buffer.
class WireMessage {
public:
    static constexpr int32_t kOpReply = 1;
    static constexpr int32_t kOpQuery = 2004;
    static constexpr int32_t kOpCompressed = 2012;
    static constexpr int32_t kOpMsg = 2013;
    static constexpr size_t kHeaderSize = 16;
    static constexpr int32_t kMaxMessageSize = 48000000;
    static constexpr int32_t kMaxDocumentSize = 16 * 1024 * 1024;

    /// The total length announced by a header; throws when out of range.
    static int32_t MessageLength(const uint8_t* header);
    /// Parses one complete message (header included). Throws ProtocolError.
    static WireMessage Parse(const uint8_t* data, size_t length);

    /// Appends an OP_MSG reply with one body section.
    static void AppendMsg(std::string& out, int32_t requestId, int32_t responseTo, const bson_t* doc);
    /// Appends an OP_REPLY carrying one document, the answer to OP_QUERY.
    static void AppendReply(std::string& out, int32_t requestId, int32_t responseTo, const bson_t* doc);

    int32_t requestId = 0;
    int32_t opCode = 0;
    bool moreToCome = false;
    std::string_view body;
    std::string database;
    std::vector<CommandRequest::Sequence> sequences;

private:
    void ParseMsg(const uint8_t* data, size_t length);
    void ParseQuery(const uint8_t* data, size_t length);
};

}  // namespace stilbrook::mongoserver
