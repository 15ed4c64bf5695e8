// Controllers of the conversion pages: they copy values between an option
// model and the controls of a UI package, validate, and report changes. A
// controller may have sub-controllers that load, save and validate with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/data_convert_model.h"
#include "ui/data_convert_view.h"
#include "ui/ui_package.h"

namespace quarlen {

class TConvertTypeOptions;
class TSourceOptions;
class TDestOptions;
class TSourceSetOptions;

class TDataConvertController : public TObject {
public:
    ~TDataConvertController() override;
    std::string ClassName() const override { return "TDataConvertController"; }

    // Set by whoever owns the controller.
    TNotifyEvent OnChange;

    // Keeps the package, builds the view and hands the sub-controllers their packages.
    void InitUI(TPartUIPackage* package);
    // A user edit: save the controls into the model, then report the change.
    void OnViewChange(QObject* sender);
    // Refreshes the model and reports the change, only when someone listens.
    void DoChange(QObject* sender);
    // This controller first, then the sub-controllers. A failure is logged as
    // "Class: <class>.LoadSessionOptions, <reason>" and raised as "Can not load session".
    void LoadSessionOptions();
    // The sub-controllers first, then this controller. A failure is logged as
    // "Class: <class>.SaveSessionOptions, <reason>" and raised as "Can not save session".
    void SaveSessionOptions();
    // The view's input check, the own check, then the sub-controllers; stops at the first refusal.
    bool Validate();
    void SaveAndNotify();

    virtual void SaveOptions() {}
    // Overrides load with the view's events off (TEventsOff).
    virtual void LoadOptions() {}
    virtual void CreateView() {}
    virtual void InitUIForSubControllers();
    virtual bool CheckOptions() { return true; }
    virtual void SetModel(TDataConvertModel* model) { model_ = model; }

    TPartUIPackage* UIPackage() const { return package_; }
    TDataConvertModel* Model() const { return model_; }
    TDataConvertView* View() const { return view_.get(); }
    const std::vector<TDataConvertController*>& SubControllers() const { return subControllers_; }

protected:
    void SetView(std::unique_ptr<TDataConvertView> view) { view_ = std::move(view); }
    // Not owned: the controller that creates a sub-controller frees it.
    void AddSubController(TDataConvertController* controller);
    // The package given to InitUI as the class this controller needs.
    template <typename T>
    T& PackageAs(const std::string& required) const {
        return *CastTo<T>(package_, "TPartUIPackage", required);
    }

private:
    void LoadTree();
    void SaveTree();

    TPartUIPackage* package_ = nullptr;
    TDataConvertModel* model_ = nullptr;
    std::unique_ptr<TDataConvertView> view_;
    std::vector<TDataConvertController*> subControllers_;
};

// What the session's page controllers add to the frame's operations; the
// view configuration links the controllers through these.
class ISourceChangeListener {
public:
    virtual ~ISourceChangeListener() = default;
    virtual void SourceChanged() = 0;
};

class IDestChangeListener {
public:
    virtual ~IDestChangeListener() = default;
    virtual void DestChanged() = 0;
};

class IFieldMapChangeListener {
public:
    virtual ~IFieldMapChangeListener() = default;
    virtual void FieldMapChanged() = 0;
};

// The item map controller hears of every finished run and shows the names
// of the collections the run created.
class IItemMapController {
public:
    virtual ~IItemMapController() = default;
    virtual void AfterConvert() = 0;
};

// The field map and preview controllers work on the one item's source and destination options.
class IItemOptionsController {
public:
    virtual ~IItemOptionsController() = default;
    virtual void SetItemOptions(TSourceOptions* source, TDestOptions* dest) = 0;
};

// The destination set controller also reads the source set and shows the written data.
class IDestSetController {
public:
    virtual ~IDestSetController() = default;
    virtual void SetSourceSetOptions(TSourceSetOptions* sourceSet) = 0;
    virtual void ViewData() = 0;
};

// Packages and controllers whose shape depends on the session kind (the set
// pages: item type and set type) are told the kind right after creation.
class IConvertTypeAware {
public:
    virtual ~IConvertTypeAware() = default;
    virtual void SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) = 0;
};

}  // namespace quarlen
