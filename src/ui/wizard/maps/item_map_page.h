// The item map page of many-tables-to-many-collections sessions: one grid
// row per chosen table with the collection it goes to and its field map. Three
// column controllers share the grid: the tables (include and name), the
// collections (a pick list ending in "To Be Created") and the "Fields"
// buttons that open "Map Fields".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dest/fields_map.h"
#include "dest/n_to_n_item_map.h"
#include "ui/data_convert_controller.h"
#include "ui/map_packages.h"

class QComboBox;

namespace quarlen {

class TMapFieldsDlg;
class TNItemSourceSetOptions;
class TNItemDestSetOptions;

// Shows the rows of a source table (schema, table) in the data viewer;
// installed by the main window. Without one, a click on a table's name does nothing.
using TTableDataOpener = std::function<void(const std::string& schema, const std::string& table)>;
void SetTableDataOpener(TTableDataOpener opener);
// Through the installed opener; nothing without one.
void OpenTableData(const std::string& schema, const std::string& table);

// The include column and the names of the source items.
class TTableItemMapSourceColumnView : public TDataConvertView {
public:
    explicit TTableItemMapSourceColumnView(TItemMapUIPackage& package);

    // One ticked row per name; each name is a link to the table's data.
    void FillRows(const std::vector<std::string>& names);
    bool CheckInput() override;
    std::function<void(int row)> OnSourceClick;

private:
    void TickAll(bool ticked, QObject* sender);

    TItemMapUIPackage& package_;
};

// The destination pick list of every row: the existing collections, then "To Be Created".
class TMongoCollectionItemMapDestColumnView : public TDataConvertView {
public:
    explicit TMongoCollectionItemMapDestColumnView(TItemMapUIPackage& package);

    void SetCollections(const std::vector<std::string>& collections);
    const std::vector<std::string>& Collections() const { return collections_; }
    // Gives every row its pick list, keeping a destination already chosen.
    void EnsureRows();
    std::string GetDest(int row) const;
    // Points the row at the item equal to name; none when the list lacks it.
    void SetDest(int row, const std::string& name);
    bool CheckInput() override;

private:
    QComboBox* DestCombo(int row) const;

    TItemMapUIPackage& package_;
    std::vector<std::string> collections_;
};

// The "Fields" button of every row.
// "Fileds": a kept misspelling, see docs/glossary.md.
class TItemMapFiledsConfigColumnView : public TDataConvertView {
public:
    explicit TItemMapFiledsConfigColumnView(TItemMapUIPackage& package);

    void EnsureRows();
    std::function<void(int row)> OnFieldsClick;

private:
    TItemMapUIPackage& package_;
};

// What the column controllers share: the item map package and the whole map
// (its items, source set and destination set).
class TItemMapColumnController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TItemMapColumnController"; }
    void SetItemMap(TNToNItemMapOptions* map) { map_ = map; }

protected:
    TItemMapUIPackage& Package() const { return PackageAs<TItemMapUIPackage>("TItemMapUIPackage"); }
    TNToNItemMapOptions& Map() const;
    TNItemSourceSetOptions& SourceSet() const;
    TNItemDestSetOptions& DestSet() const;
    std::string SourceName(int row) const;
    int RowCount() const;

private:
    TNToNItemMapOptions* map_ = nullptr;
};

class TTableItemMapSourceColumnController : public TItemMapColumnController {
public:
    std::string ClassName() const override { return "TTableItemMapSourceColumnController"; }
    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;
    // One ticked row per chosen table of the source set.
    void FillRows();
    // The table's rows in the data viewer.
    void ViewSourceData(int row);

private:
    TTableItemMapSourceColumnView& ColumnView() const;
    TItemMapSourceColumnOptions& Options() const { return Map().SourceColumns(); }
};

class TMongoCollectionItemMapDestColumnController : public TItemMapColumnController {
public:
    std::string ClassName() const override { return "TMongoCollectionItemMapDestColumnController"; }
    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;
    // The collections of the destination database, as last read.
    void FillDestList();
    // Every row ticked, into the collection named like its table or "To Be Created".
    void AutoAssign();
    // Rows "To Be Created" show the collection the run made for them.
    void AfterConvert();
    TMongoCollectionItemMapDestColumnView& ColumnView() const;

private:
    std::vector<std::string> ExistingCollections() const;
    bool Exists(const std::string& collection) const;
};

// "Fileds": a kept misspelling (its registered name), see docs/glossary.md.
class TMongoCollectionItemMapFiledsConfigColumnController : public TItemMapColumnController {
public:
    TMongoCollectionItemMapFiledsConfigColumnController();
    ~TMongoCollectionItemMapFiledsConfigColumnController() override;
    std::string ClassName() const override {
        return "TMongoCollectionItemMapFiledsConfigColumnController";
    }
    void CreateView() override;
    void LoadOptions() override;
    bool CheckOptions() override;
    void SetDestColumn(TMongoCollectionItemMapDestColumnController* dest) { dest_ = dest; }

    // Shows "Map Fields" for the row; "OK" stores the map under the table's name.
    void ConfigFields(int row);
    // Stores a fresh proposal for every row with an existing collection; with
    // onlyMissing, only for those without a stored map.
    void AutoConfigure(bool onlyMissing);
    TMapFieldsDlg& Dialog();

private:
    TMongoCollectionItemMapDestColumnOptions& Options() const;
    bool HasCollection(int row) const;
    // Points the source set and the destination set at the row's items.
    TFieldsMapper& MakeCurrent(int row);
    bool CheckStoredMap(int row);

    TMongoCollectionItemMapDestColumnController* dest_ = nullptr;
    std::unique_ptr<TMapFieldsDlg> dialog_;
    std::unique_ptr<TFieldsMapper> mapper_;
};

class TNToNItemMapController : public TDataConvertController,
                               public ISourceChangeListener,
                               public IDestChangeListener,
                               public IItemMapController {
public:
    TNToNItemMapController();
    ~TNToNItemMapController() override;
    std::string ClassName() const override { return "TNToNItemMapController"; }
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel* model) override;

    void SourceChanged() override;
    void DestChanged() override;
    void AfterConvert() override;

    TTableItemMapSourceColumnController& SourceColumn() const { return *source_; }
    TMongoCollectionItemMapDestColumnController& DestColumn() const { return *dest_; }
    TMongoCollectionItemMapFiledsConfigColumnController& FieldsColumn() const { return *fields_; }

private:
    std::unique_ptr<TTableItemMapSourceColumnController> source_;
    std::unique_ptr<TMongoCollectionItemMapDestColumnController> dest_;
    std::unique_ptr<TMongoCollectionItemMapFiledsConfigColumnController> fields_;
};

void RegisterItemMapPageClasses();

}  // namespace quarlen
