/*
 * Builds the main window and links the application's source and MongoDB object factories to it.
 * The constructor first creates the named actions, then the menus and tool bar that fetch those
 * actions by name, then the left panel of trees and the tabbed child window area with its pager.
 * After that come the two form managers and the tree views that work on them. SetLoggedOn enables
 * or disables a recorded list of actions and buttons according to the logon state. The first
 * showing is deferred through a queued call that logs on and may open the start dialog. Each
 * wizard run ends by refreshing the target tree.
 */
#include "ui/main/main_form.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/application.h"
#include "app/cmd_line_params.h"
#include "dest/mongo_object_factory.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_logon.h"
#include "oracle/db_object_factory.h"
#include "platform/folders.h"
#include "session/convert_type_options.h"
#include "ui/file_name_edit.h"
#include "ui/help_pages.h"
#include "ui/logon_form.h"
#include "ui/main/db_object_view.h"
#include "ui/main/form_managers.h"
#include "ui/main/info_dlg.h"
#include "ui/main/main_control_names.h"
#include "ui/main/mdi_pager.h"
#include "ui/main/mongo_object_view.h"
#include "ui/main/start_task_dlg.h"
#include "ui/quarlen_logon_form.h"
#include "ui/ui_messages.h"
#include "ui/wizard/convert_wizard.h"
#include "ui/wizard/maps/embed_choices.h"

namespace quarlen {

namespace {

// This flag belongs to the file, not to one window, so the start dialog appears at most once per
// process even if several main forms are made. Tests clear it through
// ResetStartDialogShownForTests.
bool gStartDialogShown = false;

// The actions that start a wizard for a new session of the kind.
struct TWizardAction {
    // Action is the object name of the main window's action. Kind is the string passed to
    // TConvertTypeOptions::FromKind.
    const char* Action;
    const char* OnTableAction;  // its twin on the source tree's popup menu
    const char* Caption;
    const char* Kind;
};

// Every wizard menu and popup loops over this array, so this order is their order.
const TWizardAction kWizardActions[] = {
    {main_controls::actTableToCollection, main_controls::actTableToCollectionOnTable,
     "TableToCollection", "TableToMongoCollection"},
    {main_controls::actQueryToCollection, main_controls::actQueryToCollectionOnTable,
     "Query To Collection", "QueryToMongoCollection"},
    {main_controls::actTablesToCollections, main_controls::actTablesToCollectionsOnTable,
     "Tables To Collections", "TableSetToMongoCollectionSet"},
    {main_controls::actTablesToCollection, main_controls::actTablesToCollectionOnTable,
     "Tables To 1 Collection", "TableSetToMongoCollection"},
};

}  // namespace

const char* const TMainForm::kSqlFileFilter = "Sql File (*.sql)";

const std::vector<TMainForm::TSessionKind>& TMainForm::SessionKinds() {
    // A function-local static, built once on the first call. Each row holds: the kind, the action
    // name, the caption, the default suffix, and the file dialog filter. The Kind strings match
    // those in kWizardActions, so a session file starts the same wizard as the action.
    static const std::vector<TSessionKind> kinds = {
        {"TableToMongoCollection", main_controls::actTableToCollectionSession,
         "Table To Collection Session", "uld", "Convert Table To Collection Session File (*.uld)"},
        {"QueryToMongoCollection", main_controls::actQueryToCollectionSession,
         "Query To Collection Session", "ulq", "Convert Qeury To Collection Session File (*.ulq)"},
        {"TableSetToMongoCollectionSet", main_controls::actTablesToCollectionsSession,
         "Tables To Collections Session", "ula",
         "Convert Tables To Collections Session File (*.ula)"},
        {"TableSetToMongoCollection", main_controls::actTablesToCollectionSession,
         "Similar Tables To 1 Collection Session", "uls",
         "Convert Similar Tables To 1 Collection Session File (*.uls)"},
    };
    return kinds;
}

// The order matters. Menus and tool bar fetch actions through Action, which throws for a name not
// yet created, so CreateActions runs first. pager_ exists only after CreateChildArea, so the
// managers are made after the splitter.
TMainForm::TMainForm(TRARiRezez& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setObjectName(main_controls::MainForm);
    logonDialog_ = std::make_unique<TRARiRezezLogonForm>(
        app_.DBObjectFactory()->GetLogon(), app_.MongoObjectFactory()->GetLogon(), this);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    auto* splitter = new QSplitter(this);
    splitter->setObjectName(main_controls::Splitter);
    splitter->addWidget(CreateLeftPanel());
    splitter->addWidget(CreateChildArea());
    // Only the child area grows when the window is resized. The sizes 260 and 740 are the starting
    // widths.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 740});
    setCentralWidget(splitter);
    dbManager_ = std::make_unique<TDBConvertFormManager>(*pager_, *app_.DBObjectFactory());
    mongoManager_ = std::make_unique<TMongoConvertFormManager>(*pager_, *app_.MongoObjectFactory());
    // The source popup gets its own on-table actions, which act on the selected table. The target
    // popup gets the shared wizard actions.
    sourceView_ = new TDBObjectView(*tvSource_, *lblSchema_, *cbbSchema_,
                                    *NewWizardPopup(main_controls::pmSource, true));
    sourceView_->OnViewData = [this] { Action(main_controls::actViewTableData).trigger(); };
    sourceView_->OnEmbedRelated = [this](const std::string& table) { RunEmbedWizard(table); };
    targetView_ = new TMongoObjectView(*tvTarget_, *NewWizardPopup(main_controls::pmTarget, false));
    targetView_->OnViewData = [this] { Action(main_controls::actViewCollectionData).trigger(); };
    // This disables every gated action and button until a logon succeeds. It needs sessionMenu_,
    // which CreateMenus has already set.
    SetLoggedOn(false);
    setWindowTitle("Quarlen");
    resize(1000, 640);
}

TMainForm::~TMainForm() = default;

QAction& TMainForm::Action(const char* name) const {
    // The actions are children of this window, so findChild finds them by objectName. If two share
    // a name, one of them is returned.
    auto* action = findChild<QAction*>(name);
    if (!action) throw std::logic_error(std::string("TMainForm has no action ") + name);
    return *action;
}

QAction* TMainForm::NewAction(const char* name, const QString& caption,
                              const std::function<void()>& run, bool loggedOn) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // run is copied into the lambda, so it outlives the caller's argument. Each trigger passes
    // through RunReported.
    connect(action, &QAction::triggered, this, [run] { RunReported(run); });
    // Actions made with loggedOn set are enabled and disabled by SetLoggedOn.
    if (loggedOn) loggedOnActions_.push_back(action);
    return action;
}

void TMainForm::CreateActions() {
    // Wizard and session actions pass true and are therefore gated on logon. The actions created
    // after CreateToolActions here do not pass it.
    for (const TWizardAction& wizard : kWizardActions)
        NewAction(
            wizard.Action, wizard.Caption,
            [this, kind = std::string(wizard.Kind)] { RunWizard(kind); }, true);
    for (const TSessionKind& kind : SessionKinds())
        NewAction(
            kind.Action, kind.Caption,
            [this, k = std::string(kind.Kind)] { OpenSessionWithDialog(k); }, true);
    CreateToolActions();
    NewAction(main_controls::actExit, "Exit", [this] { close(); });
    NewAction(main_controls::actLogon, "Logon", [this] { Logon(); });
    NewAction(main_controls::actLogoff, "Logoff", [this] { Logoff(); });
    NewAction(main_controls::actDatabaseInformation, "Database Information",
              [this] { ShowDatabaseInformation(); });
    NewAction(main_controls::actHelpContent, "Content", [this] { OpenHelpContent(); });
    NewAction(main_controls::actOpenExceptionFile, "Open Exception File", [] {
        // The path lies in the application's config folder. openUrl hands it to the desktop's
        // default handler for the file.
        const auto file = AppConfigFolder("Quarlen") / "exception.log";
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    });
    NewAction(main_controls::actAbout, "About Quarlen", [this] {
        QMessageBox::about(
            this, "About Quarlen",
            QString::fromStdString(VersionText()) + "\nCopies Oracle data into MongoDB.");
    });
}

void TMainForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu("File");
    file->setObjectName(main_controls::mnuFile);
    AddWizardActions(*file);
    file->addSeparator();
    // actOpenSql and actQueryTarget are made by CreateToolActions, so CreateActions must have run
    // first.
    file->addAction(&Action(main_controls::actOpenSql));
    file->addAction(&Action(main_controls::actQueryTarget));
    sessionMenu_ = file->addMenu("Open Session");
    sessionMenu_->setObjectName(main_controls::mnuOpenSession);
    // Beyond filling the menu now, FillSessionMenu connects aboutToShow, so the recent list is
    // rebuilt every time the menu opens.
    FillSessionMenu(*sessionMenu_);
    file->addSeparator();
    file->addAction(&Action(main_controls::actExit));

    QMenu* database = menuBar()->addMenu("Database");
    database->setObjectName(main_controls::mnuDatabase);
    database->addAction(&Action(main_controls::actLogon));
    database->addAction(&Action(main_controls::actLogoff));
    database->addSeparator();
    database->addAction(&Action(main_controls::actDatabaseInformation));

    QMenu* tools = menuBar()->addMenu("Tools");
    tools->setObjectName(main_controls::mnuTools);
    tools->addAction(&Action(main_controls::actCreateBatchFile));
    tools->addAction(&Action(main_controls::actScheduledTasks));

    QMenu* window = menuBar()->addMenu("Window");
    window->setObjectName(main_controls::mnuWindow);
    // These Window entries are unnamed and are not gated on logon.
    window->addAction("&Arrange", this, [this] { mdiArea_->tileSubWindows(); });
    window->addAction("&Cascade", this, [this] { mdiArea_->cascadeSubWindows(); });
    window->addAction("C&lose", this, [this] { mdiArea_->closeActiveSubWindow(); });
    window->addAction("&Minimize All", this, [this] {
        for (QMdiSubWindow* child : mdiArea_->subWindowList()) child->showMinimized();
    });
    // "Tile Horizontally" passes Qt::Vertical, which TileChildren reads as stacking full-width
    // strips from top to bottom. "Tile Vertically" passes Qt::Horizontal, which gives side-by-side
    // columns.
    window->addAction("Tile &Horizontally", this, [this] { TileChildren(Qt::Vertical); });
    window->addAction("&Tile Vertically", this, [this] { TileChildren(Qt::Horizontal); });

    QMenu* help = menuBar()->addMenu("Help");
    help->setObjectName(main_controls::mnuHelp);
    help->addAction(&Action(main_controls::actHelpContent));
    help->addAction(&Action(main_controls::actShowLog));
    help->addAction(&Action(main_controls::actOpenExceptionFile));
    help->addSeparator();
    help->addAction(&Action(main_controls::actAbout));
}

void TMainForm::CreateToolBar() {
    QToolBar* toolbar = addToolBar("Main");
    toolbar->setObjectName(main_controls::ToolBar);
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addAction(&Action(main_controls::actLogon));
    toolbar->addAction(&Action(main_controls::actLogoff));
    toolbar->addSeparator();
    auto* wizards = new QMenu(this);
    AddWizardActions(*wizards);
    auto* queries = new QMenu(this);
    queries->addAction(&Action(main_controls::actQuerySource));
    queries->addAction(&Action(main_controls::actQueryTarget));
    auto* sessions = new QMenu(this);
    sessions->setObjectName(main_controls::mnuOpenSessionFile);
    FillSessionMenu(*sessions);
    // NewDropDownButton records each button in loggedOnButtons_, so all three follow the logon
    // state.
    for (QToolButton* button :
         {NewDropDownButton(main_controls::btnImport, "Import", wizards),
          NewDropDownButton(main_controls::btnSqlQuery, "Sql Query", queries),
          NewDropDownButton(main_controls::btnOpenSession, "Open Session File", sessions)})
        toolbar->addWidget(button);
    toolbar->addAction(&Action(main_controls::actSelectTask));
}

QToolButton* TMainForm::NewDropDownButton(const char* name, const QString& hint, QMenu* menu) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(hint);
    button->setToolTip(hint);
    button->setMenu(menu);
    // InstantPopup opens the menu on click; the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    loggedOnButtons_.push_back(button);
    return button;
}

void TMainForm::FillSessionMenu(QMenu& menu) {
    // This runs again on every aboutToShow. Without the clear, the entries would pile up with each
    // opening.
    menu.clear();
    for (const TSessionKind& kind : SessionKinds()) menu.addAction(&Action(kind.Action));
    // The "Recent Sessions" header is added only before the first recent file, so with no recent
    // sessions the menu has no header.
    bool first = true;
    for (const TSessionKind& kind : SessionKinds()) {
        for (const std::string& file : RecentSessions(kind.Kind)) {
            if (first) menu.addSection("Recent Sessions");
            first = false;
            QAction* recent = menu.addAction(QString::fromStdString(file));
            // Recent entries are not in loggedOnActions_. They take loggedOn_ when the menu is
            // filled, and since the menu refills on each opening they match the current state.
            recent->setEnabled(loggedOn_);
            connect(recent, &QAction::triggered, this, [this, kind = std::string(kind.Kind), file] {
                // RunReported runs the inner lambda at once, so its by-reference capture reads the
                // outer lambda's own copies of kind and file.
                RunReported([&] { RunWizard(kind, file); });
            });
        }
    }
    // Connected once, when the menu is first filled.
    if (!menu.property("fillsItself").toBool()) {
        menu.setProperty("fillsItself", true);
        connect(&menu, &QMenu::aboutToShow, this, [this, &menu] { FillSessionMenu(menu); });
    }
}

void TMainForm::AddWizardActions(QMenu& menu) const {
    for (const TWizardAction& wizard : kWizardActions) menu.addAction(&Action(wizard.Action));
}

QMenu* TMainForm::NewWizardPopup(const char* name, bool onSelectedTable) {
    auto* popup = new QMenu(this);
    popup->setObjectName(name);
    popup->setToolTipsVisible(true);
    // The target popup simply reuses the main actions. The source popup gets new actions named by
    // OnTableAction.
    if (!onSelectedTable) {
        AddWizardActions(*popup);
        return popup;
    }
    for (const TWizardAction& wizard : kWizardActions) {
        QAction* action = popup->addAction(wizard.Caption);
        action->setObjectName(wizard.OnTableAction);
        connect(action, &QAction::triggered, this, [this, kind = std::string(wizard.Kind)] {
            // An empty session file sends RunWizard to its table branch. If the selected table is
            // empty too, a plain Run follows.
            RunReported([&] { RunWizard(kind, {}, sourceView_->GetSelectedTable()); });
        });
        // The on-table actions are gated on logon like the main wizard actions.
        loggedOnActions_.push_back(action);
    }
    return popup;
}

QWidget* TMainForm::CreateLeftPanel() {
    leftPanel_ = new QTabWidget(this);
    leftPanel_->setObjectName(main_controls::pcObjects);
    auto* source = new QWidget;
    source->setObjectName(main_controls::tsSourceDB);
    auto* layout = new QVBoxLayout(source);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* schemaRow = new QHBoxLayout;
    lblSchema_ = new QLabel("Schema", source);
    lblSchema_->setObjectName(main_controls::lblSchema);
    cbbSchema_ = new QComboBox(source);
    cbbSchema_->setObjectName(main_controls::cbbSchema);
    cbbSchema_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    schemaRow->addWidget(lblSchema_);
    schemaRow->addWidget(cbbSchema_);
    layout->addLayout(schemaRow);
    tvSource_ = new QTreeWidget(source);
    tvSource_->setObjectName(main_controls::tvSource);
    layout->addWidget(tvSource_);
    leftPanel_->addTab(source, "Source DB");
    // tvTarget_ has no parent until addTab reparents it into the tab widget.
    tvTarget_ = new QTreeWidget;
    tvTarget_->setObjectName(main_controls::tvTarget);
    leftPanel_->addTab(tvTarget_, "Target MongoDB");
    return leftPanel_;
}

QWidget* TMainForm::CreateChildArea() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tcPages_ = new QTabBar(area);
    tcPages_->setObjectName(main_controls::tcPages);
    tcPages_->setExpanding(false);
    layout->addWidget(tcPages_);
    mdiArea_ = new QMdiArea(area);
    mdiArea_->setObjectName(main_controls::mdiArea);
    layout->addWidget(mdiArea_, 1);
    // The pager works over both the MDI area and the tab bar. The constructor passes it to both
    // form managers.
    pager_ = new TMDIPager(*mdiArea_, *tcPages_);
    return area;
}

void TMainForm::TileChildren(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> children;
    // Creation order keeps the positions stable: the earliest window goes to the top or left.
    // Minimized windows are skipped and stay minimized.
    for (QMdiSubWindow* child : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (!child->isMinimized()) children << child;
    // With no windows to place, this return keeps count from being zero in the divisions below.
    if (children.isEmpty()) return;
    const QRect area = mdiArea_->viewport()->rect();
    const int count = static_cast<int>(children.size());
    for (int i = 0; i < count; ++i) {
        // showNormal comes first so that a maximized child accepts the new geometry.
        children[i]->showNormal();
        // Integer division is used. For example, height 100 with 3 windows gives tops 0, 33 and
        // 66, each 33 high, leaving 1 pixel unused at the bottom.
        if (orientation == Qt::Vertical)
            children[i]->setGeometry(0, area.height() * i / count, area.width(),
                                     area.height() / count);
        else
            children[i]->setGeometry(area.width() * i / count, 0, area.width() / count,
                                     area.height());
    }
}

void TMainForm::SetLoggedOn(bool loggedOn) {
    // loggedOn_ is read later when recent entries are filled and after wizard runs.
    loggedOn_ = loggedOn;
    for (QAction* action : loggedOnActions_) action->setEnabled(loggedOn);
    for (QToolButton* button : loggedOnButtons_) button->setEnabled(loggedOn);
    // The whole File submenu is disabled. The tool bar copy sits inside a gated button.
    sessionMenu_->setEnabled(loggedOn);
    // Logon and Logoff are always enabled opposite to each other.
    Action(main_controls::actLogon).setEnabled(!loggedOn);
    Action(main_controls::actLogoff).setEnabled(loggedOn);
}

std::string TMainForm::ProviderName() const {
    return app_.DBObjectFactory()->GetDictionary().GetProviderName();
}

void TMainForm::Logon() {
    // The logged-on display is set up only when ShowLogon answers true.
    if (logonDialog_->ShowLogon()) ShowLoggedOn();
}

void TMainForm::ShowLoggedOn() {
    SetLoggedOn(true);
    TDBObjectFactory& source = *app_.DBObjectFactory();
    sourceView_->Bind(source);
    const std::string provider = ProviderName();
    // Tab 0 is the source and tab 1 the target, as CreateLeftPanel added them.
    leftPanel_->setTabText(0, QString::fromStdString(provider + " (Source)"));
    TMongoObjectFactory& target = *app_.MongoObjectFactory();
    targetView_->Bind(target);
    leftPanel_->setTabText(1, "Mongo (Target)");
    // Gives, for example, "Quarlen -- Source P: S  Target Mongo: M", with P the provider and S and
    // M the two connection names.
    setWindowTitle(QString::fromStdString(
        "Quarlen -- Source " + provider + ": " + source.GetDictionary().GetConnectionName() +
        "  Target Mongo" + ": " + target.GetLogon().GetConnectionName()));
}

void TMainForm::Logoff() {
    TMongoLogon& target = app_.MongoObjectFactory()->GetLogon();
    TDBLogon& source = app_.DBObjectFactory()->GetLogon();
    // A failed logout is shown; the wire is dropped all the same.
    RunReported([&] { target.Disconnect(); });
    // This call runs outside RunReported, so an exception from the source disconnect goes to
    // whoever called Logoff.
    source.Disconnect();
    // If either side is still connected, the window stays logged on: the trees stay bound and the
    // child windows stay open.
    if (target.IsConnected() || source.IsConnected()) return;
    SetLoggedOn(false);
    targetView_->Unbind();
    sourceView_->Unbind();
    setWindowTitle("Quarlen -- Not Logged On");
    // Child windows are closed only after both sides have disconnected.
    mongoManager_->CloseAllPages();
    dbManager_->CloseAllPages();
}

void TMainForm::RunWizard(const std::string& kind, const std::string& sessionFile,
                          const std::string& table) {
    const TConvertTypeOptions type = TConvertTypeOptions::FromKind(kind);
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizard(type);
    // A session file takes precedence over a table, and a plain Run is used when neither is given.
    if (!sessionFile.empty())
        wizard->OpenSession(sessionFile);
    else if (!table.empty())
        wizard->RunOnTable(sourceView_->GetSchema(), table);
    else
        wizard->Run();
    // The target tree is refreshed after every run, so it shows whatever the wizard did.
    if (loggedOn_) targetView_->Refresh();
    // Brings the main window back to the front after the wizard.
    raise();
    activateWindow();
}

void TMainForm::RunEmbedWizard(const std::string& table) {
    const std::string schema = sourceView_->GetSchema();
    TEmbedCatalog catalog(app_.DBObjectFactory()->GetDictionary());
    // The related embeds are read from the source dictionary for this table before the wizard
    // opens.
    std::vector<TEmbedSpec> embeds = catalog.RelatedEmbeds(schema, table);
    std::unique_ptr<TConvertWizard> wizard =
        NewConvertWizard(TConvertTypeOptions::FromKind("TableToMongoCollection"));
    wizard->Preselect(schema, table);
    wizard->PreselectEmbeds(std::move(embeds));
    wizard->Run();
    if (loggedOn_) targetView_->Refresh();
    raise();
    activateWindow();
}

void TMainForm::OpenSessionWithDialog(const std::string& kind) {
    for (const TSessionKind& sessionKind : SessionKinds()) {
        // An unknown kind matches no row and does nothing.
        if (sessionKind.Kind != kind) continue;
        const QString file = ChooseFile(sessionKind.Filter, sessionKind.Extension);
        // A cancelled dialog returns an empty name, and then no wizard starts.
        if (!file.isEmpty()) RunWizard(kind, file.toStdString());
        return;
    }
}

QString TMainForm::ChooseFile(const QString& filter, const QString& defaultSuffix) {
    QFileDialog dialog(this, "Open", DefaultFileFolder());
    dialog.setObjectName(main_controls::OpenDialog);
    // Qt's own dialog is a QWidget, so its object name OpenDialog can be found like the other
    // widgets'.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    // Returns empty when the dialog is cancelled or no file was selected.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent fires on every showing, including after a minimize. shown_ lets only the first one
    // schedule FirstShow.
    if (shown_) return;
    shown_ = true;
    // After the window is on screen: the logon dialog stands in front of it.
    QMetaObject::invokeMethod(
        this, [this] { RunReported([this] { FirstShow(); }); }, Qt::QueuedConnection);
}

void TMainForm::FirstShow() {
    // The logon dialog is shown if either side is not connected. When both already are, the views
    // are bound directly.
    if (!app_.DBObjectFactory()->GetLogon().IsConnected() ||
        !app_.MongoObjectFactory()->GetLogon().IsConnected())
        Logon();
    else
        ShowLoggedOn();
    // A failed or cancelled logon skips the start dialog.
    if (!loggedOn_) return;
    // The start dialog also requires ShowLaunch to answer true, and it opens only once per
    // process.
    if (gStartDialogShown || !ShowLaunch()) return;
    gStartDialogShown = true;
    ShowStartDialog();
}

void TMainForm::ResetStartDialogShownForTests() { gStartDialogShown = false; }

void TMainForm::ShowDatabaseInformation() {
    // Shown modally; it lives on the stack until it is closed.
    TRARiRezezInfoDlg dialog(this);
    dialog.exec();
}

void TMainForm::OpenHelpContent() { OpenHelpPage(kMainHelpPage); }

int ShowMainForm(TRARiRezez& app) {
    // The form lives on the stack until the event loop ends, and the loop's exit code is returned.
    TMainForm form(app);
    form.show();
    return QApplication::exec();
}

}  // namespace quarlen
