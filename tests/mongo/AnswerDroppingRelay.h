#pragma once

#include <atomic>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/UniqueFd.h"

namespace stilbrook::test {

/// A TCP relay on 127.0.0.1 between MongoDB clients and a server, passing
/// every message on both ways. Told to, it lets the next "insert" (or other)
/// command
/// reach the server, swallows the server's answer and closes that
/// connection: the write has landed but the client never learns it, as when
/// a network fails between the two.
class AnswerDroppingRelay {
public:
    explicit AnswerDroppingRelay(int serverPort);
    ~AnswerDroppingRelay();
    AnswerDroppingRelay(const AnswerDroppingRelay&) = delete;
    AnswerDroppingRelay& operator=(const AnswerDroppingRelay&) = delete;

    int Port() const { return port_; }
    void DropNextInsertAnswer() { DropNextAnswerTo("insert"); }
    /// The next command named `command` ("insert", "update") loses its answer.
    void DropNextAnswerTo(const std::string& command) {
        std::lock_guard<std::mutex> lock(dropMutex_);
        dropCommand_ = command;
    }
    /// Answers swallowed so far.
    int DroppedAnswers() const { return dropped_; }

private:
    void AcceptLoop();
    void Relay(UniqueFd client, UniqueFd server);
    /// Passes one message from the client on; false when the connection ends.
    bool PassClientMessage(int client, int server);

    int serverPort_;
    int port_ = 0;
    UniqueFd listener_;
    std::atomic<bool> stopping_{false};
    /// The command whose next answer is swallowed; empty: none.
    std::string dropCommand_;
    std::mutex dropMutex_;
    std::atomic<int> dropped_{0};
    std::mutex mutex_;
    std::vector<std::thread> relays_;
    std::thread acceptor_;
};

}  // namespace stilbrook::test
