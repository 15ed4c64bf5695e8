// The rows-select and misc parts of the summary page: how many rows a run
// converts and skips, how many errors it tolerates, and its log file.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "session/misc_options.h"
#include "session/rows_select_options.h"
#include "ui/data_convert_controller.h"

namespace quarlen {

class TConvertRowsSelectUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TConvertRowsSelectUIPackage"; }
    void BindControls(QWidget* form) override;

    QComboBox* ConvertRowsCombo = nullptr;
    QSpinBox* ConvertRowsEdit = nullptr;
    QSpinBox* SkipRowsEdit = nullptr;
    QLabel* SkipRowsLabel = nullptr;
};

class TConvertRowsSelectView : public TDataConvertView {
public:
    explicit TConvertRowsSelectView(TConvertRowsSelectUIPackage& package);
    // The row-count and skip controls are shown for "Part" (any item but the first).
    void UpdatePartControls();

    TConvertRowsSelectUIPackage& Package() const { return package_; }

private:
    TConvertRowsSelectUIPackage& package_;
};

class TConvertRowsSelectController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TConvertRowsSelectController"; }
    void SaveOptions() override;
    void LoadOptions() override;
    void CreateView() override;
    void SetModel(TDataConvertModel* model) override;

private:
    TConvertRowsSelectView& RowsView() const;
    TConvertRowsSelectOptions* options_ = nullptr;
};

class TConvertMiscUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TConvertMiscUIPackage"; }
    void BindControls(QWidget* form) override;

    QSpinBox* ErrorsToAllowEdit = nullptr;
    // A TFileNameEdit on the windows of this program.
    QLineEdit* LogFileEdit = nullptr;
    // The slices that read a table side by side, 1 to kMaxParallel.
    QSpinBox* ParallelEdit = nullptr;
};

// Checks every log file the user chooses: it must be writable, and it is
// emptied. Loading a session does not run the check, so a session's log of
// earlier runs is not emptied by opening the session.
class TConvertMiscView : public TDataConvertView {
public:
    explicit TConvertMiscView(TConvertMiscUIPackage& package);

private:
    void CheckLogFile();

    TConvertMiscUIPackage& package_;
};

class TConvertMiscController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TConvertMiscController"; }
    void SaveOptions() override;
    void LoadOptions() override;
    void CreateView() override;
    void SetModel(TDataConvertModel* model) override;

    // The application-data folder + "Quarlen/" + the current date "yyyymmdd" + ".log".
    static std::string ProposedLogFile();

private:
    TConvertMiscUIPackage& MiscPackage() const;
    TConvertMiscOptions* options_ = nullptr;
};

}  // namespace quarlen
