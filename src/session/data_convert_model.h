// Base of every option model of a session: it saves itself into a section of
// an INI file, loads itself back, compares itself with another instance,
// refreshes what depends on the databases, and describes itself for the log.
#pragma once

#include <string>

#include "platform/ini_file.h"
#include "platform/object.h"

namespace quarlen {

class TDataConvertModel : public TObject {
public:
    virtual void SaveToIni(TIniFile& ini, const std::string& section) = 0;
    virtual void LoadFromIni(const TIniFile& ini, const std::string& section) = 0;
    virtual bool SameAs(const TDataConvertModel& other) const = 0;
    // Called after loading; models whose state depends on a database re-read it.
    virtual void Refresh() {}
    virtual std::string GetDescription() const { return "DataConvertModel class " + ClassName(); }
};

}  // namespace quarlen
