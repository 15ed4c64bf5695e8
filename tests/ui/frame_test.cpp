// The page frame: change events switched off around loading and put back as
// they were, controller trees loading, saving and validating in order, and
// packages finding their controls by name.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <stdexcept>

#include "support/session_fakes.h"
#include "ui/common_control_names.h"
#include "ui/data_convert_controller.h"
#include "ui/execute_control_names.h"
#include "ui/execute_page.h"
#include "ui/map_control_names.h"
#include "ui/map_packages.h"
#include "ui/options_control_names.h"
#include "ui/options_pages.h"

namespace quarlen {
namespace {

// Keys are matched without regard to case. Both adds are kept, so Count is 2, and Find returns the
// entry added first, whose handler sets called to 1.
TEST(NotifyEventMapTest, KeysIgnoreCaseAndTheFirstOfTwoEntriesIsFound) {
    TNotifyEventMap map;
    int called = 0;
    map.Add("edtName.OnChange", [&](QObject*) { called = 1; });
    map.Add("EDTNAME.ONCHANGE", [&](QObject*) { called = 2; });
    ASSERT_EQ(2, map.Count());
    const TNotifyEventWrapper* found = map.Find("edtname.onchange");
    ASSERT_NE(nullptr, found);
    found->Handler(nullptr);
    EXPECT_EQ(1, called);
    // A key with no entry gives nullptr rather than throwing.
    EXPECT_EQ(nullptr, map.Find("edtName.OnClick"));
}

// A view over two edits of which only the first is registered.
class ViewEvents : public testing::Test {
protected:
    ViewEvents() {
        first.setObjectName("edtFirst");
        second.setObjectName("edtSecond");
        // Only the first edit's OnChange is registered with the view, so only that event is
        // switched off during loads.
        view.RegisterEvent(&first, "OnChange");
        TDataConvertView::SetEvent(&first, "OnChange", [this](QObject*) { ++firstFired; });
        TDataConvertView::SetEvent(&second, "OnChange", [this](QObject*) { ++secondFired; });
    }
    QLineEdit first, second;
    TDataConvertView view;
    int firstFired = 0, secondFired = 0;
};

TEST_F(ViewEvents, RegisteredEventsAreOffWhileLoadingAndComeBackAsTheyWere) {
    {
        // TEventsOff disables the view's registered events for the length of this block and
        // enables them again when it goes out of scope.
        TEventsOff off(&view);
        EXPECT_TRUE(view.EventsDisabled());
        first.setText("loaded");
        second.setText("loaded");
    }
    EXPECT_FALSE(view.EventsDisabled());
    EXPECT_EQ(0, firstFired);
    // The second edit's handler fires once for its own setText inside the block, because it was
    // never registered.
    EXPECT_EQ(1, secondFired) << "an unregistered event stays live during loading";
    // Typing after the block fires the restored handler, which shows the original handler is back
    // and not just some handler.
    QTest::keyClicks(&first, "x");
    EXPECT_EQ(1, firstFired);
}

// Disables nest. After two disables and one enable, events stay off, and only the matching second
// enable brings back the handler saved by the outermost disable.
TEST_F(ViewEvents, NestedLoadsRestoreTheRealHandlerNotTheEmptiedOne) {
    view.DisableEvents();
    view.DisableEvents();
    view.EnableEvents();
    first.setText("inner");
    EXPECT_EQ(0, firstFired) << "still inside the outer load";
    view.EnableEvents();
    first.setText("after");
    EXPECT_EQ(1, firstFired);
}

// The handler is saved again at each outermost disable. A handler set between two loads is
// therefore the one restored, and the original never fires again.
TEST_F(ViewEvents, AHandlerReplacedBetweenTwoLoadsIsTheOneRestored) {
    view.DisableEvents();
    view.EnableEvents();
    int replacement = 0;
    TDataConvertView::SetEvent(&first, "OnChange", [&](QObject*) { ++replacement; });
    view.DisableEvents();
    view.EnableEvents();
    first.setText("typed");
    EXPECT_EQ(1, replacement);
    EXPECT_EQ(0, firstFired);
}

TEST_F(ViewEvents, AnEventTheControlDoesNotHaveFailsAtRegistration) {
    // A QLineEdit has no OnClick in the view's terms, so registration throws std::logic_error
    // instead of failing later.
    EXPECT_THROW(view.RegisterEvent(&first, "OnClick"), std::logic_error);
}

// A controller that writes what it does into a shared trace.
class TTraceController : public TDataConvertController {
public:
    // trace_ is a reference, so the shared vector must outlive every controller writing to it.
    TTraceController(std::string name, std::vector<std::string>& trace)
        : name_(std::move(name)), trace_(trace) {}
    // The class name is built as "T" + name + "Controller", for example TGrandChildController. The
    // failure test expects this text in the logged line.
    std::string ClassName() const override { return "T" + name_ + "Controller"; }
    void SaveOptions() override { Step("save"); }
    void LoadOptions() override { Step("load"); }
    // The check is recorded before the answer is returned, so a refusing controller still appears
    // in the trace.
    bool CheckOptions() override {
        trace_.push_back(name_ + ".check");
        return !refuse;
    }
    // With initSubs set, the package is handed to each sub-controller. Otherwise the base method
    // runs, which throws std::logic_error whenever sub-controllers exist.
    void InitUIForSubControllers() override {
        if (initSubs)
            for (TDataConvertController* sub : SubControllers()) sub->InitUI(UIPackage());
        else
            TDataConvertController::InitUIForSubControllers();
    }
    void Add(TTraceController& sub) { AddSubController(&sub); }

    bool refuse = false;
    bool initSubs = true;
    std::string failOn;

private:
    void Step(const std::string& step) {
        // A matching failOn throws before the step is recorded, so the failing controller never
        // appears in the trace for that step.
        if (failOn == step) throw std::runtime_error(name_ + " broke");
        trace_.push_back(name_ + "." + step);
    }
    std::string name_;
    std::vector<std::string>& trace_;
};

class ControllerTree : public testing::Test {
protected:
    // The tree is Parent with First and Second, and First with GrandChild. Sub-controllers are
    // kept in the order they were added.
    ControllerTree() {
        parent.Add(first);
        parent.Add(second);
        first.Add(grandChild);
    }
    std::vector<std::string> trace;
    TTraceController parent{"Parent", trace}, first{"First", trace}, second{"Second", trace},
        grandChild{"GrandChild", trace};
};

TEST_F(ControllerTree, ChildrenAreSavedBeforeTheirParentAndLoadedAfterIt) {
    // Saving walks the tree children-first: GrandChild before First, then Second, then Parent.
    // Loading walks it parent-first, depth-first.
    parent.SaveSessionOptions();
    EXPECT_EQ(
        std::vector<std::string>({"GrandChild.save", "First.save", "Second.save", "Parent.save"}),
        trace);
    trace.clear();
    parent.LoadSessionOptions();
    EXPECT_EQ(
        std::vector<std::string>({"Parent.load", "First.load", "GrandChild.load", "Second.load"}),
        trace);
}

TEST_F(ControllerTree, ValidateStopsAtTheFirstRefusal) {
    first.refuse = true;
    // Validation checks a parent before its children and stops at the first false. GrandChild and
    // Second are never checked, and with no refusal all four are.
    EXPECT_FALSE(parent.Validate());
    EXPECT_EQ(std::vector<std::string>({"Parent.check", "First.check"}), trace);
    first.refuse = false;
    trace.clear();
    EXPECT_TRUE(parent.Validate());
    EXPECT_EQ(4u, trace.size());
}

TEST_F(ControllerTree, AFailureDeepInTheTreeIsLoggedWithItsClassAndReplaced) {
    struct Case {
        const char* step;
        const char* raised;
        const char* logged;
    };
    const Case cases[] = {
        {"load", "Can not load session",
         "[error]\tClass: TGrandChildController.LoadSessionOptions, GrandChild broke"},
        {"save", "Can not save session",
         "[error]\tClass: TGrandChildController.SaveSessionOptions, GrandChild broke"},
    };
    // The exception thrown two levels down is logged exactly once, naming the class and the method
    // entered at that level. It then reaches the caller replaced by a generic "Can not load
    // session" or "Can not save session".
    for (const Case& c : cases) {
        // A recorder per case keeps each case's log lines apart.
        test::ScopedRecorder recorder;
        // Each case overwrites failOn, so the load case no longer fails during the save case.
        grandChild.failOn = c.step;
        try {
            if (std::string(c.step) == "load")
                parent.LoadSessionOptions();
            else
                parent.SaveSessionOptions();
            ADD_FAILURE() << c.step << " did not fail";
        } catch (const std::exception& e) {
            EXPECT_STREQ(c.raised, e.what());
        }
        EXPECT_EQ(std::vector<std::string>({c.logged}), recorder.Lines()) << c.step;
    }
}

TEST_F(ControllerTree, SubControllersWithoutTheirOwnInitUIFail) {
    TPartUIPackage package;
    parent.initSubs = false;
    try {
        parent.InitUI(&package);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("Should inherited InitUIForSubControllers for TParentController", e.what());
    }
    // Second has no sub-controllers, so the base method has nothing to refuse and does not throw.
    EXPECT_NO_THROW(second.InitUI(&package)) << "no sub-controllers, nothing to hand on";
}

// A model that counts its refreshes.
class TCountingModel : public TConvertMiscOptions {
public:
    void Refresh() override { ++refreshed; }
    int refreshed = 0;
};

// DoChange refreshes the model only when OnChange is set. The sender is passed through to the
// listener unchanged.
TEST(ControllerChangeTest, OnlyAControllerWithAListenerRefreshesItsModel) {
    TDataConvertController controller;
    TCountingModel model;
    controller.SetModel(&model);
    controller.DoChange(nullptr);
    EXPECT_EQ(0, model.refreshed);
    QObject* reported = nullptr;
    QObject sender;
    controller.OnChange = [&](QObject* from) { reported = from; };
    controller.DoChange(&sender);
    EXPECT_EQ(1, model.refreshed);
    EXPECT_EQ(&sender, reported);
}

TEST(ControllerCastTest, APackageOrModelOfTheWrongClassIsNamed) {
    TConvertRowsSelectController controller;
    TConvertMiscUIPackage misc;
    try {
        // A package of the wrong class is refused at InitUI. The message names the base type, the
        // expected type and the real type.
        controller.InitUI(&misc);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(
            "Cast Error: TPartUIPackage to TConvertRowsSelectUIPackage, Real type: "
            "TConvertMiscUIPackage",
            e.what());
    }
    TConvertMiscOptions wrongModel;
    try {
        // The same three-part message is used for a model of the wrong class at SetModel.
        controller.SetModel(&wrongModel);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(
            "Cast Error: TDataConvertModel to TConvertRowsSelectOptions, Real type: "
            "TConvertMiscOptions",
            e.what());
    }
}

// A window with the given named controls.
template <typename T>
T* AddControl(QWidget& form, const char* name) {
    auto* control = new T(&form);
    control->setObjectName(name);
    return control;
}

TEST(UIPackageTest, AMissingRequiredControlIsNamedWithItsWindow) {
    QWidget form;
    form.setObjectName("SimpleSummaryDlg");
    AddControl<QComboBox>(form, options_controls::cbbConvertRows);
    AddControl<QSpinBox>(form, options_controls::edtConvertRows);
    AddControl<QLabel>(form, options_controls::lblSkipRows);
    // A control of the name but of another kind is not the control asked for.
    AddControl<QLineEdit>(form, options_controls::edtSkipRows);
    TConvertRowsSelectUIPackage package;
    try {
        package.BindControls(&form);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Can not find 'edtSkipRows' in 'SimpleSummaryDlg'", e.what());
    }
}

TEST(UIPackageTest, AnOptionalControlMayBeMissing) {
    QWidget form;
    auto* grid = AddControl<QTableWidget>(form, common_controls::grdFields);
    AddControl<QPushButton>(form, common_controls::btnSelectAll);
    AddControl<QPushButton>(form, common_controls::btnSelectNone);
    TFieldMapUIPackage fieldMap;
    // A package can be bound again. A missing optional control leaves its pointer null, and a
    // second bind after it is added picks it up.
    fieldMap.BindControls(&form);
    EXPECT_EQ(nullptr, fieldMap.MapColumnsCheck);
    EXPECT_EQ(grid, fieldMap.Grid);
    auto* check = AddControl<QCheckBox>(form, map_controls::cbMapColumns);
    fieldMap.BindControls(&form);
    EXPECT_EQ(check, fieldMap.MapColumnsCheck);
}

// The run page of a many-item session follows the items in the item grid
// when the window has one, else on the item progress bar.
TEST(UIPackageTest, TheManyItemRunPageChoosesItsBatchOutputByTheWindow) {
    QWidget form;
    AddControl<QProgressBar>(form, execute_controls::pbConvert);
    for (const char* label :
         {execute_controls::lblMessage, execute_controls::lblNotify, execute_controls::lblPercent})
        AddControl<QLabel>(form, label);
    AddControl<QPlainTextEdit>(form, execute_controls::memOutput);
    AddControl<QPushButton>(form, execute_controls::btnView);
    TNItemConvertExecuteUIPackage package;
    // There is no btnStop on this form, yet binding fails only for lack of the batch controls and
    // succeeds once they are added.
    EXPECT_THROW(package.BindControls(&form), std::runtime_error) << "no batch controls yet";
    AddControl<QProgressBar>(form, execute_controls::pbBatch);
    for (const char* label : {execute_controls::lblBatchMessage, execute_controls::lblBatchNotify,
                              execute_controls::lblBatchPercent})
        AddControl<QLabel>(form, label);
    package.BindControls(&form);
    EXPECT_FALSE(package.GridMode());
    // Adding grdTables and binding again switches the package into grid mode, and its batch output
    // then uses that grid.
    auto* grid = AddControl<QTableWidget>(form, map_controls::grdTables);
    package.BindControls(&form);
    EXPECT_TRUE(package.GridMode());
    EXPECT_EQ(grid, package.GridBatchOutput().Grid);
}

}  // namespace
}  // namespace quarlen
