// The controllers of the target pages: one collection, and one collection
// per table; the destination set controllers at the top of the target pages.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dest/collection_dest_options.h"
#include "session/set_options.h"
#include "session/source_options.h"
#include "ui/data_convert_controller.h"
#include "ui/wizard/dest/dest_views.h"

namespace quarlen {

// Opens the MongoDB query window on a query text and runs it; installed by
// the main window. Without one, viewing the written data does nothing.
using TMongoQueryOpener = std::function<void(const std::string& query)>;
void SetMongoQueryOpener(TMongoQueryOpener opener);

class TDestController : public TDataConvertController, public ISourceChangeListener {
public:
    std::string ClassName() const override { return "TDestController"; }
    // The source options of the matching source item (not owned).
    void SetSourceOptions(TSourceOptions* options) { sourceOptions_ = options; }
    TSourceOptions* SourceOptions() const { return sourceOptions_; }
    void SourceChanged() override {}
    // Shows the written data.
    virtual void ViewData() = 0;

private:
    TSourceOptions* sourceOptions_ = nullptr;
};

class TMongoCollectionDestController : public TDestController {
public:
    std::string ClassName() const override { return "TMongoCollectionDestController"; }
    void SaveOptions() override;
    void LoadOptions() override;
    void CreateView() override;
    void SetModel(TDataConvertModel* model) override;
    // Proposes the source's name as the collection.
    void SourceChanged() override;
    // "db." + collection + ".find()" in the MongoDB query window.
    void ViewData() override;

    TMongoCollectionDestView& CollectionView() const;

private:
    TMongoCollectionDestOptions* options_ = nullptr;
};

class TDestSetController : public TDataConvertController,
                           public ISourceChangeListener,
                           public IDestSetController,
                           public IConvertTypeAware {
public:
    std::string ClassName() const override { return "TDestSetController"; }
    const std::string& ItemType() const { return itemType_; }
    void SetSourceSetOptions(TSourceSetOptions* sourceSet) override { sourceSet_ = sourceSet; }
    TSourceSetOptions* SourceSetOptions() const { return sourceSet_; }

protected:
    void SetItemType(const std::string& itemType) { itemType_ = itemType; }

private:
    std::string itemType_;
    TSourceSetOptions* sourceSet_ = nullptr;
};

// One collection.
class T1ItemDestSetController : public TDestSetController {
public:
    ~T1ItemDestSetController() override;
    std::string ClassName() const override { return "T1ItemDestSetController"; }
    void SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) override;
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel* model) override;
    void SetSourceSetOptions(TSourceSetOptions* sourceSet) override;
    void SourceChanged() override;
    void ViewData() override;

    TDestController& DestController() const;

private:
    std::unique_ptr<TDestController> dest_;
};

class TDestSetContainController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TDestSetContainController"; }
    virtual void SourceChanged(TSourceOptions& sourceOptions) { (void)sourceOptions; }
};

class TMongoCollectionsContainController : public TDestSetContainController {
public:
    std::string ClassName() const override { return "TMongoCollectionsContainController"; }
    void SaveOptions() override;
    void LoadOptions() override;
    void CreateView() override;
    void SetModel(TDataConvertModel* model) override;

private:
    TMongoCollectionsContainView& ContainView() const;
    TMongoCollectionsContainOptions* options_ = nullptr;
};

// One collection per table: the collection list on the page, and a
// collection controller without controls that follows the item converted last.
class TNItemDestSetController : public TDestSetController {
public:
    ~TNItemDestSetController() override;
    std::string ClassName() const override { return "TNItemDestSetController"; }
    void SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) override;
    void InitUIForSubControllers() override;
    void SetModel(TDataConvertModel* model) override;
    void SourceChanged() override;
    void ViewData() override;

    TDestSetContainController& ContainController() const;
    TDestController& LastItemController() const;

private:
    std::unique_ptr<TDestSetContainController> contain_;
    std::unique_ptr<TDestController> lastItem_;
};

}  // namespace quarlen
