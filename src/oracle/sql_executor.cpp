/*
 * Runs SQL texts through one TDBScript, made on the connection at construction and reused for each
 * call, logging each text first.
 */
#include "oracle/sql_executor.h"

#include "base/log.h"
#include "dbaccess/db_script.h"

namespace quarlen {

TUniSqlExecutor::TUniSqlExecutor(TDBConnection& connection)
    : script_(std::make_unique<TDBScript>(connection)) {}

TUniSqlExecutor::~TUniSqlExecutor() = default;

bool TUniSqlExecutor::Execute(const std::string& sql) {
    TLog::GetLogger().Debug(sql);
    script_->SetSQL(sql);
    script_->Execute();
    return true;
}

}  // namespace quarlen
