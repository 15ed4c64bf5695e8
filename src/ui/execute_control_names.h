// The names of the run page's controls: built by the run page window
// (ui/wizard/convert_dlg.cpp), found by the run page part's packages
// (ui/execute_page.cpp). The item grid of a set run is map_controls::grdTables.
#pragma once

namespace quarlen::execute_controls {

// The progress of the current item, and of the whole set in the set wizards.
inline constexpr const char* pbConvert = "pbConvert";
inline constexpr const char* lblMessage = "lblMessage";
inline constexpr const char* lblPercent = "lblPercent";
inline constexpr const char* lblNotify = "lblNotify";
inline constexpr const char* pbBatch = "pbBatch";
inline constexpr const char* lblBatchMessage = "lblBatchMessage";
inline constexpr const char* lblBatchPercent = "lblBatchPercent";
inline constexpr const char* lblBatchNotify = "lblBatchNotify";

// The run log and the buttons.
inline constexpr const char* lblOutput = "lblOutput";
inline constexpr const char* memOutput = "memOutput";
inline constexpr const char* btnView = "btnView";
inline constexpr const char* btnStop = "btnStop";
inline constexpr const char* btnSaveSession = "btnSaveSession";

}  // namespace quarlen::execute_controls
