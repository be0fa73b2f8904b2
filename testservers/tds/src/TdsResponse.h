#pragma once

#include <optional>

#include "TdsBuffer.h"
#include "TdsConnection.h"
#include "TokenWriter.h"

namespace stilbrook::tds {

/// The reply to one request. DONE tokens are held back one step so the
/// last one can go out without the "more" bit, which is how clients learn
/// the reply has ended.
class TdsResponse {
public:
    /// procedure: the reply to an RPC, whose statements end in DONEINPROC and
    /// which closes with RETURNSTATUS and DONEPROC.
    explicit TdsResponse(TdsConnection& connection, bool procedure = false)
        : connection_(connection), procedure_(procedure) {}

    /// Buffer for the next tokens; releases a held DONE (with "more") first.
    TdsBuffer& Tokens();
    TokenWriter Writer() { return TokenWriter(Tokens()); }
    void Done(uint16_t status, uint16_t command, uint64_t rowCount);
    /// Sends the complete packets gathered so far once enough are waiting,
    /// and reports whether the client has cancelled meanwhile.
    bool FlushAndCheckCancel();
    bool Cancelled() const { return cancelled_; }
    /// Ends the reply: the held DONE becomes final (acknowledging an attention if one came).
    void Finish();
    /// Queues RETURNVALUE tokens, sent after RETURNSTATUS when a procedure reply ends.
    TdsBuffer& ReturnValues() { return returnValues_; }
    /// Answers an attention that arrived while nothing was running.
    void AcknowledgeAttention() {
        cancelled_ = true;
        Finish();
    }

private:
    struct HeldDone {
        uint16_t status, command;
        uint64_t rows;
    };
    void Release(bool more);

    TdsConnection& connection_;
    TdsBuffer buffer_;
    std::optional<HeldDone> held_;
    TdsBuffer returnValues_;
    bool procedure_;
    bool cancelled_ = false;
};

}  // namespace stilbrook::tds
