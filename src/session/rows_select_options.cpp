/*
 * Loads, saves and compares the row-selection options through one table of three rows in a fixed
 * order: LoadRowsType as text, then LoadRows and SkipRows as integers. A missing key gives an
 * empty text or 0. IsPart lower-cases the type before comparing it.
 */
#include "session/rows_select_options.h"

#include "platform/text_codec.h"
#include "session/option_fields.h"

namespace quarlen {

namespace {

const TOptionFields<TConvertRowsSelectOptions>& RowsSelectFields() {
    using T = TConvertRowsSelectOptions;
    static const TOptionFields<T> fields{
        TextField("LoadRowsType", &T::LoadRowsType),
        IntField("LoadRows", &T::LoadRows),
        IntField("SkipRows", &T::SkipRows),
    };
    return fields;
}

}  // namespace

bool TConvertRowsSelectOptions::IsPart() const { return LowerAscii(LoadRowsType) == "part"; }

void TConvertRowsSelectOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    RowsSelectFields().Save(*this, ini, section);
}

void TConvertRowsSelectOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    RowsSelectFields().Load(*this, ini, section);
}

bool TConvertRowsSelectOptions::SameAs(const TDataConvertModel& other) const {
    // A model of any other class never counts as the same.
    auto* o = dynamic_cast<const TConvertRowsSelectOptions*>(&other);
    return o && RowsSelectFields().Same(*this, *o);
}

}  // namespace quarlen
