#include "log/MemoryLogAppender.h"

#include "log/LogTime.h"

namespace stilbrook {

namespace {

constexpr int kAppendsBetweenChecks = 999;
constexpr std::size_t kDebugLogMaxLength = 524288;
const std::string kTrimMark = "......";

std::size_t CodePointCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

/// Byte offset where the last `keep` code points of `text` begin.
std::size_t OffsetOfLastCodePoints(const std::string& text, std::size_t keep) {
    std::size_t pos = text.size();
    while (pos > 0 && keep > 0) {
        --pos;
        if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) --keep;
    }
    return pos;
}

}  // namespace

TMemoryLogAppender::TMemoryLogAppender(LogLevel level, std::size_t maxLength)
    : maxLength_(maxLength) {
    SetLevel(level);
}

void TMemoryLogAppender::Write(const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    lines_.push_back(FormatLogTimeNow() + "\t" + text);
    ++appended_;
    TrimIfDue();
}

void TMemoryLogAppender::TrimIfDue() {
    if (maxLength_ == 0) return;
    if (appendsSinceCheck_ <= kAppendsBetweenChecks) {
        ++appendsSinceCheck_;
        return;
    }
    appendsSinceCheck_ = 0;
    std::string text = GetText();
    if (CodePointCount(text) <= maxLength_) return;
    std::size_t keep = maxLength_ > kTrimMark.size() ? maxLength_ - kTrimMark.size() : 0;
    SetText(kTrimMark + text.substr(OffsetOfLastCodePoints(text, keep)));
}

std::string TMemoryLogAppender::GetText() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string text;
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string TMemoryLogAppender::TextSince(std::uint64_t mark) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::uint64_t newer = appended_ > mark ? appended_ - mark : 0;
    const std::size_t first = newer >= lines_.size() ? 0 : lines_.size() - static_cast<std::size_t>(newer);
    std::string text;
    for (std::size_t i = first; i < lines_.size(); ++i) {
        text += lines_[i];
        text += "\r\n";
    }
    return text;
}

void TMemoryLogAppender::Clear() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    lines_.clear();
    appendsSinceCheck_ = 0;
}

void TMemoryLogAppender::SetText(const std::string& text) {
    // Line breaks are CR LF, a lone CR or a lone LF; a final break ends the
    // last line rather than starting an empty one.
    lines_.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines_.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines_.push_back(text.substr(start));
}

TMemoryLogAppender& DebugLog() {
    static TMemoryLogAppender debugLog(LogLevel::Debug, kDebugLogMaxLength);
    return debugLog;
}

}  // namespace stilbrook
