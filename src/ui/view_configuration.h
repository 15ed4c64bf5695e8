// The controllers of one session's pages: the form mapper that loads, saves
// and validates them in a fixed order, and the view configuration that
// creates them for the session's kind, gives them their models and
// packages, and links them so that a change refreshes the parts after it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/convert_session.h"
#include "ui/convert_ui_package.h"
#include "ui/data_convert_controller.h"
#include "ui/session_save_load_agent.h"

namespace quarlen {

class TConvertSessionExecuteController;
class TConvertRowsSelectController;
class TConvertMiscController;

class TConvertSessionFormMapper {
public:
    // Not owned.
    void Add(TDataConvertController* controller) { controllers_.push_back(controller); }
    void LoadSessionOptions();
    void SaveSessionOptions();
    // Stops at the first controller that refuses.
    bool Validate();
    const std::vector<TDataConvertController*>& Controllers() const { return controllers_; }

private:
    std::vector<TDataConvertController*> controllers_;
};

class TConvertSessionViewConfiguration {
public:
    // The package's parts must be bound to their windows already.
    TConvertSessionViewConfiguration(TConvertSession& session, TConvertUIPackage& package);
    ~TConvertSessionViewConfiguration();
    TConvertSessionViewConfiguration(const TConvertSessionViewConfiguration&) = delete;
    TConvertSessionViewConfiguration& operator=(const TConvertSessionViewConfiguration&) = delete;

    // The session reads the file, then every page loads from it.
    void LoadSession(const std::string& fileName);
    void SaveSessionOptions();
    // The run page's "Close" and "Save Session" (the save/load agent).
    bool CanClose();
    bool SaveSession();
    bool Execute();
    void Stop();
    void ViewData();

    TDataConvertController& SourceSetController() const { return *sourceSet_; }
    TDataConvertController& DestSetController() const { return *destSet_; }
    TDataConvertController& ItemMapController() const { return *itemMap_; }
    TDataConvertController& FieldMapController() const { return *fieldMap_; }
    TDataConvertController& PreviewController() const { return *preview_; }
    TConvertRowsSelectController& RowsSelectController() const { return *rowsSelect_; }
    TConvertSessionExecuteController& ExecuteController() const { return *execute_; }
    TConvertMiscController& MiscController() const { return *misc_; }
    TConvertSessionFormMapper& FormMapper() { return formMapper_; }
    TConvertSession& Session() const { return session_; }

private:
    void CreateControllers();
    void SetHandlers();
    void SetModels();
    void AttachUI();
    TDataConvertController* Own(std::unique_ptr<TObject> object, const std::string& role);
    void SourceSetChanged();
    void DestSetChanged();
    void FieldMapChanged();

    TConvertSession& session_;
    TConvertUIPackage& package_;
    std::vector<std::unique_ptr<TDataConvertController>> controllers_;
    TConvertSessionFormMapper formMapper_;
    TConvertSessionSaveLoadAgent saveLoadAgent_;
    TDataConvertController* sourceSet_ = nullptr;
    TDataConvertController* destSet_ = nullptr;
    TDataConvertController* itemMap_ = nullptr;
    TDataConvertController* fieldMap_ = nullptr;
    TDataConvertController* preview_ = nullptr;
    TConvertRowsSelectController* rowsSelect_ = nullptr;
    TConvertSessionExecuteController* execute_ = nullptr;
    TConvertMiscController* misc_ = nullptr;
};

}  // namespace quarlen
