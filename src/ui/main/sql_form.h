// The SQL window (caption "Query"): an SQL editor, a toolbar, the result
// grid of a query or the message panel of a script, and a status bar. What
// runs, and how, is the SQL window runner's; the window shows it, asks the
// macro values and keeps itself responsive while a long script runs.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <memory>

#include "session/sql_mru_list.h"
#include "ui/main/query_tool_bar.h"

class QStackedWidget;
class QStatusBar;
class QTextEdit;

namespace quarlen {

class TDBObjectFactory;
class TPanDBGrid;
class TSqlEdit;
class TSqlWindowRunner;

class TSqlForm : public QWidget {
    Q_OBJECT

public:
    explicit TSqlForm(QWidget* parent = nullptr);
    ~TSqlForm() override;

    // Runs on the factory's connection from now on.
    void SetFactory(TDBObjectFactory& factory);
    void LoadFile(const QString& fileName);
    // "select * from [x]" loses its square brackets (they are no Oracle quotes).
    void SetSqlText(const QString& text);
    // The "Run" action: the selection, or the whole text when nothing is selected.
    void RunSql();

    TPanDBGrid& Grid() const { return *grid_; }
    TSqlMruList& RecentFiles() { return recent_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildGridMenu();
    void Execute(const QString& text);
    void ShowResult();
    void ShowAffected();
    void AppendInfo(const QString& text, bool error);
    void RemoveFirstInfoLine();
    void ShowProgress(qint64 total);
    void ShowCell(const QModelIndex& index);
    QString ElapsedSeconds() const;

    TDBObjectFactory* factory_ = nullptr;
    std::unique_ptr<TSqlWindowRunner> runner_;
    TSqlMruList recent_;
    TSqlEdit* editor_;
    TQueryToolBar tools_;
    QStackedWidget* panels_;
    QWidget* resultPanel_;
    QWidget* infoPanel_;
    TPanDBGrid* grid_;
    QTextEdit* info_;
    QStatusBar* status_;
    QElapsedTimer elapsed_;
    bool running_ = false;
};

}  // namespace quarlen
