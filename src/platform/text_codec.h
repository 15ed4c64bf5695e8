// Character-set conversions between UTF-8 (the in-memory form of texts) and
// the encodings files arrive in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarlen {

bool IsValidUtf8(std::string_view bytes);
std::string Utf16LeToUtf8(const std::string& bytes);
std::string Utf8ToUtf16Le(const std::string& text);
std::string Windows1252ToUtf8(const std::string& bytes);
// The text of a file's bytes in UTF-8: a UTF-16LE file (byte-order mark FF FE)
// is decoded, a UTF-8 byte-order mark dropped, and bytes that are not valid
// UTF-8 are read as Windows-1252.
std::string FileTextToUtf8(const std::string& bytes);

// Number of characters (code points) of a UTF-8 text.
size_t Utf8Length(const std::string& text);
// The first count characters of a UTF-8 text.
std::string Utf8Left(const std::string& text, size_t count);

// ASCII case folding, used wherever names are compared without regard to case.
std::string LowerAscii(std::string text);
std::string UpperAscii(std::string text);
bool SameTextAscii(const std::string& a, const std::string& b);
std::string Trim(const std::string& text);
// Every piece between separators, empty ones included ("a;;b" gives three).
std::vector<std::string> SplitText(const std::string& text, char separator);

}  // namespace quarlen
