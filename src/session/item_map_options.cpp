/*
 * Supplies the item count, class-name equality and the many-to-one selection of each item on both
 * sets.
 */
#include "session/item_map_options.h"

namespace quarlen {

int TItemMapOptions::GetItemCount() const { return sourceSet_ ? sourceSet_->GetItemCount() : 0; }

bool TKeylessItemMapOptions::SameAs(const TDataConvertModel& other) const {
    return other.ClassName() == ClassName();
}

void TNTo1ItemMapOptions::SelectItem(int index) {
    sourceSet_->SelectItem(index);
    TDestOptions& dest = destSet_->DestOptions();
    dest.NTo1Mode = true;
    // With three items, index 0 is first and index 2 is last; a single item is both.
    dest.IsFirstItem = index == 0;
    dest.IsLastItem = index == GetItemCount() - 1;
}

}  // namespace quarlen
