// Which source item goes to which destination item: trivial for the
// single-item kinds, a walk over the chosen tables into one collection for
// the many-to-one kind. The many-to-many map lives with the destinations.
#pragma once

#include <string>

#include "session/data_convert_model.h"
#include "session/set_options.h"

namespace quarlen {

class TConvertTypeOptions;

class TItemMapOptions : public TDataConvertModel {
public:
    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
    virtual void SetDestSet(TDestSetOptions* destSet) { destSet_ = destSet; }
    virtual int GetItemCount() const;
    virtual void SelectItem(int index) = 0;
    virtual void AfterConvertItem(int index) { (void)index; }
    // Given right after creation by name (the many-to-many map needs the kind).
    virtual void SetTypeOptions(const TConvertTypeOptions& typeOptions) { (void)typeOptions; }

    TSourceSetOptions* SourceSet() const { return sourceSet_; }
    TDestSetOptions* DestSet() const { return destSet_; }

protected:
    TSourceSetOptions* sourceSet_ = nullptr;
    TDestSetOptions* destSet_ = nullptr;
};

// Writes and reads no keys; every instance is the same as every other.
class TKeylessItemMapOptions : public TItemMapOptions {
public:
    void SaveToIni(TIniFile&, const std::string&) override {}
    void LoadFromIni(const TIniFile&, const std::string&) override {}
    bool SameAs(const TDataConvertModel& other) const override;
};

class T1To1ItemMapOptions : public TKeylessItemMapOptions {
public:
    std::string ClassName() const override { return "T1To1ItemMapOptions"; }
    void SelectItem(int) override {}
};

class TNTo1ItemMapOptions : public TKeylessItemMapOptions {
public:
    std::string ClassName() const override { return "TNTo1ItemMapOptions"; }
    // Points the source set at item index and tells the destination where in the walk it is.
    void SelectItem(int index) override;
};

}  // namespace quarlen
