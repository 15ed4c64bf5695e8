/*
 * Converts between a field-map text and an item's source and destination options, and drives the
 * "Map Fields" dialog for one source at a time. The translator writes one entry per original
 * column from the source's selection and the destination's field entries, and reads such a text
 * back by rebuilding both. SetOptions must come first, or Source and Dest throw logic_error. The
 * mapper looks up a source's stored map in the shared name-value list, hands the options to the
 * dialog, and stores the dialog's text under the source name only on "OK" or when
 * auto-configuring.
 */
#include "dest/fields_map.h"

#include <stdexcept>
#include <vector>

#include "dest/map_text.h"
#include "session/dest_options.h"
#include "session/source_options.h"

namespace quarlen {

// TFieldsMapStringTranslator

void TFieldsMapStringTranslator::SetOptions(TSourceOptions* sourceOptions,
                                            TDestOptions* destOptions) {
    sourceOptions_ = sourceOptions;
    destOptions_ = destOptions;
}

TSourceOptions& TFieldsMapStringTranslator::Source() const {
    if (!sourceOptions_) throw std::logic_error("TFieldsMapStringTranslator: no source options");
    return *sourceOptions_;
}

TDestOptions& TFieldsMapStringTranslator::Dest() const {
    if (!destOptions_) throw std::logic_error("TFieldsMapStringTranslator: no destination options");
    return *destOptions_;
}

// The destination holds one entry per selected column, in selection order,
// so a column's entry is found through its place in the selection. (With
// every column selected in order, that place is the column's own.)
std::string TFieldsMapStringTranslator::WriteMap() const {
    const TSourceOptions& source = Source();
    const TDestOptions& dest = Dest();
    std::vector<TFieldMapEntry> entries;
    for (int column = 0; column < source.OriginColumnCount(); ++column) {
        TFieldMapEntry entry;
        entry.SourceColumn = source.OriginColumns[static_cast<std::size_t>(column)];
        // A negative place marks an unselected column, so its entry carries only the column name
        // with Included false.
        int place = source.SelectionPosition(column);
        entry.Included = place >= 0;
        if (entry.Included) {
            entry.FieldName = dest.GetFieldName(place);
            entry.DateFormat = dest.GetDateFormat(place);
            entry.Flag = dest.IsFlagged(place);
        }
        entries.push_back(std::move(entry));
    }
    return FormatFieldMap(entries);
}

void TFieldsMapStringTranslator::ReadMap(const std::string& text) {
    // Parsing comes before anything is cleared, so if ParseFieldMap throws, the selection and
    // field entries are still intact.
    std::vector<TFieldMapEntry> entries = ParseFieldMap(text);
    TSourceOptions& source = Source();
    TDestOptions& dest = Dest();
    // Both sides are cleared and refilled in one loop so the k-th selected column stays paired
    // with the k-th field entry; entries included at 0 and 2 give selection [0, 2] and field
    // entries 0 and 1.
    source.ClearSelection();
    dest.ClearFields();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TFieldMapEntry& entry = entries[i];
        if (!entry.Included) continue;
        // The index i is the column's place in the full list, and skipped entries still advance
        // it.
        source.AddSelectedColumn(static_cast<int>(i), entry.SourceColumn);
        dest.AddFieldMatched({entry.FieldName, entry.DateFormat, "", entry.Flag});
    }
}

// TFieldsMapper

TFieldsMapper::TFieldsMapper(IMapFieldsDialog& dialog, TNameValueList& fieldsMaps)
    : dialog_(dialog), fieldsMaps_(fieldsMaps) {}

void TFieldsMapper::SetOptions(TSourceOptions* sourceOptions, TDestOptions* destOptions) {
    sourceOptions_ = sourceOptions;
    destOptions_ = destOptions;
}

void TFieldsMapper::GiveOptions() {
    if (!sourceOptions_ || !destOptions_)
        throw std::logic_error("TFieldsMapper: no source or destination options");
    dialog_.SetOptions(*sourceOptions_, *destOptions_);
}

bool TFieldsMapper::Execute(const std::string& sourceName) {
    // Throws before the dialog is touched if either option pointer is missing.
    GiveOptions();
    // Any source present in the list loads its stored text, even an empty one; only a source
    // absent from the list gets a proposal.
    if (fieldsMaps_.IndexOfName(sourceName) >= 0)
        dialog_.SetMapText(fieldsMaps_.Value(sourceName));
    else
        dialog_.ProposeMap();
    return dialog_.ShowModal();
}

bool TFieldsMapper::ConfigFields(const std::string& sourceName) {
    // On cancel the stored map is left as it was.
    if (!Execute(sourceName)) return false;
    fieldsMaps_.SetValue(sourceName, GetMapText());
    return true;
}

void TFieldsMapper::AutoConfigure(const std::string& sourceName) {
    GiveOptions();
    // Overwrites any map already stored for the source.
    dialog_.ProposeMap();
    fieldsMaps_.SetValue(sourceName, GetMapText());
}

}  // namespace quarlen
