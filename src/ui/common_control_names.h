// The control names that windows of more than one family give their
// controls. Each family's own names are in the *_control_names.h beside it;
// a name is written once, here or there, so that the code that builds a
// window, the code that finds its controls and the tests cannot disagree.
#pragma once

namespace quarlen::common_controls {

inline constexpr const char* btnOK = "btnOK";
inline constexpr const char* btnCancel = "btnCancel";
inline constexpr const char* btnClose = "btnClose";
inline constexpr const char* btnRun = "btnRun";
inline constexpr const char* btnSelectAll = "btnSelectAll";
inline constexpr const char* btnSelectNone = "btnSelectNone";
inline constexpr const char* edtSql = "edtSql";
inline constexpr const char* grdFields = "grdFields";
inline constexpr const char* lblLogFile = "lblLogFile";
inline constexpr const char* edtLogFile = "edtLogFile";

}  // namespace quarlen::common_controls
