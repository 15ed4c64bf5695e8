// The names of the controls of the windows around a session file: the save
// dialog, the batch-file dialog, the scheduled task list and its new-task
// wizard. Names shared with other families: ui/common_control_names.h.
#pragma once

namespace quarlen::session_file_controls {

// The save dialog.
inline constexpr const char* SessionSaveDlg = "SessionSaveDlg";
inline constexpr const char* lblSessionFile = "lblSessionFile";
inline constexpr const char* edtSessionFile = "edtSessionFile";
inline constexpr const char* lblDescription = "lblDescription";
inline constexpr const char* btnSaveAndMakeBatch = "btnSaveAndMakeBatch";

// The batch-file dialog (also its edtSessionFile and lblSessionFile above).
inline constexpr const char* LogonBatchFileCreateDlg = "LogonBatchFileCreateDlg";
inline constexpr const char* pnlSourceDB = "pnlSourceDB";
inline constexpr const char* lblSourceDBType = "lblSourceDBType";
inline constexpr const char* lblSourceDBOptionString = "lblSourceDBOptionString";
inline constexpr const char* pnlDestDB = "pnlDestDB";
inline constexpr const char* lblDestDBType = "lblDestDBType";
inline constexpr const char* lblDestDBOptionString = "lblDestDBOptionString";
inline constexpr const char* lblBatchFile = "lblBatchFile";
inline constexpr const char* edtBatchFile = "edtBatchFile";
inline constexpr const char* btnScheduleTask = "btnScheduleTask";

// The scheduled task list.
inline constexpr const char* TaskListForm = "TaskListForm";
inline constexpr const char* lvTasks = "lvTasks";
inline constexpr const char* btnNewTask = "btnNewTask";
inline constexpr const char* btnProperties = "btnProperties";
inline constexpr const char* btnDelete = "btnDelete";
inline constexpr const char* btnRefresh = "btnRefresh";

// The new-task wizard.
inline constexpr const char* NewTaskWizard = "NewTaskWizard";
inline constexpr const char* edtTaskName = "edtTaskName";
inline constexpr const char* edtProgram = "edtProgram";
inline constexpr const char* cbbScheduleKind = "cbbScheduleKind";
inline constexpr const char* tmeTime = "tmeTime";
inline constexpr const char* cbbWeekday = "cbbWeekday";
inline constexpr const char* spnMinute = "spnMinute";
inline constexpr const char* edtSchedule = "edtSchedule";
inline constexpr const char* lblNextRun = "lblNextRun";
inline constexpr const char* lblAccount = "lblAccount";
inline constexpr const char* btnFinish = "btnFinish";

}  // namespace quarlen::session_file_controls
