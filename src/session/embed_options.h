// Related tables embedded into an item's documents: the children of a
// foreign key into the item's table as an array of sub-documents, or the row
// a foreign key of the item's table refers to as one sub-document. Embeds
// nest (order -> lines -> line notes) down to kMaxEmbedDepth levels below
// the item.
//
// In a session file every embed has a section of its own, "Embed1",
// "Embed2", ... in the order of a depth-first walk, written only when some
// item embeds, so that files without embedding load and save unchanged:
//   Item=SCOTT.DEPT           the item (TSourceOptions::EmbedItemName): the
//                             table of a one-table session as "OWNER.TABLE",
//                             a table of a set as the item map names it
//                             ("DEPT"), "" for a query
//   Under=0                   0: directly below the item; k: inside "Embedk"
//   Kind=Children|Parent
//   Owner=SCOTT  Table=EMP    the related table
//   Constraint=FK_DEPTNO      the foreign key it follows ("" for a query)
//   Keys=DEPTNO               columns of the embedding row, "|"-joined
//   RelatedKeys=DEPTNO        the matching columns of the related table
//   Field=emp                 the field that holds the embedded value
//   OmitEmpty=0               1: no children (an empty array) or a null key
//                             (null) leaves the field out
//   FieldsMap=...             the related table's field map, in the field-map
//                             text of the item maps (dest/map_text.h)
#pragma once

#include <string>
#include <vector>

#include "session/data_convert_model.h"

namespace quarlen {

inline constexpr int kMaxEmbedDepth = 3;

enum class TEmbedKind { Children, Parent };

struct TEmbedSpec {
    TEmbedKind Kind = TEmbedKind::Children;
    std::string Owner;
    std::string Table;
    std::string Constraint;
    // Pairs by position: Keys[i] of the embedding row equals RelatedKeys[i]
    // of the related row.
    std::vector<std::string> Keys;
    std::vector<std::string> RelatedKeys;
    std::string Field;
    bool OmitEmpty = false;
    std::string FieldsMap;
    // Embeds inside each related row.
    std::vector<TEmbedSpec> Nested;

    bool operator==(const TEmbedSpec&) const = default;
};

// The embeds of one item, named as TSourceOptions::EmbedItemName names it:
// "OWNER.TABLE" for the table of a one-table session, the item map's source
// name for a table of a set ("DEPT"), "" for the item of a query session.
struct TItemEmbeds {
    std::string Item;
    std::vector<TEmbedSpec> Embeds;

    bool operator==(const TItemEmbeds&) const = default;
};

// The seventh model of a session: the embeds of every item that has any.
class TEmbedOptions : public TDataConvertModel {
public:
    std::vector<TItemEmbeds> Items;

    std::string ClassName() const override { return "TEmbedOptions"; }
    // Writes the "EmbedN" sections (the section argument is the session's
    // own and is not used). Every key of a section is written each time, so
    // a section the file held keeps its place; "EmbedN" sections beyond the
    // embeds written are removed, so that fewer embeds leave no stale ones.
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    // Reads "Embed1", "Embed2", ... up to the first missing one. An embed
    // deeper than kMaxEmbedDepth, an "Under" naming no earlier embed, key
    // lists of different lengths or an unknown kind fail naming the section.
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;

    // The embeds of an item ("" for a query item); empty when it has none.
    // The reference stays valid until Items changes.
    const std::vector<TEmbedSpec>& EmbedsOf(const std::string& item) const;
    // Replaces the embeds of an item; an empty list removes its entry. Embeds
    // deeper than kMaxEmbedDepth are refused (std::invalid_argument).
    void SetEmbedsOf(const std::string& item, std::vector<TEmbedSpec> embeds);
    bool Empty() const { return Items.empty(); }
};

// The depth of the deepest embed (1 for embeds directly below the item, 0
// without embeds).
int EmbedDepth(const std::vector<TEmbedSpec>& embeds);

}  // namespace quarlen
