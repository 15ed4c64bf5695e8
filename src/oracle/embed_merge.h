// Reading the related rows of an item with embeds by merging ordered
// cursors, so that memory holds one parent's children at a time.
//
// The item's own cursor is read in the order of its key columns (the columns
// its children refer to; with no children embed, the foreign key of its
// first sub-document embed), with every embed's key columns appended under
// the names "Q$K<embed>_<column>", which the reader hides from the writer.
//
// Children: the child table is read by a cursor of its own, ordered by its
// foreign-key columns, and each parent takes the rows whose key equals its
// own. One level deeper, the grandchildren are joined to their parents so
// that they come ordered by the whole path of keys from the item down
// (order, line, note), which is the order their parents come in. The first
// level of a sliced table or of a query reads only the children of the
// item's rows ("IN (select the keys from the item's rows)").
//
// Sub-documents: a referenced table of at most kEmbedCacheRows rows is read
// once into memory by key. A larger one is merged like children when the
// item's cursor is ordered by that embed's keys (an item without children
// embeds, or one whose children follow the same columns); otherwise the
// item fails, naming the table.
//
// Keys compare as the database sorted them (embed_key.h); the reader sets
// NLS_SORT=BINARY on its session before the cursors open. A key that comes
// out of order fails the item: the merge would otherwise lose rows without
// a word. A child row whose parent never came is counted (Orphans) and the
// reader logs the count when the item ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/embedded_rows.h"
#include "oracle/embed_key.h"
#include "session/embed_options.h"

namespace quarlen {

class TDBConnection;
class TDBHelper;
class TDBQuery;
class TEmbedNode;

// A referenced table with more rows than this is merged, not cached.
inline constexpr std::int64_t kEmbedCacheRows = 100000;

// The main query of an item with embeds and what the merge needs beside it.
struct TEmbedReading {
    std::vector<TEmbedSpec> Embeds;
    // The item's rows that the first level of children is limited to, a
    // query text whose result has the item's key columns; "" when the item
    // reads its whole table.
    std::string ItemRowsSql;
    // How many key columns the main query appends after the item's own.
    int HiddenColumns = 0;
    // The most rows of a referenced table held in memory.
    std::int64_t CacheRows = kEmbedCacheRows;

    bool Active() const { return !Embeds.empty(); }
};

// The main query of an item with embeds: `select <columns>, <key columns>
// <from> order by <order keys> nulls last`. `from` is everything after the
// select list (" from T where ..."); `prefix` qualifies the key columns
// ("q." when `from` names the item's rows "q"). Fails when the children
// embeds of the item follow different key columns.
std::string EmbedMainSql(const std::vector<TEmbedSpec>& embeds, const TDBHelper& helper,
                         const std::string& columns, const std::string& from,
                         const std::string& prefix);
// The key columns the main query appends.
int EmbedHiddenColumns(const std::vector<TEmbedSpec>& embeds);

// What every cursor of the merge shares.
struct TEmbedContext {
    TDBConnection& Connection;
    const TDBHelper& Helper;
    int FetchRows = 50;
    std::uint64_t MaxValueBytes = 0;
    std::int64_t CacheRows = kEmbedCacheRows;
};

// The embeds of one item, bound to its open main cursor.
class TEmbedMerge {
public:
    TEmbedMerge(const TEmbedContext& context, const TEmbedReading& reading);
    ~TEmbedMerge();
    TEmbedMerge(const TEmbedMerge&) = delete;
    TEmbedMerge& operator=(const TEmbedMerge&) = delete;

    // Finds the key columns in the main query, opens the related cursors and
    // reads the cached tables; the layouts are known from then on.
    void Open(const TDBQuery& main);
    const std::vector<TEmbedLayout>& Layouts() const { return layouts_; }
    // Reads the related rows of the main cursor's current row. Fails when
    // the main cursor's keys came out of order.
    void Fill(TDBQuery& main);
    const std::vector<TEmbeddedSet>& Sets() const { return sets_; }
    // The main cursor has ended: the child rows left are orphans.
    void Finish();
    // Child rows (at any depth) whose parent never came.
    std::int64_t Orphans() const;

private:
    TEmbedContext context_;
    TEmbedReading reading_;
    std::vector<std::unique_ptr<TEmbedNode>> nodes_;
    std::vector<TEmbedLayout> layouts_;
    std::vector<TEmbeddedSet> sets_;
    // The main cursor's order: the columns of its order embed.
    std::vector<int> orderColumns_;
    std::vector<TKeyOrder> orderKinds_;
    TRowKey lastKey_, key_;
    bool haveLastKey_ = false;
};

}  // namespace quarlen
