/*
 * Holds a source's column selection and a sample of its data: Refresh reads the field names and up
 * to kSampleRowCount rows through a reader created on first use. The selection is kept as 0-based
 * index strings, optionally with names, and decides whether DataReader returns the reader itself
 * or wraps it in the column picker. One table of option fields writes the selection, MapColumns
 * and SliceBy to an INI section, reads them back and compares them. PrepareConvert runs the steps
 * a conversion needs in order: refresh, drop a selection past the columns, select all when empty,
 * rebuild the table structure and configure the reader.
 */
#include "session/source_options.h"

#include <algorithm>
#include <stdexcept>

#include "data/table_struct.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "session/option_fields.h"

namespace quarlen {

namespace {

// Lines joined and trimmed, the way two column lists are compared.
std::string JoinedTrimmed(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    // Each line gets "\r\n" and the trim drops the last one, so {"a","b"} gives "a\r\nb" whatever
    // separators surround it.
    return Trim(text);
}

int ToColumnPosition(const std::string& text) {
    auto value = ParseIniInteger(text);
    // Used both for positions read from the file and for stored index strings, so a non-number in
    // either throws with this message.
    if (!value) throw std::runtime_error("'" + text + "' is not a valid integer value");
    return static_cast<int>(*value);
}

// The file holds 1-based positions, the model 0-based ones.
TOptionField<TSourceOptions> ColumnsField() {
    using T = TSourceOptions;
    return {"Columns",
            [](T& options, const TIniKey& key) {
                options.SelectedColumnIndexes.clear();
                // A file value "1|3" becomes the indexes "0" and "2"; saving adds 1 back.
                for (const auto& position : SplitBarList(key.Text()))
                    options.SelectedColumnIndexes.push_back(
                        std::to_string(ToColumnPosition(position) - 1));
            },
            [](const T& options) -> std::optional<std::string> {
                std::vector<std::string> positions;
                for (const auto& index : options.SelectedColumnIndexes)
                    positions.push_back(std::to_string(ToColumnPosition(index) + 1));
                return JoinBarList(positions);
            },
            EqualMember(&T::SelectedColumnIndexes)};
}

const TOptionFields<TSourceOptions>& SourceFields() {
    using T = TSourceOptions;
    // Built once on first use and shared by Save, Load and Same, so all three use the same keys.
    static const TOptionFields<T> fields{
        ColumnsField(),
        BarListField("SelectedColumnNames", &T::SelectedColumnNames),
        BoolField("MapColumns", &T::MapColumns),
        TextField("SliceBy", &T::SliceBy).RemovedUnless([](const T& options) {
            return !options.SliceBy.empty();
        }),
    };
    return fields;
}

}  // namespace

TSourceOptions::TSourceOptions()
    : columnPicker_(std::make_unique<TPartColumnDataReaderAdapter>()) {}

TSourceOptions::~TSourceOptions() = default;

// The reader is created once and reused, so Refresh and DataReader work on the same object.
TDataReader& TSourceOptions::Reader() {
    if (!reader_) reader_ = CreateDataReader();
    return *reader_;
}

std::unique_ptr<TDataReader> TSourceOptions::CreateSliceReader(const TSlice&) {
    // The base class has no slice reader: a source that reads slices must override this, otherwise
    // it throws naming its class.
    throw std::logic_error(ClassName() + " cannot read a slice of its source");
}

TTableStruct& TSourceOptions::TableStruct() {
    if (!tableStruct_) tableStruct_ = CreateTableStruct();
    return *tableStruct_;
}

std::unique_ptr<TTableStruct> TSourceOptions::CreateTableStruct() {
    return std::make_unique<TTableStruct>();
}

void TSourceOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    SourceFields().Save(*this, ini, section);
}

void TSourceOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    SourceFields().Load(*this, ini, section);
}

bool TSourceOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TSourceOptions*>(&other);
    return o && SourceFields().Same(*this, *o);
}

void TSourceOptions::Refresh() {
    // The lists are cleared before reading, so a failed open leaves them empty rather than holding
    // the previous source's data; all columns are configured so the sample shows every origin
    // column.
    OriginColumns.clear();
    SampleRows.clear();
    TableStruct().Clear();
    ConfigDataReaderAllColumns();
    TDataReader& reader = Reader();
    reader.OpenFirst(kSampleRowCount);
    // Close the reader whatever happens; the lists keep what was read.
    struct CloseGuard {
        TDataReader& reader;
        ~CloseGuard() {
            try {
                reader.Close();
            } catch (...) {
            }
        }
    } guard{reader};
    std::int64_t count = reader.GetRecordCount();
    int fields = reader.GetFieldCount();
    for (int i = 0; i < fields; ++i) OriginColumns.push_back(reader.GetFieldName(i));
    // The sample is capped by the record count and the sample size: 3 records with a larger sample
    // size read 3 rows.
    std::int64_t rows = std::min<std::int64_t>(count, kSampleRowCount);
    for (std::int64_t r = 0; r < rows && reader.HasNext(); ++r) {
        // The first row is read where OpenFirst left the reader; Next moves only before later
        // rows, and HasNext is checked again after moving so a short reader stops early.
        if (r > 0) reader.Next();
        if (!reader.HasNext()) break;
        TSampleRow row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i) row.push_back(reader.GetValue(i));
        SampleRows.push_back(std::move(row));
    }
}

std::string TSourceOptions::GetDescription() const {
    return TDataConvertModel::GetDescription() + "\r\n" + "Source:" + GetSourceDescription();
}

TDataReader* TSourceOptions::DataReader() {
    TDataReader& reader = Reader();
    // With names, the names must equal the origin columns in order; without names only the counts
    // are compared.
    bool allInOrder = SelectedColumnNames.empty()
                          ? SelectedColumnCount() == OriginColumnCount()
                          : JoinedTrimmed(SelectedColumnNames) == JoinedTrimmed(OriginColumns);
    if (allInOrder) return &reader;
    if (!SelectedColumnNames.empty()) {
        // Names take precedence over indexes: each name is looked up among the origin columns, and
        // a name not found becomes "-1".
        SelectedColumnIndexes.clear();
        for (const auto& name : SelectedColumnNames)
            SelectedColumnIndexes.push_back(std::to_string(IndexOfOriginColumn(name)));
    }
    // The picker receives a pointer to SelectedColumnIndexes, so the index list must not be
    // replaced while the wrapped reader is in use.
    return columnPicker_->Wrap(&reader, &SelectedColumnIndexes);
}

void TSourceOptions::RefreshTableStruct() { TableStruct().SetFieldNames(GetSelectedColumnNames()); }

std::vector<std::string> TSourceOptions::GetSelectedColumnNames() const {
    std::vector<std::string> names;
    for (const auto& index : SelectedColumnIndexes) {
        int i = ToColumnPosition(index);
        // An index outside the columns gives an empty name instead of throwing; text that is not a
        // number still throws.
        names.push_back(i >= 0 && i < OriginColumnCount() ? OriginColumns[i] : std::string());
    }
    return names;
}

void TSourceOptions::CheckSelectedColumns() {
    for (const auto& index : SelectedColumnIndexes) {
        // One index at or past the column count drops the whole selection, so PrepareConvert then
        // selects all columns; negative indexes are not checked here.
        if (ToColumnPosition(index) >= OriginColumnCount()) {
            SelectedColumnIndexes.clear();
            return;
        }
    }
}

int TSourceOptions::IndexOfOriginColumn(const std::string& name) const {
    for (int i = 0; i < OriginColumnCount(); ++i)
        if (SameTextAscii(OriginColumns[i], name)) return i;
    return -1;
}

void TSourceOptions::PrepareConvert() {
    BeforePrepareConvert();
    // Refresh must fill OriginColumns before the selection is checked or all columns are selected.
    Refresh();
    CheckSelectedColumns();
    if (SelectedColumnIndexes.empty()) SelectAllColumns();
    RefreshTableStruct();
    ConfigDataReader();
}

void TSourceOptions::SelectAllColumns() {
    SelectedColumnIndexes.clear();
    for (int i = 0; i < OriginColumnCount(); ++i)
        SelectedColumnIndexes.push_back(std::to_string(i));
    // The names are copied as well, so DataReader finds them equal to the origin columns and
    // returns the plain reader.
    SelectedColumnNames = OriginColumns;
}

bool TSourceOptions::IsColumnSelected(int column) const { return SelectionPosition(column) >= 0; }

int TSourceOptions::SelectionPosition(int column) const {
    // The column is matched as its decimal text, the same form SelectAllColumns and
    // AddSelectedColumn store.
    auto found = std::find(SelectedColumnIndexes.begin(), SelectedColumnIndexes.end(),
                           std::to_string(column));
    return found == SelectedColumnIndexes.end()
               ? -1
               : static_cast<int>(found - SelectedColumnIndexes.begin());
}

void TSourceOptions::ClearSelection() {
    SelectedColumnIndexes.clear();
    SelectedColumnNames.clear();
}

void TSourceOptions::AddSelectedColumn(int column, const std::string& name) {
    SelectedColumnIndexes.push_back(std::to_string(column));
    SelectedColumnNames.push_back(name);
}

void TSourceOptions::ClearSelectionUnlessMapped() {
    // A mapped selection is kept because the user chose its columns; otherwise both indexes and
    // names are cleared.
    if (!MapColumns) ClearSelection();
}

}  // namespace quarlen
