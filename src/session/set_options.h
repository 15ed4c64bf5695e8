// The source set and destination set a session holds: one item, or many
// tables walked one by one. The item map (item_map_options.h) points them at
// each item in turn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/data_convert_model.h"
#include "session/dest_options.h"
#include "session/source_options.h"

namespace quarlen {

class TConvertSessionObjectFactory;

// The choice of many source items (the tables of a schema).
class TSourceSetChoiceOptions : public TDataConvertModel {
public:
    virtual std::string GetFirstItem() const = 0;
    virtual int GetItemCount() const = 0;
    // Points the shared source options at the item with this index; the set calls it with 0 after
    // loading and with the wizard's index when an item is selected.
    virtual void ApplyItem(TSourceOptions& sourceOptions, int index) = 0;
    virtual int IndexOfItem(const std::string& name) const = 0;
    virtual std::vector<std::string> GetItems() const = 0;
    virtual std::string GetSetName() const = 0;
};

// Owns the one TSourceOptions that every item of the set is read through; sets with many items
// re-point this object instead of keeping one per item.
class TSourceSetOptions : public TDataConvertModel {
public:
    explicit TSourceSetOptions(std::unique_ptr<TSourceOptions> sourceOptions);
    ~TSourceSetOptions() override;

    TSourceOptions& SourceOptions() { return *sourceOptions_; }
    const TSourceOptions& SourceOptions() const { return *sourceOptions_; }

    virtual int GetItemCount() const = 0;
    virtual void SelectItem(int index) = 0;
    virtual std::string GetSetTitle() const = 0;
    // Told which items a run converted; no source set of this product acts on it.
    virtual void ItemsSucceeded(const std::vector<std::string>& names) { (void)names; }

protected:
    // Both accessors dereference it without a check, so the constructor must receive a non-null
    // pointer.
    std::unique_ptr<TSourceOptions> sourceOptions_;
};

class T1ItemSourceSetOptions : public TSourceSetOptions {
public:
    using TSourceSetOptions::TSourceSetOptions;
    std::string ClassName() const override { return "T1ItemSourceSetOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    void Refresh() override;
    std::string GetDescription() const override;
    // A one-item set always counts 1 and ignores selection, because its source options already
    // describe that item.
    int GetItemCount() const override { return 1; }
    void SelectItem(int) override {}
    std::string GetSetTitle() const override;
};

// Many tables: "SetTypeNTo1" (into one collection) or "SetTypeNToN".
class TNItemSourceSetOptions : public TSourceSetOptions {
public:
    // The constructor copies setType into the source options' SetType, so both hold the same set
    // shape.
    TNItemSourceSetOptions(std::unique_ptr<TSourceSetChoiceOptions> choice,
                           std::unique_ptr<TSourceOptions> sourceOptions, std::string setType);
    ~TNItemSourceSetOptions() override;

    TSourceSetChoiceOptions& Choice() { return *choice_; }
    // Only "SetTypeNToN" changes behaviour: loading then reads source keys only when the file
    // holds "MapColumns=", and selecting an item clears an unmapped column selection.
    const std::string& SetType() const { return setType_; }

    std::string ClassName() const override { return "TNItemSourceSetOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    void Refresh() override;
    std::string GetDescription() const override;
    int GetItemCount() const override;
    void SelectItem(int index) override;
    std::string GetSetTitle() const override;

private:
    std::unique_ptr<TSourceSetChoiceOptions> choice_;
    std::string setType_;
};

// The names of the current item of a set; the first is the destination name.
struct TReferableItems {
    std::vector<std::string> Names;
    // An empty name list gives an empty destination name instead of failing.
    std::string DestName() const { return Names.empty() ? std::string() : Names.front(); }
};

// The container of many destinations (the collections of a database).
class TDestSetContainOptions : public TDataConvertModel {
public:
    // Points the shared destination options at the current item; TNItemDestSetOptions refreshes
    // them right after this call.
    virtual void SetCurrentItem(TDestOptions& destOptions, const TReferableItems& items) = 0;
    virtual bool IsNewItem(const std::string& name) const {
        (void)name;
        return false;
    }
    virtual std::string GetContainerName() const = 0;
    // Every "\" and "/" becomes "_".
    virtual std::string MakeItemName(const std::string& name) const;
};

// Owns the destination type and the one TDestOptions that every item is written through; like the
// source options, the pointer must not be null.
class TDestSetOptions : public TDataConvertModel {
public:
    TDestSetOptions(std::string destType, std::unique_ptr<TDestOptions> destOptions);
    ~TDestSetOptions() override;

    const std::string& DestType() const { return destType_; }
    TDestOptions& DestOptions() { return *destOptions_; }
    const TDestOptions& DestOptions() const { return *destOptions_; }

    virtual void SetCurrentItem(const TReferableItems& items) = 0;
    virtual std::string GetDestText() const = 0;

protected:
    std::string destType_;
    std::unique_ptr<TDestOptions> destOptions_;
};

class T1ItemDestSetOptions : public TDestSetOptions {
public:
    using TDestSetOptions::TDestSetOptions;
    std::string ClassName() const override { return "T1ItemDestSetOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;
    // A one-item destination ignores the current item, since its options already name the single
    // destination.
    void SetCurrentItem(const TReferableItems&) override {}
    std::string GetDestText() const override;
};

// Only the container is saved, loaded and compared; the destination options are pointed at each
// item through SetCurrentItem and refreshed there.
class TNItemDestSetOptions : public TDestSetOptions {
public:
    TNItemDestSetOptions(std::string destType, std::unique_ptr<TDestOptions> destOptions,
                         std::unique_ptr<TDestSetContainOptions> container);
    ~TNItemDestSetOptions() override;

    TDestSetContainOptions& Container() { return *container_; }

    std::string ClassName() const override { return "TNItemDestSetOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    void Refresh() override;
    std::string GetDescription() const override;
    void SetCurrentItem(const TReferableItems& items) override;
    std::string GetDestText() const override;

private:
    std::unique_ptr<TDestSetContainOptions> container_;
};

}  // namespace quarlen
