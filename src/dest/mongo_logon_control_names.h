// The names of the MongoDB logon window's own controls (the shared ones are
// in session/logon_control_names.h). Here, beside the logon logic, because
// the logic names the control it sends the focus to.
#pragma once

namespace quarlen::mongo_logon_controls {

inline constexpr const char* MongoLogonForm = "MongoLogonForm";
inline constexpr const char* lbServer = "lbServer";
inline constexpr const char* edServer = "edServer";
inline constexpr const char* lblPort = "lblPort";
inline constexpr const char* lbUsername = "lbUsername";
inline constexpr const char* edUsername = "edUsername";
inline constexpr const char* lbPassword = "lbPassword";
inline constexpr const char* edPassword = "edPassword";
inline constexpr const char* lbDatabase = "lbDatabase";
inline constexpr const char* cbbDatabase = "cbbDatabase";
inline constexpr const char* chkTls = "chkTls";
inline constexpr const char* lbConnectionString = "lbConnectionString";
inline constexpr const char* edConnectionString = "edConnectionString";

}  // namespace quarlen::mongo_logon_controls
