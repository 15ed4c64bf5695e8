// The keys that tie an embedding row to its related rows, compared the way
// the database sorted them. The merge of two ordered cursors is only right
// when both sides agree on the order: NUMBER keys compare by value, every
// other key by its bytes, as Oracle sorts under NLS_SORT=BINARY (which the
// reader sets on its session) and as the access layer's fixed date and
// timestamp texts sort too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/db_field.h"

namespace quarlen {

enum class TKeyOrder { Number, Bytes };

// How the values of a result column compare.
TKeyOrder KeyOrderOf(const TDBField& field);

// <0, 0 or >0 as a is below, equal to or above b, both numbers in the
// database's text ("800", "1250.5", ".5", "-.25", "1E+40"). A text that is
// no number fails naming it.
int CompareNumberTexts(std::string_view a, std::string_view b);

// The key of one row: a value per key column, and which of them are null.
// The cursors sort nulls last ("NULLS LAST"), so a null compares above every
// value and equal to another null; a key with a null matches no row.
struct TRowKey {
    std::vector<std::string> Values;
    std::vector<char> Nulls;

    void Clear() {
        Values.clear();
        Nulls.clear();
    }
    void Add(const std::string& value, bool null) {
        Values.push_back(null ? std::string() : value);
        Nulls.push_back(null ? 1 : 0);
    }
    bool AnyNull() const;
};

// Column by column, each by its order, over the columns both keys have.
int CompareKeys(const TRowKey& a, const TRowKey& b, const std::vector<TKeyOrder>& orders);

// A strict order of keys for a map of cached rows.
struct TRowKeyLess {
    std::vector<TKeyOrder> Orders;
    bool operator()(const TRowKey& a, const TRowKey& b) const {
        return CompareKeys(a, b, Orders) < 0;
    }
};

// The key for messages: "(10, SALES)", a null as "null".
std::string KeyText(const TRowKey& key);

}  // namespace quarlen
