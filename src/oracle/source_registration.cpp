/*
 * Registers four database-source classes with TRttiUtil, each under the name passed beside it,
 * which is the name it is later created by.
 */
#include "oracle/source_registration.h"

#include "base/rtti_util.h"
#include "oracle/db_source_options.h"
#include "oracle/oracle_date_format_parser.h"
#include "oracle/schema_choice_options.h"

namespace quarlen {

void RegisterOracleSourceClasses() {
    TRttiUtil::RegisterClass<TTableSourceOptions>("TableSourceOptions");
    TRttiUtil::RegisterClass<TQuerySourceOptions>("QuerySourceOptions");
    TRttiUtil::RegisterClass<TSchemaChoiceOptions>("SchemaChoiceOptions");
    TRttiUtil::RegisterClass<TOracleDateFormatParser>("OracleDateFormatParser");
}

}  // namespace quarlen
