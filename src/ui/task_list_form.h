// The scheduled tasks of the user, kept in the user's crontab: the task list
// window ("Task Scheduler") that lists, creates, runs, edits and deletes them,
// and the new-task wizard that asks for the program, the schedule and a name.
// Only the lines the program wrote are tasks here; the others stay untouched.
#pragma once

#include <QDialog>
#include <string>

#include "platform/crontab.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;

namespace quarlen {

class TFileNameEdit;

// One page: the task's name, its program, the schedule (daily, weekly, hourly
// or typed as five crontab fields) and the account it runs under.
class TNewTaskWizard : public QDialog {
public:
    explicit TNewTaskWizard(const TCronTask& task, QWidget* parent = nullptr);
    // The task as the controls give it.
    TCronTask Task() const;

private:
    void Build();
    void ShowSchedule(const std::string& schedule);
    void ScheduleKindChanged();
    void UpdateNextRun();
    void Finish();

    QLineEdit* edtTaskName_;
    TFileNameEdit* edtProgram_;
    QComboBox* cbbScheduleKind_;
    QTimeEdit* tmeTime_;
    QComboBox* cbbWeekday_;
    QSpinBox* spnMinute_;
    QLineEdit* edtSchedule_;
    QLabel* lblNextRun_;
};

class TTaskListForm : public QDialog {
public:
    explicit TTaskListForm(QWidget* parent = nullptr);

    // Reads the crontab again (also each time the window is shown); a failure
    // of crontab is shown.
    void Refresh();
    // The wizard with its program filled; when confirmed the task is written
    // and the list refreshed. True when a task was created.
    bool NewTask(const std::string& program);
    const std::vector<TCronTask>& Tasks() const { return tasks_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    std::vector<int> SelectedRows() const;
    void NewTaskClicked();
    void RunClicked();
    void PropertiesClicked();
    void DeleteClicked();
    // Reads the table, lets the change act on it and writes it back; false
    // (with the error shown) when crontab refuses.
    bool ChangeTable(const std::function<void(TCrontab&)>& change);

    QTreeWidget* lvTasks_;
    std::vector<TCronTask> tasks_;
};

// "Task Scheduler", modal.
void ShowScheduledTasks(QWidget* parent);

}  // namespace quarlen
