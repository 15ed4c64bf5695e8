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

}  // namespace quarlen::map_controls
