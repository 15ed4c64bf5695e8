// How many failed rows a run tolerates, how many slices read a table side
// by side, and the session's own log file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "session/data_convert_model.h"

namespace quarlen {

class TConvertMiscOptions : public TDataConvertModel {
public:
    // A new session allows no errors limit (0); a file without the key loads 50.
    static constexpr int kDefaultErrorsToAllow = 50;
    int ErrorsToAllow = 0;
    // How many slices of a table are read and written side by side, each on
    // connections of its own; 1 reads it as one stream. The key is written
    // only when it is not 1, so that a session without it saves as before.
    int Parallel = 1;
    static constexpr int kMaxParallel = 64;
    // Tables read in another number of slices than Parallel, in the order
    // the file lists them ("ItemParallel=EMP=4,DEPT=2"; written only when
    // one is set).
    std::vector<std::pair<std::string, int>> ItemParallel;
    std::string LogFile;

    // The slices of the item `name` (a table, letter case ignored): its own
    // value when ItemParallel names it, else Parallel.
    int ParallelOf(const std::string& name) const;
    // One number of slices for every item (parallel= on the command line).
    void SetParallelForAll(int count);

    std::string ClassName() const override { return "TConvertMiscOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace quarlen
