// Applying a field-map text to an item's source and destination options and
// writing it back from them, and the toolkit-neutral driver of the "Map
// Fields" dialog of the many-to-many item map.
#pragma once

#include <string>

#include "data/table_struct.h"

namespace quarlen {

class TSourceOptions;
class TDestOptions;

// Between a field-map text (dest/map_text.h) and an item's options: the
// source's selected columns and the destination's field entries. The options
// are not owned and are set before each use.
class TFieldsMapStringTranslator {
public:
    void SetOptions(TSourceOptions* sourceOptions, TDestOptions* destOptions);

    // One entry per column of the source's full column list: included when the
    // column is selected, with the destination entry of its place in the selection.
    std::string WriteMap() const;
    // Selects the included columns (entry i is column i) and adds one field
    // entry per included column, in order. A text that cannot be read leaves
    // both options as they were.
    void ReadMap(const std::string& text);

private:
    TSourceOptions& Source() const;
    TDestOptions& Dest() const;

    TSourceOptions* sourceOptions_ = nullptr;
    TDestOptions* destOptions_ = nullptr;
};

// The "Map Fields" dialog with its field-map controller, as the fields mapper
// drives it. The user interface implements it.
class IMapFieldsDialog {
public:
    virtual ~IMapFieldsDialog() = default;
    // The item's options for the dialog's controller.
    virtual void SetOptions(TSourceOptions& sourceOptions, TDestOptions& destOptions) = 0;
    // Loads a stored field map into the grid.
    virtual void SetMapText(const std::string& text) = 0;
    // Proposes a fresh map: every column to the field of the same name.
    virtual void ProposeMap() = 0;
    // Shows the dialog modally; true when the user chose "OK".
    virtual bool ShowModal() = 0;
    virtual std::string GetMapText() const = 0;
};

// Keeps the field maps of the item map's sources (source name = field-map
// text) in step with the dialog.
class TFieldsMapper {
public:
    TFieldsMapper(IMapFieldsDialog& dialog, TNameValueList& fieldsMaps);

    void SetOptions(TSourceOptions* sourceOptions, TDestOptions* destOptions);

    // Loads the stored map of the source into the dialog, or lets it propose
    // one, then shows it; true for "OK".
    bool Execute(const std::string& sourceName);
    std::string GetMapText() const { return dialog_.GetMapText(); }
    // Execute, and on "OK" store the dialog's map under the source name.
    bool ConfigFields(const std::string& sourceName);
    // Stores a fresh proposal for the source without showing the dialog.
    void AutoConfigure(const std::string& sourceName);

private:
    void GiveOptions();

    IMapFieldsDialog& dialog_;
    TNameValueList& fieldsMaps_;
    TSourceOptions* sourceOptions_ = nullptr;
    TDestOptions* destOptions_ = nullptr;
};

}  // namespace quarlen
