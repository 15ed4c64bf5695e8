// The names of the rows-select and misc page parts' controls: built by the
// summary page (ui/wizard/summary_dlg.cpp), found by the packages of
// ui/options_pages.cpp. The log file box is common_controls::edtLogFile.
#pragma once

namespace quarlen::options_controls {

// Rows select.
inline constexpr const char* lblConvertRows = "lblConvertRows";
inline constexpr const char* cbbConvertRows = "cbbConvertRows";
inline constexpr const char* edtConvertRows = "edtConvertRows";
inline constexpr const char* lblSkipRows = "lblSkipRows";
inline constexpr const char* edtSkipRows = "edtSkipRows";

// Misc.
inline constexpr const char* lblErrorsToAllow = "lblErrorsToAllow";
inline constexpr const char* edtErrorsToAllow = "edtErrorsToAllow";
inline constexpr const char* lblParallel = "lblParallel";
inline constexpr const char* edtParallel = "edtParallel";

}  // namespace quarlen::options_controls
