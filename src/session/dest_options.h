// Base of a single destination (one collection): the field list written for
// the selected source columns, per-field date formats and null texts, the
// writer it creates and owns, and the flags a many-to-one walk sets per item.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "session/data_convert_model.h"

namespace quarlen {

class TDataWriter;

// One field of a field map: where a column goes and how it is read.
struct TFieldEntry {
    std::string Name;
    std::string DateFormat;
    std::string NullIfText;
    bool Flag = false;
};

class TDestOptions : public TDataConvertModel {
public:
    TDestOptions();
    ~TDestOptions() override;

    std::vector<std::string> FieldNames;
    std::map<std::string, std::string> DateFormats;  // field name -> format
    std::map<std::string, std::string> NullIfTexts;  // field name -> text
    std::vector<std::string> FlaggedFields;

    bool NTo1Mode = false;
    bool IsFirstItem = false;
    bool IsLastItem = false;

    // Compares the field lists; concrete options add their own fields.
    bool SameAs(const TDataConvertModel& other) const override;

    virtual std::unique_ptr<TDataWriter> CreateWriter() = 0;
    // A writer for one slice of the item, on a connection of its own, that
    // writes where Writer() writes once its work began (BeforeWork); it
    // never replaces the target itself. None: the destination takes no slices.
    virtual std::unique_ptr<TDataWriter> CreateSliceWriter();
    // True when a complete run takes the place of what the target held.
    virtual bool ReplacesTarget() const { return false; }
    virtual void ConfigureWriter() = 0;
    virtual bool NeedRefreshAfterNTo1First() const { return false; }
    virtual void RefreshAfterNTo1First(const std::vector<std::string>& names) { (void)names; }
    virtual bool ShouldConvertItem() const { return true; }
    virtual std::string GetItemDescription() const = 0;
    virtual std::string GetDestName() const = 0;

    // Creates the writer on first use.
    TDataWriter& Writer();
    // Before a run: refresh, then hand the writer its settings.
    void PrepareConvert();
    // Whether a date format proposed for a field is kept (see AddFieldMatched).
    virtual bool AcceptsDateFormat(const std::string& fieldName) const {
        (void)fieldName;
        return false;
    }

    void ClearFields();
    void AddField(const TFieldEntry& entry);
    void AddFieldMatched(const TFieldEntry& entry);
    int GetFieldCount() const { return static_cast<int>(FieldNames.size()); }
    std::string GetFieldName(int i) const;
    std::string GetDateFormat(int i) const;
    std::string GetNullIfText(int i) const;
    bool IsFlagged(int i) const;

protected:
    std::unique_ptr<TDataWriter> writer_;
};

}  // namespace quarlen
