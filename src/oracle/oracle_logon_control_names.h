// The names of the Oracle logon window's own controls (the shared ones are
// in session/logon_control_names.h). Here, beside the logon logic, because
// the logic names the control a missing entry sends the focus to.
#pragma once

namespace quarlen::oracle_logon_controls {

inline constexpr const char* OracleLogonForm = "OracleLogonForm";
inline constexpr const char* Label2 = "Label2";
inline constexpr const char* rgProtocol = "rgProtocol";
inline constexpr const char* lbl3 = "lbl3";
inline constexpr const char* edtServer = "edtServer";
inline constexpr const char* lbl5 = "lbl5";
inline constexpr const char* lbl4 = "lbl4";
inline constexpr const char* edtDatabase = "edtDatabase";
inline constexpr const char* cbbAliases = "cbbAliases";
inline constexpr const char* lbl1 = "lbl1";
inline constexpr const char* edtUsername = "edtUsername";
inline constexpr const char* lbl2 = "lbl2";
inline constexpr const char* edtPassword = "edtPassword";
inline constexpr const char* lbl6 = "lbl6";
inline constexpr const char* cbbConnectAs = "cbbConnectAs";
inline constexpr const char* chkUseUnicode = "chkUseUnicode";

}  // namespace quarlen::oracle_logon_controls
