/*
 * Compiles a pattern once with PCRE2 and keeps the result for repeated searches. The constructor
 * compiles, tries the JIT and reads the group count; Match compares that count with the caller's
 * TRegexMatch and leaves the search to its Run method. TCode owns the compiled code and keeps
 * PCRE2's types out of the header.
 */
#include "parsing/Regex.h"

// pcre2.h needs this before it is included; 8 selects the byte-wide functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "parsing/RegexMatch.h"
#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

std::string CompileErrorText(int code, std::size_t offset, const std::string& pattern) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(code, message, sizeof message);
    return "Invalid regular expression " + pattern + " at " + std::to_string(offset) + ": " +
           reinterpret_cast<const char*>(message);
}

}  // namespace

struct TRegex::TCode {
    explicit TCode(const std::string& pattern) {
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0,
                             &error, &errorOffset, nullptr);
        // A constructor that throws doesn't run its destructor, but nothing leaks here because
        // there is no code to free.
        if (!Code) {
            throw EStilbrook(CompileErrorText(error, errorOffset, pattern));
        }
        // Without JIT support in the library the interpreter still gives the
        // same answers, only slower.
        Jit = pcre2_jit_compile(Code, PCRE2_JIT_COMPLETE) == 0;
    }
    ~TCode() { pcre2_code_free(Code); }
    // A copy would hold the same pointer, and the code would be freed twice.
    TCode(const TCode&) = delete;
    TCode& operator=(const TCode&) = delete;

    pcre2_code* Code = nullptr;
    bool Jit = false;
};

// code_ is built from pattern_, since the parameter has been moved from by then. This relies on
// pattern_ being declared before code_.
TRegex::TRegex(std::string pattern)
    : pattern_(std::move(pattern)), code_(std::make_unique<TCode>(pattern_)) {
    uint32_t count = 0;
    pcre2_pattern_info(code_->Code, PCRE2_INFO_CAPTURECOUNT, &count);
    captureCount_ = static_cast<int>(count);
}

// These are defaulted here because unique_ptr can delete a TCode only where the type is complete.
TRegex::~TRegex() = default;
TRegex::TRegex(TRegex&&) noexcept = default;
TRegex& TRegex::operator=(TRegex&&) noexcept = default;

bool TRegex::Match(std::string_view subject, TRegexMatch& match) const {
    // With too little room PCRE2 reports a successful match as 0, which Run would take for no
    // match.
    if (match.CaptureCapacity() < captureCount_) {
        throw EStilbrook("Match room for " + std::to_string(match.CaptureCapacity()) +
                         " groups is too small for " + pattern_);
    }
    return match.Run(code_->Code, code_->Jit, subject);
}

}  // namespace stilbrook
