// Reading JSON text straight into documents, with the shell-like forms the
// system uses: keys without quotes, ISODate("..."), new Date(y, m, d).
// The text is UTF-8; positions in messages count characters.
#include <charconv>
#include <optional>
#include <vector>

#include "base/date_text.h"
#include "mongo/json.h"

namespace quarlen {

namespace {

// Any byte below 33 counts as a blank: space and every control character. UTF-8 bytes of 0x80 and
// up are never blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) < 33; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// UTF-8 bytes of the form 10xxxxxx; skipping them lets positions count characters instead of
// bytes.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes a code point as 1 to 4 UTF-8 bytes; for example 0xE9 gives C3 A9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | code >> 18));
        out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Kinds of array elements that a typed array keeps.
bool TypedArrayKind(VARTYPE kind) {
    // Only these kinds keep a typed array; any other kind, or a mix of kinds, falls back to
    // VT_VARIANT.
    return kind == VT_I2 || kind == VT_I4 || kind == VT_R8 || kind == VT_BSTR || kind == VT_BOOL ||
           kind == VT_DATE || kind == VT_UNKNOWN;
}

// An open object or array. An object fills a document; an array collects its
// elements and follows their shared kind.
struct Container {
    // Set for "[" containers; an object writes straight into its document, while an array only
    // builds items and is stored when it closes.
    bool isArray = false;
    IBSONDocument* document = nullptr;
    std::string key;  // where an array goes when it closes (in an object)
    std::vector<TVariant> items;
    // Kind of the first element; sticky mixed marks that a later one differed.
    VARTYPE kind = VT_EMPTY;
    bool mixed = false;

    // An I2 after an I4 first element is widened so the array stays typed. The reverse order is
    // not: [300, 5] ends as a VT_I4 array, while [5, 300] starts as VT_I2 and becomes mixed.
    void Append(TVariant value) {
        VARTYPE k = value.Type();
        if (items.empty()) {
            kind = k;
        } else if (!mixed && k != kind) {
            if (kind == VT_I4 && k == VT_I2)
                value = TVariant(static_cast<int>(value.AsInt64()));
            else
                mixed = true;
        }
        items.push_back(std::move(value));
    }

    TVariantArray TakeArray() {
        // An empty array has kind VT_EMPTY and so becomes a VT_VARIANT array.
        VARTYPE elementType = !mixed && TypedArrayKind(kind) ? kind : VT_VARIANT;
        return TVariantArray(elementType, std::move(items));
    }
};

// Reads the whole text in one loop over an explicit stack of open containers rather than by
// recursion. Read drives the loop: each round closes a container, or checks the comma and reads
// one element through Element and Value, which may push a new container.
class TJsonReader {
public:
    explicit TJsonReader(std::string_view text) : text_(text) {}
    void Read(IBSONDocument& document);

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return text_[pos_]; }
    // Skips blanks; at the end of the text the containers cannot close.
    char Next();
    void Expect(char c, const char* message);
    void ExpectWord(std::string_view letters, const char* message);

    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void FailNotClosed() const;
    std::size_t CharPosition(std::size_t bytePos) const;
    std::string Context() const;

    void Element();
    std::string Key();
    void Value();
    std::string String();
    TVariant Number();
    std::uint32_t CodeUnit();
    double DateParts();
    double IsoDate();
    std::optional<TDecimal128> NumberDecimal();
    void Store(TVariant value);
    void Open(bool isArray, IBSONDocument* document);
    void Close();

    std::string_view text_;
    std::size_t pos_ = 0;
    // The bottom entry is the caller's document; reading stops when it is popped.
    std::vector<Container> stack_;
    std::string key_;  // the key of the value being read in an object
    // True right after a container opens, so its first element needs no comma.
    bool justOpened_ = false;
};

// Returns the next non-blank character without consuming it; running out of text inside a
// container always fails as not closed.
char TJsonReader::Next() {
    while (!AtEnd() && IsBlank(Peek())) ++pos_;
    if (AtEnd()) FailNotClosed();
    return Peek();
}

void TJsonReader::Expect(char c, const char* message) {
    // Each letter goes through Next, so ExpectWord also skips blanks between the letters.
    if (Next() != c) Fail(message);
    ++pos_;
}

void TJsonReader::ExpectWord(std::string_view letters, const char* message) {
    for (char c : letters) Expect(c, message);
}

// Positions are 1-based and count lead bytes only: in "aéb" byte 3 is character 3, because é takes
// bytes 1 and 2.
std::size_t TJsonReader::CharPosition(std::size_t bytePos) const {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < bytePos && i < text_.size(); ++i)
        if (!IsContinuation(text_[i])) ++chars;
    return chars + 1;
}

// The position, up to 8 characters before it, the character at it and up to
// 8 characters after it.
std::string TJsonReader::Context() const {
    std::size_t at = std::min(pos_, text_.size());
    while (at > 0 && at < text_.size() && IsContinuation(text_[at])) --at;
    auto stepBack = [this](std::size_t from, int chars) {
        while (chars-- > 0 && from > 0) {
            --from;
            while (from > 0 && IsContinuation(text_[from])) --from;
        }
        return from;
    };
    auto stepForward = [this](std::size_t from, int chars) {
        while (chars-- > 0 && from < text_.size()) {
            ++from;
            while (from < text_.size() && IsContinuation(text_[from])) ++from;
        }
        return from;
    };
    std::size_t position = CharPosition(at);
    std::size_t before = stepBack(at, 8);
    std::size_t charEnd = stepForward(at, 1);
    std::size_t after = stepForward(charEnd, 8);
    std::string context = "\r\n(#" + std::to_string(position) + ")\"";
    // The position is 1-based, so "..." marks that text before the 8 shown characters was cut off.
    if (position > 8) context += "...";
    context.append(text_.substr(before, at - before));
    context += " >>> ";
    context.append(text_.substr(at, charEnd - at));
    context += " <<< ";
    context.append(text_.substr(charEnd, after - charEnd));
    context += "\"";
    return context;
}

void TJsonReader::Fail(const std::string& message) const {
    throw EJsonDecodeException(message + Context());
}

void TJsonReader::FailNotClosed() const {
    Fail("JSON with " + std::to_string(stack_.size()) + " objects or arrays not closed");
}

// Leading blanks are skipped here rather than by Next, so an empty text fails with the "{
// expected" message instead of the not-closed one.
void TJsonReader::Read(IBSONDocument& document) {
    while (!AtEnd() && IsBlank(Peek())) ++pos_;
    if (AtEnd() || Peek() != '{') Fail("JSON doesn't define an object, \"{\" expected.");
    ++pos_;
    // The root object writes into the caller's document, so the keys it reads are added to
    // whatever is already there.
    Open(false, &document);
    while (!stack_.empty()) {
        char c = Next();
        bool isArray = stack_.back().isArray;
        if ((c == '}' && !isArray) || (c == ']' && isArray)) {
            ++pos_;
            Close();
            justOpened_ = false;
            continue;
        }
        if (!justOpened_) {
            if (c != ',') Fail("JSON element not delimited by comma");
            ++pos_;
            // A comma before "}" is accepted in objects only; in an array "[1,]" reaches Value
            // with "]" and fails as an unrecognized value.
            if (!isArray && Next() == '}') continue;  // a comma before the closing brace
        }
        justOpened_ = false;
        Element();
    }
    // After the root closes only blanks may follow; this message gives the character position but
    // no context.
    for (std::size_t i = pos_; i < text_.size(); ++i)
        if (!IsBlank(text_[i]))
            throw EJsonDecodeException("JSON with unexpected data past end #" +
                                       std::to_string(CharPosition(i)));
}

void TJsonReader::Element() {
    if (!stack_.back().isArray) {
        key_ = Key();
        // A key and value may have blanks around the colon, since Next skips them.
        if (Next() != ':') Fail("JSON key, value not separated by colon");
        ++pos_;
    }
    Value();
}

// A quoted key, or the run of characters up to a blank, ":" or a double quote.
std::string TJsonReader::Key() {
    if (Next() == '"') {
        ++pos_;
        return String();
    }
    // An unquoted key may be empty: "{:1}" stores the value under "".
    std::size_t start = pos_;
    while (!AtEnd() && !IsBlank(Peek()) && Peek() != ':' && Peek() != '"') ++pos_;
    return std::string(text_.substr(start, pos_ - start));
}

void TJsonReader::Value() {
    char c = Next();
    if (c == '"') {
        ++pos_;
        Store(TVariant(String()));
    } else if (c == '-' || IsDigit(c)) {
        Store(Number());
    } else if (c == 't') {
        ++pos_;
        ExpectWord("rue", "JSON true misspelled");
        Store(TVariant(true));
    } else if (c == 'f') {
        ++pos_;
        ExpectWord("alse", "JSON false misspelled");
        Store(TVariant(false));
    } else if (c == 'n') {
        // "n" needs one more character to tell "null" from "new Date(".
        if (pos_ + 1 >= text_.size()) FailNotClosed();
        char second = text_[pos_ + 1];
        if (second == 'u') {
            pos_ += 2;
            ExpectWord("ll", "JSON null misspelled");
            Store(TVariant::Null());
        } else if (second == 'e') {
            pos_ += 2;
            Store(TVariant::Date(DateParts()));
        } else {
            Fail("JSON Unrecognized value type");
        }
    } else if (c == 'I') {
        ++pos_;
        Store(TVariant::Date(IsoDate()));
    } else if (c == '{') {
        ++pos_;
        // An object may be the extended decimal form. NumberDecimal rewinds when it is not, and
        // the object is then read as a document.
        if (std::optional<TDecimal128> decimal = NumberDecimal()) {
            Store(TVariant(*decimal));
            return;
        }
        Container& top = stack_.back();
        IBSONDocumentPtr embedded;
        if (!top.isArray) {
            // If the key already holds a document, reading goes into it, so JsonIntoBson merges
            // nested objects instead of replacing them.
            const TVariant* existing = top.document->Find(key_);
            if (existing != nullptr) embedded = existing->AsDocument();
        }
        if (embedded == nullptr) {
            embedded = NewBSONDocument();
            // The new document is stored before it is opened, since the stack entry keeps only a
            // raw pointer to it and is filled in place.
            Store(TVariant(embedded));
        }
        Open(false, embedded.get());
    } else if (c == '[') {
        ++pos_;
        // Arrays have no document; their elements collect in the container until Close stores
        // them.
        Open(true, nullptr);
    } else {
        Fail("JSON Unrecognized value type");
    }
}

// The extended form {"$numberDecimal": "1.5"} of a decimal, read after its
// opening brace. Any other object (another key, or a second one) is left
// unread for the caller.
std::optional<TDecimal128> TJsonReader::NumberDecimal() {
    std::size_t start = pos_;
    // Empty "{}" and any first key other than $numberDecimal rewind to just after the brace. Once
    // the key matches, a value that is not a string fails instead of rewinding.
    if (Next() == '}' || Key() != "$numberDecimal" || Next() != ':') {
        pos_ = start;
        return std::nullopt;
    }
    ++pos_;
    if (Next() != '"') Fail("JSON $numberDecimal needs a text");
    ++pos_;
    std::string text = String();
    // A second key, as in {"$numberDecimal":"1.5","x":1}, also rewinds, and the whole object is
    // read as a document.
    if (Next() != '}') {
        pos_ = start;
        return std::nullopt;
    }
    std::optional<TDecimal128> decimal = ParseDecimal128(text);
    if (!decimal) Fail("JSON $numberDecimal is not a decimal number");
    ++pos_;
    return decimal;
}

std::string TJsonReader::String() {
    std::string text;
    for (;;) {
        // Copies the runs between quotes and backslashes whole; raw control characters and UTF-8
        // bytes are kept as they are.
        std::size_t stop = text_.find_first_of("\"\\", pos_);
        if (stop == std::string_view::npos) {
            pos_ = text_.size();
            FailNotClosed();
        }
        text.append(text_.substr(pos_, stop - pos_));
        pos_ = stop + 1;
        if (text_[stop] == '"') return text;
        if (AtEnd()) FailNotClosed();
        char escape = Peek();
        switch (escape) {
            case '"':
            case '\\':
            case '/':
                text.push_back(escape);
                break;
            case 'b':
                text.push_back('\b');
                break;
            case 'f':
                text.push_back('\f');
                break;
            case 'n':
                text.push_back('\n');
                break;
            case 'r':
                text.push_back('\r');
                break;
            case 't':
                text.push_back('\t');
                break;
            case 'u': {
                ++pos_;
                std::uint32_t code = CodeUnit();
                if (code >= 0xDC00 && code <= 0xDFFF) Fail("JSON Invalid espace sequence");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    // A surrogate pair: the low half must follow as another escape.
                    if (text_.substr(pos_, 2) != "\\u") Fail("JSON Invalid espace sequence");
                    pos_ += 2;
                    std::uint32_t low = CodeUnit();
                    if (low < 0xDC00 || low > 0xDFFF) Fail("JSON Invalid espace sequence");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(text, code);
                // CodeUnit has already moved past the digits, so the shared ++pos_ is skipped.
                continue;
            }
            default:
                Fail("JSON Unknown escape sequence");
        }
        ++pos_;
    }
}

// Four hexadecimal digits of a "\u" escape.
std::uint32_t TJsonReader::CodeUnit() {
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
        if (AtEnd()) FailNotClosed();
        int digit = HexValue(Peek());
        if (digit < 0) Fail("JSON Invalid espace sequence");
        code = code << 4 | static_cast<std::uint32_t>(digit);
        ++pos_;
    }
    return code;
}

// Scans a sign and digits. After ".", "e" or "E" it takes the rest of the number-like characters,
// and from_chars must use up the whole run: "1.2.3" fails. "12abc" reads 12, and the comma check
// in Read then fails on "a".
TVariant TJsonReader::Number() {
    std::size_t start = pos_;
    if (Peek() == '-') ++pos_;
    while (!AtEnd() && IsDigit(Peek())) ++pos_;
    bool isFloat = !AtEnd() && (Peek() == '.' || Peek() == 'E' || Peek() == 'e');
    if (isFloat) {
        while (!AtEnd() && (IsDigit(Peek()) || Peek() == '+' || Peek() == '-' || Peek() == '.' ||
                            Peek() == 'E' || Peek() == 'e'))
            ++pos_;
    }
    std::string_view run = text_.substr(start, pos_ - start);
    auto invalid = [&] {
        pos_ = start;
        Fail("JSON Invalid number");
    };
    if (isFloat) {
        double value = 0;
        auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
        // On failure the position goes back to the start of the number, so the message context
        // points at it.
        if (error != std::errc() || end != run.data() + run.size()) invalid();
        return TVariant(value);
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
    // Integer overflow past 64 bits comes back as an error from from_chars and fails here too.
    if (error != std::errc() || end != run.data() + run.size()) invalid();
    // Values at or beyond the 32-bit bounds are kept as 64-bit integers; all others become int or,
    // in arrays, possibly VT_I2.
    if (value <= -2147483648LL || value >= 2147483648LL)
        return TVariant(static_cast<long long>(value));
    // Array elements from 0 to 127 are held as 16-bit integers.
    if (stack_.back().isArray && value >= 0 && value <= 127) return TVariant::Integer(VT_I2, value);
    return TVariant(static_cast<int>(value));
}

// new Date(year, month, day): the "new" is read up to its "e".
double TJsonReader::DateParts() {
    ExpectWord("wDate(", "JSON Date misspelled");
    // Everything up to the first ")" is given to ParseDateParts, and its errors become decode
    // errors with context at the start of the arguments.
    std::size_t close = text_.find(')', pos_);
    if (close == std::string_view::npos) {
        pos_ = text_.size();
        FailNotClosed();
    }
    try {
        double date = ParseDateParts(std::string(text_.substr(pos_, close - pos_)));
        pos_ = close + 1;
        return date;
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

// ISODate("..."): the "I" is read.
double TJsonReader::IsoDate() {
    ExpectWord("SODate(\"", "JSON ISODate misspelled");
    std::size_t quote = text_.find('"', pos_);
    if (quote == std::string_view::npos) {
        pos_ = text_.size();
        FailNotClosed();
    }
    std::size_t start = pos_;
    // Only the quoted text is taken from the input; it is rebuilt into the whole ISODate("...")
    // form for ParseISODateText.
    std::string form = "ISODate(\"" + std::string(text_.substr(start, quote - start)) + "\")";
    pos_ = quote + 1;
    // Blanks may come between the closing quote and ")".
    Expect(')', "JSON ISODate misspelled");
    try {
        return ParseISODateText(form);
    } catch (const std::exception& e) {
        // On a parse error the context points at the start of the quoted date.
        pos_ = start;
        Fail(e.what());
    }
}

void TJsonReader::Store(TVariant value) {
    Container& top = stack_.back();
    // In an object SetItem writes under key_, replacing a value already under the same key.
    if (top.isArray)
        top.Append(std::move(value));
    else
        top.document->SetItem(key_, value);
}

void TJsonReader::Open(bool isArray, IBSONDocument* document) {
    // The root counts as a level, so at most kMaxBsonNesting containers are open at once.
    if (stack_.size() >= static_cast<std::size_t>(kMaxBsonNesting))
        Fail("JSON nesting deeper than " + std::to_string(kMaxBsonNesting) + " levels");
    Container container;
    container.isArray = isArray;
    container.document = document;
    // key_ is overwritten by the array's nested elements, so the key the array belongs under is
    // saved now.
    if (isArray && !stack_.empty() && !stack_.back().isArray) container.key = key_;
    stack_.push_back(std::move(container));
    justOpened_ = true;
}

void TJsonReader::Close() {
    Container closed = std::move(stack_.back());
    stack_.pop_back();
    // A closed object was filled in place and needs nothing more; a closed array is built now and
    // stored in its parent.
    if (!closed.isArray || stack_.empty()) return;
    TVariant array(closed.TakeArray());
    Container& parent = stack_.back();
    if (parent.isArray)
        parent.Append(std::move(array));
    else
        parent.document->SetItem(closed.key, array);
}

}  // namespace

IBSONDocumentPtr JsonToBson(std::string_view text) {
    IBSONDocumentPtr document = NewBSONDocument();
    // Values are stored as they are read, so a text that fails part way leaves the keys read
    // before the error in the document.
    JsonIntoBson(text, *document);
    return document;
}

void JsonIntoBson(std::string_view text, IBSONDocument& document) {
    TJsonReader(text).Read(document);
}

}  // namespace quarlen
