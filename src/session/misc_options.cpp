/*
 * Loads, saves and compares the miscellaneous conversion settings through one field table,
 * MiscFields, and answers the parallel count for an item. A per-item list overrides the common
 * Parallel count, matched by table name without regard to case. That list is kept as one
 * "NAME=N,..." key that ItemParallelText writes and ReadItemParallel parses back; an empty list
 * gives an empty text and reads back as empty.
 */
#include "session/misc_options.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/text_codec.h"
#include "session/option_fields.h"

namespace quarlen {

namespace {

using TItemCounts = std::vector<std::pair<std::string, int>>;

std::string ItemParallelText(const TItemCounts& items) {
    std::string text;
    for (const auto& [name, count] : items)
        text += (text.empty() ? "" : ",") + name + "=" + std::to_string(count);
    return text;
}

// "EMP=4,DEPT=2"; a part that is not TABLE=N with N from 1 to the maximum
// fails the load, naming the key.
TItemCounts ReadItemParallel(const TIniKey& key) {
    TItemCounts items;
    const std::string text = key.Text();
    std::size_t start = 0;
    // Splits on commas. A trailing comma ends the loop with no extra part, while a leading or
    // doubled comma gives an empty part, which fails. "EMP=4,DEPT=2" gives (EMP,4),(DEPT,2);
    // "EMP=0" fails.
    while (start < text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        start = end + 1;
        // The last "=" splits name from count, so "A=B=3" names "A=B". Without one, parsing starts
        // at the part's beginning and the check below refuses the part.
        const std::size_t equals = part.rfind('=');
        int count = 0;
        const char* digits = part.data() + (equals == std::string::npos ? 0 : equals + 1);
        auto [at, error] = std::from_chars(digits, part.data() + part.size(), count);
        if (equals == std::string::npos || equals == 0 || error != std::errc() ||
            at != part.data() + part.size() || count < 1 ||
            count > TConvertMiscOptions::kMaxParallel)
            throw std::runtime_error(key.Where() + ": '" + part +
                                     "' is not TABLE=N with N from 1 to " +
                                     std::to_string(TConvertMiscOptions::kMaxParallel));
        items.emplace_back(part.substr(0, equals), count);
    }
    return items;
}

const TOptionFields<TConvertMiscOptions>& MiscFields() {
    using T = TConvertMiscOptions;
    static const TOptionFields<T> fields{
        IntField("ErrorsToAllow", &T::ErrorsToAllow, T::kDefaultErrorsToAllow),
        TextField("LogFile", &T::LogFile),
        TOptionField<T>("Parallel",
                        [](T& options, const TIniKey& key) {
                            // Clamped into 1..kMaxParallel, so a stored 0 reads as 1 and an
                            // oversized count reads as the maximum.
                            options.Parallel = std::clamp(key.Integer(1), 1, T::kMaxParallel);
                        },
                        [](const T& options) -> std::optional<std::string> {
                            return std::to_string(options.Parallel);
                        },
                        EqualMember(&T::Parallel))
            .RemovedUnless([](const T& options) { return options.Parallel != 1; }),
        TOptionField<T>("ItemParallel",
                        [](T& options, const TIniKey& key) {
                            options.ItemParallel = ReadItemParallel(key);
                        },
                        [](const T& options) -> std::optional<std::string> {
                            return ItemParallelText(options.ItemParallel);
                        },
                        EqualMember(&T::ItemParallel))
            .RemovedUnless([](const T& options) { return !options.ItemParallel.empty(); }),
    };
    return fields;
}

}  // namespace

int TConvertMiscOptions::ParallelOf(const std::string& name) const {
    // The first match wins. With ItemParallel {EMP=4} and Parallel 2, "emp" gives 4 and "DEPT"
    // gives 2.
    for (const auto& [item, count] : ItemParallel)
        if (SameTextAscii(item, name)) return count;
    return Parallel;
}

void TConvertMiscOptions::SetParallelForAll(int count) {
    Parallel = count;
    // Clearing the per-item counts lets ParallelOf answer this one count for every item.
    ItemParallel.clear();
}

void TConvertMiscOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    MiscFields().Save(*this, ini, section);
}

void TConvertMiscOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    MiscFields().Load(*this, ini, section);
}

bool TConvertMiscOptions::SameAs(const TDataConvertModel& other) const {
    // A model of another class fails the cast and compares unequal.
    auto* o = dynamic_cast<const TConvertMiscOptions*>(&other);
    return o && MiscFields().Same(*this, *o);
}

}  // namespace quarlen
