#include "Connection.h"

#include "WireMessage.h"

#include <cerrno>
#include <iostream>
#include <thread>

#include <sys/socket.h>

namespace stilbrook::mongoserver {

Connection::Connection(FileDescriptor socket, const CommandDispatcher& dispatcher, int64_t connectionId,
                       std::chrono::milliseconds replyDelay)
    : socket_(std::move(socket)), dispatcher_(dispatcher), replyDelay_(replyDelay) {
    session_.connectionId = connectionId;
}

void Connection::Shutdown() {
    ::shutdown(socket_.get(), SHUT_RDWR);
}

bool Connection::ReadFull(uint8_t* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::recv(socket_.get(), data, length, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool Connection::WriteAll(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(socket_.get(), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void Connection::Serve() {
    ServeMessages();
    // Tell the client now; the descriptor itself is released when the server
    // reaps this connection, so Shutdown never meets a reused number.
    Shutdown();
}

void Connection::ServeMessages() {
    try {
        while (true) {
            buffer_.resize(WireMessage::kHeaderSize);
            if (!ReadFull(buffer_.data(), WireMessage::kHeaderSize)) return;
            auto length = static_cast<size_t>(WireMessage::MessageLength(buffer_.data()));
            buffer_.resize(length);
            if (!ReadFull(buffer_.data() + WireMessage::kHeaderSize, length - WireMessage::kHeaderSize)) return;
            if (!HandleMessage(length)) return;
        }
    } catch (const std::exception& e) {
        // Whatever went wrong, only this connection ends; the server goes on.
        std::cerr << "mongo-test-server: connection " << session_.connectionId << " closed: " << e.what() << '\n';
    }
}

bool Connection::HandleMessage(size_t length) {
    WireMessage message = WireMessage::Parse(buffer_.data(), length);
    CommandRequest request(message.body, message.database, std::move(message.sequences));
    OwnedBson reply = dispatcher_.Dispatch(request, session_);
    if (message.moreToCome) return true;  // the client asked for no answer (w: 0)
    out_.clear();
    if (message.opCode == WireMessage::kOpQuery) {
        WireMessage::AppendReply(out_, nextRequestId_++, message.requestId, reply.get());
    } else {
        WireMessage::AppendMsg(out_, nextRequestId_++, message.requestId, reply.get());
    }
    if (replyDelay_.count() > 0) std::this_thread::sleep_for(replyDelay_);
    return WriteAll(out_);
}

}  // namespace stilbrook::mongoserver
