/*
 * Builds the wizard's summary page and its preview window. The constructor lays out a read-only
 * summary text above an embed tree in a vertical splitter, then the row, skip, error, log file and
 * parallel controls, and puts a "Preview" button first in the button row; clicking it calls
 * OnPreview when one is set. ShowSummary finds the text and tree by the object names the
 * constructor gave them and fills them from the session: caption, load type, then either the item
 * map's lines or the field list. ShowPreviewText shows given text in a modal window that is
 * deleted when it closes.
 */
#include "ui/wizard/summary_dlg.h"

#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <limits>
#include <memory>

#include "dest/collection_dest_options.h"
#include "dest/item_map_columns.h"
#include "dest/map_text.h"
#include "dest/n_to_n_item_map.h"
#include "session/convert_session.h"
#include "session/embed_options.h"
#include "ui/common_control_names.h"
#include "ui/file_name_edit.h"
#include "ui/options_control_names.h"
#include "ui/wizard/maps/embed_choices.h"
#include "ui/wizard/wizard_control_names.h"

namespace quarlen {

namespace {

QSpinBox* NewCountEdit(QWidget* parent, const char* name) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    // Counts start at 0, so a negative count cannot be entered.
    edit->setRange(0, std::numeric_limits<int>::max());
    edit->setMinimumWidth(110);
    return edit;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    // ", " goes before every part but the first: {"ID", "NAME"} gives "ID, NAME"; no parts give an
    // empty string.
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::string FieldText(const std::string& column, const std::string& field) {
    // A field with no name or with the column's own name shows the column alone: ("ID", "_id")
    // gives "ID -> _id", ("ID", "ID") gives "ID".
    return field.empty() || field == column ? column : column + " -> " + field;
}

// The included entries of a stored field map; "every column" without one.
std::string MappedFields(const std::string& mapText) {
    std::vector<std::string> fields;
    // Entries not included are left out; when none is included the text is "every column".
    for (const TFieldMapEntry& entry : ParseFieldMap(mapText))
        if (entry.Included) fields.push_back(FieldText(entry.SourceColumn, entry.FieldName));
    return fields.empty() ? "every column" : Joined(fields);
}

// One line per item of the item map: table, collection, fields.
std::string ItemMapLines(TNToNItemMapOptions& map) {
    // Null unless the destination columns are a Mongo collection item map; each item is then
    // looked up with an empty field map text.
    auto* columns = dynamic_cast<TMongoCollectionItemMapDestColumnOptions*>(&map.DestColumns());
    std::string text = "Items :\r\n";
    for (const TItemMapItem& item : map.Items) {
        if (!item.Included) continue;
        std::string mapText = columns ? columns->FieldsMaps.Value(item.Source) : "";
        // Example line: table ORDERS to collection orders with no included entries gives "  ORDERS
        // -> orders : every column".
        text += "  " + item.Source + " -> " + item.Dest + " : " + MappedFields(mapText) + "\r\n";
    }
    return text;
}

// The selected columns of the source under the destination's field names.
std::string FieldLines(const TSourceOptions& source, const TDestOptions& dest) {
    std::vector<std::string> fields;
    const std::vector<std::string>& columns = source.SelectedColumnNames;
    for (size_t i = 0; i < columns.size(); ++i)
        fields.push_back(FieldText(columns[i], i < dest.FieldNames.size() ? dest.FieldNames[i] : ""));
    return "Fields : " + (fields.empty() ? std::string("every column") : Joined(fields)) + "\r\n";
}

std::string LoadTypeOf(TConvertSession& session) {
    TDestSetOptions& dests = session.DestSetOptions();
    // A single collection destination gives its load type unless the session is N-to-N; otherwise
    // a set of items with a collections container gives the container's. Any other destination
    // gives an empty string, and no load type line is written.
    if (auto* collection = dynamic_cast<const TMongoCollectionDestOptions*>(&dests.DestOptions());
        collection && !session.ConvertTypeOptions().IsNToN())
        return collection->LoadType;
    if (auto* set = dynamic_cast<TNItemDestSetOptions*>(&dests))
        if (auto* container = dynamic_cast<TMongoCollectionsContainOptions*>(&set->Container()))
            return container->LoadType;
    return {};
}

std::string SummaryText(TConvertSession& session) {
    std::string text = session.GetDefaultCaption() + "\r\n\r\n";
    if (std::string loadType = LoadTypeOf(session); !loadType.empty())
        text += "Load type : " + loadType + "\r\n";
    // An N-to-N item map lists its items instead of the field line; the two never both appear.
    if (auto* map = dynamic_cast<TNToNItemMapOptions*>(&session.ItemMapOptions()))
        return text + ItemMapLines(*map);
    return text + FieldLines(session.SourceSetOptions().SourceOptions(),
                             session.DestSetOptions().DestOptions());
}

void AddEmbedNodes(QTreeWidgetItem& parent, const std::vector<TEmbedSpec>& embeds) {
    // Each embed becomes a child of parent and its nested embeds children of that node, as deep as
    // the nesting goes.
    for (const TEmbedSpec& embed : embeds)
        AddEmbedNodes(*new QTreeWidgetItem(&parent, {QString::fromStdString(EmbedCaption(embed))}),
                      embed.Nested);
}

// Item -> its embeds -> theirs; hidden when nothing is embedded.
void ShowEmbedTree(QTreeWidget& tree, const TEmbedOptions& embeds) {
    // Cleared first, so showing the summary again replaces the old nodes instead of adding to
    // them.
    tree.clear();
    for (const TItemEmbeds& item : embeds.Items) {
        auto* node = new QTreeWidgetItem(
            &tree, {QString::fromStdString(item.Item.empty() ? "Query" : item.Item)});
        AddEmbedNodes(*node, item.Embeds);
    }
    tree.expandAll();
    tree.setVisible(!embeds.Empty());
}

}  // namespace

TSummaryDlg::TSummaryDlg(const char* name) : TWizardDlg(name) {
    QGridLayout* layout = PageLayout();
    // The summary above the tree, so that both have the page's width for
    // their long lines.
    auto* top = new QSplitter(Qt::Vertical, this);
    auto* summary = new QPlainTextEdit(top);
    summary->setObjectName(wizard_controls::memSummary);
    summary->setReadOnly(true);
    auto* embeds = new QTreeWidget(top);
    embeds->setObjectName(wizard_controls::tvEmbedSummary);
    embeds->setHeaderLabels({"Embedded related tables"});
    embeds->hide();
    top->addWidget(summary);
    top->addWidget(embeds);
    // Equal stretch factors split the splitter's height evenly between text and tree while both
    // show.
    top->setStretchFactor(0, 1);
    top->setStretchFactor(1, 1);
    layout->addWidget(top, 0, 0, 1, 3);
    layout->setRowStretch(0, 1);

    layout->addWidget(NewLabel(options_controls::lblConvertRows, "Convert Rows "), 1, 0);
    auto* convertRows = new QComboBox(this);
    convertRows->setObjectName(options_controls::cbbConvertRows);
    convertRows->addItems({"All", "Part"});
    convertRows->setCurrentIndex(0);
    layout->addWidget(convertRows, 1, 1);
    QSpinBox* rowCount = NewCountEdit(this, options_controls::edtConvertRows);
    // Hidden at first, with "All" as the first choice.
    rowCount->hide();
    layout->addWidget(rowCount, 1, 2, Qt::AlignLeft);

    layout->addWidget(NewLabel(options_controls::lblSkipRows, "Skip Rows"), 2, 0);
    layout->addWidget(NewCountEdit(this, options_controls::edtSkipRows), 2, 1);
    layout->addWidget(NewLabel(options_controls::lblErrorsToAllow, "Errors to allow"), 3, 0);
    layout->addWidget(NewCountEdit(this, options_controls::edtErrorsToAllow), 3, 1);

    // The log file is chosen with the file dialog, never typed.
    layout->addWidget(NewLabel(common_controls::lblLogFile, "Log File"), 4, 0);
    auto* logFile = new TFileNameEdit(this);
    logFile->setObjectName(common_controls::edtLogFile);
    layout->addWidget(logFile, 4, 1, 1, 2);

    // How many slices read a table side by side (docs/scale_out.md).
    layout->addWidget(NewLabel(options_controls::lblParallel, "Parallel"), 5, 0);
    layout->addWidget(NewCountEdit(this, options_controls::edtParallel), 5, 1);
    // Only the third layout column stretches, so labels and edits keep their widths.
    layout->setColumnStretch(2, 1);

    QPushButton* preview = NewButton(wizard_controls::btnPreview, "Preview");
    preview->setToolTip("The documents the first rows would become; nothing is written");
    // Index 0 puts "Preview" before the buttons already in the row.
    ButtonRow()->insertWidget(0, preview);
    connect(preview, &QPushButton::clicked, this, [this] {
        if (OnPreview) OnPreview(*this);
    });
}

QDialog* TSummaryDlg::NewPreviewViewer(const std::string& text) {
    // Parented to the summary page; the caller owns the returned window.
    auto* viewer = new QDialog(this);
    viewer->setObjectName("PreviewDialog");
    viewer->setWindowTitle("Preview");
    auto* layout = new QVBoxLayout(viewer);
    auto* memo = new QPlainTextEdit(viewer);
    memo->setObjectName(wizard_controls::memPreview);
    memo->setReadOnly(true);
    // A document with its embedded rows is wider than any window: each one
    // wraps, so that all of it shows without scrolling sideways.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo->setPlainText(QString::fromStdString(text));
    layout->addWidget(memo);
    auto* close = new QPushButton("Close", viewer);
    close->setObjectName(common_controls::btnClose);
    connect(close, &QPushButton::clicked, viewer, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    viewer->resize(860, 480);
    return viewer;
}

void TSummaryDlg::ShowPreviewText(const std::string& text) {
    // The unique_ptr deletes the window when exec returns, so each preview builds a fresh one.
    std::unique_ptr<QDialog> viewer(NewPreviewViewer(text));
    viewer->exec();
}

void TSummaryDlg::ShowSummary(TConvertSession& session) {
    findChild<QPlainTextEdit*>(wizard_controls::memSummary)
        ->setPlainText(QString::fromStdString(SummaryText(session)));
    ShowEmbedTree(*findChild<QTreeWidget*>(wizard_controls::tvEmbedSummary),
                  session.EmbedOptions());
}

}  // namespace quarlen
