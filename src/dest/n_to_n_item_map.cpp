/*
 * Holds an explicit list of source-to-destination items and drives two column options that
 * SetTypeOptions creates. Both columns share the Items vector, and the destination column also
 * follows the source and destination sets passed in later. SourceColumns and DestColumns throw
 * std::logic_error until SetTypeOptions has run, so SaveToIni, LoadFromIni, SameAs and SelectItem
 * all need it first. A run counts the included items and then calls SelectItem for each k.
 * SelectItem maps k to its position in Items, points the source set at that item's table and the
 * destination set at its prepared destination, and applies the field map.
 */
#include "dest/n_to_n_item_map.h"

#include <stdexcept>

#include "base/log.h"
#include "base/rtti_util.h"
#include "platform/text_codec.h"
#include "session/convert_type_options.h"

namespace quarlen {

TNToNItemMapOptions::TNToNItemMapOptions() = default;

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::SetTypeOptions(const TConvertTypeOptions&) {
    // The type options argument is unused. Each column class is created by name through RTTI,
    // given its qualified name and the name prefixed with "T".
    sourceColumns_ = TRttiUtil::CreateByNameAs<TItemMapSourceColumnOptions>(
        TRttiUtil::QualifiedName(kItemMapSourceColumnOptions),
        std::string("T") + kItemMapSourceColumnOptions);
    destColumns_ = TRttiUtil::CreateByNameAs<TItemMapDestColumnOptions>(
        TRttiUtil::QualifiedName(kItemMapDestColumnOptions),
        std::string("T") + kItemMapDestColumnOptions);
    // Both columns point at this object's Items, so they see every later edit of the list.
    sourceColumns_->SetItems(&Items);
    destColumns_->SetItems(&Items);
    // The destination column gets the sets known so far; SetSourceSet and SetDestSet keep it in
    // step afterwards.
    destColumns_->SetSourceSet(sourceSet_);
    destColumns_->SetDestSet(destSet_);
}

TItemMapSourceColumnOptions& TNToNItemMapOptions::SourceColumns() const {
    if (!sourceColumns_)
        throw std::logic_error("TNToNItemMapOptions: the session types were not given");
    return *sourceColumns_;
}

TItemMapDestColumnOptions& TNToNItemMapOptions::DestColumns() const {
    if (!destColumns_)
        throw std::logic_error("TNToNItemMapOptions: the session types were not given");
    return *destColumns_;
}

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* sourceSet) {
    TItemMapOptions::SetSourceSet(sourceSet);
    // Before SetTypeOptions there is no destination column; it picks up sourceSet_ when it is
    // created.
    if (destColumns_) destColumns_->SetSourceSet(sourceSet);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions* destSet) {
    TItemMapOptions::SetDestSet(destSet);
    if (destColumns_) destColumns_->SetDestSet(destSet);
}

void TNToNItemMapOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    SourceColumns().SaveToIni(ini, section);
    DestColumns().SaveToIni(ini, section);
}

void TNToNItemMapOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    SourceColumns().LoadFromIni(ini, section);
    DestColumns().LoadFromIni(ini, section);
}

bool TNToNItemMapOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TNToNItemMapOptions*>(&other);
    // The source columns are not compared. Another dynamic type gives false, and DestColumns
    // throws on either side whose types were not given.
    return o && Items == o->Items && DestColumns().SameAs(o->DestColumns());
}

int TNToNItemMapOptions::GetItemCount() const {
    int count = 0;
    for (const TItemMapItem& item : Items) count += item.Included ? 1 : 0;
    return count;
}

int TNToNItemMapOptions::GetOriginIndex(int k) const {
    // Maps the k-th included item to its index in Items: with Included flags false, true, true, k
    // = 1 returns 2. A negative or too large k never matches and throws.
    int included = -1;
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i].Included && ++included == k) return static_cast<int>(i);
    throw std::runtime_error("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(k) + ")");
}

void TNToNItemMapOptions::SelectSourceItem(const std::string& sourceName) {
    // Only a TNItemSourceSetOptions has a choice of tables to select from; any other kind of set
    // throws.
    auto* set = dynamic_cast<TNItemSourceSetOptions*>(sourceSet_);
    if (!set) throw std::logic_error("TNToNItemMapOptions needs a set of source tables");
    int index = set->Choice().IndexOfItem(sourceName);
    if (index < 0)
        throw std::runtime_error("TNToNItemMapOptions.SelectItem: " + sourceName +
                                 " is not among the chosen tables");
    set->SelectItem(index);
}

void TNToNItemMapOptions::SelectItem(int index) {
    // index counts included items only; origin is the position in Items that the destination
    // column also uses.
    int origin = GetOriginIndex(index);
    std::string sourceName = Items[static_cast<std::size_t>(origin)].Source;
    std::string destName = DestColumns().GetItemDestName(origin);
    SelectSourceItem(sourceName);
    // The source is selected first because a destination marked kToBeCreated takes the name of the
    // source just selected.
    if (SameTextAscii(destName, kToBeCreated))
        destName = sourceSet_->SourceOptions().GetSourceName();
    // The item still runs when the destination could not be readied; its
    // collection is then treated as the field map finds it.
    try {
        destName = DestColumns().PrepareDest(destName);
    } catch (const std::exception& e) {
        TLog::GetLogger().Error(e.what());
    }
    // The destination set then works on the single collection named destName, whether or not
    // preparing it succeeded.
    destSet_->SetCurrentItem(TReferableItems{{destName}});
    // The field map is chosen by the source table's name.
    DestColumns().ApplyFieldsMap(sourceName);
}

void TNToNItemMapOptions::AfterConvertItem(int index) { DestColumns().AfterConvertItem(index); }

}  // namespace quarlen
