/*
 * Gathers the tokens of one reply and hands them to the connection. A DONE waits in held_ until
 * the next step shows whether more follows, which settles its "more" bit. FlushAndCheckCancel
 * sends and looks for a cancel along the way; Finish writes the closing tokens and ends the
 * message.
 */
#include "TdsResponse.h"

namespace stilbrook::tds {

namespace {
constexpr size_t kFlushThreshold = 64 * 1024;
constexpr uint8_t kTokenDone = 0xFD, kTokenDoneProc = 0xFE, kTokenDoneInProc = 0xFF, kTokenReturnStatus = 0x79;
}

// Writes to buffer_ directly, because Tokens() would call back into this method.
void TdsResponse::Release(bool more) {
    if (!held_) return;
    HeldDone d = *held_;
    held_.reset();
    TokenWriter(buffer_).Done(static_cast<uint16_t>(d.status | (more ? kDoneMore : 0)), d.command, d.rows,
                              procedure_ ? kTokenDoneInProc : kTokenDone);
}

TdsBuffer& TdsResponse::Tokens() {
    Release(true);
    return buffer_;
}

void TdsResponse::Done(uint16_t status, uint16_t command, uint64_t rowCount) {
    Release(true);
    held_ = HeldDone{status, command, rowCount};
}

bool TdsResponse::FlushAndCheckCancel() {
    // Below the threshold the socket is not polled either; Finish makes that check for short
    // replies.
    if (buffer_.Size() >= kFlushThreshold) {
        connection_.Send(buffer_, false);
        if (!cancelled_) cancelled_ = connection_.AttentionArrived();
    }
    return cancelled_;
}

void TdsResponse::Finish() {
    if (!cancelled_) cancelled_ = connection_.AttentionArrived();
    if (procedure_) {
        Release(true);
        buffer_.U8(kTokenReturnStatus);
        buffer_.I32(0);
        buffer_.Bytes(returnValues_.Raw());
        TokenWriter(buffer_).Done(cancelled_ ? kDoneAttention : kDoneFinal, kCmdNone, 0, kTokenDoneProc);
        connection_.Send(buffer_, true);
        return;
    }
    if (cancelled_) {
        // The attention DONE must be the last token, so a held one goes out before it, marked
        // "more".
        Release(true);
        TokenWriter(buffer_).Done(kDoneAttention, kCmdNone, 0);
    } else if (held_) {
        Release(false);
    } else {
        TokenWriter(buffer_).Done(kDoneFinal, kCmdNone, 0);
    }
    connection_.Send(buffer_, true);
}

}  // namespace stilbrook::tds
