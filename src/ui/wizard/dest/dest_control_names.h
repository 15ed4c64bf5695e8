// The names of the destination pages' controls, as the page windows build
// them and the destination UI packages find them (ui/wizard/dest/); the
// columns grid is common_controls::grdFields.
#pragma once

namespace quarlen::dest_controls {

// The collection page.
inline constexpr const char* lblDestCollection = "lblDestCollection";
inline constexpr const char* cbbDestCollection = "cbbDestCollection";
inline constexpr const char* lblLoadType = "lblLoadType";
inline constexpr const char* cbbLoadType = "cbbLoadType";
inline constexpr const char* lblColumnsMap = "lblColumnsMap";

// The collection set page: its collection list (which the source items
// package also takes for its item grid on a window without a table list) and
// the import type.
inline constexpr const char* grdCollectionList = "grdCollectionList";
inline constexpr const char* lblImportType = "lblImportType";
inline constexpr const char* rgConvertType = "rgConvertType";

}  // namespace quarlen::dest_controls
