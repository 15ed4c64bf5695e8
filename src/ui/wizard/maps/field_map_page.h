// The field map grid: which source columns are written and under which
// field names, on the target page of one-to-one and many-to-one sessions and
// in the "Map Fields" dialog of the item map.
#pragma once

#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

#include "data/date_format_parser.h"
#include "dest/map_text.h"
#include "ui/data_convert_controller.h"
#include "ui/map_packages.h"

namespace quarlen {

class TSourceOptions;
class TDestOptions;

// The grid's columns, in order.
enum TFieldMapColumn { fmcInclude, fmcSource, fmcField, fmcDateFormat, fmcNullIf, fmcCount };

// How the field-name column is edited: typed or chosen from the collection's
// fields (target page), or only chosen ("Map Fields").
enum class TFieldNameKind { Combo, PickList };

class TFieldMapView : public TDataConvertView {
public:
    TFieldMapView(TFieldMapUIPackage& package, TFieldNameKind kind);

    bool CheckInput() override;
    virtual void DateFormatsChanged() {}
    virtual std::string GetFieldName(int row) const = 0;
    virtual void SetFieldName(int row, const std::string& text) = 0;
    virtual bool GetRowFlag(int row) const {
        (void)row;
        return false;
    }
    virtual void SetRowFlag(int row, bool flag) {
        (void)row;
        (void)flag;
    }

    // Rebuilds the grid with this many empty, ticked rows.
    void SetRowCount(int rows);
    int RowCount() const;
    bool IsIncluded(int row) const;
    void SetIncluded(int row, bool included);
    std::string GetCellText(int row, int column) const;
    void SetCellText(int row, int column, const std::string& text);
    // The items of every field-name cell; a chosen name not in the list is kept.
    void SetFieldItems(const std::vector<std::string>& names);
    const std::vector<std::string>& FieldItems() const { return fieldItems_; }
    // True without the optional check box.
    bool MapColumns() const;
    void SetMapColumns(bool on);
    void SelectRow(int row);
    void ShowColumn(int column, bool shown);

    TFieldMapUIPackage& Package() const { return package_; }
    TFieldNameKind Kind() const { return kind_; }
    // Runs when the user chooses an item of a row's field-name list.
    std::function<void(int row)> OnFieldNameChosen;

protected:
    QComboBox* FieldCombo(int row) const;

private:
    void SetHeaders();
    void TickAll(bool included, QObject* sender);
    void AddFieldCombo(int row);
    bool Refuse(const std::string& message, int row);

    TFieldMapUIPackage& package_;
    TFieldNameKind kind_;
    std::vector<std::string> fieldItems_;
};

// With a combo box the field name is the typed text; with a pick list it is
// the chosen item, empty when none.
class TMongoCollectionFieldMapView : public TFieldMapView {
public:
    using TFieldMapView::TFieldMapView;
    std::string GetFieldName(int row) const override;
    // A "/" cannot stand in a field name that the writer splits at dots and
    // slashes, so the combo box gets "_" in its place.
    void SetFieldName(int row, const std::string& text) override;
};

// The grid's rows as field-map entries, and entries shown as the grid's rows
// (null-if "NULL"), for the windows that keep a map as text.
std::vector<TFieldMapEntry> FieldMapEntries(const TFieldMapView& view);
void ShowFieldMapEntries(TFieldMapView& view, const std::vector<TFieldMapEntry>& entries);

class TFieldMapController : public TDataConvertController,
                            public IItemOptionsController,
                            public ISourceChangeListener,
                            public IDestChangeListener {
public:
    std::string ClassName() const override { return "TFieldMapController"; }
    void SetItemOptions(TSourceOptions* source, TDestOptions* dest) override;
    void SaveOptions() override;
    void LoadOptions() override;

    // The format the destination's matcher detects for the field from the
    // sample values of the row's column; empty when it proposes none.
    virtual std::string MatchDateFormat(const std::string& fieldName, int row);
    virtual void FillSourceColumns();
    virtual void FillDestFields() = 0;
    void SetDestOptions(TDestOptions* dest) { dest_ = dest; }

    void AutoMap();
    void FieldNameChosen(int row);
    std::string GetMapText() const;
    void SetMapText(const std::string& text);

    TSourceOptions* SourceOptions() const { return source_; }
    TDestOptions* DestOptions() const { return dest_; }
    TFieldMapView& FieldView() const;

protected:
    // The destination's field names that a row may map to.
    virtual std::vector<std::string> DestFieldNames() const = 0;
    // The kind of field-name column of the windows this controller serves.
    virtual TFieldNameKind FieldNameKind() const { return TFieldNameKind::Combo; }
    void CreateFieldMapView(std::unique_ptr<TFieldMapView> view);
    virtual const TDateFormatMatcher& DateFormatMatcher() const;

private:
    void LoadRows();
    void ClearRow(int row);

    TSourceOptions* source_ = nullptr;
    TDestOptions* dest_ = nullptr;
};

class TMongoCollectionFieldMapController : public TFieldMapController {
public:
    std::string ClassName() const override { return "TMongoCollectionFieldMapController"; }
    void CreateView() override;
    void FillDestFields() override;
    void SourceChanged() override;
    void DestChanged() override;
    // The "Map Fields" dialog shows a pick list; the target page a combo box.
    void SetFieldNameKind(TFieldNameKind kind) { kind_ = kind; }

protected:
    // The collection's fields without the key "_id" that every document has;
    // for a pick list and a collection without fields, the source's column
    // names without surrounding blanks.
    std::vector<std::string> DestFieldNames() const override;
    TFieldNameKind FieldNameKind() const override { return kind_; }

private:
    TFieldNameKind kind_ = TFieldNameKind::Combo;
};

}  // namespace quarlen
