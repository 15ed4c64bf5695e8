// Embedding related tables in the windows, over the stand-ins: the test OCI
// library's SHOP, whose catalogue answers the constraint views from SQLite's
// foreign keys (DEPT <- EMP, EMP.MGR -> EMP, ORDERS <- ORDER_LINES <-
// LINE_NOTES), and a MongoDB test peer. The Embed dialog lists the keys
// both ways, stores what the user chose, nests, refuses what cannot be
// written; the summary page shows the nesting; a saved session keeps it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "oracle/db_dictionary.h"
#include "oracle/db_object_factory.h"
#include "oracle/db_source_options.h"
#include "support/test_env.h"
#include "ui/common_control_names.h"
#include "ui/gui_application.h"
#include "ui/logged_on.h"
#include "ui/map_control_names.h"
#include "ui/screenshot_windows.h"
#include "ui/window_helpers.h"
#include "ui/wizard/check_grid.h"
#include "ui/wizard/dest/dest_control_names.h"
#include "ui/wizard/convert_wizard.h"
#include "ui/wizard/maps/embed_dialog.h"
#include "ui/wizard/maps/item_map_page.h"
#include "ui/wizard/maps/map_fields_dialog.h"
#include "ui/wizard/source/source_control_names.h"
#include "ui/wizard/wizard_control_names.h"

namespace quarlen {
namespace {

using test::Control;
using test::Press;
using Names = std::vector<std::string>;

// The stand-ins with SHOP's related tables; messages are kept, and closing
// a changed session asks nothing.
struct EmbedStand {
    EmbedStand() {
        test::CreateDeptEmpSchema(stand.db.oracle);
        test::CreateOrderSchema(stand.db.oracle);
        TGUIApplication::SetShowMessages(false);
        answers.Answer = false;
    }
    ~EmbedStand() { TGUIApplication::SetShowMessages(true); }

    test::LoggedOn stand;
    test::UserAnswers answers;
};

TEmbedCatalog Catalog() { return TEmbedCatalog(ApplicationDBObjectFactory().GetDictionary()); }

Names Captions(const std::vector<TEmbedChoice>& choices) {
    Names captions;
    for (const TEmbedChoice& choice : choices) captions.push_back(choice.Caption());
    return captions;
}

// Runs the action once on the visible Embed dialog of that title, from
// inside its modal loop (an outer Embed dialog may be visible too).
void WhenEmbedDialogShown(const std::string& title, std::function<void(TEmbedDlg&)> action) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, title, action] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<TEmbedDlg*>(window);
            if (!dialog || !dialog->isVisible() || dialog->windowTitle().toStdString() != title)
                continue;
            timer->stop();
            timer->deleteLater();
            action(*dialog);
            return;
        }
    });
    timer->start(5);
}

// The row of the grid whose source column is that column.
int RowOf(const TFieldMapView& view, const std::string& column) {
    for (int row = 0; row < view.RowCount(); ++row)
        if (view.GetCellText(row, fmcSource) == column) return row;
    throw std::runtime_error("no row " + column);
}

// A table-to-collection wizard on SHOP.table, on its target page.
struct TableWizard {
    explicit TableWizard(const char* table)
        : wizard(TConvertTypeOptions::FromKind("TableToMongoCollection")) {
        wizard.Start();
        wizard.Preselect("SHOP", table);
        Press(wizard.SourceWindow(), wizard_controls::btnNext);
    }
    TEmbedListEditor& Editor() const {
        return *dynamic_cast<TEmbedListEditor*>(
            Control<QWidget>(wizard.DestWindow(), map_controls::pnlEmbeds));
    }
    // The editor's choice of that caption.
    TEmbedChoice Choice(const std::string& caption) const {
        for (const TEmbedChoice& choice : Editor().Choices())
            if (choice.Caption() == caption) return choice;
        throw std::runtime_error("no choice " + caption);
    }
    const std::vector<TEmbedSpec>& Stored(const std::string& item) {
        return wizard.Session().EmbedOptions().EmbedsOf(item);
    }

    T1To1Wizard wizard;
};

const char* const kEmpOfDept = "Children: SHOP.EMP by DEPTNO (FK_EMP_2)";
const char* const kLinesOfOrder = "Children: SHOP.ORDER_LINES by ORDER_ID (FK_ORDER_LINES_1)";
const char* const kNotesOfLine =
    "Children: SHOP.LINE_NOTES by ORDER_ID, LINE_NO (FK_LINE_NOTES_1)";

TEST(EmbedWindows, TheCatalogueOffersEveryForeignKeyInBothDirections) {
    EmbedStand stand;
    struct Case {
        std::string table;
        Names captions;
    };
    const Case cases[] = {
        {"DEPT", {kEmpOfDept}},
        // A key of EMP to itself offers both kinds.
        {"EMP",
         {"Children: SHOP.EMP by EMPNO (FK_EMP_1)", "Parent: SHOP.EMP by MGR (FK_EMP_1)",
          "Parent: SHOP.DEPT by DEPTNO (FK_EMP_2)"}},
        {"ORDERS", {kLinesOfOrder}},
        {"ORDER_LINES",
         {kNotesOfLine, "Parent: SHOP.ORDERS by ORDER_ID (FK_ORDER_LINES_1)"}},
        {"LINE_NOTES",
         {"Parent: SHOP.ORDER_LINES by ORDER_ID, LINE_NO (FK_LINE_NOTES_1)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Captions(Catalog().Choices("SHOP", c.table)), c.captions) << c.table;

    // A query's result names the keys as it names its columns.
    EXPECT_EQ(Captions(Catalog().QueryChoices("SHOP", {"deptno", "dname"})),
              (Names{"Children: SHOP.EMP by deptno (FK_EMP_2)",
                     "Parent: SHOP.DEPT by deptno (FK_EMP_2)"}));
    EXPECT_EQ(Captions(Catalog().QueryChoices("SHOP", {"ENAME"})), Names{});

    // What "Embed related tables" proposes: one embed per choice, each field its own.
    Names fields;
    for (const TEmbedSpec& embed : Catalog().RelatedEmbeds("SHOP", "EMP"))
        fields.push_back(embed.Field);
    EXPECT_EQ(fields, (Names{"emp", "emp_2", "dept"}));
}

// The dialog starts with the related table's columns under their own names,
// the key columns left out, the field named after the table; what the user
// changes is what the session keeps.
TEST(EmbedWindows, ChoosingAKeyAndOkStoresTheEmbed) {
    EmbedStand stand;
    TableWizard page("DEPT");
    ASSERT_EQ(Captions(page.Editor().Choices()), Names{kEmpOfDept});

    std::string firstMap, firstField;
    WhenEmbedDialogShown("Embed SHOP.EMP", [&](TEmbedDlg& dialog) {
        firstMap = dialog.Embed().FieldsMap;
        firstField = Control<QLineEdit>(dialog, map_controls::edtEmbedField)->text().toStdString();
        TFieldMapView& grid = dialog.FieldView();
        grid.SetFieldName(RowOf(grid, "ENAME"), "name");
        grid.SetIncluded(RowOf(grid, "JOB"), false);
        Control<QLineEdit>(dialog, map_controls::edtEmbedField)->setText("staff");
        Control<QCheckBox>(dialog, map_controls::cbOmitEmpty)->setChecked(true);
        Press(dialog, common_controls::btnOK);
    });
    page.Editor().Embed(page.Choice(kEmpOfDept));

    EXPECT_EQ(firstField, "emp");
    EXPECT_EQ(firstMap,
              "-1;EMPNO;EMPNO;;0|-1;ENAME;ENAME;;0|-1;JOB;JOB;;0|-1;MGR;MGR;;0|-1;SAL;SAL;;0|"
              "0;DEPTNO;DEPTNO;;0");
    TEmbedSpec expected;
    expected.Kind = TEmbedKind::Children;
    expected.Owner = "SHOP";
    expected.Table = "EMP";
    expected.Constraint = "FK_EMP_2";
    expected.Keys = {"DEPTNO"};
    expected.RelatedKeys = {"DEPTNO"};
    expected.Field = "staff";
    expected.OmitEmpty = true;
    expected.FieldsMap =
        "-1;EMPNO;EMPNO;;0|-1;ENAME;name;;0|0;JOB;JOB;;0|-1;MGR;MGR;;0|-1;SAL;SAL;;0|"
        "0;DEPTNO;DEPTNO;;0";
    EXPECT_EQ(page.Stored("SHOP.DEPT"), std::vector<TEmbedSpec>{expected});
    EXPECT_EQ(page.Editor().Tree().topLevelItemCount(), 1);
    // An embedded relation is not offered twice.
    EXPECT_EQ(Captions(page.Editor().Choices()), Names{});

    // Cancel changes nothing.
    WhenEmbedDialogShown("Embed SHOP.EMP", [](TEmbedDlg& dialog) {
        Control<QLineEdit>(dialog, map_controls::edtEmbedField)->setText("other");
        Press(dialog, common_controls::btnCancel);
    });
    page.Editor().Tree().setCurrentItem(page.Editor().Tree().topLevelItem(0));
    page.Editor().EditSelected();
    EXPECT_EQ(page.Stored("SHOP.DEPT"), std::vector<TEmbedSpec>{expected});
}

// Orders with their lines, each line with its notes: the nested list of the
// Embed dialog makes the second level; the third level has no list.
TEST(EmbedWindows, EmbedsNestToTheDeepestLevelAndTheSummaryShowsTheTree) {
    EmbedStand stand;
    TableWizard page("ORDERS");
    bool innerHasList = false;
    WhenEmbedDialogShown("Embed SHOP.ORDER_LINES", [&](TEmbedDlg& outer) {
        ASSERT_NE(outer.NestedEditor(), nullptr);
        TEmbedListEditor& nested = *outer.NestedEditor();
        EXPECT_EQ(Captions(nested.Choices()),
                  (Names{kNotesOfLine, "Parent: SHOP.ORDERS by ORDER_ID (FK_ORDER_LINES_1)"}));
        WhenEmbedDialogShown("Embed SHOP.LINE_NOTES", [&](TEmbedDlg& inner) {
            innerHasList = inner.NestedEditor() != nullptr;
            Press(inner, common_controls::btnOK);
        });
        nested.Embed(nested.Choices().front());
        Press(outer, common_controls::btnOK);
    });
    page.Editor().Embed(page.Choice(kLinesOfOrder));

    // The second level may nest once more, the third not.
    EXPECT_TRUE(innerHasList);
    TEmbedDlg deepest(NewEmbedSpec(Catalog().Choices("SHOP", "ORDER_LINES").front(), {"NOTE"}),
                      {"NOTE"}, kMaxEmbedDepth, {});
    EXPECT_EQ(deepest.NestedEditor(), nullptr);

    const std::vector<TEmbedSpec>& stored = page.Stored("SHOP.ORDERS");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Field, "order_lines");
    ASSERT_EQ(stored[0].Nested.size(), 1u);
    const TEmbedSpec& notes = stored[0].Nested[0];
    EXPECT_EQ(notes.Table, "LINE_NOTES");
    EXPECT_EQ(notes.Keys, (Names{"ORDER_ID", "LINE_NO"}));
    EXPECT_EQ(notes.RelatedKeys, (Names{"ORDER_ID", "LINE_NO"}));
    EXPECT_EQ(notes.FieldsMap, "-1;NOTE_ID;NOTE_ID;;0|0;LINE_NO;LINE_NO;;0|0;ORDER_ID;ORDER_ID;;0|"
                               "-1;NOTE;NOTE;;0");
    EXPECT_EQ(EmbedDepth(stored), 2);

    Press(page.wizard.DestWindow(), wizard_controls::btnNext);
    auto* tree = Control<QTreeWidget>(page.wizard.SummaryWindow(), wizard_controls::tvEmbedSummary);
    EXPECT_TRUE(tree->isVisible());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* item = tree->topLevelItem(0);
    EXPECT_EQ(item->text(0).toStdString(), "SHOP.ORDERS");
    ASSERT_EQ(item->childCount(), 1);
    EXPECT_EQ(item->child(0)->text(0).toStdString(),
              "order_lines: children of SHOP.ORDER_LINES by ORDER_ID");
    ASSERT_EQ(item->child(0)->childCount(), 1);
    EXPECT_EQ(item->child(0)->child(0)->text(0).toStdString(),
              "line_notes: children of SHOP.LINE_NOTES by ORDER_ID, LINE_NO");

    // Removing the embed empties the session's embeds and hides the tree.
    Press(page.wizard.SummaryWindow(), wizard_controls::btnBack);
    page.Editor().Tree().setCurrentItem(page.Editor().Tree().topLevelItem(0));
    Press(page.wizard.DestWindow(), map_controls::btnRemoveEmbed);
    EXPECT_TRUE(page.wizard.Session().EmbedOptions().Empty());
    Press(page.wizard.DestWindow(), wizard_controls::btnNext);
    EXPECT_FALSE(tree->isVisible());
}

// What cannot become a field of a document is refused, with the dialog left open.
TEST(EmbedWindows, TheDialogRefusesFieldsThatCannotBeWritten) {
    EmbedStand stand;
    const TEmbedChoice choice = Catalog().Choices("SHOP", "DEPT").front();
    const Names columns = Catalog().Columns("SHOP", "EMP");
    struct Case {
        std::string field;
        bool anyColumn;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {"staff", true, ""},
        {"", true, "please enter the field that holds the embedded rows."},
        {"staff.list", true, "the field name staff.list may not hold a dot or start with $."},
        {"$staff", true, "the field name $staff may not hold a dot or start with $."},
        {"taken", true, "another embed writes the field taken, please choose another name."},
        {"staff", false, "please select table fields."},
    };
    for (const Case& c : cases) {
        stand.answers.Messages.clear();
        TEmbedDlg dialog(NewEmbedSpec(choice, columns), columns, 1, {"taken"});
        Control<QLineEdit>(dialog, map_controls::edtEmbedField)->setText(QString::fromStdString(c.field));
        if (!c.anyColumn) Press(dialog, common_controls::btnSelectNone);
        dialog.accept();
        EXPECT_EQ(dialog.result(), c.message.empty() ? QDialog::Accepted : QDialog::Rejected)
            << c.field;
        EXPECT_EQ(stand.answers.Messages, c.message.empty() ? Names{} : Names{c.message}) << c.field;
    }
}

std::string FileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A saved session keeps its embeds: a second wizard that loads the file
// shows them on the target page and the summary, and saves the file unchanged.
TEST(EmbedWindows, ASavedSessionKeepsItsEmbeds) {
    EmbedStand stand;
    test::ScratchDir dir;
    const std::string file = (dir / "dept.uld").string();
    std::vector<TEmbedSpec> embeds;
    {
        TableWizard page("DEPT");
        WhenEmbedDialogShown("Embed SHOP.EMP", [](TEmbedDlg& dialog) {
            dialog.FieldView().SetIncluded(RowOf(dialog.FieldView(), "SAL"), false);
            Press(dialog, common_controls::btnOK);
        });
        page.Editor().Embed(page.Choice(kEmpOfDept));
        Press(page.wizard.DestWindow(), wizard_controls::btnNext);
        page.wizard.ViewConfiguration().SaveSessionOptions();
        page.wizard.Session().SaveToFile(file);
        embeds = page.Stored("SHOP.DEPT");
    }
    ASSERT_EQ(embeds.size(), 1u);
    const std::string saved = FileText(file);

    T1To1Wizard again(TConvertTypeOptions::FromKind("TableToMongoCollection"));
    again.ViewConfiguration().LoadSession(file);
    EXPECT_EQ(again.Session().EmbedOptions().EmbedsOf("SHOP.DEPT"), embeds);
    auto& editor = *dynamic_cast<TEmbedListEditor*>(
        Control<QWidget>(again.DestWindow(), map_controls::pnlEmbeds));
    EXPECT_EQ(editor.Embeds(), embeds);
    EXPECT_EQ(editor.Host().Table, "DEPT");
    again.SummaryWindow().ShowSummary(again.Session());
    auto* tree = Control<QTreeWidget>(again.SummaryWindow(), wizard_controls::tvEmbedSummary);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0).toStdString(),
              "emp: children of SHOP.EMP by DEPTNO");

    again.ViewConfiguration().SaveSessionOptions();
    again.Session().SaveToFile(file);
    EXPECT_EQ(FileText(file), saved);
}

// Tables into collections: each table's "Map Fields" dialog embeds for that
// table; OK keeps the embeds under the table's name, Cancel drops them.
TEST(EmbedWindows, MapFieldsEmbedsForItsTable) {
    EmbedStand stand;
    TNToNWizard wizard(TConvertTypeOptions::FromKind("TableSetToMongoCollectionSet"));
    wizard.Start();
    wizard.Preselect("SHOP", "DEPT");
    Press(*wizard.Windows()[0], wizard_controls::btnNext);
    Press(*wizard.Windows()[1], wizard_controls::btnNext);
    auto& itemMap = dynamic_cast<TNToNItemMapController&>(wizard.ViewConfiguration().ItemMapController());
    for (bool ok : {false, true}) {
        test::WhenShown<TMapFieldsDlg>([ok](TMapFieldsDlg& dialog) {
            TEmbedListEditor& editor = dialog.EmbedEditor();
            EXPECT_TRUE(editor.isVisible());
            EXPECT_EQ(editor.Host().Table, "DEPT");
            WhenEmbedDialogShown("Embed SHOP.EMP",
                                 [](TEmbedDlg& embed) { Press(embed, common_controls::btnOK); });
            editor.Embed(editor.Choices().front());
            EXPECT_EQ(editor.Embeds().size(), 1u);
            Press(dialog, ok ? common_controls::btnOK : common_controls::btnCancel);
        });
        itemMap.FieldsColumn().ConfigFields(0);
        EXPECT_EQ(wizard.Session().EmbedOptions().EmbedsOf("DEPT").size(), ok ? 1u : 0u) << ok;
    }
}

// A query's embeds are keyed by the columns of its result, named as the
// result names them, and kept under the query item's empty name.
TEST(EmbedWindows, AQueryEmbedsByTheColumnsOfItsResult) {
    EmbedStand stand;
    test::CreateOrderSchema(stand.stand.db.oracle, {}, "SCOTT");
    T1To1Wizard wizard(TConvertTypeOptions::FromKind("QueryToMongoCollection"));
    wizard.Start();
    Control<QPlainTextEdit>(wizard.SourceWindow(), common_controls::edtSql)
        ->setPlainText("select ORDER_ID, CUSTOMER from ORDERS");
    Press(wizard.SourceWindow(), source_controls::btnGetFields);
    Press(wizard.SourceWindow(), wizard_controls::btnNext);
    auto& editor = *dynamic_cast<TEmbedListEditor*>(
        Control<QWidget>(wizard.DestWindow(), map_controls::pnlEmbeds));
    EXPECT_EQ(editor.Host().Table, "");
    const std::vector<TEmbedChoice> choices = editor.Choices();
    // ORDER_ID is the key of ORDERS and the key column of ORDER_LINES: the
    // result may stand for either table.
    ASSERT_EQ(Captions(choices),
              (Names{"Children: SCOTT.ORDER_LINES by ORDER_ID (FK_ORDER_LINES_1)",
                     "Parent: SCOTT.ORDERS by ORDER_ID (FK_ORDER_LINES_1)"}));
    WhenEmbedDialogShown("Embed SCOTT.ORDER_LINES",
                         [](TEmbedDlg& dialog) { Press(dialog, common_controls::btnOK); });
    editor.Embed(choices.front());
    const std::vector<TEmbedSpec>& stored = wizard.Session().EmbedOptions().EmbedsOf("");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Keys, Names{"ORDER_ID"});
    EXPECT_EQ(stored[0].RelatedKeys, Names{"ORDER_ID"});
    EXPECT_EQ(stored[0].Field, "order_lines");
}

// "Preview" builds the documents as a run would, the related rows inside:
// a department with its employees, one without any holding an empty array.
TEST(EmbedWindows, ThePreviewShowsTheEmbeddedDocuments) {
    EmbedStand stand;
    TableWizard page("DEPT");
    WhenEmbedDialogShown("Embed SHOP.EMP", [](TEmbedDlg& dialog) {
        for (const char* column : {"JOB", "MGR", "SAL"})
            dialog.FieldView().SetIncluded(RowOf(dialog.FieldView(), column), false);
        Press(dialog, common_controls::btnOK);
    });
    page.Editor().Embed(page.Choice(kEmpOfDept));
    Press(page.wizard.DestWindow(), wizard_controls::btnNext);
    std::string shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != "PreviewDialog" || !window->isVisible()) continue;
            shown = Control<QPlainTextEdit>(*window, wizard_controls::memPreview)
                        ->toPlainText()
                        .toStdString();
            Press(*window, common_controls::btnClose);
        }
    });
    poll.start(5);
    Press(page.wizard.SummaryWindow(), wizard_controls::btnPreview);
    poll.stop();
    for (const char* document :
         {R"({"DEPTNO":10,"DNAME":"ACCOUNTING","LOC":"NEW YORK","emp":[{"EMPNO":7839,"ENAME":"KING"}]})",
          R"({"DEPTNO":40,"DNAME":"OPERATIONS","LOC":"BOSTON","emp":[]})"})
        EXPECT_NE(shown.find(document), std::string::npos) << document << "\n" << shown;
    // Two employees in one array, in the order the key merge reads them.
    const size_t research = shown.find(R"({"DEPTNO":20,"DNAME":"RESEARCH","LOC":"DALLAS","emp":[{)");
    ASSERT_NE(research, std::string::npos) << shown;
    const std::string line = shown.substr(research, shown.find('\n', research) - research);
    for (const char* name : {R"("ENAME":"SMITH"})", R"("ENAME":"JONES"})"})
        EXPECT_NE(line.find(name), std::string::npos) << line;
}

// --- Screenshots ----------------------------------------------------------------

// The Embed dialog of an order's lines, its notes one level further down.
QUARLEN_SCREENSHOT_WINDOW("embed_dialog", [] {
    auto stand = std::make_shared<EmbedStand>();
    const Names columns = Catalog().Columns("SHOP", "ORDER_LINES");
    TEmbedSpec lines = NewEmbedSpec(Catalog().Choices("SHOP", "ORDERS").front(), columns);
    lines.Nested.push_back(NewEmbedSpec(Catalog().Choices("SHOP", "ORDER_LINES").front(),
                                        Catalog().Columns("SHOP", "LINE_NOTES")));
    auto* dialog = new TEmbedDlg(lines, columns, 1, {});
    dialog->FieldView().SetFieldName(RowOf(dialog->FieldView(), "QTY"), "quantity");
    return test::WindowOwning(stand, dialog);
});

// A table wizard, the embeds chosen as "Embed related tables" proposes them.
struct EmbedTour {
    explicit EmbedTour(const char* table)
        : wizard(TConvertTypeOptions::FromKind("TableToMongoCollection")) {
        wizard.Start();
        wizard.Preselect("SHOP", table);
        wizard.PreselectEmbeds(Catalog().RelatedEmbeds("SHOP", table));
        Press(wizard.SourceWindow(), wizard_controls::btnNext);
        Control<QComboBox>(wizard.DestWindow(), dest_controls::cbbDestCollection)
            ->setEditText("orders");
    }
    EmbedStand stand;
    T1To1Wizard wizard;
};

// Orders -> lines -> notes, the lines' notes nested as the dialog makes them.
std::shared_ptr<EmbedTour> OrdersTour() {
    auto tour = std::make_shared<EmbedTour>("ORDERS");
    std::vector<TEmbedSpec> embeds = tour->wizard.Session().EmbedOptions().EmbedsOf("SHOP.ORDERS");
    embeds.front().Nested.push_back(
        NewEmbedSpec(Catalog().Choices("SHOP", "ORDER_LINES").front(),
                     Catalog().Columns("SHOP", "LINE_NOTES")));
    tour->wizard.PreselectEmbeds(embeds);
    tour->wizard.EmbedsController()->LoadOptions();
    return tour;
}

QUARLEN_SCREENSHOT_WINDOW("wizard_target_embeds", [] {
    auto tour = OrdersTour();
    return std::shared_ptr<QWidget>(&tour->wizard.DestWindow(), [tour](QWidget*) {});
});

QUARLEN_SCREENSHOT_WINDOW("wizard_summary_embeds", [] {
    auto tour = OrdersTour();
    Press(tour->wizard.DestWindow(), wizard_controls::btnNext);
    return std::shared_ptr<QWidget>(&tour->wizard.SummaryWindow(), [tour](QWidget*) {});
});

// The preview of the orders with their lines and the lines' notes.
QUARLEN_SCREENSHOT_WINDOW("preview_embedded", [] {
    auto tour = OrdersTour();
    Press(tour->wizard.DestWindow(), wizard_controls::btnNext);
    QDialog* viewer = tour->wizard.SummaryWindow().NewPreviewViewer(tour->wizard.PreviewText());
    return std::shared_ptr<QWidget>(viewer, [tour](QWidget* w) { delete w; });
});

}  // namespace
}  // namespace quarlen
