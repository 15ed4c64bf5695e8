/*
 * Lists the user's crontab entries in a dialog and adds, edits, runs and deletes them, using a
 * wizard for editing. Every change reads the crontab again, applies the edit to that fresh copy,
 * writes it back, and then refreshes the list, so after each refresh row i of the list is
 * tasks_[i]. The wizard offers daily, weekly and hourly presets that build the five-field schedule
 * text, plus a custom mode in which the text is typed. A stored schedule is shown as the preset
 * that produces it, when one does. The next run time is computed from the schedule text, and Never
 * is shown when no time is found.
 */
#include "ui/task_list_form.h"

#include <pwd.h>
#include <unistd.h>

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <filesystem>

#include "platform/child_process.h"
#include "ui/common_control_names.h"
#include "ui/dialog_buttons.h"
#include "ui/file_name_edit.h"
#include "ui/session_file_control_names.h"
#include "ui/ui_messages.h"

namespace quarlen {

namespace {

// The order must match the enum below, because the combo box index is used as the kind.
const char* kScheduleKinds[] = {"Daily", "Weekly", "Hourly", "Custom"};
// Index 0 is Sunday, the same numbering as the day-of-week field of a crontab line. The combo box
// index is passed on as the day.
const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                           "Thursday", "Friday", "Saturday"};
enum { kDaily, kWeekly, kHourly, kCustom };

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string UserName() {
    // Falls back to the numeric user id when the account has no password-file entry.
    if (const passwd* user = ::getpwuid(::getuid())) return user->pw_name;
    return std::to_string(::getuid());
}

QString NextRunText(const std::string& schedule) {
    auto next = NextRunTime(schedule, std::time(nullptr));
    // When NextRunTime gives no time, the text is Never. Any other time is shown in local time to
    // the minute.
    if (!next) return "Never";
    return QDateTime::fromSecsSinceEpoch(*next).toString("yyyy-MM-dd HH:mm");
}

QString StatusOf(const TCronTask& task) {
    QFileInfo program(Q(task.Program));
    // A missing program is reported before the executable bit is checked.
    if (!program.exists()) return "Program not found";
    return program.isExecutable() ? "Ready" : "Not executable";
}

struct TPreset {
    int Kind = kCustom;
    // These defaults also fill the unused controls: a custom schedule shows a start time of 02:00,
    // Sunday, and minute 0.
    int Hour = 2, Minute = 0, Weekday = 0;
};

// The preset that makes the schedule: "m h * * *", "m h * * d" or "m * * * *".
TPreset PresetOf(const std::string& schedule) {
    QStringList fields = Q(schedule).split(' ', Qt::SkipEmptyParts);
    auto number = [](const QString& text, int high, int& value) {
        bool ok = false;
        value = text.toInt(&ok);
        // Only plain numbers count. For example, 05 fails because it prints back as 5, so the
        // schedule 05 2 * * * is treated as custom.
        return ok && value >= 0 && value <= high && QString::number(value) == text;
    };
    TPreset preset;
    // Any mismatch returns the defaults with kind Custom, which drops values already parsed into
    // the preset.
    if (fields.size() != 5 || fields[2] != "*" || fields[3] != "*" ||
        !number(fields[0], 59, preset.Minute))
        return {};
    // For example, 15 * * * * is Hourly at minute 15, while 15 * * * 1 has no preset and becomes
    // custom.
    if (fields[1] == "*" && fields[4] == "*") preset.Kind = kHourly;
    if (fields[1] == "*") return fields[4] == "*" ? preset : TPreset{};
    if (!number(fields[1], 23, preset.Hour)) return {};
    // For example, 30 2 * * * is Daily at 02:30 and 30 2 * * 1 is Weekly on Monday. 30 2 * * 1-5
    // fails the number check and stays custom.
    if (fields[4] == "*")
        preset.Kind = kDaily;
    else if (number(fields[4], 6, preset.Weekday))
        preset.Kind = kWeekly;
    return preset.Kind == kCustom ? TPreset{} : preset;
}

}  // namespace

// The wizard.

TNewTaskWizard::TNewTaskWizard(const TCronTask& task, QWidget* parent) : QDialog(parent) {
    setObjectName(session_file_controls::NewTaskWizard);
    setWindowTitle("Scheduled task wizard");
    Build();
    edtTaskName_->setText(Q(task.Name));
    edtProgram_->setText(Q(task.Program));
    // A task with no schedule opens on the daily preset at 02:00.
    ShowSchedule(task.Schedule.empty() ? DailySchedule(2, 0) : task.Schedule);
}

void TNewTaskWizard::Build() {
    auto* form = new QFormLayout;
    edtTaskName_ = new QLineEdit(this);
    edtTaskName_->setObjectName(session_file_controls::edtTaskName);
    edtProgram_ = new TFileNameEdit(this);
    edtProgram_->setObjectName(session_file_controls::edtProgram);
    edtProgram_->setReadOnly(false);
    edtProgram_->SetFileDialog("Program", "Shell scripts (*.sh)|*.sh", "");
    edtProgram_->setMinimumWidth(360);
    cbbScheduleKind_ = new QComboBox(this);
    cbbScheduleKind_->setObjectName(session_file_controls::cbbScheduleKind);
    for (const char* kind : kScheduleKinds) cbbScheduleKind_->addItem(kind);
    tmeTime_ = new QTimeEdit(this);
    tmeTime_->setObjectName(session_file_controls::tmeTime);
    tmeTime_->setDisplayFormat("HH:mm");
    cbbWeekday_ = new QComboBox(this);
    cbbWeekday_->setObjectName(session_file_controls::cbbWeekday);
    for (const char* day : kWeekdays) cbbWeekday_->addItem(day);
    spnMinute_ = new QSpinBox(this);
    spnMinute_->setObjectName(session_file_controls::spnMinute);
    spnMinute_->setRange(0, 59);
    edtSchedule_ = new QLineEdit(this);
    edtSchedule_->setObjectName(session_file_controls::edtSchedule);
    edtSchedule_->setToolTip("minute hour day-of-month month day-of-week, as in crontab");
    lblNextRun_ = new QLabel(this);
    lblNextRun_->setObjectName(session_file_controls::lblNextRun);
    auto* account = new QLabel(Q(UserName()), this);
    account->setObjectName(session_file_controls::lblAccount);
    form->addRow("Task name", edtTaskName_);
    form->addRow("Program", edtProgram_);
    form->addRow("Perform this task", cbbScheduleKind_);
    form->addRow("Start time", tmeTime_);
    form->addRow("Day of week", cbbWeekday_);
    form->addRow("Minute of the hour", spnMinute_);
    form->addRow("Schedule", edtSchedule_);
    form->addRow("Next run", lblNextRun_);
    form->addRow("Run as", account);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* finish = NewDialogButton(this, session_file_controls::btnFinish, "Finish");
    finish->setDefault(true);
    QPushButton* cancel = NewDialogButton(this, common_controls::btnCancel, "Cancel");
    buttons->addWidget(finish);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(finish, &QPushButton::clicked, this, [this] { Finish(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every preset control rebuilds the schedule text when it changes, while typing in the
    // schedule box only updates the next-run label.
    connect(cbbScheduleKind_, &QComboBox::currentIndexChanged, this,
            [this] { ScheduleKindChanged(); });
    connect(tmeTime_, &QTimeEdit::timeChanged, this, [this] { ScheduleKindChanged(); });
    connect(cbbWeekday_, &QComboBox::currentIndexChanged, this, [this] { ScheduleKindChanged(); });
    connect(spnMinute_, &QSpinBox::valueChanged, this, [this] { ScheduleKindChanged(); });
    connect(edtSchedule_, &QLineEdit::textChanged, this, [this] { UpdateNextRun(); });
}

// A schedule the presets can make is shown as that preset; any other as typed.
void TNewTaskWizard::ShowSchedule(const std::string& schedule) {
    TPreset preset = PresetOf(schedule);
    // Signals are blocked so that each setter below does not rebuild the schedule text from
    // half-set controls. A single ScheduleKindChanged call follows once all are set. The schedule
    // box is not blocked, so setting its text also updates the next-run label.
    QSignalBlocker blockKind(cbbScheduleKind_), blockTime(tmeTime_), blockDay(cbbWeekday_),
        blockMinute(spnMinute_);
    cbbScheduleKind_->setCurrentIndex(preset.Kind);
    tmeTime_->setTime(QTime(preset.Hour, preset.Minute));
    cbbWeekday_->setCurrentIndex(preset.Weekday);
    spnMinute_->setValue(preset.Minute);
    edtSchedule_->setText(Q(schedule));
    ScheduleKindChanged();
}

void TNewTaskWizard::ScheduleKindChanged() {
    int kind = cbbScheduleKind_->currentIndex();
    tmeTime_->setEnabled(kind == kDaily || kind == kWeekly);
    cbbWeekday_->setEnabled(kind == kWeekly);
    spnMinute_->setEnabled(kind == kHourly);
    // In Custom mode the typed text is kept and stays editable. In the presets the text is
    // generated and read-only.
    edtSchedule_->setReadOnly(kind != kCustom);
    QTime time = tmeTime_->time();
    if (kind == kDaily) edtSchedule_->setText(Q(DailySchedule(time.hour(), time.minute())));
    if (kind == kWeekly)
        edtSchedule_->setText(
            Q(WeeklySchedule(cbbWeekday_->currentIndex(), time.hour(), time.minute())));
    if (kind == kHourly) edtSchedule_->setText(Q(HourlySchedule(spnMinute_->value())));
    UpdateNextRun();
}

void TNewTaskWizard::UpdateNextRun() {
    std::string schedule = edtSchedule_->text().toStdString();
    std::string error = ScheduleError(schedule);
    // An invalid schedule leaves the label blank instead of showing Never.
    lblNextRun_->setText(error.empty() ? NextRunText(schedule) : "");
}

TCronTask TNewTaskWizard::Task() const {
    // The schedule is simplified, which collapses runs of spaces, so 30  2 * * * is stored as 30 2
    // * * *. The name is trimmed, and the program is taken as typed.
    return {edtTaskName_->text().trimmed().toStdString(),
            edtSchedule_->text().simplified().toStdString(), edtProgram_->text().toStdString()};
}

void TNewTaskWizard::Finish() {
    // The wizard stays open while CronTaskError reports a problem.
    if (std::string error = CronTaskError(Task()); !error.empty()) {
        ShowUIMessage(error);
        return;
    }
    accept();
}

// The list.

TTaskListForm::TTaskListForm(QWidget* parent) : QDialog(parent) {
    setObjectName(session_file_controls::TaskListForm);
    setWindowTitle("Task Scheduler");
    Build();
}

void TTaskListForm::showEvent(QShowEvent* event) {
    // The list is read again on every showing, before the base class shows the dialog.
    Refresh();
    QDialog::showEvent(event);
}

void TTaskListForm::Build() {
    lvTasks_ = new QTreeWidget(this);
    lvTasks_->setObjectName(session_file_controls::lvTasks);
    lvTasks_->setRootIsDecorated(false);
    lvTasks_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvTasks_->setHeaderLabels(
        {"Name", "Schedule", "Next Run Time", "Last Run Time", "Status", "Creator"});
    lvTasks_->setMinimumSize(680, 220);
    connect(lvTasks_, &QTreeWidget::itemDoubleClicked, this, [this] { PropertiesClicked(); });

    auto* buttons = new QHBoxLayout;
    // kButtons and kActions are parallel arrays: entry i of one is wired to entry i of the other,
    // so the two must change together.
    const std::pair<const char*, const char*> kButtons[] = {
        {session_file_controls::btnNewTask, "New Task"},
        {common_controls::btnRun, "Run"},
        {session_file_controls::btnProperties, "Properties"},
        {session_file_controls::btnDelete, "Delete"},
        {session_file_controls::btnRefresh, "Refresh"},
        {common_controls::btnClose, "Close"}};
    const std::function<void()> kActions[] = {
        [this] { NewTaskClicked(); }, [this] { RunClicked(); }, [this] { PropertiesClicked(); },
        [this] { DeleteClicked(); },  [this] { Refresh(); },    [this] { accept(); }};
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        // The stretch is added only before the last button, which pushes Close to the right end.
        if (i + 1 == std::size(kButtons)) buttons->addStretch();
        QPushButton* button = NewDialogButton(this, kButtons[i].first, kButtons[i].second);
        connect(button, &QPushButton::clicked, this, kActions[i]);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvTasks_);
    layout->addLayout(buttons);
}

void TTaskListForm::Refresh() {
    // Both the list and tasks_ are cleared first, so a failed read leaves an empty list rather
    // than stale rows.
    lvTasks_->clear();
    tasks_.clear();
    try {
        tasks_ = ReadUserCrontab().Tasks();
    } catch (const std::exception& e) {
        ShowUIMessage(e.what());
    }
    const QString creator = Q(UserName());
    // One row is added per task, in the same order as tasks_, because the row numbers from
    // SelectedRows are used as indices into tasks_.
    for (const TCronTask& task : tasks_) {
        lvTasks_->addTopLevelItem(
            new QTreeWidgetItem({Q(task.Name), Q(task.Schedule), NextRunText(task.Schedule), "",
                                 StatusOf(task), creator}));
    }
    for (int column = 0; column < lvTasks_->columnCount(); ++column)
        lvTasks_->resizeColumnToContents(column);
}

std::vector<int> TTaskListForm::SelectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < lvTasks_->topLevelItemCount(); ++row)
        if (lvTasks_->topLevelItem(row)->isSelected()) rows.push_back(row);
    return rows;
}

// Reads a fresh copy, lets change edit it, and writes it back. An exception from any step is shown
// and the result is false. The list is refreshed in both cases.
bool TTaskListForm::ChangeTable(const std::function<void(TCrontab&)>& change) {
    bool written = false;
    try {
        TCrontab table = ReadUserCrontab();
        change(table);
        WriteUserCrontab(table);
        written = true;
    } catch (const std::exception& e) {
        ShowUIMessage(e.what());
    }
    Refresh();
    return written;
}

bool TTaskListForm::NewTask(const std::string& program) {
    // When CrontabInstalled is false, the message is shown and the wizard does not open.
    if (!CrontabInstalled()) {
        ShowUIMessage(kCrontabMissingText);
        return false;
    }
    // The task name defaults to the program's file name without its extension: jobs/nightly.sh
    // gives nightly, and an empty program gives an empty name.
    std::string name = std::filesystem::path(program).stem().string();
    TNewTaskWizard wizard({name, "", program}, this);
    if (wizard.exec() != QDialog::Accepted) return false;
    // The wizard's task is added to the copy that ChangeTable has just read.
    return ChangeTable([&wizard](TCrontab& table) { table.Add(wizard.Task()); });
}

void TTaskListForm::NewTaskClicked() { NewTask(""); }

void TTaskListForm::RunClicked() {
    for (int row : SelectedRows()) {
        try {
            // Each selected task is started separately. A failure is shown, and the remaining
            // tasks still start.
            StartDetached({tasks_[static_cast<size_t>(row)].Program});
        } catch (const std::exception& e) {
            ShowUIMessage(e.what());
        }
    }
}

// The task is found again by its place among the tasks of a fresh read, and
// changed only when that place still holds the task the user edited.
void TTaskListForm::PropertiesClicked() {
    std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    // Only the first selected row is edited.
    const size_t index = static_cast<size_t>(rows.front());
    const TCronTask old = tasks_[index];
    TNewTaskWizard wizard(old, this);
    if (wizard.exec() != QDialog::Accepted) return;
    ChangeTable([&](TCrontab& table) {
        std::vector<TCronTask> tasks = table.Tasks();
        // Throwing here makes ChangeTable show the message and skip writing the table.
        if (index >= tasks.size() || !(tasks[index] == old))
            throw std::runtime_error("The task was changed meanwhile; please refresh.");
        table.Replace(index, wizard.Task());
    });
}

void TTaskListForm::DeleteClicked() {
    std::vector<int> rows = SelectedRows();
    if (rows.empty() || !AskUIQuestion("Are you sure you want to delete the selected task(s)?"))
        return;
    std::vector<TCronTask> doomed;
    // The selected tasks are matched by value rather than by row, because the fresh read in
    // ChangeTable may hold them at other places.
    for (int row : rows) doomed.push_back(tasks_[static_cast<size_t>(row)]);
    ChangeTable([&doomed](TCrontab& table) {
        std::vector<TCronTask> tasks = table.Tasks();
        // The loop walks from the end, so removing index i leaves the indices still to visit
        // unchanged. Every task equal to a selected one is removed, so identical entries go
        // together.
        for (size_t i = tasks.size(); i-- > 0;)
            if (std::find(doomed.begin(), doomed.end(), tasks[i]) != doomed.end()) table.Remove(i);
    });
}

void ShowScheduledTasks(QWidget* parent) {
    TTaskListForm form(parent);
    form.exec();
}

}  // namespace quarlen
