// SASLprep (RFC 4013): the stringprep profile (RFC 3454) that SCRAM-SHA-256
// applies to a password before hashing it, so that the same password typed
// in another Unicode form gives the same key.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quarlen {

// The text says why the password was refused, never what it holds.
class ESaslPrepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Prepares UTF-8 text: characters of RFC 3454 table B.1 are dropped, the
// non-ASCII spaces of table C.1.2 become U+0020, the result is normalised to
// NFKC; a character of the prohibited tables (C.1.2, C.2.1, C.2.2, C.3 to
// C.9) or right-to-left text that breaks the rules of RFC 3454 section 6
// (tables D.1 and D.2) raises ESaslPrepError. Unassigned code points are let
// through, as RFC 3454 allows for strings that are compared, not stored.
std::string SaslPrep(std::string_view text);

}  // namespace quarlen
