// Compiled regular expressions for date texts (PCRE2, 8-bit, UTF mode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct pcre2_real_code_8;

namespace quarlen {

// The capture groups of one successful match. It reads the calling thread's
// match buffer, so it is valid only until that thread's next match.
class TDateMatch {
public:
    // Group 0 is the whole match; an unset or missing group gives nullopt.
    std::optional<std::string_view> Group(std::size_t index) const;
    // Offset of the group's first character in the subject (group must be set).
    std::size_t GroupStart(std::size_t index) const;
    std::size_t GroupEnd(std::size_t index) const;
    std::size_t GroupCount() const { return groupCount_; }
    std::string_view Subject() const { return subject_; }

private:
    friend class TDatePattern;
    std::string_view subject_;
    const std::size_t* offsets_ = nullptr;
    std::size_t groupCount_ = 0;
};

// A pattern compiled once and matched without regard to letter case. Matching
// is thread-safe and allocates nothing; a subject that is not valid UTF-8
// never matches.
class TDatePattern {
public:
    // Throws std::logic_error for a pattern PCRE2 refuses: the patterns are
    // the program's own, so that is a programming error.
    explicit TDatePattern(std::string text);
    TDatePattern(TDatePattern&&) noexcept;
    TDatePattern& operator=(TDatePattern&&) noexcept;
    ~TDatePattern();

    const std::string& Text() const { return text_; }
    std::size_t CaptureCount() const { return captureCount_; }

    bool Matches(std::string_view subject) const;
    // Searches from start; on success fills match.
    bool Match(std::string_view subject, TDateMatch& match, std::size_t start = 0) const;

private:
    struct CodeDeleter {
        void operator()(pcre2_real_code_8* code) const;
    };
    std::string text_;
    std::unique_ptr<pcre2_real_code_8, CodeDeleter> code_;
    std::size_t captureCount_ = 0;
};

}  // namespace quarlen
