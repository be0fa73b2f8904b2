#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace stilbrook {

class TRegexMatch;

/// One compiled, JIT-translated regular expression (PCRE2 syntax, byte
/// semantics). Immutable after construction, so one instance may serve many
/// threads, each with its own TRegexMatch.
class TRegex {
public:
    /// Raises EStilbrook when the pattern does not compile.
    explicit TRegex(std::string pattern);
    ~TRegex();
    TRegex(TRegex&&) noexcept;
    TRegex& operator=(TRegex&&) noexcept;

    const std::string& Pattern() const { return pattern_; }
    int CaptureCount() const { return captureCount_; }

    /// Searches `subject`; on success `match` describes the groups.
    bool Match(std::string_view subject, TRegexMatch& match) const;

private:
    struct TCode;

    std::string pattern_;
    std::unique_ptr<TCode> code_;
    int captureCount_ = 0;
};

}  // namespace stilbrook
