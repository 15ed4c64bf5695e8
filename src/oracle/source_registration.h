// The classes of the database source side that are created by name: the
// source options of the session roles and the Oracle date parser.
#pragma once

namespace quarlen {

// "TableSourceOptions", "QuerySourceOptions", "SchemaChoiceOptions" and
// "OracleDateFormatParser" with the class registry.
void RegisterOracleSourceClasses();

}  // namespace quarlen
