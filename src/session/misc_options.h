// How many failed rows a run tolerates, and the session's own log file.
#pragma once

#include <string>

#include "session/data_convert_model.h"

namespace quarlen {

class TConvertMiscOptions : public TDataConvertModel {
public:
    // A new session allows no errors limit (0); a file without the key loads 50.
    static constexpr int kDefaultErrorsToAllow = 50;
    int ErrorsToAllow = 0;
    std::string LogFile;

    std::string ClassName() const override { return "TConvertMiscOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace quarlen
