// The names of the controls every logon window has, and of the combined
// logon window that holds the Oracle and MongoDB ones. They live here, below
// the windows, because the logon logic names the control it puts the focus
// on; the windows, the logic and the tests all use these constants.
#pragma once

namespace quarlen::logon_controls {

// Every logon window.
inline constexpr const char* Label1 = "Label1";
inline constexpr const char* cbbRecentDatabases = "cbbRecentDatabases";
inline constexpr const char* btnConnect = "btnConnect";
inline constexpr const char* lblConnect = "lblConnect";
inline constexpr const char* btnHelp = "btnHelp";
inline constexpr const char* edtPort = "edtPort";
inline constexpr const char* chkSavePassword = "chkSavePassword";

// The combined logon window: one tab per logon window.
inline constexpr const char* RARiRezezLogonForm = "RARiRezezLogonForm";
inline constexpr const char* tsSource = "tsSource";
inline constexpr const char* tsDest = "tsDest";
inline constexpr const char* Ok = "Ok";
inline constexpr const char* Cancel = "Cancel";
inline constexpr const char* Help = "Help";

}  // namespace quarlen::logon_controls
