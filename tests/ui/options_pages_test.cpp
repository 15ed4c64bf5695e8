// The rows-select and misc parts of the summary page, driven as a user would.
#include "ui/options_pages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/text_file.h"
#include "support/test_env.h"
#include "ui/common_control_names.h"
#include "ui/file_name_edit.h"
#include "ui/options_control_names.h"
#include "ui/ui_messages.h"

namespace quarlen {
namespace {

// Builds a form holding controls whose names the controller looks up, then binds them.
class RowsSelectPage : public testing::Test {
protected:
    RowsSelectPage() {
        form.setObjectName("SimpleSummaryDlg");
        combo = Add<QComboBox>(options_controls::cbbConvertRows);
        combo->addItems({"All", "Part"});
        rows = Add<QSpinBox>(options_controls::edtConvertRows);
        skip = Add<QSpinBox>(options_controls::edtSkipRows);
        skipLabel = Add<QLabel>(options_controls::lblSkipRows);
        // The form is shown before binding so that isVisible means something. Without it every
        // child would report invisible, and PartHidden would pass whatever the controller did.
        form.show();
        package.BindControls(&form);
        controller.SetModel(&options);
        controller.InitUI(&package);
        // Set after InitUI, so whatever setup reports is not counted. From here, changes counts
        // each reported change.
        controller.OnChange = [this](QObject*) { ++changes; };
    }
    template <typename T>
    T* Add(const char* name) {
        auto* control = new T(&form);
        control->setObjectName(name);
        return control;
    }
    // Both helpers test all three controls, so one control left in the wrong state fails both.
    bool PartShown() const {
        return rows->isVisible() && skip->isVisible() && skipLabel->isVisible();
    }
    bool PartHidden() const {
        return !rows->isVisible() && !skip->isVisible() && !skipLabel->isVisible();
    }

    QWidget form;
    QComboBox* combo;
    QSpinBox *rows, *skip;
    QLabel* skipLabel;
    TConvertRowsSelectUIPackage package;
    TConvertRowsSelectOptions options;
    TConvertRowsSelectController controller;
    int changes = 0;
};

// Each user change is reported once: the combo makes 1, the row count 2, and the skip count 3.
TEST_F(RowsSelectPage, PartShowsTheRowControlsAndAllHidesThemAndSavesNoCount) {
    EXPECT_EQ("All", combo->currentText());
    EXPECT_TRUE(PartHidden());
    combo->setCurrentIndex(1);
    EXPECT_TRUE(PartShown());
    EXPECT_EQ(1, changes);
    rows->setValue(40);
    skip->setValue(5);
    EXPECT_EQ(3, changes);
    EXPECT_EQ("Part", options.LoadRowsType) << "each change is saved into the model";
    EXPECT_EQ(40, options.LoadRows);
    EXPECT_EQ(5, options.SkipRows);
    // Switching back to All must also zero LoadRows, so a count typed earlier is not kept.
    combo->setCurrentIndex(0);
    EXPECT_TRUE(PartHidden());
    EXPECT_EQ("All", options.LoadRowsType);
    EXPECT_EQ(0, options.LoadRows);
}

// QSpinBox clamps setValue to its range, so this passes only if the controller gave both boxes a
// minimum of zero.
TEST_F(RowsSelectPage, NoCountBelowZeroIsAccepted) {
    rows->setValue(-3);
    skip->setValue(-1);
    EXPECT_EQ(0, rows->value());
    EXPECT_EQ(0, skip->value());
}

// Loading must fill every control yet call OnChange zero times.
TEST_F(RowsSelectPage, LoadingFillsThePageWithoutReportingAChange) {
    options.LoadRowsType = "part";
    options.LoadRows = 12;
    options.SkipRows = 3;
    // Letter case differs: the item is not found and the first stays selected.
    controller.LoadSessionOptions();
    EXPECT_EQ("All", combo->currentText());
    // With the exact text, the Part item is found, and its row controls appear with the loaded
    // counts.
    options.LoadRowsType = "Part";
    controller.LoadSessionOptions();
    EXPECT_EQ("Part", combo->currentText());
    EXPECT_TRUE(PartShown());
    EXPECT_EQ(12, rows->value());
    EXPECT_EQ(3, skip->value());
    EXPECT_EQ(0, changes);
    EXPECT_EQ(12, options.LoadRows) << "loading saved nothing half-loaded back";
}

// The errors box is found by the package through its name, so the fixture keeps no pointer to it.
class MiscPage : public testing::Test {
protected:
    MiscPage() {
        auto* errors = new QSpinBox(&form);
        errors->setObjectName(options_controls::edtErrorsToAllow);
        parallel = new QSpinBox(&form);
        parallel->setObjectName(options_controls::edtParallel);
        logFile = new TFileNameEdit(&form);
        logFile->setObjectName(common_controls::edtLogFile);
        package.BindControls(&form);
        controller.SetModel(&options);
        controller.InitUI(&package);
        // Installed after InitUI, so only messages from each test's own steps are recorded. The
        // destructor removes it before messages is destroyed.
        SetUIMessageHandler([this](const std::string& text) { messages.push_back(text); });
    }
    ~MiscPage() override { SetUIMessageHandler({}); }

    test::ScratchDir scratch;
    QWidget form;
    TFileNameEdit* logFile;
    QSpinBox* parallel;
    TConvertMiscUIPackage package;
    TConvertMiscOptions options;
    TConvertMiscController controller;
    std::vector<std::string> messages;
};

// Setting the text alone starts the check. An existing file is emptied down to "\r\n" without any
// message, and saving then copies the name into the model.
TEST_F(MiscPage, AChosenLogFileThatExistsIsEmptied) {
    std::filesystem::path file = scratch.Path() / "run.log";
    std::ofstream(file) << "old run\n";
    logFile->setText(QString::fromStdString(file.string()));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ("\r\n", ReadTextFile(file));
    controller.SaveSessionOptions();
    EXPECT_EQ(file.string(), options.LogFile);
}

// The "missing" folder is never created, so the file cannot be made. Exactly one message must
// come, and the edit is left empty.
TEST_F(MiscPage, ALogFileThatCannotBeWrittenIsRefusedAndCleared) {
    std::string name = (scratch.Path() / "missing" / "run.log").string();
    logFile->setText(QString::fromStdString(name));
    ASSERT_EQ(1u, messages.size());
    // rfind with position 0 returns 0 only when the message starts with that text, quoted name
    // included.
    EXPECT_EQ(0u, messages[0].rfind("Can not create log file \"" + name + "\": ", 0));
    EXPECT_NE(std::string::npos, messages[0].find(", please select another file."));
    EXPECT_TRUE(logFile->text().isEmpty());
}

// The box holds the session's Parallel and gives back what the user set,
// never less than one slice nor more than the most there may be.
TEST_F(MiscPage, ParallelBoxLoadsAndSavesTheSlices) {
    options.Parallel = 4;
    controller.LoadSessionOptions();
    EXPECT_EQ(4, parallel->value());
    constexpr int kMax = TConvertMiscOptions::kMaxParallel;
    // Cases checked: 2 is kept, 0 becomes 1, and kMax+1 becomes kMax. Whether the box or the save
    // does the clamping, only the saved value is checked.
    for (const auto& [typed, kept] :
         std::vector<std::pair<int, int>>{{2, 2}, {0, 1}, {kMax + 1, kMax}}) {
        parallel->setValue(typed);
        controller.SaveSessionOptions();
        EXPECT_EQ(kept, options.Parallel) << typed;
    }
}

// Unlike choosing a file, loading one must not empty it. The name is shown read-only, and the
// proposed name for a new file must contain ".log".
TEST_F(MiscPage, LoadingASessionLeavesItsLogFileAsItIs) {
    std::filesystem::path file = scratch.Path() / "earlier.log";
    std::ofstream(file) << "earlier runs\n";
    options.LogFile = file.string();
    options.ErrorsToAllow = 7;
    controller.LoadSessionOptions();
    EXPECT_EQ("earlier runs\n", ReadTextFile(file));
    EXPECT_EQ(QString::fromStdString(file.string()), logFile->text());
    EXPECT_TRUE(logFile->isReadOnly()) << "the name is chosen, not typed";
    EXPECT_NE(std::string::npos, logFile->ProposedName().toStdString().find(".log"));
}

}  // namespace
}  // namespace quarlen
