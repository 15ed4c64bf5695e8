/*
 * Writes and reads the collection-map text of the item list. Formatting writes every item,
 * included or not; parsing keeps only the included ones.
 */
#include "dest/map_text.h"

#include "platform/ini_file.h"
#include "platform/text_codec.h"

namespace quarlen {

std::string FormatCollectionMap(const std::vector<TItemMapItem>& items) {
    std::vector<std::string> texts;
    for (const TItemMapItem& item : items)
        texts.push_back(NumericBoolText(item.Included) + ";" + item.Source + ";" + item.Dest);
    return JoinBarList(texts);
}

std::vector<TItemMapItem> ParseCollectionMap(const std::string& text) {
    std::vector<TItemMapItem> items;
    std::size_t number = 0;
    for (const std::string& entry : SplitBarList(text)) {
        ++number;
        std::vector<std::string> parts = SplitText(entry, ';');
        // An excluded entry is skipped before its parts are counted, so a short excluded entry
        // raises nothing.
        if (!StrToBool(parts[0])) continue;
        // number counts entries from 1, so the error names the entry's place in the text.
        RequireMapEntryParts(parts, 3, "Collection map", number, entry);
        items.push_back({true, parts[1], parts[2]});
    }
    return items;
}

}  // namespace quarlen
