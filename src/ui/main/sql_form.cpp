/*
 * Puts together the SQL window: an editor with the shared query toolbar, a stacked area holding
 * either the result grid with its navigator or a read-only message panel, and a status bar.
 * SetFactory must come before a run, since it creates the TSqlWindowRunner and hooks its events
 * for macro values, messages and progress. RunSql passes the selected or whole text to the runner
 * through Execute, then shows the open query in the grid or the affected count in the messages.
 * The running_ flag blocks a second run and a close while a run is under way. The grid drops the
 * query whenever the query may be reused or closed.
 */
#include "ui/main/sql_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "oracle/db_dictionary.h"
#include "oracle/db_object_factory.h"
#include "oracle/sql_window_runner.h"
#include "ui/common_control_names.h"
#include "ui/main/main_control_names.h"
#include "ui/main/pan_db_grid.h"
#include "ui/main/text_viewer.h"
#include "ui/sql_edit.h"

namespace quarlen {

namespace {

// Width cap, in pixels, applied after columns are sized to their contents.
constexpr int kMaxColumnWidth = 200;

// Keeps the wait cursor up while the object lives.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Restoring in the destructor undoes the override even when the work in between throws.
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QToolBar* BuildNavigator(TPanDBGrid& grid) {
    auto* bar = new QToolBar;
    bar->setObjectName(main_controls::DBNavigator);
    // Every move is clamped to the rows read so far: Prior on record 0 stays on 0, and Next on the
    // last row read stays there.
    auto go = [&grid](int row) {
        if (grid.Rows().rowCount() == 0) return;
        grid.SelectRecord(std::clamp(row, 0, grid.Rows().rowCount() - 1));
    };
    bar->addAction("First", &grid, [go] { go(0); });
    bar->addAction("Prior", &grid, [&grid, go] { go(grid.CurrentRecord() - 1); });
    bar->addAction("Next", &grid, [&grid, go] { go(grid.CurrentRecord() + 1); });
    // Last reads every remaining row before selecting.
    bar->addAction("Last", &grid, [&grid] { grid.SelectLastRecord(); });
    return bar;
}

// Stacks an optional top widget above the body, with no margins or spacing.
QWidget* Panel(const char* name, QWidget* top, QWidget* body) {
    auto* panel = new QWidget;
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (top) layout->addWidget(top);
    layout->addWidget(body);
    return panel;
}

}  // namespace

TSqlForm::TSqlForm(QWidget* parent)
    : QWidget(parent), editor_(new TSqlEdit), grid_(new TPanDBGrid), info_(new QTextEdit) {
    setObjectName(main_controls::SqlForm);
    setWindowTitle("Query");
    setAttribute(Qt::WA_DeleteOnClose);
    editor_->setObjectName(common_controls::edtSql);
    grid_->setObjectName(main_controls::SqlGrid);
    info_->setObjectName(main_controls::memInfo);
    info_->setReadOnly(true);
    // recent_ is declared before tools_ and is held by reference by the Open and Save handlers.
    tools_ = BuildQueryToolBar(*this, *editor_, {"sql", "Sql file (*.sql)", "Sql File"}, recent_);
    connect(tools_.Run, &QAction::triggered, this, &TSqlForm::RunSql);

    resultPanel_ = Panel(main_controls::pnlResult, BuildNavigator(*grid_), grid_);
    infoPanel_ = Panel(main_controls::pnlInfo, nullptr, info_);
    panels_ = new QStackedWidget;
    panels_->addWidget(resultPanel_);
    panels_->addWidget(infoPanel_);
    // The message panel shows until a query gives a result.
    panels_->setCurrentWidget(infoPanel_);
    status_ = LayOutQueryWindow(*this, tools_, *editor_, *panels_);
    BuildGridMenu();
    // A click on a cell also opens long field values in a text viewer.
    connect(grid_, &QTableView::clicked, this, &TSqlForm::ShowCell);
    resize(760, 520);
}

// The grid lets go of the query before the runner holding it is destroyed with the members.
TSqlForm::~TSqlForm() { grid_->Rows().SetQuery(nullptr); }

void TSqlForm::BuildGridMenu() {
    // Parented to the grid, the menu goes away with it.
    auto* menu = new QMenu(grid_);
    menu->setObjectName(main_controls::GridPopup);
    QAction* font = menu->addAction("Font");
    QAction* copy = menu->addAction("Copy");
    copy->setToolTip("Copy From Grid");
    QAction* paste = menu->addAction("Paste");
    paste->setToolTip("Paste To Grid");
    connect(font, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, grid_->font(), this);
        if (ok) grid_->setFont(chosen);
    });
    connect(copy, &QAction::triggered, this, [this] {
        // Copying a column or everything reads all remaining rows first, which can take a while.
        TWaitCursor wait;
        grid_->CopySelection();
    });
    connect(paste, &QAction::triggered, grid_, &TPanDBGrid::PasteToCurrent);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(grid_->viewport()->mapToGlobal(at)); });
}

void TSqlForm::SetFactory(TDBObjectFactory& factory) {
    // The grid drops the old runner's query before that runner is replaced.
    grid_->Rows().SetQuery(nullptr);
    factory_ = &factory;
    runner_ = std::make_unique<TSqlWindowRunner>(factory.GetConnection());
    // Cancel gives nullopt; an empty text that is confirmed counts as an empty value.
    runner_->Events.AskValue = [this](const std::string& name) -> std::optional<std::string> {
        bool ok = false;
        const QString value = QInputDialog::getText(
            this, "Set Value", "Enter value for \"" + QString::fromStdString(name) + "\"",
            QLineEdit::Normal, {}, &ok);
        if (!ok) return std::nullopt;
        return value.toStdString();
    };
    runner_->Events.AppendInfo = [this](const std::string& text, bool error) {
        AppendInfo(QString::fromStdString(text), error);
    };
    runner_->Events.Progress = [this](int64_t total) { ShowProgress(total); };
}

void TSqlForm::LoadFile(const QString& fileName) {
    if (LoadQueryFile(*editor_, fileName)) recent_.Add(fileName.toStdString());
}

void TSqlForm::SetSqlText(const QString& text) {
    QString sql = text;
    const bool access = factory_ && factory_->GetDBType() == "Access";
    // Not for Access: "select * from [emp]" becomes "select * from emp"; every bracket in the text
    // is removed, not only the first pair.
    if (!access && sql.startsWith("select * from [", Qt::CaseInsensitive))
        sql.remove('[').remove(']');
    editor_->setPlainText(sql);
}

void TSqlForm::RunSql() {
    // ShowProgress processes events during a run, so a second Run can arrive; the flag turns it
    // away.
    if (running_ || !runner_) return;
    running_ = true;
    tools_.Run->setEnabled(false);
    status_->clearMessage();
    info_->clear();
    AppendInfo("Executing...", false);
    elapsed_.start();
    // selectedText marks line breaks with U+2029, which would reach the database inside the
    // statement; they become newlines.
    const QString selected = editor_->textCursor().selectedText().replace(QChar(0x2029), '\n');
    const QString text = selected.isEmpty() ? editor_->toPlainText() : selected;
    // Whether records are counted is decided for this text before it runs; factory_ is set
    // whenever runner_ is.
    runner_->SetRecordCounting(factory_->GetDictionary().CanQueryRecCount(text.toStdString()));
    Execute(text);
    // Removes the "Executing..." line, or the progress line that replaced it, leaving only what
    // the run appended.
    RemoveFirstInfoLine();
    // An open query with columns is a result set; anything else is reported as affected rows.
    if (runner_->Query().Active() && runner_->Query().FieldCount() > 0)
        ShowResult();
    else
        ShowAffected();
    tools_.Run->setEnabled(true);
    running_ = false;
}

void TSqlForm::Execute(const QString& text) {
    // The grid lets go before the runner reuses its query.
    grid_->Rows().SetQuery(nullptr);
    editor_->viewport()->setCursor(Qt::WaitCursor);
    info_->setTextColor(Qt::black);
    panels_->setCurrentWidget(infoPanel_);
    // An error is shown in red, and the run still goes on to show a result or the affected count.
    try {
        runner_->Execute(text.toStdString());
    } catch (const std::exception& e) {
        AppendInfo(QString::fromStdString(e.what()), true);
    }
    editor_->viewport()->setCursor(Qt::IBeamCursor);
}

void TSqlForm::ShowResult() {
    TDBQuery& query = runner_->Query();
    grid_->Rows().SetQuery(&query);
    grid_->resizeColumnsToContents();
    // Columns are sized to their contents, then capped: a 450-pixel column becomes 200.
    grid_->CapColumnWidths(kMaxColumnWidth);
    panels_->setCurrentWidget(resultPanel_);
    QString text = ElapsedSeconds() + " second(s)";
    if (runner_->RecordCounting())
        text = QString::number(query.RecordCount()) + " record(s)  " + text;
    status_->showMessage(text);
}

void TSqlForm::ShowAffected() {
    panels_->setCurrentWidget(infoPanel_);
    AppendInfo(QString::number(runner_->AffectedTotal()) + " Affected", false);
    AppendInfo(ElapsedSeconds() + " seconds. ", false);
}

void TSqlForm::AppendInfo(const QString& text, bool error) {
    QTextCursor cursor(info_->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(error ? Qt::red : Qt::black);
    // A line break goes before every entry but the first, in that entry's colour.
    if (!info_->document()->isEmpty()) cursor.insertText("\n", format);
    cursor.insertText(text, format);
}

void TSqlForm::RemoveFirstInfoLine() {
    QTextCursor cursor(info_->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    // With a single block NextBlock cannot move, so the selection runs to the end of that block
    // instead.
    if (!cursor.hasSelection() || cursor.selectedText().isEmpty()) {
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

void TSqlForm::ShowProgress(qint64 total) {
    info_->clear();
    AppendInfo("Executing... " + QString::number(total) + " Affected", false);
    // Lets the window repaint during a long script; other events get through too, which running_
    // guards against.
    QApplication::processEvents();
}

void TSqlForm::ShowCell(const QModelIndex& index) {
    if (!index.isValid()) return;
    const TDBFieldType type = grid_->Rows().Field(index.column()).DataType;
    // Only memo, blob and byte fields open the viewer; other types do nothing.
    if (type != TDBFieldType::Memo && type != TDBFieldType::Blob && type != TDBFieldType::Bytes)
        return;
    TTextViewerForm::ShowText(grid_->Rows().Value(index.row(), index.column()), this);
}

QString TSqlForm::ElapsedSeconds() const {
    // Milliseconds to seconds with three decimals: 1532 ms gives "1.532".
    return QString::number(static_cast<double>(elapsed_.elapsed()) / 1000.0, 'f', 3);
}

// A run processes events, so a close can arrive in the middle of it; the
// window stays until the run is over rather than going away under it.
void TSqlForm::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        return;
    }
    grid_->Rows().SetQuery(nullptr);
    // The grid is detached before the query is closed, so it reads nothing from a closed query.
    if (runner_) runner_->Query().Close();
    QWidget::closeEvent(event);
}

}  // namespace quarlen
