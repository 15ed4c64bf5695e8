/*
 * Implements the destination base. Field names keep their order in FieldNames, while optional
 * per-field settings go into maps keyed by name. Index lookups give empty results for an index out
 * of range, and the writer is created lazily and then kept.
 */
#include "session/dest_options.h"

#include <algorithm>

#include "data/data_writer.h"

namespace quarlen {

TDestOptions::TDestOptions() = default;
TDestOptions::~TDestOptions() = default;

bool TDestOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TDestOptions*>(&other);
    // FlaggedFields and the item flags are not part of this comparison.
    return o && FieldNames == o->FieldNames && DateFormats == o->DateFormats &&
           NullIfTexts == o->NullIfTexts;
}

std::unique_ptr<TDataWriter> TDestOptions::CreateSliceWriter() { return nullptr; }

TDataWriter& TDestOptions::Writer() {
    if (!writer_) writer_ = CreateWriter();
    return *writer_;
}

void TDestOptions::PrepareConvert() {
    Refresh();
    ConfigureWriter();
}

void TDestOptions::ClearFields() {
    FieldNames.clear();
    DateFormats.clear();
    NullIfTexts.clear();
    FlaggedFields.clear();
}

void TDestOptions::AddField(const TFieldEntry& entry) {
    FieldNames.push_back(entry.Name);
    // Settings are keyed by name, so a repeated name keeps both FieldNames entries but only the
    // later non-empty format or text.
    if (!entry.DateFormat.empty()) DateFormats[entry.Name] = entry.DateFormat;
    if (!entry.NullIfText.empty()) NullIfTexts[entry.Name] = entry.NullIfText;
    if (entry.Flag) FlaggedFields.push_back(entry.Name);
}

void TDestOptions::AddFieldMatched(const TFieldEntry& entry) {
    TFieldEntry matched = entry;
    // The base AcceptsDateFormat refuses every name, so here the format is dropped unless a
    // subclass accepts the field.
    if (entry.Name.empty() || !AcceptsDateFormat(entry.Name)) matched.DateFormat.clear();
    AddField(matched);
}

std::string TDestOptions::GetFieldName(int i) const {
    // An index of -1 or GetFieldCount() gives "", and the lookups below then search the maps for
    // the empty name.
    return i >= 0 && i < GetFieldCount() ? FieldNames[i] : std::string();
}

std::string TDestOptions::GetDateFormat(int i) const {
    auto found = DateFormats.find(GetFieldName(i));
    return found == DateFormats.end() ? std::string() : found->second;
}

std::string TDestOptions::GetNullIfText(int i) const {
    auto found = NullIfTexts.find(GetFieldName(i));
    return found == NullIfTexts.end() ? std::string() : found->second;
}

bool TDestOptions::IsFlagged(int i) const {
    return std::find(FlaggedFields.begin(), FlaggedFields.end(), GetFieldName(i)) !=
           FlaggedFields.end();
}

}  // namespace quarlen
