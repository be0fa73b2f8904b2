#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "log/LogAppender.h"

namespace stilbrook {

/// Keeps log lines in memory, bounded to about `MaxLength` characters, for
/// the log viewer and error reports. The bound is enforced only on every
/// 1,001st append so that appending stays cheap; in between the text may
/// grow beyond it. Threads may append at once (items loaded side by side).
class TMemoryLogAppender : public TLogAppender {
public:
    TMemoryLogAppender() = default;
    TMemoryLogAppender(LogLevel level, std::size_t maxLength);

    /// Adds "<local time>\t" + text as one line, then trims when due.
    void Write(const std::string& text) override;

    /// All lines, each followed by "\r\n".
    std::string GetText() const;
    /// How many lines were ever appended: a mark for `TextSince`.
    std::uint64_t AppendedCount() const {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return appended_;
    }
    /// As `GetText`, only the lines appended after `mark` that are still
    /// held (trimming may have dropped the oldest of them).
    std::string TextSince(std::uint64_t mark) const;
    void Clear();

    const std::vector<std::string>& Lines() const { return lines_; }
    std::size_t MaxLength() const { return maxLength_; }
    /// 0 means no limit.
    void SetMaxLength(std::size_t maxLength) { maxLength_ = maxLength; }

private:
    void TrimIfDue();
    void SetText(const std::string& text);

    /// Recursive: a trim reads the text while the append holds it.
    mutable std::recursive_mutex mutex_;
    std::vector<std::string> lines_;
    std::size_t maxLength_ = 0;
    int appendsSinceCheck_ = 0;
    std::uint64_t appended_ = 0;
};

/// The process-wide debug log: every line of the logger "Global" at debug
/// level and above, bounded to 524,288 characters. It is attached to
/// "Global" when the logger registry is created.
TMemoryLogAppender& DebugLog();

}  // namespace stilbrook
