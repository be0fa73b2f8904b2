#include "log/LogBlock.h"

#include <mutex>

#include "log/LogAppender.h"

namespace stilbrook {

namespace {

thread_local TLogBlock* current = nullptr;

std::mutex& WritingBlock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

TLogBlock::TLogBlock() : outer_(current) { current = this; }

TLogBlock::~TLogBlock() {
    current = outer_;
    Flush();
}

void TLogBlock::Flush() {
    if (outer_ != nullptr) {
        for (auto& [appender, text] : lines_) outer_->Hold(appender, text);
    } else {
        std::lock_guard<std::mutex> lock(WritingBlock());
        for (auto& [appender, text] : lines_) appender->Write(text);
    }
    lines_.clear();
}

TLogBlock* TLogBlock::Current() { return current; }

}  // namespace stilbrook
