#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace stilbrook {

/// Room for the captured groups of one match, reused from match to match so
/// that matching allocates nothing. Not shared between threads.
class TRegexMatch {
public:
    /// Room for `captureCount` groups besides the whole match.
    explicit TRegexMatch(int captureCount);
    ~TRegexMatch();
    TRegexMatch(TRegexMatch&&) noexcept;
    TRegexMatch& operator=(TRegexMatch&&) noexcept;

    int CaptureCapacity() const { return captureCapacity_; }
    /// Whether group k (1-based; 0 is the whole match) took part in the last match.
    bool HasGroup(int k) const;
    /// The text of group k, empty when it did not take part.
    std::string_view Group(int k) const;
    /// Where group k starts in the subject; only meaningful when HasGroup(k).
    std::size_t GroupStart(int k) const;

private:
    friend class TRegex;
    struct TData;

    /// Runs a compiled PCRE2 code (passed opaquely) over `subject`.
    bool Run(const void* code, bool jitCompiled, std::string_view subject);

    std::unique_ptr<TData> data_;
    const std::size_t* offsets_ = nullptr;
    int captureCapacity_ = 0;
    int setPairs_ = 0;
    std::string_view subject_;
};

}  // namespace stilbrook
