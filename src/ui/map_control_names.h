// The names of the item map and field map pages' controls: built by the map
// windows (ui/wizard/maps/), found by the map packages (ui/map_packages.cpp).
// The fields grid is common_controls::grdFields.
#pragma once

namespace quarlen::map_controls {

// The item grid; the run page of a set shows its items in a grid of this name.
inline constexpr const char* grdTables = "grdTables";

// The "Fields" button of an item row is named btnFields followed by the row.
inline constexpr const char* btnFields = "btnFields";

// The "map columns" box of a field map page; looked up when present (no
// window of ours has it: the columns are then always mapped).
inline constexpr const char* cbMapColumns = "cbMapColumns";

// The embeds of an item (the field map page, "Map Fields", and the Embed
// dialog for one level further down): the tree of embeds and its buttons.
inline constexpr const char* pnlEmbeds = "pnlEmbeds";
inline constexpr const char* tvEmbeds = "tvEmbeds";
inline constexpr const char* btnEmbed = "btnEmbed";
inline constexpr const char* btnEditEmbed = "btnEditEmbed";
inline constexpr const char* btnRemoveEmbed = "btnRemoveEmbed";
// The menu of the related tables that "Embed..." offers.
inline constexpr const char* pmEmbedChoices = "pmEmbedChoices";

// The Embed dialog of one related table.
inline constexpr const char* lblEmbedTable = "lblEmbedTable";
inline constexpr const char* lblEmbedKind = "lblEmbedKind";
inline constexpr const char* lblEmbedKeys = "lblEmbedKeys";
inline constexpr const char* lblEmbedField = "lblEmbedField";
inline constexpr const char* edtEmbedField = "edtEmbedField";
inline constexpr const char* cbOmitEmpty = "cbOmitEmpty";
inline constexpr const char* lblNestedEmbeds = "lblNestedEmbeds";

}  // namespace quarlen::map_controls
