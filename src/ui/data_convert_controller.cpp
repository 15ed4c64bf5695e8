/*
 * Runs a tree of page controllers: InitUI builds the view and routes its edits to OnViewChange,
 * loading goes parent before children, saving children before parent, and validation checks view,
 * own options, then children. A load or save failure is logged only by the controller where it
 * arose and then travels up as ESessionPartError.
 */
#include "ui/data_convert_controller.h"

#include <stdexcept>

#include "base/log.h"

namespace quarlen {

namespace {

// A failure already logged and replaced by its user-facing text, passed up
// the controller tree unchanged.
class ESessionPartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

TDataConvertController::~TDataConvertController() = default;

void TDataConvertController::InitUI(TPartUIPackage* package) {
    package_ = package;
    CreateView();
    // The view exists only once CreateView has set it, so this must follow CreateView; a
    // controller without a view reports no edits.
    if (view_) view_->OnChange = [this](QObject* sender) { OnViewChange(sender); };
    InitUIForSubControllers();
}

void TDataConvertController::InitUIForSubControllers() {
    // The base version accepts only a controller with no sub-controllers; a class that adds them
    // must override this.
    if (!subControllers_.empty())
        throw std::logic_error("Should inherited InitUIForSubControllers for " + ClassName());
}

void TDataConvertController::OnViewChange(QObject* sender) {
    // Saving first lets the model refresh in DoChange see the edit.
    SaveOptions();
    DoChange(sender);
}

void TDataConvertController::DoChange(QObject* sender) {
    if (!OnChange) return;
    if (model_) model_->Refresh();
    OnChange(sender);
}

void TDataConvertController::LoadSessionOptions() { LoadTree(); }

void TDataConvertController::LoadTree() {
    try {
        LoadOptions();
        for (TDataConvertController* sub : subControllers_) sub->LoadTree();
    } catch (const ESessionPartError&) {
        // Already logged below: passing it on unchanged keeps every parent from logging it again,
        // so a sub-controller's failure "x" yields one log line naming that sub-controller.
        throw;
    } catch (const std::exception& e) {
        TLog::GetLogger().Error("Class: " + ClassName() + ".LoadSessionOptions, " + e.what());
        throw ESessionPartError("Can not load session");
    }
}

void TDataConvertController::SaveSessionOptions() { SaveTree(); }

void TDataConvertController::SaveTree() {
    try {
        for (TDataConvertController* sub : subControllers_) sub->SaveTree();
        SaveOptions();
    } catch (const ESessionPartError&) {
        throw;
    } catch (const std::exception& e) {
        TLog::GetLogger().Error("Class: " + ClassName() + ".SaveSessionOptions, " + e.what());
        throw ESessionPartError("Can not save session");
    }
}

bool TDataConvertController::Validate() {
    if (view_ && !view_->CheckInput()) return false;
    if (!CheckOptions()) return false;
    for (TDataConvertController* sub : subControllers_)
        if (!sub->Validate()) return false;
    return true;
}

void TDataConvertController::SaveAndNotify() {
    SaveSessionOptions();
    DoChange(nullptr);
}

void TDataConvertController::AddSubController(TDataConvertController* controller) {
    subControllers_.push_back(controller);
}

}  // namespace quarlen
