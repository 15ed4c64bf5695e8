// The SQL window over the test OCI library, driven as a user would: the
// selection or the whole text runs, DEFINE values replace "&&" references,
// macros are asked for, a query fills the grid (columns capped at 200
// pixels, memo cells open the text viewer), a script shows its affected
// totals while the window keeps processing events, a failing script
// statement shows red text and reconnects, and the grid copies its
// selection in each mode.
#include "ui/main/sql_form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include "../screenshot_windows.h"
#include "../window_helpers.h"
#include "support/oracle_source_fixture.h"
#include "ui/common_control_names.h"
#include "ui/main/main_control_names.h"
#include "ui/main/pan_db_grid.h"
#include "ui/main/text_viewer.h"

namespace quarlen {
namespace {

using test::Control;
using Lines = std::vector<std::string>;

// The text of the memo in the given colour, fragment by fragment.
std::string TextIn(const QTextEdit& memo, const QColor& colour) {
    // Walks every block and each fragment in it; a fragment is a run of one format, so all text in
    // the colour is joined with no separators, and the result is "" when none has that colour.
    std::string text;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().foreground().color() == colour)
                text += it.fragment().text().toStdString();
    return text;
}

// The action of a menu or toolbar with that text; the test fails without one.
QAction* ActionWithText(const QWidget& owner, const char* text) {
    // Matches the text exactly among the actions added to that widget itself; the thrown exception
    // ends the test as a failure.
    for (QAction* action : owner.actions())
        if (action->text() == text) return action;
    throw std::runtime_error(std::string("no action ") + text);
}

// db_ is declared before form_, so it is destroyed after it; the form runs on db_.dbFactory up to
// its own destruction.
class SqlFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = std::make_unique<TSqlForm>();
        // The unique_ptr owns the form; without this a close(), as in the long-script test, would
        // make Qt delete it too.
        form_->setAttribute(Qt::WA_DeleteOnClose, false);
        form_->SetFactory(db_.dbFactory);
        // Shown so that isVisible on the grid and the memo reflects the form's layout; a child of
        // a hidden window always reads as not visible.
        form_->show();
    }

    // No selection is set here, so the whole text runs; the selection case is set up by hand
    // below.
    void Run(const QString& text) {
        form_->SetSqlText(text);
        form_->RunSql();
    }
    QPlainTextEdit& Editor() { return *Control<QPlainTextEdit>(*form_, common_controls::edtSql); }
    QTextEdit& Info() { return *Control<QTextEdit>(*form_, main_controls::memInfo); }
    std::string Status() {
        return Control<QStatusBar>(*form_, main_controls::StatusBar)
            ->currentMessage()
            .toStdString();
    }
    TPanDBGrid& Grid() { return *Control<TPanDBGrid>(*form_, main_controls::SqlGrid); }
    bool GridShown() { return Grid().isVisible(); }
    // Every row the grid holds, its values joined by "|".
    Lines GridRows() {
        Lines rows;
        TQueryRowsModel& model = Grid().Rows();
        // FetchAll runs before rowCount so the count covers every row the query returns, not just
        // those read so far. A row such as 7369, SMITH becomes "7369|SMITH".
        model.FetchAll();
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList values;
            for (int column = 0; column < model.columnCount(); ++column)
                values << model.Value(row, column);
            rows.push_back(values.join('|').toStdString());
        }
        return rows;
    }
    // Keeps the trace lines that start with "execute " and drops that 8-character prefix, so
    // "execute select 1" gives "select 1".
    Lines Executed() {
        Lines statements;
        for (const auto& line : db_.oracle.TraceLines())
            if (line.rfind("execute ", 0) == 0) statements.push_back(line.substr(8));
        return statements;
    }
    bool Ran(const std::string& statement) {
        // A statement counts only if its whole text matches one executed line exactly.
        Lines done = Executed();
        return std::find(done.begin(), done.end(), statement) != done.end();
    }

    test::OracleSourceFixture db_;
    std::unique_ptr<TSqlForm> form_;
};

TEST_F(SqlFormTest, AQueryFillsTheGridAndCountsItsRecords) {
    Run("select EMPNO, ENAME from EMP order by EMPNO");
    EXPECT_TRUE(GridShown());
    EXPECT_FALSE(Info().isVisible());
    EXPECT_EQ((Lines{"7369|SMITH", "7499|ALLEN", "7521|WARD"}), GridRows());
    // The status begins with the count followed by two spaces, then the timing.
    EXPECT_EQ(0u, Status().find("3 record(s)  ")) << Status();
    EXPECT_NE(std::string::npos, Status().find(" second(s)")) << Status();
    EXPECT_EQ("", Info().toPlainText().toStdString());
}

TEST_F(SqlFormTest, OnlyTheSelectedStatementRuns) {
    form_->SetSqlText("select DNAME from DEPT where DEPTNO = 10\nselect ENAME from EMP");
    QTextCursor cursor = Editor().textCursor();
    // Anchored at 0 and extended to the end of the first line, the selection covers just the DEPT
    // query. The trace is cleared just before the run, so Ran sees only this run.
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    Editor().setTextCursor(cursor);
    db_.oracle.ClearTrace();
    form_->RunSql();
    EXPECT_EQ((Lines{"ACCOUNTING"}), GridRows());
    EXPECT_FALSE(Ran("select ENAME from EMP"));
}

TEST_F(SqlFormTest, DefinedValuesReplaceTheirReferencesBeforeTheTextRuns) {
    db_.oracle.ClearTrace();
    // The DEFINE line sets two names with uneven spacing around "="; &&col becomes ENAME and &&tbl
    // becomes EMP, and the executed text checked below no longer holds the DEFINE line.
    Run("DEFINE tbl = EMP col= ENAME\nselect &&col from &&tbl where EMPNO = 7369");
    EXPECT_EQ((Lines{"SMITH"}), GridRows());
    EXPECT_TRUE(Ran("select ENAME from EMP where EMPNO = 7369"))
        << ::testing::PrintToString(Executed());
}

TEST_F(SqlFormTest, AMacroIsAskedForAndACancelledPromptLeavesItEmpty) {
    struct Case {
        bool answer;
        Lines rows;
    };
    for (const Case& c : {Case{true, {"7499"}}, Case{false, {}}}) {
        std::string prompt, title;
        // A new answerer for each case, so Answered counts only this run's prompt. Setting ALLEN
        // before a reject shows that a cancelled value is dropped: '&who' becomes '' and no row
        // matches.
        test::ModalAnswer<QInputDialog> answer([&](QInputDialog& dialog) {
            title = dialog.windowTitle().toStdString();
            prompt = dialog.labelText().toStdString();
            dialog.setTextValue("ALLEN");
            if (c.answer)
                dialog.accept();
            else
                dialog.reject();
        });
        Run("select EMPNO from EMP where ENAME = '&who'");
        EXPECT_EQ(1, answer.Answered);
        EXPECT_EQ("Set Value", title);
        EXPECT_EQ("Enter value for \"who\"", prompt);
        EXPECT_EQ(c.rows, GridRows()) << c.answer;
    }
}

TEST_F(SqlFormTest, AScriptShowsItsAffectedTotal) {
    // The insert affects 1 row; the update hits DEPTNO 20 and the new 30, so 2 rows; the memo
    // starts "3 Affected".
    Run("insert into DEPT values (30, 'SALES', 'CHICAGO');\n"
        "update DEPT set LOC = 'BOSTON' where DEPTNO >= 20;");
    EXPECT_FALSE(GridShown());
    const std::string info = Info().toPlainText().toStdString();
    EXPECT_EQ(0u, info.find("3 Affected\n")) << info;
    EXPECT_NE(std::string::npos, info.find(" seconds. ")) << info;
    EXPECT_EQ("", TextIn(Info(), Qt::red));
}

// Events posted before the run are handled while the script runs, once a
// thousand rows are affected: the window stays responsive.
TEST_F(SqlFormTest, ALongScriptProcessesEventsEveryThousandRows) {
    // BIG has 2500 rows, split by the two updates as 1200 and 1300.
    db_.AddNumberedTable("BIG", 2500);
    std::string seenDuringRun;
    // Starts true so that a handler that never runs fails the check on closed.
    bool closed = true;
    // Queued before Run, this only runs if the script handles events midway. It sees the total
    // after the first statement, 1200, and not the final 2500.
    QTimer::singleShot(0, [&] {
        seenDuringRun = Info().toPlainText().toStdString();
        closed = form_->close();
    });
    Run("update BIG set NAME = 'a' where ID <= 1200;\nupdate BIG set NAME = 'b' where ID > 1200;");
    EXPECT_EQ("Executing... 1200 Affected", seenDuringRun);
    EXPECT_FALSE(closed) << "the window stays while its run goes on";
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(0u, Info().toPlainText().toStdString().find("2500 Affected"));
}

TEST_F(SqlFormTest, AFailingScriptStatementShowsRedTextStopsAndReconnects) {
    db_.oracle.ClearTrace();
    // The second statement fails because the table does not exist, so the third never runs.
    Run("insert into DEPT values (30, 'SALES', 'CHICAGO');\n"
        "insert into NOPE values (1);\n"
        "insert into DEPT values (40, 'OPS', 'BOSTON');");
    const std::string red = TextIn(Info(), Qt::red);
    EXPECT_NE(std::string::npos, red.find("ORA-00942")) << red;
    EXPECT_FALSE(Ran("insert into DEPT values (40, 'OPS', 'BOSTON')"));
    const Lines trace = db_.oracle.TraceLines();
    const auto logoff = std::find(trace.begin(), trace.end(), "logoff SCOTT");
    ASSERT_NE(trace.end(), logoff) << ::testing::PrintToString(trace);
    // The search starts at the logoff, so a logon before it does not count.
    EXPECT_NE(trace.end(), std::find_if(logoff, trace.end(), [](const std::string& line) {
                  return line.rfind("logon SCOTT", 0) == 0;
              }));
    Run("select count(*) from DEPT");
    // DEPTNO 10 and 20 plus the 30 from the first insert give 3; the 40 from the third statement
    // is not there.
    EXPECT_EQ((Lines{"3"}), GridRows());
}

TEST_F(SqlFormTest, AFailingQueryShowsItsMessageInRed) {
    Run("select * from NOPE");
    EXPECT_FALSE(GridShown());
    EXPECT_NE(std::string::npos, TextIn(Info(), Qt::red).find("ORA-00942"));
    // The "Executing..." progress text must not remain next to the error.
    EXPECT_EQ(std::string::npos, Info().toPlainText().toStdString().find("Executing..."));
}

// Oracle knows no PRAGMA statement: the test library refuses it as a
// query when it is prepared. What shows here is that it went to the query
// (the script runner would have executed it); that no record count is asked
// for it is proven with the runner (tests/oracle/sql_window_runner_test.cpp).
TEST_F(SqlFormTest, APragmaGoesToTheQuery) {
    db_.oracle.ClearTrace();
    Run("pragma table_info(DEPT)");
    // No execute line means the text went to the query path, where the library refuses it when
    // preparing.
    EXPECT_TRUE(Executed().empty()) << ::testing::PrintToString(db_.oracle.TraceLines());
    EXPECT_NE(std::string::npos, TextIn(Info(), Qt::red).find("(while opening query)"))
        << Info().toPlainText().toStdString();
}

TEST_F(SqlFormTest, WideColumnsAreCappedAt200) {
    // hex of 150 zero bytes is 300 digits, so TXT holds 300 'x' characters and the '|' in the row
    // sits at index 300. Its column is capped at 200 pixels, while the 2-character column gets a
    // width between 0 and 200.
    db_.oracle.RunSql("SCOTT",
                      "CREATE TABLE WIDE (TXT VARCHAR2(400), SHORT VARCHAR2(3));"
                      "INSERT INTO WIDE VALUES (replace(hex(zeroblob(150)), '0', 'x'), 'ab');");
    Run("select TXT, SHORT from WIDE");
    ASSERT_EQ(1u, GridRows().size());
    EXPECT_EQ(300, GridRows().front().find('|'));
    EXPECT_EQ(200, Grid().columnWidth(0));
    EXPECT_LT(Grid().columnWidth(1), 200);
    EXPECT_GT(Grid().columnWidth(1), 0);
}

TEST_F(SqlFormTest, AClickOnAMemoOrByteCellShowsItsTextInTheViewer) {
    db_.oracle.RunSql("SCOTT",
                      "CREATE TABLE NOTES (ID NUMBER(3), BODY CLOB, BIN RAW(4), PIC BLOB);"
                      "INSERT INTO NOTES VALUES (1, 'first line' || char(10) || 'second line',"
                      " X'0A1BFF', X'00C0FFEE');");
    Run("select ID, BODY, BIN, PIC from NOTES");
    struct Case {
        int column;
        std::optional<std::string> shown;
    };
    // The number column opens no viewer. The CLOB shows its text with the line break, and the RAW
    // and BLOB columns show their bytes as upper-case hex digits, as written in the insert.
    const Case cases[] = {
        {0, std::nullopt},
        {1, "first line\nsecond line"},
        {2, "0A1BFF"},
        {3, "00C0FFEE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        std::string shown, title;
        // One answerer per click, so Answered counts only the viewer that this click opened.
        test::ModalAnswer<TTextViewerForm> viewer([&](TTextViewerForm& window) {
            shown = window.Text().toStdString();
            title = window.windowTitle().toStdString();
            window.accept();
        });
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                          Grid().visualRect(Grid().Rows().index(0, c.column)).center());
        EXPECT_EQ(c.shown ? 1 : 0, viewer.Answered);
        if (!c.shown) continue;
        EXPECT_EQ(*c.shown, shown);
        EXPECT_EQ("Text", title);
    }
}

TEST_F(SqlFormTest, TheGridPopupSetsTheFontAndCopies) {
    Run("select DNAME from DEPT order by DEPTNO");
    auto& popup = *Control<QMenu>(*form_, main_controls::GridPopup);
    auto action = [&popup](const char* text) { return ActionWithText(popup, text); };
    EXPECT_EQ("Copy From Grid", action("Copy")->toolTip().toStdString());
    EXPECT_EQ("Paste To Grid", action("Paste")->toolTip().toStdString());
    QFont chosen = Grid().font();
    // Five points larger, so the check after the dialog can tell the new font from the old one.
    chosen.setPointSize(chosen.pointSize() + 5);
    {
        test::ModalAnswer<QFontDialog> dialog([&](QFontDialog& window) {
            window.setCurrentFont(chosen);
            window.accept();
        });
        action("Font")->trigger();
        EXPECT_EQ(1, dialog.Answered);
    }
    EXPECT_EQ(chosen.pointSize(), Grid().font().pointSize());
    Grid().SelectColumn(0);
    action("Copy")->trigger();
    // A column copy gives the title and then each value, each line ending in "\r\n".
    EXPECT_EQ("DNAME\r\nACCOUNTING\r\nRESEARCH\r\n",
              QApplication::clipboard()->text().toStdString());
}

// Clicking where a user clicks selects a mode; Copy puts its text on the clipboard.
TEST_F(SqlFormTest, TheGridCopiesItsSelectionInEachMode) {
    Run("select DEPTNO, DNAME, LOC from DEPT order by DEPTNO");
    ASSERT_EQ(2u, GridRows().size());
    TPanDBGrid& grid = Grid();
    auto headerPoint = [](QHeaderView& header, int section) {
        // Middle of the section along the header and middle of the header across it; a section at
        // 100 that is 80 wide gives 140.
        const int at = header.sectionViewportPosition(section) + header.sectionSize(section) / 2;
        return header.orientation() == Qt::Horizontal ? QPoint(at, header.height() / 2)
                                                      : QPoint(header.width() / 2, at);
    };
    struct Case {
        const char* name;
        std::function<void()> click;
        TGridSelectMode mode;
        std::string copied;
    };
    // Column and All end each line with "\r\n". A Row copy joins its values with tabs and no line
    // end, and a Cell copy is the bare value.
    const std::vector<Case> cases = {
        {"title of DNAME",
         [&] {
             QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                               headerPoint(*grid.horizontalHeader(), 1));
         },
         TGridSelectMode::Column, "DNAME\r\nACCOUNTING\r\nRESEARCH\r\n"},
        {"indicator of record 2",
         [&] {
             QTest::mouseClick(grid.verticalHeader()->viewport(), Qt::LeftButton, {},
                               headerPoint(*grid.verticalHeader(), 1));
         },
         TGridSelectMode::Row, "20\tRESEARCH\tDALLAS"},
        {"cell LOC of record 1",
         [&] {
             QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                               grid.visualRect(grid.Rows().index(0, 2)).center());
         },
         TGridSelectMode::Cell, "NEW YORK"},
        {"top-left corner",
         [&] { QTest::mouseClick(grid.findChild<QAbstractButton*>(), Qt::LeftButton); },
         TGridSelectMode::All,
         "DEPTNO\tDNAME\tLOC\r\n10\tACCOUNTING\tNEW YORK\r\n20\tRESEARCH\tDALLAS\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case so text left by an earlier case cannot pass the check.
        QApplication::clipboard()->setText("before");
        c.click();
        EXPECT_EQ(c.mode, grid.SelectMode());
        const int current = grid.CurrentRecord();
        grid.CopySelection();
        EXPECT_EQ(c.copied, QApplication::clipboard()->text().toStdString());
        // Copying must leave the current record where the click put it.
        EXPECT_EQ(current, grid.CurrentRecord());
    }
}

TEST_F(SqlFormTest, PasteSetsTheSelectedFieldOfTheCurrentRecord) {
    Run("select DEPTNO, DNAME from DEPT order by DEPTNO");
    // The click on row 1, column 1 makes record 1 current and DNAME the selected field, so the
    // paste replaces RESEARCH.
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                      Grid().visualRect(Grid().Rows().index(1, 1)).center());
    QApplication::clipboard()->setText("PASTED");
    Grid().PasteToCurrent();
    EXPECT_EQ((Lines{"10|ACCOUNTING", "20|PASTED"}), GridRows());
}

TEST_F(SqlFormTest, TheNavigatorMovesTheCurrentRecord) {
    Run("select ID from NUMS order by ID");
    auto& navigator = *Control<QToolBar>(*form_, main_controls::DBNavigator);
    struct Step {
        const char* button;
        int record;
    };
    // Last reaching 24 means NUMS gives 25 rows, counted from 0. Next on the last record stays at
    // 24, and Prior on the first stays at 0.
    const Step steps[] = {{"Next", 1},  {"Next", 2},  {"Prior", 1}, {"Last", 24},
                          {"Next", 24}, {"First", 0}, {"Prior", 0}};
    for (const Step& step : steps) {
        ActionWithText(navigator, step.button)->trigger();
        EXPECT_EQ(step.record, Grid().CurrentRecord()) << step.button;
    }
    EXPECT_EQ(TGridSelectMode::Row, Grid().SelectMode());
}

TEST_F(SqlFormTest, TheIndicatorColumnWidensForLongRecordNumbers) {
    db_.AddNumberedTable("MANY", 1200);
    Run("select ID from MANY");
    Grid().Rows().FetchAll();
    // Four digits for "1200" at 4 pixels per point plus 11; at 9 points this is 47. The header
    // must also be at least the grid's minimum width.
    const int wanted = 4 * Grid().font().pointSize() + 11;
    EXPECT_GE(Grid().verticalHeader()->width(), std::max(wanted, TPanDBGrid::kMinIndicatorWidth));
    // Row labels count from 1, so row index 1199 reads "1200".
    EXPECT_EQ(
        "1200",
        Grid().Rows().headerData(1199, Qt::Vertical, Qt::DisplayRole).toString().toStdString());
}

TEST_F(SqlFormTest, SquareBracketsOfASelectAllAreRemoved) {
    // SetSqlText rewrites the text by itself; nothing has to run.
    form_->SetSqlText("select * from [EMP]");
    EXPECT_EQ("select * from EMP", Editor().toPlainText().toStdString());
}

// The window after running the text on the SCOTT schema.
std::shared_ptr<QWidget> SqlFormAfterRun(const QString& text) {
    // The form runs on db->dbFactory, so the fixture is passed to WindowOwning with the form
    // instead of being destroyed when this function returns.
    auto db = std::make_shared<test::OracleSourceFixture>();
    auto* form = new TSqlForm;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->SetFactory(db->dbFactory);
    form->SetSqlText(text);
    form->RunSql();
    return test::WindowOwning(db, form);
}

QUARLEN_SCREENSHOT_WINDOW("sql_form", [] {
    return SqlFormAfterRun("select EMPNO, ENAME, JOB, SAL, HIREDATE from EMP order by EMPNO");
});

// The second statement fails, so the window is captured with its red error text.
QUARLEN_SCREENSHOT_WINDOW("sql_form_script_error", [] {
    return SqlFormAfterRun(
        "update EMP set SAL = SAL * 1.1 where JOB = 'CLERK';\ninsert into NOPE values (1);");
});

// The viewer alone, with text set directly and no database.
QUARLEN_SCREENSHOT_WINDOW("text_viewer", [] {
    auto* viewer = new TTextViewerForm;
    viewer->SetText("first line of a CLOB value\nsecond line\n\nand a last one");
    return std::shared_ptr<QWidget>(viewer);
});

}  // namespace
}  // namespace quarlen
