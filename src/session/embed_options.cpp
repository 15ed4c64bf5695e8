/*
 * Stores each item's embed tree in INI sections "Embed1", "Embed2" and so on, numbered depth
 * first. Each section names its item and, in Under, the number of the section it nests in, with 0
 * for top level. Saving overwrites sections in that order and erases numbered sections beyond the
 * last one written. Loading reads from 1 up to the first missing number, checks each section
 * against the earlier ones, and rebuilds the trees from Under. Depth is capped at kMaxEmbedDepth
 * on both loading and setting.
 */
#include "session/embed_options.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace quarlen {

namespace {

constexpr const char* kKindChildren = "Children";
constexpr const char* kKindParent = "Parent";

std::string EmbedSection(int number) { return "Embed" + std::to_string(number); }

// The number of an "EmbedN" section (any case), 0 for any other name.
int EmbedSectionNumber(const std::string& name) {
    constexpr std::string_view prefix = "embed";
    // The bare prefix and digits with a leading zero give 0: "Embed" and "Embed01" give 0, while
    // "EMBED3" gives 3.
    if (name.size() <= prefix.size() || name[prefix.size()] == '0') return 0;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return 0;
    int number = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // Any non-digit gives 0. Once the value exceeds 100000, a further digit gives 0, so the
        // result never exceeds 1000009.
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || number > 100000) return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

const char* KindText(TEmbedKind kind) {
    // Any kind other than Children is written as "Parent".
    return kind == TEmbedKind::Children ? kKindChildren : kKindParent;
}

// One "EmbedN" section as the file holds it: the tree is flattened into
// sections that name the section they sit in.
struct TEmbedSection {
    std::string Item;
    // The number of the containing section; 0 marks a top-level embed of the item.
    int Under = 0;
    // 1 at top level, and the parent's depth plus one below it.
    int Depth = 1;
    TEmbedSpec Embed;
};

class TEmbedSectionWriter {
public:
    explicit TEmbedSectionWriter(TIniFile& ini) : ini_(ini) {}

    // Writes the embeds depth first; every key is written each time, so that
    // a section the file held is overwritten in place and keeps its position.
    void Write(const std::string& item, int under, const std::vector<TEmbedSpec>& embeds) {
        for (const TEmbedSpec& embed : embeds) {
            // A number is taken before recursing, so a parent always has a smaller number than its
            // nested embeds. Embeds A, with child A1, and B give A=1, A1=2 (Under=1) and B=3
            // (Under=0).
            const int number = ++count_;
            const std::string section = EmbedSection(number);
            ini_.WriteString(section, "Item", item);
            ini_.WriteInteger(section, "Under", under);
            ini_.WriteString(section, "Kind", KindText(embed.Kind));
            ini_.WriteString(section, "Owner", embed.Owner);
            ini_.WriteString(section, "Table", embed.Table);
            ini_.WriteString(section, "Constraint", embed.Constraint);
            ini_.WriteString(section, "Keys", JoinBarList(embed.Keys));
            ini_.WriteString(section, "RelatedKeys", JoinBarList(embed.RelatedKeys));
            ini_.WriteString(section, "Field", embed.Field);
            ini_.WriteBool(section, "OmitEmpty", embed.OmitEmpty);
            ini_.WriteString(section, "FieldsMap", embed.FieldsMap);
            Write(item, number, embed.Nested);
        }
    }

    // Equals the total written, since numbering starts at 1 and has no gaps.
    int Count() const { return count_; }

private:
    TIniFile& ini_;
    int count_ = 0;
};

[[noreturn]] void FailSection(const std::string& section, const std::string& what) {
    throw std::runtime_error("Session file section \"" + section + "\": " + what);
}

TEmbedKind ReadKind(const TIniFile& ini, const std::string& section) {
    const std::string kind = ini.ReadString(section, "Kind", "");
    if (kind == kKindChildren) return TEmbedKind::Children;
    if (kind == kKindParent) return TEmbedKind::Parent;
    FailSection(section, "Kind \"" + kind + "\" is neither Children nor Parent");
}

// Reads section `number`, checking it against the sections read before it.
TEmbedSection ReadSection(const TIniFile& ini, int number,
                          const std::vector<TEmbedSection>& earlier) {
    const std::string section = EmbedSection(number);
    TEmbedSection read;
    read.Item = ini.ReadString(section, "Item", "");
    const std::string under = ini.ReadString(section, "Under", "0");
    const std::optional<long long> parent = ParseIniInteger(under);
    // Under must be below the section's own number. This rejects self and forward references and
    // keeps earlier[Under-1] in range, since earlier holds number-1 entries.
    if (!parent || *parent < 0 || *parent >= number)
        FailSection(section, "Under=" + under + " names no earlier embed");
    read.Under = static_cast<int>(*parent);
    if (read.Under > 0) {
        const TEmbedSection& parent = earlier[static_cast<size_t>(read.Under - 1)];
        // A nested embed must belong to the same item as the section it sits in.
        if (parent.Item != read.Item)
            FailSection(section, "Under=" + std::to_string(read.Under) + " is an embed of item \"" +
                                     parent.Item + "\", not of \"" + read.Item + "\"");
        read.Depth = parent.Depth + 1;
        if (read.Depth > kMaxEmbedDepth)
            FailSection(section, "embeds nest " + std::to_string(read.Depth) +
                                     " levels deep; at most " + std::to_string(kMaxEmbedDepth) +
                                     " are allowed");
    }
    TEmbedSpec& embed = read.Embed;
    embed.Kind = ReadKind(ini, section);
    embed.Owner = ini.ReadString(section, "Owner", "");
    embed.Table = ini.ReadString(section, "Table", "");
    if (embed.Table.empty()) FailSection(section, "Table names no table");
    embed.Constraint = ini.ReadString(section, "Constraint", "");
    embed.Keys = SplitBarList(ini.ReadString(section, "Keys", ""));
    embed.RelatedKeys = SplitBarList(ini.ReadString(section, "RelatedKeys", ""));
    // Keys and RelatedKeys must have the same count, and it cannot be zero: two Keys against one
    // RelatedKeys fails.
    if (embed.Keys.empty() || embed.Keys.size() != embed.RelatedKeys.size())
        FailSection(section, "Keys names " + std::to_string(embed.Keys.size()) +
                                 " columns and RelatedKeys " +
                                 std::to_string(embed.RelatedKeys.size()) +
                                 "; they pair one to one and name at least one");
    embed.Field = ini.ReadString(section, "Field", "");
    embed.OmitEmpty = ini.ReadBool(section, "OmitEmpty", false);
    embed.FieldsMap = ini.ReadString(section, "FieldsMap", "");
    return read;
}

// The tree below section `number` (0: the item itself) from the flat sections.
std::vector<TEmbedSpec> NestedOf(int number, const std::vector<TEmbedSection>& sections) {
    std::vector<TEmbedSpec> nested;
    for (size_t i = 0; i < sections.size(); ++i) {
        // A linear scan per node; children keep section order, and i+1 is used because section
        // numbers start at 1.
        if (sections[i].Under != number) continue;
        TEmbedSpec embed = sections[i].Embed;
        embed.Nested = NestedOf(static_cast<int>(i) + 1, sections);
        nested.push_back(std::move(embed));
    }
    return nested;
}

void DescribeEmbeds(const std::vector<TEmbedSpec>& embeds, const std::string& indent,
                    std::string& text) {
    for (const TEmbedSpec& embed : embeds) {
        // One line per embed, for example "lines: Children sales.lines (id = order_id)"; nested
        // embeds get two more spaces.
        text += "\r\n" + indent + embed.Field + ": " + KindText(embed.Kind) + " " +
                (embed.Owner.empty() ? embed.Table : embed.Owner + "." + embed.Table) + " (" +
                JoinBarList(embed.Keys) + " = " + JoinBarList(embed.RelatedKeys) + ")";
        if (embed.OmitEmpty) text += ", omitted when empty";
        DescribeEmbeds(embed.Nested, indent + "  ", text);
    }
}

}  // namespace

void TEmbedOptions::SaveToIni(TIniFile& ini, const std::string&) {
    // Numbering runs on across items, so the second item's sections follow the first item's.
    TEmbedSectionWriter writer(ini);
    for (const TItemEmbeds& item : Items) writer.Write(item.Item, 0, item.Embeds);
    // Leftover numbered sections above the count are removed; sections that are not embeds give 0
    // and stay.
    for (const std::string& section : ini.ReadSections())
        if (EmbedSectionNumber(section) > writer.Count()) ini.EraseSection(section);
}

void TEmbedOptions::LoadFromIni(const TIniFile& ini, const std::string&) {
    std::vector<TEmbedSection> sections;
    // Stops at the first missing number: with Embed1, Embed2 and Embed4, only two are read.
    for (int number = 1; ini.SectionExists(EmbedSection(number)); ++number)
        sections.push_back(ReadSection(ini, number, sections));
    // Cleared only after every section has read without throwing, so a failing load leaves Items
    // as it was.
    Items.clear();
    for (size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].Under != 0) continue;
        TEmbedSpec embed = sections[i].Embed;
        embed.Nested = NestedOf(static_cast<int>(i) + 1, sections);
        // Items keep the order in which each item's first top-level embed appears.
        auto item = std::find_if(Items.begin(), Items.end(), [&](const TItemEmbeds& known) {
            return known.Item == sections[i].Item;
        });
        if (item == Items.end())
            item = Items.insert(Items.end(), TItemEmbeds{sections[i].Item, {}});
        item->Embeds.push_back(std::move(embed));
    }
}

bool TEmbedOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TEmbedOptions*>(&other);
    return o && Items == o->Items;
}

std::string TEmbedOptions::GetDescription() const {
    std::string text = TDataConvertModel::GetDescription();
    for (const TItemEmbeds& item : Items) {
        text += "\r\nEmbeds of " + (item.Item.empty() ? std::string("the query") : item.Item) + ":";
        DescribeEmbeds(item.Embeds, "  ", text);
    }
    return text;
}

const std::vector<TEmbedSpec>& TEmbedOptions::EmbedsOf(const std::string& item) const {
    // A static empty list, so the reference returned for an item without embeds stays valid and
    // can be kept, as ConfigOne does.
    static const std::vector<TEmbedSpec> none;
    for (const TItemEmbeds& known : Items)
        if (known.Item == item) return known.Embeds;
    return none;
}

void TEmbedOptions::SetEmbedsOf(const std::string& item, std::vector<TEmbedSpec> embeds) {
    // The whole tree is checked before anything changes, so a tree that is too deep leaves Items
    // untouched.
    if (EmbedDepth(embeds) > kMaxEmbedDepth)
        throw std::invalid_argument("Embeds of " + item + " nest deeper than " +
                                    std::to_string(kMaxEmbedDepth) + " levels");
    auto known = std::find_if(Items.begin(), Items.end(),
                              [&](const TItemEmbeds& entry) { return entry.Item == item; });
    // An empty list removes the entry, so EmbedsOf returns the shared empty list and saving writes
    // no section for the item.
    if (embeds.empty()) {
        if (known != Items.end()) Items.erase(known);
    } else if (known != Items.end()) {
        known->Embeds = std::move(embeds);
    } else {
        Items.push_back({item, std::move(embeds)});
    }
}

int EmbedDepth(const std::vector<TEmbedSpec>& embeds) {
    int depth = 0;
    // Counts levels: no embeds give 0, and one embed with one nested embed gives 2.
    for (const TEmbedSpec& embed : embeds) depth = std::max(depth, 1 + EmbedDepth(embed.Nested));
    return depth;
}

}  // namespace quarlen
