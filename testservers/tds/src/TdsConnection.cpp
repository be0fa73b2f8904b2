/*
 * Turns a client's byte stream into whole request messages and cuts outgoing token bytes into
 * packets. Read joins packets until one carries the end bit and marks a reply as due; Send then
 * fills packets, leaves the unsent tail in the caller's buffer and applies the reply delay once.
 * While a reply is going out, AttentionArrived looks for a cancel without blocking, and the next
 * ordinary Read clears it. A lost peer shows as nullopt while a request is read and as
 * ConnectionClosed during a reply.
 */
#include "TdsConnection.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

namespace stilbrook::tds {

namespace {

constexpr size_t kHeaderSize = 8;
constexpr uint8_t kEndOfMessage = 0x01;
constexpr size_t kMaxMessage = 256u * 1024 * 1024;

}  // namespace

// Loops because recv may return fewer bytes than asked. False covers both an orderly close and a
// socket error, and p may then be partly filled.
bool TdsConnection::ReadExactly(char* p, size_t n) {
    while (n > 0) {
        ssize_t r = ::recv(socket_.Fd(), p, n, 0);
        if (r == 0) return false;
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

std::optional<TdsConnection::Message> TdsConnection::Read() {
    Message m;
    for (;;) {
        unsigned char h[kHeaderSize];
        if (!ReadExactly(reinterpret_cast<char*>(h), kHeaderSize)) return std::nullopt;
        // The length is big-endian and includes the header: bytes 0x01 0x08 mean 264, of which 256
        // are payload.
        size_t length = (static_cast<size_t>(h[2]) << 8) | h[3];
        if (length < kHeaderSize) throw ConnectionClosed("packet shorter than its header");
        size_t old = m.payload.size();
        if (old + length > kMaxMessage) throw ConnectionClosed("message too large");
        m.payload.resize(old + length - kHeaderSize);
        if (!ReadExactly(m.payload.data() + old, length - kHeaderSize)) return std::nullopt;
        m.type = h[0];
        if (h[1] & kEndOfMessage) break;
    }
    // An attention leaves the flag alone; another type begins a new request, to which an earlier
    // cancel no longer applies.
    if (m.type != kAttention) attention_ = false;
    packetId_ = 1;
    replyDue_ = true;
    return m;
}

void TdsConnection::Send(TdsBuffer& tokens, bool endOfMessage) {
    const size_t payload = packetSize_ - kHeaderSize;
    std::string& data = tokens.Raw();
    size_t offset = 0;
    out_.clear();
    for (;;) {
        size_t left = data.size() - offset;
        // Hold back at least one byte so the packet that ends the message is never empty.
        if (!endOfMessage && left <= payload) break;
        size_t n = std::min(payload, left);
        // With 4096-byte packets 4088 payload bytes fit, so ending a message of 5000 bytes gives
        // packets of 4088 and 912, the second with the end bit.
        bool last = endOfMessage && n == left;
        size_t length = n + kHeaderSize;
        const char header[kHeaderSize] = {static_cast<char>(kTabularResult), static_cast<char>(last ? kEndOfMessage : 0),
                                          static_cast<char>(length >> 8), static_cast<char>(length & 0xFF), 0, 0,
                                          static_cast<char>(packetId_++), 0};
        out_.append(header, kHeaderSize);
        out_.append(data, offset, n);
        offset += n;
        if (last) break;
    }
    // Only packed bytes are dropped; the tail leads the next call's first packet.
    data.erase(0, offset);
    if (out_.empty()) return;
    // Only the first packet waits: a network delays a stream once, not
    // packet by packet.
    if (replyDue_ && replyDelay_.count() > 0) std::this_thread::sleep_for(replyDelay_);
    replyDue_ = false;
    WriteAll(out_);
    if (endOfMessage) packetId_ = 1;
}

void TdsConnection::WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t r = ::send(socket_.Fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw ConnectionClosed("send failed");
        }
        done += static_cast<size_t>(r);
    }
}

bool TdsConnection::AttentionArrived() {
    if (attention_) return true;
    pollfd p{socket_.Fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    unsigned char h[kHeaderSize];
    // Peeking leaves the bytes queued, so a pipelined request or a partial header is still there
    // for Read.
    ssize_t r = ::recv(socket_.Fd(), h, kHeaderSize, MSG_PEEK | MSG_DONTWAIT);
    if (r == 0) throw ConnectionClosed("client closed during a response");
    if (r < static_cast<ssize_t>(kHeaderSize) || h[0] != kAttention) return false;
    // Consume the attention packet itself; it carries no payload we need.
    size_t length = (static_cast<size_t>(h[2]) << 8) | h[3];
    // The peeked header is still in the socket and is read again with any payload.
    std::string skip(length < kHeaderSize ? kHeaderSize : length, '\0');
    if (!ReadExactly(skip.data(), skip.size())) throw ConnectionClosed("client closed during a response");
    attention_ = true;
    return true;
}

}  // namespace stilbrook::tds
