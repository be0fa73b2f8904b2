/*
 * Holds PCRE2's match block and cuts group texts out of the subject by the offsets stored in it.
 * Run fills the block and records the subject and the number of usable pairs, which the group
 * methods then read. Each Run overwrites the previous result. The subject is kept as a view, so
 * its text must stay alive and unchanged while groups are read.
 */
#include "parsing/RegexMatch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <new>
#include <type_traits>

namespace stilbrook {

// The header declares offsets_ without PCRE2's types, so the two must be the same type.
static_assert(std::is_same_v<PCRE2_SIZE, std::size_t>);

struct TRegexMatch::TData {
    // One pair more than the groups, because pair 0 is the whole match.
    explicit TData(int captureCount)
        : MatchData(pcre2_match_data_create(static_cast<uint32_t>(captureCount) + 1, nullptr)) {
        if (!MatchData) {
            throw std::bad_alloc();
        }
    }
    ~TData() { pcre2_match_data_free(MatchData); }
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    pcre2_match_data* MatchData;
};

// offsets_ points into the block owned by data_, so data_ must be declared and built first.
TRegexMatch::TRegexMatch(int captureCount)
    : data_(std::make_unique<TData>(captureCount)),
      offsets_(pcre2_get_ovector_pointer(data_->MatchData)),
      captureCapacity_(captureCount) {}

TRegexMatch::~TRegexMatch() = default;
// The block stays at its address when data_ moves, so the copied offsets_ still points into it.
TRegexMatch::TRegexMatch(TRegexMatch&&) noexcept = default;
TRegexMatch& TRegexMatch::operator=(TRegexMatch&&) noexcept = default;

bool TRegexMatch::Run(const void* code, bool jitCompiled, std::string_view subject) {
    const auto* compiled = static_cast<const pcre2_code*>(code);
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
    // The JIT entry skips the interpreter's option checks, which the
    // catalogue's fixed patterns never need.
    const int rc = jitCompiled
                       ? pcre2_jit_match(compiled, text, subject.size(), 0, 0, data_->MatchData, nullptr)
                       : pcre2_match(compiled, text, subject.size(), 0, 0, data_->MatchData, nullptr);
    subject_ = subject;
    // A positive rc is one more than the highest group that was set. No match and a matching error
    // are both negative and both give false.
    setPairs_ = rc > 0 ? rc : 0;
    return rc > 0;
}

bool TRegexMatch::HasGroup(int k) const {
    // A group below the count can still be unset: (a)|(b) on "b" gives rc 3 while group 1 took no
    // part.
    return k >= 0 && k < setPairs_ && offsets_[2 * k] != PCRE2_UNSET;
}

std::string_view TRegexMatch::Group(int k) const {
    if (!HasGroup(k)) {
        return {};
    }
    return subject_.substr(offsets_[2 * k], offsets_[2 * k + 1] - offsets_[2 * k]);
}

std::size_t TRegexMatch::GroupStart(int k) const { return offsets_[2 * k]; }

}  // namespace stilbrook
