/*
 * Builds the embed list that sits on the field map page or inside an Embed dialog, and the Embed
 * dialog for one related table. TEmbedListEditor keeps the host and the list of embeds. Each time
 * its menu opens, it reads the choices from the source catalogue and leaves out relations that are
 * already embedded. Picking a choice builds a spec with NewEmbedSpec and runs TEmbedDlg on it. OK
 * appends the new embed, Edit replaces the selected one in place and Remove erases it. Every
 * change redraws the tree and then raises OnChange. Below the maximum depth, TEmbedDlg holds its
 * own TEmbedListEditor, hosted on the related table one level deeper, so embeds nest recursively.
 */
#include "ui/wizard/maps/embed_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "oracle/db_dictionary.h"
#include "oracle/db_object_factory.h"
#include "oracle/db_source_options.h"
#include "ui/common_control_names.h"
#include "ui/logon_form.h"
#include "ui/map_control_names.h"
#include "ui/ui_messages.h"

namespace quarlen {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The separator goes in only once the text is non-empty, so {"A","B"} with ", " gives "A, B". A
// leading empty part adds nothing.
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

// ("SCOTT","EMP") gives "SCOTT.EMP"; an empty owner gives just "EMP".
std::string QualifiedName(const std::string& owner, const std::string& table) {
    return owner.empty() ? table : owner + "." + table;
}

// The source catalogue the embeds are chosen from: the logged-on Oracle
// database of the application.
TEmbedCatalog SourceCatalog() { return TEmbedCatalog(ApplicationDBObjectFactory().GetDictionary()); }

// Recurses through Nested to any depth, so the tree mirrors the whole embed hierarchy under each
// top-level item.
void AddEmbedItems(QTreeWidgetItem& parent, const std::vector<TEmbedSpec>& embeds) {
    for (const TEmbedSpec& embed : embeds) {
        auto* item = new QTreeWidgetItem(&parent, {Q(EmbedCaption(embed))});
        // Only a list's own embeds are chosen; deeper ones are edited in
        // the dialog of the embed that holds them.
        item->setFlags(Qt::ItemIsEnabled);
        AddEmbedItems(*item, embed.Nested);
    }
}

// What the kind means for this relation, in the user's words.
std::string KindText(const TEmbedSpec& embed) {
    // The owner is shown only when it is set, as QualifiedName decides.
    const std::string related = QualifiedName(embed.Owner, embed.Table);
    if (embed.Kind == TEmbedKind::Children)
        return "Children: an array of the " + related + " rows that refer to this row";
    return "Parent: the " + related + " row this row refers to, as a sub-document";
}

// Pairs keys by position up to the shorter list. Keys {"DEPTNO"}, Table EMP, RelatedKeys
// {"DEPTNO"} and constraint FK_DEPTNO give "DEPTNO = EMP.DEPTNO  (FK_DEPTNO)".
std::string KeysText(const TEmbedSpec& embed) {
    std::vector<std::string> pairs;
    for (size_t i = 0; i < embed.Keys.size() && i < embed.RelatedKeys.size(); ++i)
        pairs.push_back(embed.Keys[i] + " = " + embed.Table + "." + embed.RelatedKeys[i]);
    return Joined(pairs, ", ") + (embed.Constraint.empty() ? "" : "  (" + embed.Constraint + ")");
}

// The checkbox text follows the kind, because an empty Children set and a null Parent key are
// different cases.
std::string OmitText(TEmbedKind kind) {
    return kind == TEmbedKind::Children
               ? "Leave the field out when there are no children (instead of an empty array)"
               : "Leave the field out when the key is null (instead of null)";
}

// The stored map's rows, then the related table's columns it does not name
// (added to the table since), left out.
std::vector<TFieldMapEntry> GridEntries(const std::string& mapText,
                                        const std::vector<std::string>& columns) {
    // New columns are ticked only when there is no stored map at all; then every column comes in
    // under its own name. With a stored map naming DEPTNO and ENAME and columns DEPTNO, ENAME,
    // SAL, SAL is appended unticked. Names are matched with exact case.
    std::vector<TFieldMapEntry> entries = ParseFieldMap(mapText);
    for (const std::string& column : columns)
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const TFieldMapEntry& e) { return e.SourceColumn == column; }))
            entries.push_back({mapText.empty(), column, column, "", false});
    return entries;
}

}  // namespace

// TEmbedListEditor

TEmbedListEditor::TEmbedListEditor(QWidget* parent) : QWidget(parent) {
    // Every control gets an object name, so other code can find the controls by name.
    setObjectName(map_controls::pnlEmbeds);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(map_controls::tvEmbeds);
    tree_->setHeaderLabels({"Embedded related tables"});
    tree_->setRootIsDecorated(true);
    auto* embed = new QPushButton("Embed...", this);
    embed->setObjectName(map_controls::btnEmbed);
    embed->setToolTip("Embed the rows of a related table into each document");
    choiceMenu_ = new QMenu(embed);
    choiceMenu_->setObjectName(map_controls::pmEmbedChoices);
    embed->setMenu(choiceMenu_);
    editButton_ = new QPushButton("Edit...", this);
    editButton_->setObjectName(map_controls::btnEditEmbed);
    removeButton_ = new QPushButton("Remove", this);
    removeButton_->setObjectName(map_controls::btnRemoveEmbed);

    auto* buttons = new QVBoxLayout();
    buttons->addWidget(embed);
    buttons->addWidget(editButton_);
    buttons->addWidget(removeButton_);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_, 1);
    layout->addLayout(buttons);

    // The menu is rebuilt each time it opens, so it reflects the current embeds and catalogue.
    // Catalogue work runs inside RunReported.
    connect(choiceMenu_, &QMenu::aboutToShow, this, [this] { RunReported([this] { FillChoiceMenu(); }); });
    connect(editButton_, &QPushButton::clicked, this, [this] { RunReported([this] { EditSelected(); }); });
    connect(removeButton_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunReported([this] { EditSelected(); }); });
    // Edit and Remove need an item that is both current and selected. Nested items cannot be
    // selected, so only top-level embeds enable the buttons.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool chosen = tree_->currentItem() && tree_->currentItem()->isSelected();
        editButton_->setEnabled(chosen);
        removeButton_->setEnabled(chosen);
    });
    // Draws the empty list and disables both buttons before any embeds are set.
    ShowEmbeds();
}

void TEmbedListEditor::SetHost(const TEmbedHost& host) { host_ = host; }

// Setting the embeds does not raise OnChange, because loading is not a change made by the user.
void TEmbedListEditor::SetEmbeds(std::vector<TEmbedSpec> embeds) {
    embeds_ = std::move(embeds);
    ShowEmbeds();
}

// Top-level items are created in the order of embeds_. EditSelected and RemoveSelected rely on
// this by turning the item's top-level index straight into an index into embeds_.
void TEmbedListEditor::ShowEmbeds() {
    tree_->clear();
    for (const TEmbedSpec& embed : embeds_) {
        auto* item = new QTreeWidgetItem(tree_, {Q(EmbedCaption(embed))});
        AddEmbedItems(*item, embed.Nested);
    }
    tree_->expandAll();
    // Clearing the tree drops the selection, so the buttons are disabled until the user selects
    // again.
    editButton_->setEnabled(false);
    removeButton_->setEnabled(false);
}

// A host without a table is a query result, whose relations are found from its columns. Any choice
// for which SameRelation holds against an existing embed is dropped, so a relation cannot be
// embedded twice in the same list.
std::vector<TEmbedChoice> TEmbedListEditor::Choices() const {
    TEmbedCatalog catalog = SourceCatalog();
    std::vector<TEmbedChoice> choices =
        host_.Table.empty() ? catalog.QueryChoices(host_.Schema, host_.Columns)
                            : catalog.Choices(host_.Schema, host_.Table);
    std::erase_if(choices, [this](const TEmbedChoice& choice) {
        return std::any_of(embeds_.begin(), embeds_.end(),
                           [&](const TEmbedSpec& embed) { return SameRelation(embed, choice); });
    });
    return choices;
}

void TEmbedListEditor::FillChoiceMenu() {
    choiceMenu_->clear();
    std::vector<TEmbedChoice> choices = Choices();
    // A disabled placeholder keeps the menu from opening empty.
    if (choices.empty()) choiceMenu_->addAction("No related tables")->setEnabled(false);
    // Each action captures its own copy of the choice, so it stays valid after the local vector is
    // gone.
    for (const TEmbedChoice& choice : choices)
        connect(choiceMenu_->addAction(Q(choice.Caption())), &QAction::triggered, this,
                [this, choice] { RunReported([&] { Embed(choice); }); });
}

// The taken names are those of every other embed at this level. A new embed passes index -1, so
// all the existing names count as taken. The embed is in/out: it is changed only when the dialog
// is accepted.
bool TEmbedListEditor::RunDialog(TEmbedSpec& embed, int index) {
    std::vector<std::string> taken;
    for (int i = 0; i < static_cast<int>(embeds_.size()); ++i)
        if (i != index) taken.push_back(embeds_[static_cast<size_t>(i)].Field);
    // The dialog needs the related table's columns for its grid and for the nested host, so they
    // are read again from the catalogue.
    std::vector<std::string> columns = SourceCatalog().Columns(embed.Owner, embed.Table);
    TEmbedDlg dialog(embed, columns, host_.Depth, taken, window());
    if (dialog.exec() != QDialog::Accepted) return false;
    embed = dialog.Embed();
    return true;
}

void TEmbedListEditor::Embed(const TEmbedChoice& choice) {
    // If the dialog is cancelled, nothing is added and OnChange is not raised.
    TEmbedSpec embed = NewEmbedSpec(choice, SourceCatalog().Columns(choice.Owner, choice.Table));
    if (!RunDialog(embed, -1)) return;
    embeds_.push_back(std::move(embed));
    Changed();
}

void TEmbedListEditor::EditSelected() {
    const int index = tree_->indexOfTopLevelItem(tree_->currentItem());
    // A nested item, or no current item, gives -1 and is ignored.
    if (index < 0) return;
    // Works on a copy, so a cancelled dialog leaves the stored embed untouched.
    TEmbedSpec embed = embeds_[static_cast<size_t>(index)];
    if (!RunDialog(embed, index)) return;
    embeds_[static_cast<size_t>(index)] = std::move(embed);
    Changed();
}

void TEmbedListEditor::RemoveSelected() {
    const int index = tree_->indexOfTopLevelItem(tree_->currentItem());
    if (index < 0) return;
    embeds_.erase(embeds_.begin() + index);
    Changed();
}

// Redraws before notifying, so a handler that reads the tree sees the new state. OnChange may be
// unset.
void TEmbedListEditor::Changed() {
    ShowEmbeds();
    if (OnChange) OnChange();
}

// TEmbedDlg

TEmbedDlg::TEmbedDlg(const TEmbedSpec& embed, const std::vector<std::string>& relatedColumns,
                     int depth, std::vector<std::string> takenFields, QWidget* parent)
    : QDialog(parent), embed_(embed), takenFields_(std::move(takenFields)) {
    setObjectName("TEmbedDlg");
    setWindowTitle(Q("Embed " + QualifiedName(embed.Owner, embed.Table)));
    auto* table = new QLabel(Q(QualifiedName(embed.Owner, embed.Table)), this);
    table->setObjectName(map_controls::lblEmbedTable);
    auto* kind = new QLabel(Q(KindText(embed)), this);
    kind->setObjectName(map_controls::lblEmbedKind);
    auto* keys = new QLabel(Q(KeysText(embed)), this);
    keys->setObjectName(map_controls::lblEmbedKeys);
    field_ = new QLineEdit(Q(embed.Field), this);
    field_->setObjectName(map_controls::edtEmbedField);
    omitEmpty_ = new QCheckBox(Q(OmitText(embed.Kind)), this);
    omitEmpty_->setObjectName(map_controls::cbOmitEmpty);
    omitEmpty_->setChecked(embed.OmitEmpty);

    auto* form = new QFormLayout();
    form->addRow("Related table", table);
    form->addRow("Kind", kind);
    form->addRow("Keys", keys);
    auto* fieldCaption = new QLabel("Field", this);
    fieldCaption->setObjectName(map_controls::lblEmbedField);
    form->addRow(fieldCaption, field_);
    form->addRow("", omitEmpty_);

    auto* grid = new QTableWidget(this);
    grid->setObjectName(common_controls::grdFields);
    grid->verticalHeader()->hide();
    auto* selectAll = new QPushButton("Select All", this);
    selectAll->setObjectName(common_controls::btnSelectAll);
    auto* selectNone = new QPushButton("Select None", this);
    selectNone->setObjectName(common_controls::btnSelectNone);
    auto* selection = new QHBoxLayout();
    selection->addWidget(selectAll);
    selection->addWidget(selectNone);
    selection->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(common_controls::btnOK);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(common_controls::btnCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TEmbedDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grid, 2);
    layout->addLayout(selection);
    // Below the maximum depth, a nested list is hosted on the related table with that table's
    // columns, one level deeper. At the deepest level nested_ stays null, and no further embeds
    // can be made there.
    if (depth < kMaxEmbedDepth) {
        auto* nestedCaption =
            new QLabel(Q("Embed into each " + embed.Table + " row, one level further:"), this);
        nestedCaption->setObjectName(map_controls::lblNestedEmbeds);
        nested_ = new TEmbedListEditor(this);
        nested_->SetHost({embed.Owner, embed.Table, relatedColumns, depth + 1});
        nested_->SetEmbeds(embed.Nested);
        layout->addWidget(nestedCaption);
        layout->addWidget(nested_, 1);
    }
    layout->addWidget(buttons);

    // The view that BuildGrid creates reads package_.Grid and the select buttons, so the package
    // is bound after all controls exist and before the grid is built.
    package_.BindControls(this);
    BuildGrid(relatedColumns);
    // The dialog is made taller only when the nested list is shown.
    resize(640, nested_ ? 600 : 480);
}

TEmbedDlg::~TEmbedDlg() = default;

// The Combo kind gives editable field combos, so a field can take any name and not just a listed
// one. The combo list offers the related columns.
void TEmbedDlg::BuildGrid(const std::vector<std::string>& relatedColumns) {
    view_ = std::make_unique<TMongoCollectionFieldMapView>(package_, TFieldNameKind::Combo);
    // The formats and null-if texts of a top-level field map stay hidden
    // for collections, whose dates are stored as dates.
    view_->ShowColumn(fmcDateFormat, false);
    view_->ShowColumn(fmcNullIf, false);
    view_->SetFieldItems(relatedColumns);
    // Stored rows come first, then columns the map does not name yet (see GridEntries).
    ShowFieldMapEntries(*view_, GridEntries(embed_.FieldsMap, relatedColumns));
    package_.Grid->setColumnWidth(fmcSource, 200);
    package_.Grid->horizontalHeader()->setSectionResizeMode(fmcInclude,
                                                             QHeaderView::ResizeToContents);
}

TEmbedSpec TEmbedDlg::Embed() const {
    // Starts from the original spec, so kind, owner, table, keys and constraint are carried over
    // unchanged.
    TEmbedSpec embed = embed_;
    embed.Field = field_->text().trimmed().toStdString();
    embed.OmitEmpty = omitEmpty_->isChecked();
    embed.FieldsMap = FormatFieldMap(FieldMapEntries(*view_));
    // Without a nested editor (deepest level), the original Nested list is kept as it was.
    if (nested_) embed.Nested = nested_->Embeds();
    return embed;
}

// Checks run in order: empty, then a dot or leading $, then a name already taken. Because
// emptiness is checked first, front() is safe. For example "dept.name" and "$x" are refused, and
// the name check against other embeds is case-sensitive.
void TEmbedDlg::accept() {
    const std::string field = field_->text().trimmed().toStdString();
    std::string refusal;
    if (field.empty())
        refusal = "please enter the field that holds the embedded rows.";
    else if (field.find('.') != std::string::npos || field.front() == '$')
        refusal = "the field name " + field + " may not hold a dot or start with $.";
    else if (std::find(takenFields_.begin(), takenFields_.end(), field) != takenFields_.end())
        refusal = "another embed writes the field " + field + ", please choose another name.";
    if (!refusal.empty()) {
        ShowUIMessage(refusal);
        field_->setFocus();
        return;
    }
    // Next, the grid's own checks: at least one ticked row, every ticked row named, and no
    // duplicate names.
    if (!view_->CheckInput()) return;
    QDialog::accept();
}

}  // namespace quarlen
