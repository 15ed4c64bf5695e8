// The main window of the desktop program: the logon of both databases, the
// two object trees, the wizards for new and saved sessions, and the child
// windows (SQL and MongoDB queries) under their tab bar.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarlen {

class TRARiRezez;
class TRARiRezezLogonForm;
class TDBObjectView;
class TMongoObjectView;
class TMDIPager;
class TDBConvertFormManager;
class TMongoConvertFormManager;

class TMainForm : public QMainWindow {
public:
    // The file-dialog filters: SQL files, then the sessions of the four kinds.
    static const char* const kSqlFileFilter;
    struct TSessionKind {
        const char* Kind;       // the session kind of the convert type
        const char* Action;     // the object name of its open-session action
        const char* Caption;    // the caption of its open-session action
        const char* Extension;  // the default extension, without the dot
        const char* Filter;     // the file-dialog filter
    };
    static const std::vector<TSessionKind>& SessionKinds();

    explicit TMainForm(TRARiRezez& app, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The action of that object name (actLogon...); fails when there is none.
    QAction& Action(const char* name) const;
    TRARiRezezLogonForm& LogonDialog() const { return *logonDialog_; }
    TDBObjectView& SourceView() const { return *sourceView_; }
    TMongoObjectView& TargetView() const { return *targetView_; }
    TMDIPager& Pager() const { return *pager_; }
    TDBConvertFormManager& SqlWindows() const { return *dbManager_; }
    TMongoConvertFormManager& MongoWindows() const { return *mongoManager_; }
    QTabWidget& LeftPanel() const { return *leftPanel_; }
    // The actions usable only while both databases are logged on.
    const std::vector<QAction*>& LoggedOnActions() const { return loggedOnActions_; }
    bool LoggedOn() const { return loggedOn_; }

    void Logon();
    void Logoff();
    // Creates the wizard of the session kind and runs it, on the session file
    // when one is given, else on the table when one is given; returns when the
    // wizard's windows are closed. The target tree is read again afterwards:
    // a run may have made collections.
    void RunWizard(const std::string& kind, const std::string& sessionFile = {},
                   const std::string& table = {});
    // The table-to-collection wizard on the table of the source tree's
    // schema, with every table its foreign keys relate it to embedded
    // (children as arrays, referenced rows as sub-documents); returns when
    // the wizard's windows are closed.
    void RunEmbedWizard(const std::string& table);
    // The file dialog of the kind's filter, then the wizard on the chosen file.
    void OpenSessionWithDialog(const std::string& kind);
    // The start dialog shows at most once per run of the program.
    static void ResetStartDialogShownForTests();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    // The actions of the query windows, the tools and the start dialog.
    void CreateToolActions();
    QAction* NewAction(const char* name, const QString& caption, const std::function<void()>& run,
                       bool loggedOn = false);
    void CreateMenus();
    void CreateToolBar();
    QToolButton* NewDropDownButton(const char* name, const QString& hint, QMenu* menu);
    // The open-session entries of the four kinds, then the recent session
    // files of every kind, each reopening its file; rebuilt before each show.
    void FillSessionMenu(QMenu& menu);
    QWidget* CreateLeftPanel();
    QWidget* CreateChildArea();
    // The wizards of a tree's popup; those of the source tree start on its selected table.
    QMenu* NewWizardPopup(const char* name, bool onSelectedTable);
    void AddWizardActions(QMenu& menu) const;
    void SetLoggedOn(bool loggedOn);
    // Both connections are open: the trees, the tab captions, the caption.
    void ShowLoggedOn();
    void TileChildren(Qt::Orientation orientation);
    void FirstShow();
    void ShowStartDialog();
    // The chosen file, or empty when the dialog was cancelled.
    QString ChooseFile(const QString& filter, const QString& defaultSuffix);
    std::string ProviderName() const;
    void ShowDatabaseInformation();
    void OpenHelpContent();
    // "Source " + the provider name + ":", the caption prefix of SQL windows.
    QString SourceCaptionPrefix() const;
    void ViewTableData();
    void ViewCollectionData();

    TRARiRezez& app_;
    std::unique_ptr<TRARiRezezLogonForm> logonDialog_;
    std::vector<QAction*> loggedOnActions_;
    QMenu* sessionMenu_ = nullptr;
    QTabWidget* leftPanel_ = nullptr;
    QLabel* lblSchema_ = nullptr;
    QComboBox* cbbSchema_ = nullptr;
    QTreeWidget* tvSource_ = nullptr;
    QTreeWidget* tvTarget_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    QTabBar* tcPages_ = nullptr;
    TMDIPager* pager_ = nullptr;
    TDBObjectView* sourceView_ = nullptr;
    TMongoObjectView* targetView_ = nullptr;
    std::unique_ptr<TDBConvertFormManager> dbManager_;
    std::unique_ptr<TMongoConvertFormManager> mongoManager_;
    std::vector<QToolButton*> loggedOnButtons_;
    bool shown_ = false;
    bool loggedOn_ = false;
};

// Shows the main window and runs the event loop until it closes; the GUI
// runner of the program. Answers the exit code.
int ShowMainForm(TRARiRezez& app);

}  // namespace quarlen
