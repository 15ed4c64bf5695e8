// The names of the source pages' controls, as the page windows build them
// and the source UI packages find them (ui/wizard/source/source_dlgs.cpp,
// source_packages.cpp); the query editor is common_controls::edtSql.
#pragma once

namespace quarlen::source_controls {

// The schema row and the table row.
inline constexpr const char* lblSourceSchema = "lblSourceSchema";
inline constexpr const char* cbbSourceSchema = "cbbSourceSchema";
inline constexpr const char* chkShowViews = "chkShowViews";
inline constexpr const char* lblSourceTable = "lblSourceTable";
inline constexpr const char* cbbSourceTable = "cbbSourceTable";

// Looked up when present; no page of ours has it.
inline constexpr const char* btnShowSourceTableData = "btnShowSourceTableData";

// The query page.
inline constexpr const char* lblQuery = "lblQuery";
inline constexpr const char* btnGetFields = "btnGetFields";

// The sample rows of a table or query page.
inline constexpr const char* grdData = "grdData";
inline constexpr const char* lblGridNote = "lblGridNote";

// The table list of the set wizards.
inline constexpr const char* grdTableList = "grdTableList";

}  // namespace quarlen::source_controls
