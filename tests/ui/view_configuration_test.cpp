// A whole session's pages: the controllers created for the kind in their
// order, given their models and packages, and linked so that a hand change
// of the source reaches the parts after it exactly once, and loading does not.
#include "ui/view_configuration.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "base/rtti_util.h"
#include "support/memory_session.h"
#include "support/session_fakes.h"
#include "ui/common_control_names.h"
#include "ui/execute_control_names.h"
#include "ui/frame_registration.h"
#include "ui/options_control_names.h"

namespace quarlen {
namespace {

// A shared log of the listener and ViewData calls made by the test controllers. It is static so
// every controller writes to the same log, and the fixture clears it after construction so only
// calls made by a test body count.
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// Stand-ins for the source and destination pages, built elsewhere: one edit each.
template <const char* EditName>
class TEditPackage : public TPartUIPackage {
public:
    // The edit name is part of the class name, so the two instantiations report different names.
    std::string ClassName() const override { return std::string("TEditPackage.") + EditName; }
    // Looks the edit up by name in the form. A missing control makes binding throw: the last test
    // expects a runtime_error naming the control and the window.
    void BindControls(QWidget* form) override { Edit = FindRequired<QLineEdit>(form, EditName); }
    QLineEdit* Edit = nullptr;
};
// Constexpr arrays at namespace scope, so their addresses can serve as template arguments. Their
// texts match the line edits BuildForm adds.
constexpr char kSourceEdit[] = "edtSource";
constexpr char kDestEdit[] = "edtDest";
using TSourcePackage = TEditPackage<kSourceEdit>;
using TDestPackage = TEditPackage<kDestEdit>;

// A controller over one line edit, taken from its package of type Package.
template <typename Package>
class TEditController : public TDataConvertController {
public:
    // Registers the edit's OnChange with a new view and routes it to that view's DoChange. The raw
    // pointer is taken before the move, because `view` is empty once it has been handed to
    // SetView. The lambda then relies on the controller keeping that view alive.
    void CreateView() override {
        QLineEdit* edit = Edit();
        auto view = std::make_unique<TDataConvertView>();
        view->RegisterEvent(edit, "OnChange");
        TDataConvertView* raw = view.get();
        TDataConvertView::SetEvent(edit, "OnChange", [raw](QObject* s) { raw->DoChange(s); });
        SetView(std::move(view));
    }
    // Events are off while the text is set, so loading fires no OnChange. The loading test expects
    // an empty trace after LoadOptions.
    void LoadOptions() override {
        TEventsOff off(View());
        Edit()->setText("loaded");
    }
    // Looks the package up as Package; the edit is null until the package's BindControls has run.
    QLineEdit* Edit() const { return PackageAs<Package>("TEditPackage").Edit; }
};

// The source-set controller only needs its edit and its own class name.
class TTestSourceSetController : public TEditController<TSourcePackage> {
public:
    std::string ClassName() const override { return "TTestSourceSetController"; }
};

// Receives source changes and the source set options, and logs each notification and ViewData
// call, so the tests can check who was told what.
class TTestDestSetController : public TEditController<TDestPackage>,
                               public ISourceChangeListener,
                               public IDestSetController {
public:
    std::string ClassName() const override { return "TTestDestSetController"; }
    void SourceChanged() override { Trace().push_back("dest.SourceChanged"); }
    // The first test checks that this is the session's own SourceSetOptions.
    void SetSourceSetOptions(TSourceSetOptions* sourceSet) override { SourceSet = sourceSet; }
    void ViewData() override { Trace().push_back("dest.ViewData"); }
    TSourceSetOptions* SourceSet = nullptr;
};

// Has no view of its own; it records the item options it is given and logs both kinds of change.
class TTestFieldMapController : public TDataConvertController,
                                public IItemOptionsController,
                                public ISourceChangeListener,
                                public IDestChangeListener {
public:
    std::string ClassName() const override { return "TTestFieldMapController"; }
    void SetItemOptions(TSourceOptions* source, TDestOptions* dest) override {
        Source = source;
        Dest = dest;
    }
    void SourceChanged() override { Trace().push_back("fieldMap.SourceChanged"); }
    void DestChanged() override { Trace().push_back("fieldMap.DestChanged"); }
    TSourceOptions* Source = nullptr;
    TDestOptions* Dest = nullptr;
};

class SessionPages : public testing::Test {
protected:
    // Registers the test packages and controllers under the names the session kind asks for. The
    // first test's class list shows that the configuration creates them through these names. EMP
    // gets one column, ID, and one row.
    SessionPages() {
        RegisterFrameClasses();
        test::TMemoryCatalogue::AddTable("EMP", test::TMemoryDataReader({"ID"}, {{"1"}}));
        TRttiUtil::RegisterClass<TSourcePackage>("ShowDataSourceUIPackage");
        TRttiUtil::RegisterClass<TDestPackage>("MongoCollectionDestUIPackage");
        TRttiUtil::RegisterClass<TTestSourceSetController>("1ItemSourceSetController");
        TRttiUtil::RegisterClass<TTestDestSetController>("1ItemDestSetController");
        TRttiUtil::RegisterClass<TTestFieldMapController>("MongoCollectionFieldMapController");
        // The previous factory is kept so the destructor can restore it. The memory factory is
        // installed before the session, package and configuration below are built.
        previous_ = CurrentSessionObjectFactory();
        SetCurrentSessionObjectFactory(&factory_);
        session_ = test::NewMemorySession(factory_, "TableToMongoCollection", "EMP");
        package_ = TConvertUIPackage::Create(session_->ConvertTypeOptions());
        // The controls must exist before BindControls looks them up by name, and the configuration
        // is built only on a bound package.
        BuildForm();
        form_.show();
        package_->BindControls(&form_);
        config_ = std::make_unique<TConvertSessionViewConfiguration>(*session_, *package_);
        // Building the configuration may already notify the controllers; clearing here keeps those
        // calls out of every test's trace.
        Trace().clear();
    }
    // This runs in the destructor body, so the previous factory is back before config_, form_,
    // package_, session_ and factory_ are destroyed.
    ~SessionPages() override { SetCurrentSessionObjectFactory(previous_); }

    // One window with every control of the session's parts.
    void BuildForm() {
        // Binding errors name the window by its object name.
        form_.setObjectName("SessionForm");
        for (const char* name : {"edtSource", "edtDest", common_controls::edtLogFile})
            Add<QLineEdit>(name);
        for (const char* name : {common_controls::grdFields}) Add<QTableWidget>(name);
        for (const char* name : {common_controls::btnSelectAll, common_controls::btnSelectNone,
                                 execute_controls::btnView})
            Add<QPushButton>(name);
        // Two items so that both index 0 and index 1 exist.
        Add<QComboBox>(options_controls::cbbConvertRows)->addItems({"All", "Part"});
        for (const char* name : {options_controls::edtConvertRows, options_controls::edtSkipRows,
                                 options_controls::edtErrorsToAllow, options_controls::edtParallel})
            Add<QSpinBox>(name);
        for (const char* name : {options_controls::lblSkipRows, execute_controls::lblMessage,
                                 execute_controls::lblNotify, execute_controls::lblPercent})
            Add<QLabel>(name);
        Add<QProgressBar>(execute_controls::pbConvert);
        Add<QPlainTextEdit>(execute_controls::memOutput);
    }
    // Each control is parented to form_, which deletes it. Its object name is what findChild and
    // BindControls search for.
    template <typename T>
    T* Add(const char* name) {
        auto* control = new T(&form_);
        control->setObjectName(name);
        return control;
    }
    // Null when the form has no line edit of that name.
    QLineEdit* Edit(const char* name) { return form_.findChild<QLineEdit*>(name); }

    test::ScopedRunState runState_;
    TConvertSessionObjectFactory* previous_;
    test::TMemorySessionObjectFactory factory_;
    std::unique_ptr<TConvertSession> session_;
    std::unique_ptr<TConvertUIPackage> package_;
    QWidget form_;
    // Declared last, so it is destroyed first, before the form, package and session it was built
    // on.
    std::unique_ptr<TConvertSessionViewConfiguration> config_;
};

TEST_F(SessionPages, ControllersComeInTheirOrderWithTheSessionsModels) {
    std::vector<std::string> classes;
    // Collects the class names in the order in which FormMapper holds the controllers.
    for (TDataConvertController* controller : config_->FormMapper().Controllers())
        classes.push_back(controller->ClassName());
    // The test controllers sit at positions 0, 1 and 3; the other five are the configuration's
    // own.
    EXPECT_EQ(
        std::vector<std::string>({"TTestSourceSetController", "TTestDestSetController",
                                  "TNullItemMapController", "TTestFieldMapController",
                                  "TNullPreviewController", "TConvertRowsSelectController",
                                  "TConvertSessionExecuteController", "TConvertMiscController"}),
        classes);
    EXPECT_EQ(&session_->SourceSetOptions(), config_->SourceSetController().Model());
    EXPECT_EQ(&session_->DestSetOptions(), config_->DestSetController().Model());
    auto& dest = dynamic_cast<TTestDestSetController&>(config_->DestSetController());
    EXPECT_EQ(&session_->SourceSetOptions(), dest.SourceSet);
    auto& fieldMap = dynamic_cast<TTestFieldMapController&>(config_->FieldMapController());
    EXPECT_EQ(&session_->SourceSetOptions().SourceOptions(), fieldMap.Source);
    EXPECT_EQ(&session_->DestSetOptions().DestOptions(), fieldMap.Dest);
    EXPECT_EQ(&package_->RowsSelect(), config_->RowsSelectController().UIPackage());
    // Position 6 is TConvertSessionExecuteController in the list above, so it must carry the
    // package's Execute part.
    EXPECT_EQ(&package_->Execute(), config_->FormMapper().Controllers()[6]->UIPackage());
}

TEST_F(SessionPages, LoadingStartsNoCascadeAndAHandChangeStartsExactlyOne) {
    // The "loaded" text proves that LoadOptions ran, and the empty trace proves that TEventsOff
    // kept it from starting a cascade.
    config_->FormMapper().LoadSessionOptions();
    EXPECT_EQ("loaded", Edit("edtSource")->text().toStdString());
    EXPECT_TRUE(Trace().empty());
    test::ScopedRecorder recorder;
    // One typed character fires OnChange once. The source change must reach the dest controller
    // and then the field map, each exactly once, in that order.
    QTest::keyClicks(Edit("edtSource"), "x");
    EXPECT_TRUE(recorder.Lines().empty()) << "the source set's model refreshed without failing";
    EXPECT_EQ(std::vector<std::string>({"dest.SourceChanged", "fieldMap.SourceChanged"}), Trace());
    Trace().clear();
    // A destination change reaches only the field map, not the dest controller itself.
    QTest::keyClicks(Edit("edtDest"), "y");
    EXPECT_EQ(std::vector<std::string>({"fieldMap.DestChanged"}), Trace());
    Trace().clear();
    config_->ViewData();
    EXPECT_EQ(std::vector<std::string>({"dest.ViewData"}), Trace());
}

TEST_F(SessionPages, AWindowWithoutARequiredControlStopsTheSessionsPackage) {
    // Has edtSource but no edtDest, so binding must stop at edtDest. The edit is owned by `other`
    // and goes with it.
    QWidget other;
    other.setObjectName("SummaryDlg");
    auto* edit = new QLineEdit(&other);
    edit->setObjectName("edtSource");
    try {
        package_->BindControls(&other);
        // Reached only if binding did not throw.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Can not find 'edtDest' in 'SummaryDlg'", e.what());
    }
}

}  // namespace
}  // namespace quarlen
