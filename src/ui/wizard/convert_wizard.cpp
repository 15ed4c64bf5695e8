/*
 * Drives one conversion session across its page windows. Build, called from each descendant's
 * constructor, creates the pages in page order through the virtual hooks and wires their events.
 * It then creates the UI package, the session and the view configuration and binds them to the
 * pages. Page moves go through the OnNext handlers, which validate with the view configuration's
 * controllers before MoveTo shows the next page, while OnBack steps to the previous entry of
 * windows_. Run and OpenSession block in a local event loop that CloseAll ends when any page is
 * closed.
 */
#include "ui/wizard/convert_wizard.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <cstdint>

#include "base/log.h"
#include "convert/session_preview.h"
#include "session/session_object_factory.h"
#include "ui/map_control_names.h"
#include "ui/wizard/check_grid.h"
#include "ui/wizard/maps/item_map_dlg.h"
#include "ui/wizard/maps/item_map_page.h"
#include "ui/wizard/maps/map_fields_dialog.h"
#include "ui/wizard/source/source_control_names.h"
#include "ui/wizard/source/source_controllers.h"
#include "ui/wizard/wizard_dialogs.h"

namespace quarlen {

TConvertWizard::TConvertWizard(const TConvertTypeOptions& typeOptions)
    : typeOptions_(typeOptions) {}

// The view configuration's controllers refer to the windows' controls: they
// go first, the windows last (the members' reverse order).
TConvertWizard::~TConvertWizard() = default;

// The order matters: windows_ must be in page order for GoBack and ShowSteps, BindUIPackages needs
// both the windows and the package, the view configuration needs the session and the package, and
// the descendants' BindEmbeds use the view configuration.
void TConvertWizard::Build() {
    CreateSourcePages();
    const std::string& destType = typeOptions_.DestType;
    destWindow_ = AddWindow(destType, typeOptions_.IsNToN() ? "DestSet" : "Dest");
    CreateMapPages();
    summaryWindow_ =
        CastTo<TSummaryDlg>(AddWindow(destType, "Summary"), "TWizardDlg", "TSummaryDlg");
    convertWindow_ = CastTo<TConvertDlg>(AddWindow(typeOptions_.SourceType, "Convert"),
                                         "TWizardDlg", "TConvertDlg");
    SetWindowEvents();

    uiPackage_ = TConvertUIPackage::Create(typeOptions_);
    AfterUIPackageCreated();
    BindUIPackages();
    session_ = CurrentSessionObjectFactory()->CreateSession(typeOptions_);
    AfterSessionCreated();
    viewConfiguration_ = std::make_unique<TConvertSessionViewConfiguration>(*session_, *uiPackage_);
    BindEmbeds();
    FillSteps();
    ShowSteps();
}

TWizardDlg* TConvertWizard::AddWindow(const std::string& itemType, const std::string& dlgType) {
    return AddPage(CreateWizardDialog(*CurrentSessionObjectFactory(), itemType, dlgType));
}

TWizardDlg* TConvertWizard::AddPage(std::unique_ptr<TWizardDlg> window) {
    // One page at a time is visible, and it blocks every other window of the program.
    window->setWindowModality(Qt::ApplicationModal);
    // The vector owns the window; the returned pointer stays valid because moving a unique_ptr
    // never moves the window itself.
    windows_.push_back(std::move(window));
    return windows_.back().get();
}

void TConvertWizard::BindCollectionPages(TWizardDlg& sourceWindow) {
    TConvertUIPackage& package = *uiPackage_;
    package.SourceArea().BindControls(&sourceWindow);
    package.DestArea().BindControls(destWindow_);
    package.FieldMap().BindControls(destWindow_);
    package.RowsSelect().BindControls(summaryWindow_);
    package.Misc().BindControls(summaryWindow_);
    package.Preview().BindControls(summaryWindow_);
    package.Execute().BindControls(convertWindow_);
}

void TConvertWizard::AddStep(const std::string& name, const std::string& comment) {
    steps_.emplace_back(name, comment);
}

std::string TConvertWizard::PreviewText() {
    // Enough rows to see what a field holds, few enough to read.
    constexpr std::int64_t kPreviewRows = 10;
    // Saving first makes the preview show what the pages hold now, not what the session held
    // before.
    viewConfiguration_->SaveSessionOptions();
    std::string documents, failures;
    TSessionPreview preview(*session_, kPreviewRows);
    preview.Run([&](const std::string& document) { documents += document + "\n"; },
                [&](const std::string& reason) { failures += reason + "\n"; });
    // Failures follow the documents after an empty line: documents a and b with failure x give the
    // lines a, b, an empty line, then x.
    return failures.empty() ? documents : documents + "\n" + failures;
}

TEmbedListEditor* TConvertWizard::DestEmbedEditor() const {
    // Null when the page has no child of that name, or when that child is not an embed list
    // editor.
    return dynamic_cast<TEmbedListEditor*>(destWindow_->findChild<QWidget*>(map_controls::pnlEmbeds));
}

// Many similar tables into one collection share one field map: their
// documents embed nothing.
void TConvertWizard::BindEmbeds() {
    if (TEmbedListEditor* editor = DestEmbedEditor()) editor->hide();
}

std::vector<TWizardDlg*> TConvertWizard::Windows() const {
    std::vector<TWizardDlg*> windows;
    for (const auto& window : windows_) windows.push_back(window.get());
    return windows;
}

void TConvertWizard::SetWindowEvents() {
    // The OnNext handlers of the source pages and the item map page are set by the descendants'
    // hooks; DestNext is virtual, so the N-to-N override is reached.
    destWindow_->OnNext = [this](TWizardDlg& sender) { DestNext(sender); };
    summaryWindow_->OnNext = [this](TWizardDlg& sender) { SummaryNext(sender); };
    summaryWindow_->OnPreview = [this](TWizardDlg&) {
        summaryWindow_->ShowPreviewText(PreviewText());
    };
    for (const auto& window : windows_) {
        window->OnBack = [this](TWizardDlg& sender) { GoBack(sender); };
        window->OnClose = [this](TWizardDlg& sender) { CloseAll(sender); };
        // Whichever page the user closes, and however, a changed session is
        // offered for saving once; the pages CloseAll closes are not asked again.
        window->OnCanClose = [this](TWizardDlg&, bool& canClose) {
            // viewConfiguration_ is still null here, but the lambda reads it only when a page
            // closes, after Build has created it.
            canClose = closing_ || viewConfiguration_->CanClose();
        };
    }
    convertWindow_->OnStop = [this](TWizardDlg&) { viewConfiguration_->Stop(); };
    convertWindow_->OnView = [this](TWizardDlg&) { viewConfiguration_->ViewData(); };
    convertWindow_->OnSaveSession = [this](TWizardDlg&) { viewConfiguration_->SaveSession(); };
}

// Window i of the page order shows step i of the step list, and step i's name as its caption.
void TConvertWizard::ShowSteps() {
    // Stops at the shorter list: with the N-to-N wizard's five pages and five steps, page 2 (the
    // item map) gets step 2, "Map".
    for (size_t i = 0; i < windows_.size() && i < steps_.size(); ++i) {
        TWizardDlg& window = *windows_[i];
        window.SetSteps(steps_);
        window.SelectStep(static_cast<int>(i));
        window.setWindowTitle(QString::fromStdString(steps_[i].first));
    }
}

void TConvertWizard::Start() {
    // The first page is the source page made by CreateSourcePages, so Build must have run.
    TWizardDlg& first = *windows_.front();
    first.show();
    first.raise();
    first.activateWindow();
}

void TConvertWizard::Run() {
    Start();
    WaitUntilClosed();
}

void TConvertWizard::RunOnTable(const std::string& schema, const std::string& table) {
    Preselect(schema, table);
    Run();
}

void TConvertWizard::Preselect(const std::string& schema, const std::string& table) {
    TWizardDlg& first = *windows_.front();
    auto choose = [](QComboBox* combo, const std::string& text) {
        // A missing combo or an unknown text gives -1 and leaves the choice alone; the index is
        // set only when it differs.
        const int index = combo ? combo->findText(QString::fromStdString(text)) : -1;
        if (index >= 0 && index != combo->currentIndex()) combo->setCurrentIndex(index);
    };
    choose(first.findChild<QComboBox*>(source_controls::cbbSourceSchema), schema);
    choose(first.findChild<QComboBox*>(source_controls::cbbSourceTable), table);
    // In a table list the given table becomes the only ticked row; a grid without that table ends
    // with no row ticked.
    if (auto* tables = first.findChild<QTableWidget*>(source_controls::grdTableList))
        CheckNames(*tables, {table});
}

void TConvertWizard::PreselectEmbeds(std::vector<TEmbedSpec> embeds) {
    // The embeds are stored under the item name of the source the session currently holds.
    const std::string item = session_->SourceSetOptions().SourceOptions().EmbedItemName();
    session_->EmbedOptions().SetEmbedsOf(item, std::move(embeds));
}

void TConvertWizard::OpenSession(const std::string& fileName) {
    TLog::GetLogger().Debug("Load session file: " + fileName);
    viewConfiguration_->LoadSession(fileName);
    ShowLoadedSession();
}

void TConvertWizard::ShowLoadedSession() {
    // Unlike Run, this never shows the first page: the session starts on the summary page.
    summaryWindow_->ShowSummary(*session_);
    summaryWindow_->show();
    summaryWindow_->raise();
    WaitUntilClosed();
}

// All pages share one loop, which CloseAll ends.
void TConvertWizard::WaitUntilClosed() {
    QEventLoop loop;
    // Cleared after exec returns, so a later CloseAll does not quit a loop that no longer exists.
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

void TConvertWizard::MoveTo(TWizardDlg& from, TWizardDlg& to) {
    // The new page is shown before the old one is hidden, so one of them is visible at each step.
    to.show();
    to.raise();
    to.activateWindow();
    from.hide();
}

void TConvertWizard::GoBack(TWizardDlg& window) {
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [&](const auto& page) { return page.get() == &window; });
    // Nothing happens for the first page or for a window not in windows_.
    if (found != windows_.end() && found != windows_.begin()) MoveTo(window, **(found - 1));
}

// Closing one page closes them all; the flag keeps the other pages' own
// close events from coming back here.
void TConvertWizard::CloseAll(TWizardDlg& window) {
    // Closing each page fires OnClose again; the flag makes those nested calls return at once and
    // makes OnCanClose allow them without asking.
    if (closing_) return;
    closing_ = true;
    for (const auto& page : windows_)
        if (page.get() != &window) page->close();
    closing_ = false;
    // Null when no loop is waiting, as after Start alone.
    if (loop_) loop_->quit();
}

bool TConvertWizard::CheckDestPage() {
    TDataConvertController& fieldMap = viewConfiguration_->FieldMapController();
    // Short-circuit: when the target set check fails, the field map is neither checked nor saved.
    if (!viewConfiguration_->DestSetController().Validate() || !fieldMap.Validate()) return false;
    fieldMap.SaveAndNotify();
    return true;
}

void TConvertWizard::ShowSummaryPage(TWizardDlg& from) {
    summaryWindow_->ShowSummary(*session_);
    MoveTo(from, *summaryWindow_);
}

void TConvertWizard::DestNext(TWizardDlg& sender) {
    // The base goes from the target page to the summary page; the N-to-N wizard overrides this to
    // reach the item map page.
    if (CheckDestPage()) ShowSummaryPage(sender);
}

void TConvertWizard::SummaryNext(TWizardDlg& sender) {
    // The run page is shown first, then the run starts from within this handler.
    MoveTo(sender, *convertWindow_);
    RunSession();
}

// Every run saves the pages into the same session first; the buttons come
// back whatever the outcome.
void TConvertWizard::RunSession() {
    viewConfiguration_->SaveSessionOptions();
    convertWindow_->BeforeRun();
    try {
        viewConfiguration_->Execute();
    } catch (...) {
        FinishRun();
        throw;
    }
    FinishRun();
}

void TConvertWizard::FinishRun() {
    convertWindow_->AfterRun();
    // Only an item map controller that also implements IItemMapController is told that the run
    // ended.
    if (auto* itemMap = dynamic_cast<IItemMapController*>(&viewConfiguration_->ItemMapController()))
        itemMap->AfterConvert();
}

T1To1Wizard::T1To1Wizard(const TConvertTypeOptions& typeOptions) : TConvertWizard(typeOptions) {
    // Build is called here, not in the base constructor, so its virtual calls reach this class's
    // overrides.
    Build();
}

void T1To1Wizard::CreateSourcePages() {
    sourceWindow_ = AddWindow(TypeOptions().SourceType, "Source");
    // The first page has no earlier page to go back to.
    sourceWindow_->BackButton()->hide();
    sourceWindow_->OnNext = [this](TWizardDlg& sender) { SourceNext(sender); };
}

void T1To1Wizard::FillSteps() {
    // Four steps for the four pages: source, target, summary and run.
    AddStep("Source", "Config Source");
    AddStep("Target", "Set Target");
    AddStep("Summary", "Summary");
    AddStep("Convert", "Convert Data");
}

void T1To1Wizard::BindUIPackages() { BindCollectionPages(*sourceWindow_); }

void T1To1Wizard::BindEmbeds() {
    TEmbedListEditor* editor = DestEmbedEditor();
    if (!editor) return;
    // Needs the view configuration, which is why this runs from BindEmbeds; embeds_ owns the
    // controller and it joins the form mapper.
    embeds_ = std::make_unique<TItemEmbedsController>(*editor, Session().SourceSetOptions());
    embeds_->SetModel(&Session().EmbedOptions());
    ViewConfiguration().FormMapper().Add(embeds_.get());
}

// The target page's embed list follows the source the user chose.
void T1To1Wizard::SourceNext(TWizardDlg& sender) {
    if (!ViewConfiguration().SourceSetController().Validate()) return;
    // The embed list is reloaded for the source that was just validated.
    if (embeds_) embeds_->LoadOptions();
    MoveTo(sender, DestWindow());
}

TNTo1Wizard::TNTo1Wizard(const TConvertTypeOptions& typeOptions) : TConvertWizard(typeOptions) {
    Build();
}

TNTo1Wizard::TNTo1Wizard(const TConvertTypeOptions& typeOptions, bool build)
    : TConvertWizard(typeOptions) {
    // With build false, the descendant calls Build itself, so it runs once and with the
    // descendant's overrides.
    if (build) Build();
}

void TNTo1Wizard::CreateSourcePages() {
    sourceSetWindow_ = AddWindow(TypeOptions().SourceType, "SourceSet");
    sourceSetWindow_->OnNext = [this](TWizardDlg& sender) { SourceSetNext(sender); };
}

void TNTo1Wizard::FillSteps() {
    AddStep("Open Source", "Open Source Set");
    AddStep("Target", "Set Target");
    AddStep("Summary", "Summary");
    AddStep("Convert", "Convert Data");
}

void TNTo1Wizard::BindUIPackages() { BindCollectionPages(*sourceSetWindow_); }

// The first chosen table becomes the current item only after the choice
// passed its check; its announcement refreshes the target and map pages.
void TNTo1Wizard::SourceSetNext(TWizardDlg& sender) {
    auto& sourceSet =
        *CastTo<TNItemSourceSetController>(&ViewConfiguration().SourceSetController(),
                                           "TDataConvertController", "TNItemSourceSetController");
    // SaveChoice runs before Validate; on failure the page stays and no item is selected.
    sourceSet.SaveChoice();
    if (!sourceSet.Validate()) return;
    Session().SourceSetOptions().SelectItem(0);
    sourceSet.SaveAndNotify();
    MoveTo(sender, DestWindow());
}

TNToNWizard::TNToNWizard(const TConvertTypeOptions& typeOptions) : TNTo1Wizard(typeOptions, false) {
    // The TNTo1Wizard base is constructed without Build, so Build runs once, here, with the N-to-N
    // overrides.
    Build();
}

void TNToNWizard::CreateMapPages() {
    // The item map page is made directly rather than by the dialog factory, and is appended after
    // the target page, so it becomes the third page.
    auto window = std::make_unique<TItemMapDlg>();
    itemMapWindow_ = window.get();
    itemMapWindow_->OnNext = [this](TWizardDlg& sender) { ItemMapNext(sender); };
    AddPage(std::move(window));
}

void TNToNWizard::FillSteps() {
    AddStep("Open Source", "Open Source Set");
    AddStep("Target", "Set Target Set");
    AddStep("Map", "Map Items");
    AddStep("Summary", "Summary");
    AddStep("Convert", "Convert Data");
}

// The field map of each item lives in the item map: the target page has no field map part.
void TNToNWizard::BindUIPackages() {
    // Unlike BindCollectionPages, this binds no preview part to the summary page.
    TConvertUIPackage& package = UIPackage();
    package.SourceArea().BindControls(&SourceSetWindow());
    package.DestArea().BindControls(&DestWindow());
    package.ItemMap().BindControls(itemMapWindow_);
    package.RowsSelect().BindControls(&SummaryWindow());
    package.Misc().BindControls(&SummaryWindow());
    package.Execute().BindControls(&ConvertWindow());
}

// Runs right after the UI package is created, before the session exists.
void TNToNWizard::AfterUIPackageCreated() { ConvertWindow().ViewButton()->setText("View Last"); }

void TNToNWizard::BindEmbeds() {
    auto& itemMap = *CastTo<TNToNItemMapController>(&ViewConfiguration().ItemMapController(),
                                                    "TDataConvertController",
                                                    "TNToNItemMapController");
    // Needs the view configuration's item map controller, so this must run after the view
    // configuration exists.
    itemMap.FieldsColumn().Dialog().SetEmbedOptions(&Session().EmbedOptions());
}

void TNToNWizard::DestNext(TWizardDlg& sender) {
    if (CheckDestPage()) MoveTo(sender, *itemMapWindow_);
}

void TNToNWizard::ItemMapNext(TWizardDlg& sender) {
    if (ViewConfiguration().ItemMapController().Validate()) ShowSummaryPage(sender);
}

std::unique_ptr<TConvertWizard> NewConvertWizard(const TConvertTypeOptions& typeOptions) {
    // The N-to-N test comes first, then N-to-1; anything else gets the one-table wizard.
    if (typeOptions.IsNToN()) return std::make_unique<TNToNWizard>(typeOptions);
    if (typeOptions.IsNTo1()) return std::make_unique<TNTo1Wizard>(typeOptions);
    return std::make_unique<T1To1Wizard>(typeOptions);
}

}  // namespace quarlen
