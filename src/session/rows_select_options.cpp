#include "session/rows_select_options.h"

#include "platform/text_codec.h"

namespace quarlen {

bool TConvertRowsSelectOptions::IsPart() const { return LowerAscii(LoadRowsType) == "part"; }

void TConvertRowsSelectOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "LoadRowsType", LoadRowsType);
    ini.WriteInteger(section, "LoadRows", LoadRows);
    ini.WriteInteger(section, "SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    LoadRowsType = ini.ReadString(section, "LoadRowsType", "");
    LoadRows = ini.ReadInteger(section, "LoadRows", 0);
    SkipRows = ini.ReadInteger(section, "SkipRows", 0);
}

bool TConvertRowsSelectOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TConvertRowsSelectOptions*>(&other);
    return o && LoadRowsType == o->LoadRowsType && LoadRows == o->LoadRows &&
           SkipRows == o->SkipRows;
}

}  // namespace quarlen
