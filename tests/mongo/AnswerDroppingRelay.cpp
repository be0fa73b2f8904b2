#include "AnswerDroppingRelay.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace stilbrook::test {

namespace {

// Short enough that a stopping relay notices soon; no test waits on it.
constexpr int kPollMs = 100;
constexpr std::int32_t kOpMsg = 2013;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

UniqueFd Listen() {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = Loopback(0);
    if (!fd.Valid() || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), 16) != 0) {
        throw std::runtime_error("relay: cannot listen on 127.0.0.1");
    }
    return fd;
}

int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

UniqueFd ConnectTo(int port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = Loopback(port);
    if (!fd.Valid() || ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return UniqueFd();
    }
    return fd;
}

bool ReadExactly(int fd, char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::read(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::int32_t Int32At(const std::string& message, std::size_t offset) {
    std::int32_t value = 0;
    std::memcpy(&value, message.data() + offset, sizeof value);
    return value;
}

/// One whole wire message: its length comes first, little-endian.
bool ReadMessage(int fd, std::string& message) {
    message.assign(4, '\0');
    if (!ReadExactly(fd, message.data(), 4)) return false;
    std::int32_t length = Int32At(message, 0);
    if (length < 16) return false;
    message.resize(static_cast<std::size_t>(length));
    return ReadExactly(fd, message.data() + 4, message.size() - 4);
}

/// An OP_MSG whose body document starts with the key `command`: header (16
/// bytes), flag bits (4), section kind 0 (1), document length (4), type (1).
bool IsCommand(const std::string& message, const std::string& command) {
    constexpr std::size_t kFirstKey = 26;
    std::string key = command + '\0';
    return !command.empty() && message.size() > kFirstKey + key.size() && Int32At(message, 12) == kOpMsg &&
           message[20] == 0 && std::string_view(message).substr(kFirstKey, key.size()) == key;
}

}  // namespace

AnswerDroppingRelay::AnswerDroppingRelay(int serverPort) : serverPort_(serverPort), listener_(Listen()) {
    port_ = PortOf(listener_.Get());
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

AnswerDroppingRelay::~AnswerDroppingRelay() {
    stopping_ = true;
    acceptor_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& relay : relays_) relay.join();
}

void AnswerDroppingRelay::AcceptLoop() {
    while (!stopping_) {
        pollfd ready{listener_.Get(), POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) <= 0) continue;
        UniqueFd client(::accept(listener_.Get(), nullptr, nullptr));
        UniqueFd server = ConnectTo(serverPort_);
        if (!client.Valid() || !server.Valid()) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        relays_.emplace_back([this, c = std::move(client), s = std::move(server)]() mutable {
            Relay(std::move(c), std::move(s));
        });
    }
}

void AnswerDroppingRelay::Relay(UniqueFd client, UniqueFd server) {
    char buffer[65536];
    while (!stopping_) {
        pollfd ready[2] = {{client.Get(), POLLIN, 0}, {server.Get(), POLLIN, 0}};
        if (::poll(ready, 2, kPollMs) <= 0) continue;
        if ((ready[0].revents & (POLLIN | POLLHUP)) && !PassClientMessage(client.Get(), server.Get())) return;
        if (ready[1].revents & (POLLIN | POLLHUP)) {
            ssize_t n = ::read(server.Get(), buffer, sizeof buffer);
            if (n <= 0 || !WriteAll(client.Get(), buffer, static_cast<std::size_t>(n))) return;
        }
    }
}

bool AnswerDroppingRelay::PassClientMessage(int client, int server) {
    std::string message;
    if (!ReadMessage(client, message) || !WriteAll(server, message.data(), message.size())) return false;
    {
        std::lock_guard<std::mutex> lock(dropMutex_);
        if (!IsCommand(message, dropCommand_)) return true;
        dropCommand_.clear();
    }
    // Wait for the server's answer so the write has surely landed, then let
    // the client's connection end without it.
    std::string answer;
    ReadMessage(server, answer);
    ++dropped_;
    return false;
}

}  // namespace stilbrook::test
