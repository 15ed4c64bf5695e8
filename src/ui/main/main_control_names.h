// The names of the main window's controls and actions and of the windows it
// opens (query windows, viewers, dialogs), as the tests and the help pages
// know them. Names shared with other families: ui/common_control_names.h.
#pragma once

namespace quarlen::main_controls {

// The main window.
inline constexpr const char* MainForm = "MainForm";
// These strings become objectName values through setObjectName, and lookups such as findChild find
// widgets and actions by them. Renaming one breaks every lookup that still spells the old name.
inline constexpr const char* Splitter = "Splitter";
inline constexpr const char* ToolBar = "ToolBar";
inline constexpr const char* OpenDialog = "OpenDialog";
// pcObjects names the left tab widget. tsSourceDB is its first page, which holds the schema row
// and the source tree; tvTarget is the second page itself.
inline constexpr const char* pcObjects = "pcObjects";
inline constexpr const char* tsSourceDB = "tsSourceDB";
inline constexpr const char* lblSchema = "lblSchema";
inline constexpr const char* cbbSchema = "cbbSchema";
inline constexpr const char* tvSource = "tvSource";
inline constexpr const char* tvTarget = "tvTarget";
// The two popup names go to the wizard popups that the main form hands to the source and target
// tree views.
inline constexpr const char* pmSource = "pmSource";
inline constexpr const char* pmTarget = "pmTarget";
// tcPages is the tab bar placed above mdiArea; the pager is built over the two together.
inline constexpr const char* tcPages = "tcPages";
inline constexpr const char* mdiArea = "mdiArea";
inline constexpr const char* mnuFile = "mnuFile";
// mnuOpenSession is the File menu's session submenu and mnuOpenSessionFile its twin on the tool
// bar's drop-down. Both are rebuilt from the same session kinds each time they open.
inline constexpr const char* mnuOpenSession = "mnuOpenSession";
inline constexpr const char* mnuDatabase = "mnuDatabase";
inline constexpr const char* mnuTools = "mnuTools";
inline constexpr const char* mnuWindow = "mnuWindow";
inline constexpr const char* mnuHelp = "mnuHelp";
inline constexpr const char* mnuOpenSessionFile = "mnuOpenSessionFile";
// The three btn names are the tool bar's drop-down buttons, which are enabled only while logged
// on.
inline constexpr const char* btnImport = "btnImport";
inline constexpr const char* btnSqlQuery = "btnSqlQuery";
inline constexpr const char* btnOpenSession = "btnOpenSession";

// The main window's actions. A wizard action has a twin on the source tree's
// popup menu that starts the wizard on the selected table.
inline constexpr const char* actTableToCollection = "actTableToCollection";
// Each wizard action here pairs with one OnTable action and one Session action further down. The
// main form's wizard table and session kinds refer to all three by these names, so each conversion
// kind has an entry in each group.
inline constexpr const char* actQueryToCollection = "actQueryToCollection";
inline constexpr const char* actTablesToCollections = "actTablesToCollections";
inline constexpr const char* actTablesToCollection = "actTablesToCollection";
inline constexpr const char* actTableToCollectionOnTable = "actTableToCollectionOnTable";
inline constexpr const char* actQueryToCollectionOnTable = "actQueryToCollectionOnTable";
inline constexpr const char* actTablesToCollectionsOnTable = "actTablesToCollectionsOnTable";
inline constexpr const char* actTablesToCollectionOnTable = "actTablesToCollectionOnTable";
// The Session actions ask for a session file of their kind and then start that kind's wizard on
// the chosen file.
inline constexpr const char* actTableToCollectionSession = "actTableToCollectionSession";
inline constexpr const char* actQueryToCollectionSession = "actQueryToCollectionSession";
inline constexpr const char* actTablesToCollectionsSession = "actTablesToCollectionsSession";
inline constexpr const char* actTablesToCollectionSession = "actTablesToCollectionSession";
// The main form looks up its actions by these names and throws logic_error when no action carries
// one. A name must therefore be given to an action before any menu asks for it.
inline constexpr const char* actExit = "actExit";
inline constexpr const char* actLogon = "actLogon";
inline constexpr const char* actLogoff = "actLogoff";
inline constexpr const char* actDatabaseInformation = "actDatabaseInformation";
inline constexpr const char* actHelpContent = "actHelpContent";
inline constexpr const char* actOpenExceptionFile = "actOpenExceptionFile";
inline constexpr const char* actAbout = "actAbout";
inline constexpr const char* actOpenSql = "actOpenSql";
inline constexpr const char* actQuerySource = "actQuerySource";
inline constexpr const char* actQueryTarget = "actQueryTarget";
inline constexpr const char* actCreateBatchFile = "actCreateBatchFile";
inline constexpr const char* actScheduledTasks = "actScheduledTasks";
inline constexpr const char* actShowLog = "actShowLog";
inline constexpr const char* actSelectTask = "actSelectTask";
// These two are triggered by name from the source and target tree views' view-data callbacks.
inline constexpr const char* actViewTableData = "actViewTableData";
inline constexpr const char* actViewCollectionData = "actViewCollectionData";

// The start dialog: a wizard link, a saved-session button and its recent
// files menu per session kind.
inline constexpr const char* StartTaskDlg = "StartTaskDlg";
inline constexpr const char* grpWizard = "grpWizard";
inline constexpr const char* grpOpenSession = "grpOpenSession";
inline constexpr const char* chkNotShowLaunch = "chkNotShowLaunch";
// The link, session button and recent menu names each come in the same four kinds as the wizard
// actions: table, query, tables and similar tables.
inline constexpr const char* lnkWizardTable = "lnkWizardTable";
inline constexpr const char* lnkWizardQuery = "lnkWizardQuery";
inline constexpr const char* lnkWizardTables = "lnkWizardTables";
inline constexpr const char* lnkWizardSimilarTables = "lnkWizardSimilarTables";
inline constexpr const char* btnSessionTable = "btnSessionTable";
inline constexpr const char* btnSessionQuery = "btnSessionQuery";
inline constexpr const char* btnSessionTables = "btnSessionTables";
inline constexpr const char* btnSessionSimilarTables = "btnSessionSimilarTables";
inline constexpr const char* mnuRecentTable = "mnuRecentTable";
inline constexpr const char* mnuRecentQuery = "mnuRecentQuery";
inline constexpr const char* mnuRecentTables = "mnuRecentTables";
inline constexpr const char* mnuRecentSimilarTables = "mnuRecentSimilarTables";

// The child windows under the tab bar and the tab's rename dialog.
inline constexpr const char* TabPopupMenu = "TabPopupMenu";
// The rename dialog's label and edit box follow.
inline constexpr const char* TabRenameDlg = "TabRenameDlg";
inline constexpr const char* lblCurrentName = "lblCurrentName";
inline constexpr const char* edtNewName = "edtNewName";

// The query windows: the tool bar every query window shares, the SQL window
// and the MongoDB query window.
inline constexpr const char* OpenSqlFile = "OpenSqlFile";
inline constexpr const char* SaveSql = "SaveSql";
inline constexpr const char* Clear = "Clear";
inline constexpr const char* Run = "Run";
inline constexpr const char* WordWrap = "WordWrap";
inline constexpr const char* StatusBar = "StatusBar";
inline constexpr const char* SqlForm = "SqlForm";
inline constexpr const char* SqlGrid = "SqlGrid";
inline constexpr const char* GridPopup = "GridPopup";
inline constexpr const char* pnlResult = "pnlResult";
inline constexpr const char* pnlInfo = "pnlInfo";
inline constexpr const char* MongoQueryForm = "MongoQueryForm";
inline constexpr const char* MongoQueryDialog = "MongoQueryDialog";
inline constexpr const char* edtQuery = "edtQuery";
inline constexpr const char* memJson = "memJson";

// The viewers and dialogs.
inline constexpr const char* DBNavigator = "DBNavigator";
inline constexpr const char* ViewDataForm = "ViewDataForm";
inline constexpr const char* DBGrid = "DBGrid";
inline constexpr const char* lblCount = "lblCount";
inline constexpr const char* TableStructDlg = "TableStructDlg";
inline constexpr const char* grdIndexes = "grdIndexes";
// The information dialog uses actClose, actCopy and memInfo for its tool bar actions and its memo.
inline constexpr const char* RARiRezezInfoDlg = "RARiRezezInfoDlg";
inline constexpr const char* actClose = "actClose";
inline constexpr const char* actCopy = "actCopy";
inline constexpr const char* memInfo = "memInfo";
// LogViewerForm names the log dialog itself, and memLog the memo inside it.
inline constexpr const char* LogViewerForm = "LogViewerForm";
inline constexpr const char* TextViewerForm = "TextViewerForm";
inline constexpr const char* memLog = "memLog";

}  // namespace quarlen::main_controls
