#include "log/LogAppender.h"

#include "log/LogBlock.h"

namespace stilbrook {

void TLogAppender::Append(const std::string& text) {
    if (TLogBlock* block = TLogBlock::Current()) {
        block->Hold(this, text);
        return;
    }
    Write(text);
}

}  // namespace stilbrook
