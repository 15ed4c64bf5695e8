/*
 * Compiles date patterns with PCRE2 in UTF and caseless mode and matches them against text. Each
 * thread owns one match buffer, created on its first match and reused by every pattern. A
 * TDateMatch holds only a view of the subject and a pointer into that buffer's offset pairs, so a
 * match must be read before the same thread matches again, and a call to Matches counts as a
 * match. The constructor refuses a pattern whose groups do not fit the buffer, so every successful
 * match has room for all of its groups.
 */
#include "base/date_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

namespace quarlen {

namespace {

// Room for the whole match and every group of the longest date pattern.
constexpr std::uint32_t kMatchPairs = 32;

// One match buffer per thread, reused by every pattern: no allocation per match.
class TMatchBuffer {
public:
    TMatchBuffer() : data_(pcre2_match_data_create(kMatchPairs, nullptr)) {
        if (data_ == nullptr) throw std::bad_alloc();
    }
    ~TMatchBuffer() { pcre2_match_data_free(data_); }
    TMatchBuffer(const TMatchBuffer&) = delete;
    TMatchBuffer& operator=(const TMatchBuffer&) = delete;
    pcre2_match_data* Get() const { return data_; }

private:
    pcre2_match_data* data_;
};

pcre2_match_data* ThreadMatchData() {
    // Built on the thread's first call and freed when the thread ends; because the constructor
    // throws, a failed allocation surfaces at that first Match call.
    thread_local TMatchBuffer buffer;
    return buffer.Get();
}

std::string CompileErrorText(int code) {
    PCRE2_UCHAR text[256];
    pcre2_get_error_message(code, text, sizeof text);
    return reinterpret_cast<const char*>(text);
}

}  // namespace

std::optional<std::string_view> TDateMatch::Group(std::size_t index) const {
    // Offsets come in pairs per group, start then end. A group that took no part in the match
    // keeps PCRE2_UNSET as its start, as the optional time groups do for a date-only text.
    if (index >= groupCount_ || offsets_[2 * index] == PCRE2_UNSET) return std::nullopt;
    return subject_.substr(offsets_[2 * index], offsets_[2 * index + 1] - offsets_[2 * index]);
}

std::size_t TDateMatch::GroupStart(std::size_t index) const { return offsets_[2 * index]; }

std::size_t TDateMatch::GroupEnd(std::size_t index) const { return offsets_[2 * index + 1]; }

void TDatePattern::CodeDeleter::operator()(pcre2_real_code_8* code) const { pcre2_code_free(code); }

TDatePattern::TDatePattern(std::string text) : text_(std::move(text)) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text_.data()), text_.size(),
                              PCRE2_UTF | PCRE2_CASELESS, &error, &errorOffset, nullptr));
    if (!code_)
        throw std::logic_error("Date pattern " + text_ + " at " + std::to_string(errorOffset) +
                               ": " + CompileErrorText(error));
    std::uint32_t count = 0;
    pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &count);
    captureCount_ = count;
    // The + 1 is the pair of the whole match, so at most 31 groups fit the 32 pairs.
    if (captureCount_ + 1 > kMatchPairs)
        throw std::logic_error("Date pattern " + text_ + " has too many groups");
    // The JIT is an optimisation only: without it the interpreter matches the same.
    pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);
}

TDatePattern::TDatePattern(TDatePattern&&) noexcept = default;
TDatePattern& TDatePattern::operator=(TDatePattern&&) noexcept = default;
TDatePattern::~TDatePattern() = default;

bool TDatePattern::Matches(std::string_view subject) const {
    TDateMatch match;
    return Match(subject, match);
}

bool TDatePattern::Match(std::string_view subject, TDateMatch& match, std::size_t start) const {
    pcre2_match_data* data = ThreadMatchData();
    int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                         start, 0, data, nullptr);
    // Negative results are "no match" and invalid UTF-8 alike: neither is a date.
    if (rc <= 0) return false;
    match.subject_ = subject;
    match.offsets_ = pcre2_get_ovector_pointer(data);
    match.groupCount_ = captureCount_ + 1;
    return true;
}

}  // namespace quarlen
