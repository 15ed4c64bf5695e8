// The controllers of the source pages: the schema, table, query and
// table-list parts, the one-table and one-query sources with their sample
// grid, and the source set controllers at the top of the source pages.
#pragma once

#include <memory>
#include <string>

#include "oracle/db_source_options.h"
#include "oracle/schema_choice_options.h"
#include "session/session_object_factory.h"
#include "session/set_options.h"
#include "ui/data_convert_controller.h"
#include "ui/wizard/source/source_data_grid_mapper.h"
#include "ui/wizard/source/source_views.h"

namespace quarlen {

class TSourceController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TSourceController"; }
    const std::string& SetType() const { return setType_; }
    virtual void SetSetType(const std::string& setType) { setType_ = setType; }
    // Makes the named table the page's choice.
    virtual void SelectItem(const std::string& name) = 0;

private:
    std::string setType_ = "SetType1To1";
};

class TSourceSchemaController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TSourceSchemaController"; }
    void SaveOptions() override;
    void LoadOptions() override;
    void CreateView() override;
    void SetModel(TDataConvertModel* model) override;

    TSourceSchemaOptions& Options() const { return *options_; }
    TSourceSchemaView& SchemaView() const;

private:
    TSourceSchemaOptions* options_ = nullptr;
};

class TSourceTableController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TSourceTableController"; }
    void SaveOptions() override;
    void LoadOptions() override;
    void CreateView() override;
    void SetModel(TDataConvertModel* model) override;

    // The table list follows the schema and "Show Views".
    void SchemaChanged(const TSourceSchemaOptions& schema);
    void SelectTable(const std::string& name);
    TSourceTableView& TableView() const;

private:
    TSourceTableOptions* options_ = nullptr;
};

class TTableSourceController : public TSourceController {
public:
    TTableSourceController();
    ~TTableSourceController() override;
    std::string ClassName() const override { return "TTableSourceController"; }
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel* model) override;
    void SelectItem(const std::string& name) override;

    // The chosen table becomes the source's item and suggested collection.
    virtual void OnTableChanged(QObject* sender);

    TSourceSchemaController& SchemaController() const { return *schema_; }
    TSourceTableController& TableController() const { return *table_; }

private:
    std::unique_ptr<TSourceSchemaController> schema_;
    std::unique_ptr<TSourceTableController> table_;
    TTableSourceOptions* options_ = nullptr;
};

class TSourceQueryController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TSourceQueryController"; }
    void SaveOptions() override;
    void LoadOptions() override;
    void CreateView() override;
    void SetModel(TDataConvertModel* model) override;

private:
    TSourceQueryView& QueryView() const;
    TSourceQueryOptions* options_ = nullptr;
};

class TQuerySourceController : public TSourceController {
public:
    // "Show Data" refreshes the query source itself (columns and sample rows).
    TQuerySourceController();
    ~TQuerySourceController() override;
    std::string ClassName() const override { return "TQuerySourceController"; }
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel* model) override;
    // A query has no items to choose from.
    void SelectItem(const std::string&) override {}

private:
    std::unique_ptr<TSourceQueryController> query_;
};

// A single source with its grid of sample rows: the controller of the origin
// type ("Table_Origin", "Query_Origin") below it, the grid refilled on each change.
class TShowDataSourceController : public TSourceController, public IOriginTypeAware {
public:
    ~TShowDataSourceController() override;
    std::string ClassName() const override { return "TShowDataSourceController"; }
    void SetOriginType(const std::string& originType) override;
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel* model) override;
    void SelectItem(const std::string& name) override;

    TSourceController& OriginController() const;
    TSourceDataGridMapper& GridMapper() { return mapper_; }

private:
    std::unique_ptr<TSourceController> origin_;
    TSourceDataGridMapper mapper_;
};

class TSourceItemsController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TSourceItemsController"; }
    void SaveOptions() override;
    void LoadOptions() override;
    void CreateView() override;
    void SetModel(TDataConvertModel* model) override;

    TSourceItemsView& ItemsView() const;

private:
    TSourceItemsOptions* options_ = nullptr;
};

// The choice of tables of one schema; a new schema offers all its tables, ticked.
class TSchemaChoiceController : public TDataConvertController {
public:
    TSchemaChoiceController();
    ~TSchemaChoiceController() override;
    std::string ClassName() const override { return "TSchemaChoiceController"; }
    // The grid offers the loaded schema's tables before the chosen ones are ticked.
    void LoadOptions() override { FillItemsFromSchema(); }
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel* model) override;

    TSourceSchemaController& SchemaController() const { return *schema_; }
    TSourceItemsController& ItemsController() const { return *items_; }

private:
    void SchemaChanged();
    void FillItemsFromSchema();

    std::unique_ptr<TSourceSchemaController> schema_;
    std::unique_ptr<TSourceItemsController> items_;
    TSchemaChoiceOptions* options_ = nullptr;
};

class TSourceSetController : public TDataConvertController, public IConvertTypeAware {
public:
    std::string ClassName() const override { return "TSourceSetController"; }
    const std::string& ItemType() const { return itemType_; }

protected:
    void SetItemType(const std::string& itemType) { itemType_ = itemType; }
    // The sub-controller created for the session's kind, announcing its changes as this one's.
    TDataConvertController& Adopt(std::unique_ptr<TObject> object, const std::string& required);

private:
    std::string itemType_;
    std::unique_ptr<TDataConvertController> part_;
};

// One table or one query.
class T1ItemSourceSetController : public TSourceSetController {
public:
    std::string ClassName() const override { return "T1ItemSourceSetController"; }
    void SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) override;
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel* model) override;

    TSourceController& SourceController() const;

private:
    TSourceController* source_ = nullptr;
};

// A set of tables of one schema.
class TNItemSourceSetController : public TSourceSetController {
public:
    std::string ClassName() const override { return "TNItemSourceSetController"; }
    void SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) override;
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel* model) override;

    const std::string& SetType() const { return setType_; }
    // Saves the choice of tables and announces it.
    void SaveChoice();
    TDataConvertController& ChoiceController() const;

private:
    std::string setType_;
    TDataConvertController* choice_ = nullptr;
};

}  // namespace quarlen
