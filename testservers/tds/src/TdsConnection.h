#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "Socket.h"
#include "TdsBuffer.h"

namespace stilbrook::tds {

enum PacketType : uint8_t {
    kSqlBatch = 0x01, kRpc = 0x03, kTabularResult = 0x04, kAttention = 0x06, kBulkLoad = 0x07,
    kTransactionManager = 0x0E, kLogin7 = 0x10, kPrelogin = 0x12,
};

/// The peer went away (or sent something that is not TDS).
class ConnectionClosed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One client socket seen as TDS messages: a message is a run of packets
/// ending with the EOM status bit, in both directions. Outgoing token bytes
/// are cut into packets of the negotiated size.
class TdsConnection {
public:
    struct Message {
        uint8_t type = 0;
        std::string payload;
    };

    /// `replyDelay` is waited before the first packet of each response.
    explicit TdsConnection(Socket socket, std::chrono::milliseconds replyDelay = {})
        : socket_(std::move(socket)), replyDelay_(replyDelay) {}

    /// Blocks for the next whole message; nullopt when the client closed.
    std::optional<Message> Read();
    /// Sends the complete packets in `tokens` (or all of it, ending the
    /// message, when endOfMessage) and leaves the unsent rest in `tokens`.
    void Send(TdsBuffer& tokens, bool endOfMessage);
    void SetPacketSize(uint32_t size) { packetSize_ = size; }
    uint32_t PacketSize() const { return packetSize_; }
    /// Non-blocking: true when the client has sent an attention (cancel)
    /// since the current request began; the attention packet is consumed.
    bool AttentionArrived();
    int Fd() const { return socket_.Fd(); }

private:
    bool ReadExactly(char* p, size_t n);
    void WriteAll(const std::string& bytes);

    Socket socket_;
    uint32_t packetSize_ = 4096;
    uint8_t packetId_ = 1;
    bool attention_ = false;
    std::chrono::milliseconds replyDelay_;
    /// A request was read and its response has not started yet.
    bool replyDue_ = false;
    std::string out_;
};

}  // namespace stilbrook::tds
