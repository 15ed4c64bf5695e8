// Kind names, class names built by the registry rule, and the errors of
// classes that are unknown or of the wrong base.
#include "oracle/db_object_factory.h"

#include <gtest/gtest.h>

#include "base/rtti_util.h"
#include "dbaccess/db_connection.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_helper.h"
#include "oracle/db_logon.h"
#include "oracle/db_logon_option.h"

namespace quarlen {
namespace {

TEST(DBObjectFactory, KindNames) {
    // Each kind text maps to a normalized name used in class names and to a provider name for the
    // connection.
    struct Case {
        const char* kind;
        const char* normalized;
        const char* provider;
    };
    const Case cases[] = {
        {"Oracle", "Oracle", "Oracle"},
        {"PostgreSQL", "Postgres", "PostgreSQL"},
        {"SQL Server", "MsSql", "SQL Server"},
        {"MySQL", "Mysql", "MySQL"},
        {"SQLite", "Sqlite", "SQLite"},
        {"dbf", "DBF", "DBF"},
        {"my postgres sqlite", "Postgres", "PostgreSQL"},  // tested in order
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeDBType(c.kind), c.normalized) << c.kind;
        EXPECT_EQ(ProviderNameOfKind(c.kind), c.provider) << c.kind;
    }
    // Class names follow "U" + normalized kind + base + "." + "T" + normalized kind + base, e.g.
    // PostgreSQL with DBHelper gives UPostgresDBHelper.TPostgresDBHelper.
    EXPECT_EQ(DBClassName("Oracle", "DBDictionary"), "UOracleDBDictionary.TOracleDBDictionary");
    EXPECT_EQ(DBClassName("PostgreSQL", "DBHelper"), "UPostgresDBHelper.TPostgresDBHelper");
}

// Derives from TObject but not from TDBHelper, to provoke the cast check.
class ProbeHelper : public TObject {
public:
    std::string ClassName() const override { return "TProbeHelper"; }
};

TEST(DBObjectFactory, ClassesAreCreatedByNameAndChecked) {
    RegisterOracleClasses();
    EXPECT_EQ(TDBObjectFactory::CreateDBHelper("Oracle")->ClassName(), "TOracleDBHelper");
    EXPECT_EQ(TDBObjectFactory::CreateLogonOption("Oracle")->ClassName(), "TOracleDBLogonOption");
    EXPECT_EQ(TDBObjectFactory::CreateConnection("SQL Server")->ProviderName, "SQL Server");

    // Registered under the DBHelper name for kind "Probe", so it is found by name but is of the
    // wrong base.
    TRttiUtil::RegisterClass<ProbeHelper>("ProbeDBHelper");
    try {
        TDBObjectFactory::CreateDBHelper("Probe");
        FAIL() << "no cast error";
    } catch (const std::runtime_error& e) {
        // The error names the found base, the wanted base and the real class name.
        EXPECT_STREQ(e.what(), "Cast Error: TObject to TDBHelper, Real type: TProbeHelper");
    }
    try {
        TDBObjectFactory::CreateLogonOption("Informix");
        FAIL() << "unknown class created";
    } catch (const std::runtime_error& e) {
        // An unregistered kind fails with the full class name it looked for.
        EXPECT_STREQ(e.what(),
                     "Can not find class type: UInformixDBLogonOption.TInformixDBLogonOption");
    }
}

TEST(DBObjectFactory, OwnsLogonDictionaryAndExecutorOnOneConnection) {
    TDBObjectFactory factory("Oracle");
    EXPECT_EQ(factory.GetDBType(), "Oracle");
    // One connection is shared: factory, logon and dictionary all hold the same object, compared
    // by address.
    EXPECT_EQ(&factory.GetConnection(), &factory.GetLogon().GetConnection());
    EXPECT_EQ(&factory.GetDictionary().Connection(), &factory.GetConnection());
    // The dictionary starts with an empty current schema.
    EXPECT_EQ(factory.GetDictionary().CurrentSchema, "");
}

}  // namespace
}  // namespace quarlen
