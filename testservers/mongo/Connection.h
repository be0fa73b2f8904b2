#pragma once

#include "CommandDispatcher.h"
#include "FileDescriptor.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace stilbrook::mongoserver {

/// One client connection: reads wire messages, runs their commands and
/// writes the replies, one at a time, on the calling thread.
class Connection {
public:
    /// `replyDelay` is waited before each reply, as a network would.
    Connection(FileDescriptor socket, const CommandDispatcher& dispatcher, int64_t connectionId,
               std::chrono::milliseconds replyDelay = {});

    /// Returns when the client hangs up, breaks the protocol or Shutdown is called.
    void Serve();
    /// Safe from another thread: makes Serve return soon.
    void Shutdown();

private:
    void ServeMessages();
    bool ReadFull(uint8_t* data, size_t length);
    bool WriteAll(const std::string& data);
    bool HandleMessage(size_t length);

    FileDescriptor socket_;
    const CommandDispatcher& dispatcher_;
    ClientSession session_;
    std::vector<uint8_t> buffer_;
    std::string out_;
    int32_t nextRequestId_ = 1;
    std::chrono::milliseconds replyDelay_;
};

}  // namespace stilbrook::mongoserver
