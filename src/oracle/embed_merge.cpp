#include "oracle/embed_merge.h"

#include <map>
#include <stdexcept>

#include "data/field_map_text.h"
#include "dbaccess/db_query.h"
#include "oracle/db_helper.h"
#include "oracle/db_reader.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

// The names of the columns the merge adds to a query. Oracle names cannot
// start with "Q$" unquoted, so they never meet a column of the table.
std::string NodeKeyAlias(std::size_t node, std::size_t column) {
    return "Q$K" + std::to_string(node + 1) + "_" + std::to_string(column + 1);
}
std::string PathAlias(std::size_t column) { return "Q$P" + std::to_string(column + 1); }
std::string LookupAlias(std::size_t column) { return "Q$R" + std::to_string(column + 1); }
bool IsMergeColumn(const std::string& name) { return name.rfind("Q$", 0) == 0; }
std::string AliasText(const std::string& alias) { return "\"" + alias + "\""; }

std::string TableText(const TEmbedSpec& embed) {
    return embed.Owner.empty() ? embed.Table : embed.Owner + "." + embed.Table;
}

std::string FieldOf(const TEmbedSpec& embed) {
    return embed.Field.empty() ? LowerAscii(embed.Table) : embed.Field;
}

std::string ColumnsText(const std::vector<std::string>& columns) {
    std::string text;
    for (const std::string& column : columns) text += (text.empty() ? "" : ", ") + column;
    return "(" + text + ")";
}

bool SameColumns(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameTextAscii(a[i], b[i])) return false;
    return true;
}

// Which embed of a level orders its rows: the first children embed, or,
// when `parentOrders` and there is none, the first embed; -1 for none.
// Children that follow different key columns cannot all be merged.
int OrderEmbedOf(const std::vector<TEmbedSpec>& embeds, bool parentOrders,
                 const std::string& owner) {
    int order = -1;
    for (std::size_t n = 0; n < embeds.size(); ++n) {
        if (embeds[n].Kind != TEmbedKind::Children) continue;
        if (order < 0) {
            order = static_cast<int>(n);
        } else if (!SameColumns(embeds[n].Keys, embeds[static_cast<std::size_t>(order)].Keys)) {
            throw std::runtime_error(
                "The children embeds of " + owner + " follow different key columns " +
                ColumnsText(embeds[static_cast<std::size_t>(order)].Keys) + " and " +
                ColumnsText(embeds[n].Keys) + "; children can only be embedded by one key");
        }
    }
    if (order < 0 && parentOrders && !embeds.empty()) order = 0;
    return order;
}

std::string OrderByText(const std::vector<std::string>& aliases) {
    std::string text;
    for (const std::string& alias : aliases)
        text += (text.empty() ? " order by " : ", ") + AliasText(alias) + " nulls last";
    return text;
}

std::vector<std::string> NodeKeyAliases(const std::vector<TEmbedSpec>& embeds, int node) {
    std::vector<std::string> aliases;
    if (node < 0) return aliases;
    const TEmbedSpec& embed = embeds[static_cast<std::size_t>(node)];
    for (std::size_t i = 0; i < embed.Keys.size(); ++i)
        aliases.push_back(NodeKeyAlias(static_cast<std::size_t>(node), i));
    return aliases;
}

// ", <prefix>"KEY" "Q$K1_1", ..." for every key column of every embed.
std::string NodeKeySelect(const std::vector<TEmbedSpec>& embeds, const TDBHelper& helper,
                          const std::string& prefix) {
    std::string text;
    for (std::size_t n = 0; n < embeds.size(); ++n)
        for (std::size_t i = 0; i < embeds[n].Keys.size(); ++i)
            text += ", " + prefix + helper.QuoteName(embeds[n].Keys[i]) + " " +
                    AliasText(NodeKeyAlias(n, i));
    return text;
}

// The columns an embed takes from its related table: those its field map
// includes, under the map's field names, or every column (the children
// kind leaves its foreign-key columns out).
struct TValueChoice {
    bool All = true;
    std::vector<std::string> Columns;
    std::vector<std::string> Fields;
};

TValueChoice ValueChoiceOf(const TEmbedSpec& embed) {
    TValueChoice choice;
    if (Trim(embed.FieldsMap).empty()) return choice;
    choice.All = false;
    for (const TFieldMapEntry& entry : ParseFieldMap(embed.FieldsMap)) {
        if (!entry.Included) continue;
        choice.Columns.push_back(entry.SourceColumn);
        choice.Fields.push_back(entry.FieldName.empty() ? entry.SourceColumn : entry.FieldName);
    }
    return choice;
}

std::string ValueSelect(const TValueChoice& choice, const TDBHelper& helper,
                        const std::string& alias) {
    if (choice.All) return alias + ".*";
    std::string text;
    for (const std::string& column : choice.Columns)
        text += (text.empty() ? "" : ", ") + alias + "." + helper.QuoteName(column);
    // A map that includes nothing still needs a column before the keys.
    return text.empty() ? "null " + AliasText("Q$NONE") : text;
}

std::string Alias(std::size_t level) { return "t" + std::to_string(level + 1); }

std::string Qualified(const TEmbedSpec& embed, const TDBHelper& helper) {
    return helper.GetQualifiedName(embed.Owner, embed.Table);
}

// The query of the children of a chain of children embeds (the last one's
// table, joined up to the first, which is limited to the item's rows when
// itemRowsSql is given), ordered by the path of foreign keys from the top:
// the order the rows of the level above come in.
std::string ChildrenLevelSql(const std::vector<const TEmbedSpec*>& chain,
                             const std::string& itemRowsSql, const TDBHelper& helper,
                             int orderEmbed) {
    std::size_t depth = chain.size();
    const TEmbedSpec& embed = *chain.back();
    std::string last = Alias(depth - 1);
    std::string select = "select " + ValueSelect(ValueChoiceOf(embed), helper, last);
    std::vector<std::string> order;
    std::size_t path = 0;
    for (std::size_t j = 0; j < depth; ++j)
        for (const std::string& column : chain[j]->RelatedKeys) {
            select += ", " + Alias(j) + "." + helper.QuoteName(column) + " " +
                      AliasText(PathAlias(path));
            order.push_back(PathAlias(path++));
        }
    select += NodeKeySelect(embed.Nested, helper, last + ".");
    for (const std::string& alias : NodeKeyAliases(embed.Nested, orderEmbed))
        order.push_back(alias);

    std::string from = " from " + Qualified(embed, helper) + " " + last;
    for (std::size_t j = depth - 1; j > 0; --j) {
        const TEmbedSpec& below = *chain[j];
        from += " join " + Qualified(*chain[j - 1], helper) + " " + Alias(j - 1) + " on ";
        for (std::size_t i = 0; i < below.Keys.size(); ++i)
            from += std::string(i ? " and " : "") + Alias(j) + "." +
                    helper.QuoteName(below.RelatedKeys[i]) + " = " + Alias(j - 1) + "." +
                    helper.QuoteName(below.Keys[i]);
    }
    const TEmbedSpec& top = *chain.front();
    std::string where;
    for (const std::string& column : top.RelatedKeys)
        where += std::string(where.empty() ? " where " : " and ") + "t1." +
                 helper.QuoteName(column) + " is not null";
    if (!itemRowsSql.empty()) {
        std::string mine, theirs;
        for (std::size_t i = 0; i < top.Keys.size(); ++i) {
            mine += std::string(i ? ", " : "") + "t1." + helper.QuoteName(top.RelatedKeys[i]);
            theirs += std::string(i ? ", " : "") + "q." + helper.QuoteName(top.Keys[i]);
        }
        if (top.Keys.size() > 1) mine = "(" + mine + ")";
        where += " and " + mine + " in (select " + theirs + " from (" + itemRowsSql + ") q)";
    }
    return select + from + where + OrderByText(order);
}

// The query of a referenced table read on its own: its rows with their
// lookup key, ordered by that key when merged, else by what its own
// children embeds need.
std::string ParentLevelSql(const TEmbedSpec& embed, const TDBHelper& helper, bool merged,
                           int orderEmbed) {
    std::string select = "select " + ValueSelect(ValueChoiceOf(embed), helper, "t1");
    std::vector<std::string> order;
    for (std::size_t i = 0; i < embed.RelatedKeys.size(); ++i) {
        select += ", t1." + helper.QuoteName(embed.RelatedKeys[i]) + " " +
                  AliasText(LookupAlias(i));
        if (merged) order.push_back(LookupAlias(i));
    }
    select += NodeKeySelect(embed.Nested, helper, "t1.");
    for (const std::string& alias : NodeKeyAliases(embed.Nested, orderEmbed))
        order.push_back(alias);
    return select + " from " + Qualified(embed, helper) + " t1" + OrderByText(order);
}

int ColumnOf(const TDBQuery& query, const std::string& alias) {
    int index = query.FieldIndex(alias);
    if (index < 0) throw std::logic_error("The merge column " + alias + " is missing");
    return index;
}

std::vector<int> NodeKeyColumns(const TDBQuery& query, const TEmbedSpec& embed, std::size_t node) {
    std::vector<int> columns;
    for (std::size_t i = 0; i < embed.Keys.size(); ++i)
        columns.push_back(ColumnOf(query, NodeKeyAlias(node, i)));
    return columns;
}

void AddColumns(TDBQuery& query, const std::vector<int>& columns, TRowKey& key) {
    for (int column : columns) key.Add(query.AsString(column), query.IsNull(column));
}

std::vector<TKeyOrder> KindsOf(const TDBQuery& query, const std::vector<int>& columns) {
    std::vector<TKeyOrder> kinds;
    for (int column : columns) kinds.push_back(KeyOrderOf(query.Field(column)));
    return kinds;
}

[[noreturn]] void OutOfOrder(const std::string& rows, const TRowKey& key, const TRowKey& before) {
    throw std::runtime_error(
        "The " + rows + " came out of key order: " + KeyText(key) + " after " +
        KeyText(before) +
        ". Embedding merges rows in the order the database sorts them (NUMBER by value, "
        "other keys by their bytes); the item stops rather than lose related rows");
}

}  // namespace

class TRelatedLevel;

// One embed below the rows of a level (the item, or a related table).
class TEmbedNode {
public:
    TEmbedNode(const TEmbedContext& context, const TEmbedSpec& embed, std::size_t index)
        : context_(context), embed_(embed), index_(index) {}
    virtual ~TEmbedNode() = default;

    // Finds its key columns in the owner's query and opens its cursor.
    virtual void Open(const TDBQuery& owner);
    const TEmbedLayout& Layout() const { return layout_; }
    // The related rows of the owner's current row; ownerPath is the path of
    // keys above the owner (empty for the item and a referenced table).
    virtual void Fill(TDBQuery& owner, const TRowKey& ownerPath, TEmbeddedSet& set) = 0;
    // The owner's cursor has ended.
    virtual void Finish() {}
    virtual std::int64_t Orphans() const;

protected:
    virtual void OpenLevel() = 0;
    // key_: the owner's path (none for a sub-document, which is looked up
    // by the owner's own key), then its key columns of this embed.
    void TakeOwnerKey(TDBQuery& owner, const TRowKey& ownerPath);
    void TakeOwnerKey(TDBQuery& owner) { TakeOwnerKey(owner, TRowKey()); }
    // The owner's own key columns hold a null: it has no related row.
    bool OwnerKeyNull(std::size_t pathColumns) const;

    TEmbedContext context_;
    const TEmbedSpec& embed_;
    std::size_t index_;
    std::vector<int> keyColumns_;
    TRowKey key_;
    std::unique_ptr<TRelatedLevel> level_;
    TEmbedLayout layout_;
};

namespace {

// The embeds below the rows of a level. `chain` leads from the item (or a
// referenced table read on its own) down to the level; `orderEmbed` is the
// embed whose keys alone order the level's rows (-1: none), the only one a
// large referenced table can be merged by.
std::vector<std::unique_ptr<TEmbedNode>> MakeNodes(const TEmbedContext& context,
                                                   const std::vector<TEmbedSpec>& embeds,
                                                   const std::vector<const TEmbedSpec*>& chain,
                                                   const std::string& itemRowsSql, int orderEmbed);

}  // namespace

// How a related table is read: children by their path of foreign keys; a
// referenced table merged (ordered by its own key) or cached (ordered only
// as its own children embeds need).
enum class TLevelKind { Children, ParentMerged, ParentCached };

// An ordered cursor over one related table and the embeds below its rows.
class TRelatedLevel {
public:
    TRelatedLevel(const TEmbedContext& context, const TEmbedSpec& embed, std::string sql,
                  std::vector<std::unique_ptr<TEmbedNode>> nodes, int orderEmbed, TLevelKind kind)
        : embed_(embed),
          query_(context.Connection),
          nodes_(std::move(nodes)),
          orderEmbed_(orderEmbed),
          kind_(kind) {
        query_.SetFetchRows(context.FetchRows);
        query_.SetMaxLobLength(context.MaxValueBytes);
        query_.SetSQL(std::move(sql));
    }

    void Open();
    bool AtEnd() const { return query_.Eof(); }
    // Moves on; fails when the new row's key comes before the last one's.
    void Next();
    // The current row's path of foreign keys (children) or its own key
    // (a referenced table), and how its columns compare.
    const TRowKey& Key() const { return key_; }
    const std::vector<TKeyOrder>& KeyKinds() const { return keyKinds_; }
    // The current row's values and the related rows of its own embeds.
    void Read(TEmbeddedRow& row);
    void Finish();
    std::int64_t Orphans() const;
    // Field names and types of the values, and the nested layouts.
    void FillLayout(TEmbedLayout& layout) const;

private:
    void TakeKeys();

    const TEmbedSpec& embed_;
    TDBQuery query_;
    std::vector<std::unique_ptr<TEmbedNode>> nodes_;
    int orderEmbed_;
    TLevelKind kind_;
    std::vector<int> valueColumns_;
    std::vector<std::string> fieldNames_;
    std::vector<int> keyColumns_;
    std::vector<TKeyOrder> keyKinds_;
    // The key, then the order embed's keys: what the rows are sorted by.
    std::vector<int> orderColumns_;
    std::vector<TKeyOrder> orderKinds_;
    TRowKey key_, order_, lastOrder_;
    TRowKey noPath_;
};

void TRelatedLevel::Open() {
    query_.Open();
    TValueChoice choice = ValueChoiceOf(embed_);
    int first = 0;
    while (first < query_.FieldCount() && !IsMergeColumn(query_.Field(first).Name)) ++first;
    for (int i = 0; i < first; ++i) {
        const std::string& name = query_.Field(i).Name;
        if (choice.All) {
            // The children's foreign key repeats the parent's key.
            bool foreignKey = false;
            for (const std::string& column : embed_.RelatedKeys)
                foreignKey = foreignKey || SameTextAscii(column, name);
            if (embed_.Kind == TEmbedKind::Children && foreignKey) continue;
            fieldNames_.push_back(name);
        } else {
            fieldNames_.push_back(choice.Fields[static_cast<std::size_t>(i)]);
        }
        valueColumns_.push_back(i);
    }
    bool children = kind_ == TLevelKind::Children;
    for (std::size_t i = 0;; ++i) {
        int column = query_.FieldIndex(children ? PathAlias(i) : LookupAlias(i));
        if (column < 0) break;
        keyColumns_.push_back(column);
    }
    keyKinds_ = KindsOf(query_, keyColumns_);
    if (kind_ != TLevelKind::ParentCached) orderColumns_ = keyColumns_;
    if (orderEmbed_ >= 0)
        for (int column :
             NodeKeyColumns(query_, embed_.Nested[static_cast<std::size_t>(orderEmbed_)],
                            static_cast<std::size_t>(orderEmbed_)))
            orderColumns_.push_back(column);
    orderKinds_ = KindsOf(query_, orderColumns_);
    for (auto& node : nodes_) node->Open(query_);
    if (!AtEnd()) TakeKeys();
    lastOrder_ = order_;
}

void TRelatedLevel::TakeKeys() {
    key_.Clear();
    AddColumns(query_, keyColumns_, key_);
    order_.Clear();
    AddColumns(query_, orderColumns_, order_);
}

void TRelatedLevel::Next() {
    query_.Next();
    if (AtEnd()) return;
    TakeKeys();
    if (CompareKeys(order_, lastOrder_, orderKinds_) < 0)
        OutOfOrder("rows of " + TableText(embed_), order_, lastOrder_);
    std::swap(lastOrder_, order_);
}

void TRelatedLevel::Read(TEmbeddedRow& row) {
    row.Values.resize(valueColumns_.size());
    row.Nulls.resize(valueColumns_.size());
    for (std::size_t i = 0; i < valueColumns_.size(); ++i) {
        int column = valueColumns_[i];
        row.Nulls[i] = query_.IsNull(column);
        row.Values[i] = row.Nulls[i] ? std::string() : ReaderValueText(query_, column);
    }
    row.Nested.resize(nodes_.size());
    // A referenced table's embeds hang below its own key, not a path.
    const TRowKey& path = kind_ == TLevelKind::Children ? key_ : noPath_;
    for (std::size_t n = 0; n < nodes_.size(); ++n) nodes_[n]->Fill(query_, path, row.Nested[n]);
}

void TRelatedLevel::Finish() {
    for (auto& node : nodes_) node->Finish();
}

std::int64_t TRelatedLevel::Orphans() const {
    std::int64_t count = 0;
    for (const auto& node : nodes_) count += node->Orphans();
    return count;
}

void TRelatedLevel::FillLayout(TEmbedLayout& layout) const {
    layout.FieldNames = fieldNames_;
    layout.FieldTypes.clear();
    for (int column : valueColumns_)
        layout.FieldTypes.push_back(SourceFieldTypeOf(query_.Field(column)));
    layout.Nested.clear();
    for (const auto& node : nodes_) layout.Nested.push_back(node->Layout());
}

// TEmbedNode

void TEmbedNode::Open(const TDBQuery& owner) {
    keyColumns_ = NodeKeyColumns(owner, embed_, index_);
    OpenLevel();
    layout_.Field = FieldOf(embed_);
    layout_.Array = embed_.Kind == TEmbedKind::Children;
    layout_.OmitEmpty = embed_.OmitEmpty;
    level_->FillLayout(layout_);
}

std::int64_t TEmbedNode::Orphans() const { return level_ ? level_->Orphans() : 0; }

void TEmbedNode::TakeOwnerKey(TDBQuery& owner, const TRowKey& ownerPath) {
    key_ = ownerPath;
    AddColumns(owner, keyColumns_, key_);
}

bool TEmbedNode::OwnerKeyNull(std::size_t pathColumns) const {
    for (std::size_t i = pathColumns; i < key_.Nulls.size(); ++i)
        if (key_.Nulls[i]) return true;
    return false;
}

namespace {

// Children: the rows of the child cursor whose path equals the owner's.
class TChildrenNode : public TEmbedNode {
public:
    TChildrenNode(const TEmbedContext& context, const TEmbedSpec& embed, std::size_t index,
                  std::vector<const TEmbedSpec*> chain, std::string itemRowsSql)
        : TEmbedNode(context, embed, index),
          chain_(std::move(chain)),
          itemRowsSql_(std::move(itemRowsSql)) {}

    void Fill(TDBQuery& owner, const TRowKey& ownerPath, TEmbeddedSet& set) override {
        set.Rows.clear();
        set.KeyNull = false;
        TakeOwnerKey(owner, ownerPath);
        // A parent whose key holds a null has no children.
        if (OwnerKeyNull(ownerPath.Values.size())) return;
        while (!level_->AtEnd()) {
            int order = CompareKeys(level_->Key(), key_, level_->KeyKinds());
            if (order > 0) break;
            if (order < 0) {
                ++orphans_;
            } else {
                set.Rows.emplace_back();
                level_->Read(set.Rows.back());
            }
            level_->Next();
        }
    }

    void Finish() override {
        for (; !level_->AtEnd(); level_->Next()) ++orphans_;
        level_->Finish();
    }

    std::int64_t Orphans() const override { return orphans_ + TEmbedNode::Orphans(); }

protected:
    void OpenLevel() override {
        int order = OrderEmbedOf(embed_.Nested, false, TableText(embed_));
        level_ = std::make_unique<TRelatedLevel>(
            context_, embed_, ChildrenLevelSql(chain_, itemRowsSql_, context_.Helper, order),
            MakeNodes(context_, embed_.Nested, chain_, itemRowsSql_, -1), order,
            TLevelKind::Children);
        level_->Open();
    }

private:
    std::vector<const TEmbedSpec*> chain_;
    std::string itemRowsSql_;
    std::int64_t orphans_ = 0;
};

// The number of rows of a referenced table, to choose between the cache
// and the merge.
std::int64_t RowCountOf(const TEmbedContext& context, const TEmbedSpec& embed) {
    TDBQuery counter(context.Connection);
    counter.SetFetchRows(1);
    counter.SetSQL("select count(*) from " + Qualified(embed, context.Helper));
    counter.Open();
    return std::stoll(counter.AsString(0));
}

// A sub-document from a referenced table held in memory by key.
class TParentCacheNode : public TEmbedNode {
public:
    using TEmbedNode::TEmbedNode;

    void Fill(TDBQuery& owner, const TRowKey&, TEmbeddedSet& set) override {
        set.Rows.clear();
        TakeOwnerKey(owner);
        set.KeyNull = key_.AnyNull();
        if (set.KeyNull) return;
        auto found = rows_->find(key_);
        if (found != rows_->end()) set.Rows.push_back(found->second);
    }

protected:
    void OpenLevel() override {
        int order = OrderEmbedOf(embed_.Nested, false, TableText(embed_));
        level_ = std::make_unique<TRelatedLevel>(
            context_, embed_, ParentLevelSql(embed_, context_.Helper, false, order),
            MakeNodes(context_, embed_.Nested, {}, "", order), order, TLevelKind::ParentCached);
        level_->Open();
        rows_ = std::make_unique<TRows>(TRowKeyLess{level_->KeyKinds()});
        for (; !level_->AtEnd(); level_->Next()) {
            TEmbeddedRow row;
            level_->Read(row);
            rows_->emplace(level_->Key(), std::move(row));
        }
        level_->Finish();
    }

private:
    using TRows = std::map<TRowKey, TEmbeddedRow, TRowKeyLess>;
    std::unique_ptr<TRows> rows_;
};

// A sub-document from a referenced table too large to cache, read in the
// order of the owner's rows: the owner's keys only ever grow.
class TParentMergeNode : public TEmbedNode {
public:
    using TEmbedNode::TEmbedNode;

    void Fill(TDBQuery& owner, const TRowKey&, TEmbeddedSet& set) override {
        set.Rows.clear();
        TakeOwnerKey(owner);
        set.KeyNull = key_.AnyNull();
        if (set.KeyNull) return;
        if (!held_ || CompareKeys(heldKey_, key_, level_->KeyKinds()) != 0) {
            held_ = false;
            while (!level_->AtEnd() && CompareKeys(level_->Key(), key_, level_->KeyKinds()) < 0)
                level_->Next();
            if (level_->AtEnd() || CompareKeys(level_->Key(), key_, level_->KeyKinds()) != 0)
                return;
            heldKey_ = level_->Key();
            level_->Read(heldRow_);
            held_ = true;
            level_->Next();
        }
        set.Rows.push_back(heldRow_);
    }

protected:
    void OpenLevel() override {
        int order = OrderEmbedOf(embed_.Nested, false, TableText(embed_));
        level_ = std::make_unique<TRelatedLevel>(
            context_, embed_, ParentLevelSql(embed_, context_.Helper, true, order),
            MakeNodes(context_, embed_.Nested, {}, "", -1), order, TLevelKind::ParentMerged);
        level_->Open();
    }

private:
    bool held_ = false;
    TRowKey heldKey_;
    TEmbeddedRow heldRow_;
};

// A sub-document embed: at open it counts the referenced table's rows and
// becomes a cache or, when the owner's rows come in its key order, a merge.
class TParentNode : public TEmbedNode {
public:
    TParentNode(const TEmbedContext& context, const TEmbedSpec& embed, std::size_t index,
                bool mergeable)
        : TEmbedNode(context, embed, index), mergeable_(mergeable) {}

    void Open(const TDBQuery& owner) override {
        if (RowCountOf(context_, embed_) <= context_.CacheRows) {
            inner_ = std::make_unique<TParentCacheNode>(context_, embed_, index_);
        } else if (mergeable_) {
            inner_ = std::make_unique<TParentMergeNode>(context_, embed_, index_);
        } else {
            throw std::runtime_error(
                TableText(embed_) + " has more than " + std::to_string(context_.CacheRows) +
                " rows, too many to hold in memory for the embed \"" + FieldOf(embed_) +
                "\", and the rows that refer to it are not read in the order of " +
                ColumnsText(embed_.Keys) +
                "; embed it in an item without children embeds, or whose children follow "
                "the same columns");
        }
        inner_->Open(owner);
        layout_ = inner_->Layout();
    }
    void Fill(TDBQuery& owner, const TRowKey& ownerPath, TEmbeddedSet& set) override {
        inner_->Fill(owner, ownerPath, set);
    }
    std::int64_t Orphans() const override { return inner_ ? inner_->Orphans() : 0; }

protected:
    void OpenLevel() override {}

private:
    bool mergeable_;
    std::unique_ptr<TEmbedNode> inner_;
};

std::vector<std::unique_ptr<TEmbedNode>> MakeNodes(const TEmbedContext& context,
                                                   const std::vector<TEmbedSpec>& embeds,
                                                   const std::vector<const TEmbedSpec*>& chain,
                                                   const std::string& itemRowsSql, int orderEmbed) {
    std::vector<std::unique_ptr<TEmbedNode>> nodes;
    for (std::size_t n = 0; n < embeds.size(); ++n) {
        const TEmbedSpec& embed = embeds[n];
        if (embed.Kind == TEmbedKind::Children) {
            std::vector<const TEmbedSpec*> below = chain;
            below.push_back(&embed);
            nodes.push_back(
                std::make_unique<TChildrenNode>(context, embed, n, std::move(below), itemRowsSql));
        } else {
            bool mergeable =
                orderEmbed >= 0 &&
                SameColumns(embed.Keys, embeds[static_cast<std::size_t>(orderEmbed)].Keys);
            nodes.push_back(std::make_unique<TParentNode>(context, embed, n, mergeable));
        }
    }
    return nodes;
}

}  // namespace

// The main query

std::string EmbedMainSql(const std::vector<TEmbedSpec>& embeds, const TDBHelper& helper,
                         const std::string& columns, const std::string& from,
                         const std::string& prefix) {
    int order = OrderEmbedOf(embeds, true, "the item");
    return "select " + columns + NodeKeySelect(embeds, helper, prefix) + from +
           OrderByText(NodeKeyAliases(embeds, order));
}

int EmbedHiddenColumns(const std::vector<TEmbedSpec>& embeds) {
    int count = 0;
    for (const TEmbedSpec& embed : embeds) count += static_cast<int>(embed.Keys.size());
    return count;
}

// TEmbedMerge

TEmbedMerge::TEmbedMerge(const TEmbedContext& context, const TEmbedReading& reading)
    : context_(context), reading_(reading) {
    context_.CacheRows = reading.CacheRows;
}

TEmbedMerge::~TEmbedMerge() = default;

void TEmbedMerge::Open(const TDBQuery& main) {
    int order = OrderEmbedOf(reading_.Embeds, true, "the item");
    nodes_ = MakeNodes(context_, reading_.Embeds, {}, reading_.ItemRowsSql, order);
    if (order >= 0) {
        orderColumns_ = NodeKeyColumns(main, reading_.Embeds[static_cast<std::size_t>(order)],
                                       static_cast<std::size_t>(order));
        orderKinds_ = KindsOf(main, orderColumns_);
    }
    layouts_.clear();
    for (auto& node : nodes_) {
        node->Open(main);
        layouts_.push_back(node->Layout());
    }
    sets_.assign(nodes_.size(), TEmbeddedSet());
    haveLastKey_ = false;
}

void TEmbedMerge::Fill(TDBQuery& main) {
    key_.Clear();
    AddColumns(main, orderColumns_, key_);
    if (haveLastKey_ && CompareKeys(key_, lastKey_, orderKinds_) < 0)
        OutOfOrder("item's rows", key_, lastKey_);
    std::swap(lastKey_, key_);
    haveLastKey_ = true;
    TRowKey noPath;
    for (std::size_t n = 0; n < nodes_.size(); ++n) nodes_[n]->Fill(main, noPath, sets_[n]);
}

void TEmbedMerge::Finish() {
    for (auto& node : nodes_) node->Finish();
}

std::int64_t TEmbedMerge::Orphans() const {
    std::int64_t count = 0;
    for (const auto& node : nodes_) count += node->Orphans();
    return count;
}

}  // namespace quarlen
