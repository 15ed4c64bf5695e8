// How the MongoDB writer turns the text of a value into the value it stores.
// Where the source gives column types, a field's kind follows its column's
// type (numbers, dates, bytes); character columns and sources without types
// decide per field, by its first plain value, whether a text is a date, a
// 64-bit integer, a double, a boolean or plain text. JSON documents and
// arrays and the shell's NumberInt, NumberLong and ISODate forms are read
// first, whatever the field. A text becomes a number or a boolean only when
// nothing of it is lost; a later value that does not fit its field's kind is
// stored as what it is, never dropped.
#pragma once

#include <optional>
#include <string>

#include "base/decimal_number.h"
#include "base/typed_value.h"
#include "data/data_reader.h"
#include "data/date_format_parser.h"
#include "mongo/bson_document.h"
#include "mongo/variant.h"

namespace quarlen {

// How the plain values of a field are stored, decided by the first plain
// value the writer ever receives for a field of that name.
enum class TNumberKind { Undecided, Int64, Float, Bool, NotNumber };

struct TFieldKinds {
    bool DateDecided = false;
    std::string DateFormat;  // empty: "not_date"
    TNumberKind Number = TNumberKind::Undecided;
};

// What a typed column's values become, as the run log says it; nullptr for
// character columns and sources without types, whose values are decided per
// field.
const char* TypedKindName(TSourceFieldKind kind);

// The value of a number column's exact number, as Value gives it for the
// number's plain text: a 64-bit integer when it is whole and fits, a double
// when it has a fraction (in a fraction column: always) and the double keeps
// every digit, else a decimal, else, past a decimal's 34 digits, the text.
TVariant NumberColumnValue(const TDecimalNumber& number, TSourceFieldKind kind);

// The value a reader's typed value is stored as in a column of the given
// kind: what Value gives for the value's text, without reading it. None
// where the text is to be read after all (a kind the value does not belong
// to, a number the database writes in scientific notation).
std::optional<TVariant> TypedColumnValue(const TTypedValue& value, TSourceFieldKind kind);

class TFieldTyping {
public:
    TFieldTyping();

    // The value of one text of a field whose column has the given type: null
    // for the empty text. `kinds` is the field's state, decided by its first
    // value and kept by the caller across rows; the decision is logged once,
    // under `fieldName`. Throws, with the message the row fails with, for a
    // JSON text, a NumberInt/NumberLong/ISODate form or a date that cannot
    // be read.
    TVariant Value(const std::string& text, const TSourceFieldType& type, TFieldKinds& kinds,
                   const std::string& fieldName);
    // The same value stored into `value` in place: a text that stays text
    // keeps the variant's buffer, so that a writer refilling one document
    // per row allocates nothing for it.
    void StoreValue(TVariant& value, const std::string& text, const TSourceFieldType& type,
                    TFieldKinds& kinds, const std::string& fieldName);

private:
    // The value of a column whose type is a number, a date or bytes.
    TVariant TypedValue(TSourceFieldKind kind, TFieldKinds& kinds, const std::string& text) const;
    // A character column keeps the letter case of "TRUE": only a source
    // without types reads booleans in any case.
    void StorePlainValue(TVariant& value, const std::string& text, const TSourceFieldType& type,
                         TFieldKinds& kinds, const std::string& fieldName) const;
    // Decides the field's kinds from its first value and logs the choice.
    void DecideKinds(const std::string& text, const TSourceFieldType& type, TFieldKinds& kinds,
                     const std::string& fieldName) const;
    // A date of the field's format, else of the text's own date format, else the text.
    TVariant DateValue(const std::string& text, const std::string& format) const;

    TDateFormatParser dateParser_;
    // Holds an array value while it is read from its JSON text.
    IBSONDocumentPtr arrayHolder_;
};

}  // namespace quarlen
