/*
 * Converts text between UTF-8, the in-memory form, and the UTF-16LE or Windows-1252 bytes that
 * files may hold, and adds code-point-aware length and truncation plus ASCII case, trimming and
 * splitting helpers. FileTextToUtf8 picks a decoder from a byte-order mark, or from IsValidUtf8
 * when there is none. Each decoder builds its output through AppendUtf8, and NextCodePoint is the
 * one strict UTF-8 reader, shared by validation and by UTF-16 encoding. Nothing is kept between
 * calls except constant tables.
 */
#include "platform/text_codec.h"

#include <cstdint>
#include <cstring>

namespace quarlen {

namespace {

// Writes cp as one to four bytes by the UTF-8 length ranges; e.g. 0xE9 is below 0x800 and gives
// 0xC3 0xA9. Callers pass code points no higher than 0x10FFFF.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at pos; returns false for an invalid sequence.
bool NextCodePoint(std::string_view s, size_t& pos, std::uint32_t& cp) {
    // The cast to unsigned char lets bytes from 0x80 up compare as 128..255 rather than as
    // negative chars.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // Requires pos < s.size(); every caller checks this in its loop condition.
    unsigned char lead = byte(pos);
    int extra;
    if (lead < 0x80) {
        cp = lead;
        extra = 0;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return false;
    }
    // The continuation bytes must lie inside s; s.size() - pos - 1 cannot wrap because pos <
    // s.size().
    if (static_cast<size_t>(extra) > s.size() - pos - 1) return false;
    for (int i = 1; i <= extra; ++i) {
        unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (c & 0x3F);
    }
    // kMin is indexed by the number of continuation bytes, so overlong forms are refused (C0 80
    // decodes to 0, below 0x80). Values above 0x10FFFF and the surrogate range D800..DFFF are
    // refused as well.
    static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // pos moves only on success; on failure it is left at the bad byte, and Utf8ToUtf16Le steps
    // over that byte itself.
    pos += extra + 1;
    return true;
}

}  // namespace

// Plain ASCII, by far the most common text, is stepped over a byte at a time
// without decoding; BSON replies check every string they load.
bool IsValidUtf8(std::string_view bytes) {
    size_t pos = 0;
    std::uint32_t cp;
    while (pos < bytes.size()) {
        // Most texts are ASCII: eight bytes at a time while no high bit is set.
        if (bytes.size() - pos >= 8) {
            std::uint64_t word;
            // memcpy reads the eight bytes whatever their alignment.
            std::memcpy(&word, bytes.data() + pos, 8);
            // A word with any high bit set falls through to the byte path for this position only;
            // the next pass tries eight bytes again.
            if ((word & 0x8080808080808080ULL) == 0) {
                pos += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[pos]) < 0x80)
            ++pos;
        else if (!NextCodePoint(bytes, pos, cp))
            return false;
    }
    return true;
}

std::string Utf16LeToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    auto unit = [&](size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
    };
    // Needs two bytes per unit, so an odd last byte is dropped.
    while (i + 1 < bytes.size()) {
        std::uint32_t u = unit(i);
        i += 2;
        // A high surrogate followed by a low one gives one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            std::uint32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        // A lone surrogate, or a high one at the end, becomes U+FFFD.
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
}

std::string Utf8ToUtf16Le(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    size_t pos = 0;
    while (pos < text.size()) {
        std::uint32_t cp;
        // Each byte that does not start a valid sequence becomes one U+FFFD and is stepped over
        // alone.
        if (!NextCodePoint(text, pos, cp)) {
            cp = 0xFFFD;
            ++pos;
        }
        // Above the BMP the value is split into a pair: 0x1F600 - 0x10000 = 0xF600, whose top ten
        // bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::string Windows1252ToUtf8(const std::string& bytes) {
    // 0x80..0x9F differ from Latin-1; the five unassigned bytes map to themselves.
    static const std::uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    // Bytes below 0x80 and from 0xA0 up are the same code point, as in Latin-1; only 0x80..0x9F go
    // through the table.
    for (unsigned char c : bytes) AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
    return out;
}

std::string FileTextToUtf8(const std::string& bytes) {
    // compare on a text shorter than the mark compares only what is there and reports a
    // difference, so short or empty input falls through.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) return Utf16LeToUtf8(bytes.substr(2));
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    return IsValidUtf8(bytes) ? bytes : Windows1252ToUtf8(bytes);
}

size_t Utf8Length(const std::string& text) {
    size_t count = 0;
    // Counts every byte that is not a continuation byte, so in invalid text a stray byte counts as
    // a character.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string Utf8Left(const std::string& text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts just before the lead byte of character count + 1, so no character is split;
            // "héllo" with count 2 gives "hé", and count 0 gives "".
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    // A text with count characters or fewer is returned whole.
    return text;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool SameTextAscii(const std::string& a, const std::string& b) {
    // Differing sizes return at once, before any lowered copy is made.
    return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

std::string Trim(const std::string& text) {
    // Blanks and control characters, as the classic Trim does.
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

// An empty text gives one empty piece, and a trailing separator gives an empty last piece.
std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace quarlen
