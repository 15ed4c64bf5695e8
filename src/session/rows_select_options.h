// Which rows of the source a session converts: all, or a window of them.
#pragma once

#include <string>

#include "session/data_convert_model.h"

namespace quarlen {

class TConvertRowsSelectOptions : public TDataConvertModel {
public:
    std::string LoadRowsType;  // "part" in any case selects a window of rows
    int LoadRows = 0;
    int SkipRows = 0;

    bool IsPart() const;

    std::string ClassName() const override { return "TConvertRowsSelectOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace quarlen
