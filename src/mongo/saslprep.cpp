/*
 * Prepares a password for SCRAM-SHA-256 through ICU's SASLprep profile, converting UTF-8 to
 * UTF-16, preparing it, and converting back. The profile is opened on first use and shared by
 * every later call. Each failure, including invalid UTF-8, raises ESaslPrepError with a reason
 * that never quotes the text.
 */
#include "mongo/saslprep.h"

#include <unicode/usprep.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace quarlen {

namespace {

struct ProfileCloser {
    void operator()(UStringPrepProfile* profile) const { usprep_close(profile); }
};

// ICU carries the RFC 3454 tables and the RFC 4013 profile built from them
// (mapping B.1 and C.1.2, NFKC of Unicode 3.2, prohibition and bidi checks).
UStringPrepProfile* Profile() {
    // A function-local static is initialised once, even with concurrent callers. If opening
    // throws, the next call tries again.
    static std::unique_ptr<UStringPrepProfile, ProfileCloser> profile = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UStringPrepProfile, ProfileCloser> opened(
            usprep_openByType(USPREP_RFC4013_SASLPREP, &status));
        if (U_FAILURE(status))
            throw ESaslPrepError("SASLprep is not available: " + std::string(u_errorName(status)));
        return opened;
    }();
    return profile.get();
}

// Translates ICU status codes into words. Unmapped codes fall back to ICU's name for the status.
std::string Reason(UErrorCode status) {
    switch (status) {
        case U_STRINGPREP_PROHIBITED_ERROR:
            return "it holds a character that SASLprep prohibits (a control, private-use, "
                   "non-character or similar code point)";
        case U_STRINGPREP_CHECK_BIDI_ERROR:
            return "it mixes right-to-left and left-to-right characters in a way SASLprep "
                   "forbids";
        case U_INVALID_CHAR_FOUND:
        case U_ILLEGAL_CHAR_FOUND:
            return "it is not valid UTF-8 text";
        default:
            return u_errorName(status);
    }
}

[[noreturn]] void Refuse(UErrorCode status) {
    throw ESaslPrepError("The password cannot be used with SCRAM-SHA-256: " + Reason(status) + ".");
}

std::u16string ToUtf16(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // A preflight call with a null buffer reports the needed length and sets
    // U_BUFFER_OVERFLOW_ERROR, which is expected here.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    // Any other failure is reported as invalid UTF-8, whatever ICU's exact code.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) Refuse(U_INVALID_CHAR_FOUND);
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()),
                  &status);
    if (U_FAILURE(status)) Refuse(U_INVALID_CHAR_FOUND);
    return out;
}

std::string ToUtf8(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()),
                &status);
    if (U_FAILURE(status)) Refuse(status);
    return out;
}

// ICU writes into prepared's buffer and returns the full length the result needs, even when the
// buffer is too small.
int32_t Prepare(const std::u16string& source, std::u16string& prepared, UErrorCode& status) {
    UParseError error;
    return usprep_prepare(Profile(), source.data(), static_cast<int32_t>(source.size()),
                          prepared.data(), static_cast<int32_t>(prepared.size()),
                          USPREP_ALLOW_UNASSIGNED, &error, &status);
}

}  // namespace

std::string SaslPrep(std::string_view text) {
    std::u16string source = ToUtf16(text);
    // Mapping can grow a text (NFKC of one ligature gives several letters).
    std::u16string prepared(source.size() * 2 + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = Prepare(source, prepared, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        prepared.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = Prepare(source, prepared, status);
    }
    if (U_FAILURE(status)) Refuse(status);
    // The buffer may be larger than the result, so it is trimmed before converting back.
    prepared.resize(static_cast<std::size_t>(length));
    return ToUtf8(prepared);
}

}  // namespace quarlen
