/*
 * Default bodies for the writer base class: the source hooks do nothing, and the description and
 * field count are built from other virtuals.
 */
#include "data/data_writer.h"

namespace quarlen {

void TDataWriter::SetValue(int, const std::string&) {}

void TDataWriter::SetTypedValue(int i, const TTypedValue& value) {
    // A writer that overrides only SetValue still receives typed values, as the text
    // TypedValueText gives.
    SetValue(i, TypedValueText(value));
}

void TDataWriter::InitBySourceTableStruct(TTableStruct&) {}

void TDataWriter::ReadSourceSample(const TSampleRows&) {}

void TDataWriter::SetSourceFieldTypes(const std::vector<TSourceFieldType>&) {}

std::string TDataWriter::GetDescription() {
    return "DataWriter class " + ClassName() + "\r\n" + " Desc: " + GetDestDesc();
}

int TDataWriter::GetFieldCount() { return static_cast<int>(GetFieldNames().size()); }

}  // namespace quarlen
