#include "support/oracle_source_fixture.h"

#include "oracle/source_registration.h"

namespace quarlen::test {

OracleSourceFixture::OracleSourceFixture() {
    RegisterOracleSourceClasses();
    oracle.RunSql(
        "SCOTT",
        "CREATE TABLE EMP (EMPNO NUMBER(4) PRIMARY KEY, ENAME VARCHAR2(10), JOB VARCHAR2(9), "
        "SAL NUMBER(7,2), HIREDATE DATE);"
        "INSERT INTO EMP VALUES (7369, 'SMITH', 'CLERK', 800, '1980-12-17'),"
        " (7499, 'ALLEN', 'SALESMAN', 1600, '1981-02-20'), (7521, 'WARD', 'SALESMAN', 1250.5, "
        "'1981-02-22');"
        "CREATE TABLE DEPT (DEPTNO NUMBER(2), DNAME VARCHAR2(14), LOC VARCHAR2(13));"
        "INSERT INTO DEPT VALUES (10, 'ACCOUNTING', 'NEW YORK'), (20, 'RESEARCH', 'DALLAS');"
        "CREATE VIEW EMP_NAMES AS SELECT ENAME FROM EMP;");
    AddNumberedTable("NUMS", 25);
    AddNumberedTable("TEN", 10);
    oracle.Logon(dbFactory.GetConnection());
    convertFactory.SetConnection(&dbFactory.GetConnection());
}

void OracleSourceFixture::AddNumberedTable(const std::string& name, int count) const {
    oracle.RunSql("SCOTT",
                  "CREATE TABLE " + name +
                      " (ID NUMBER(5), NAME VARCHAR2(20));"
                      "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < " +
                      std::to_string(count) + ") INSERT INTO " + name +
                      " SELECT X, 'n' || X FROM N;");
}

}  // namespace quarlen::test
