// A logged-on Oracle source over the test OCI library: the database object
// factory and the database convert object factory as the application holds
// them, over a schema SCOTT with a few small tables and a view.
#pragma once

#include <string>

#include "oracle/db_convert_object_factory.h"
#include "oracle/db_object_factory.h"
#include "support/fake_oracle.h"

namespace quarlen::test {

// SCOTT: EMP (EMPNO, ENAME, JOB, SAL, HIREDATE; 3 rows), DEPT (DEPTNO, DNAME,
// LOC; 2 rows), NUMS (ID, NAME; 25 rows), TEN (ID, NAME; 10 rows, NAME "n<ID>"),
// and the view EMP_NAMES (ENAME).
class OracleSourceFixture {
public:
    OracleSourceFixture();

    // Rows 1..count of (ID, NAME "n<ID>") in a new table of SCOTT.
    void AddNumberedTable(const std::string& name, int count) const;

    FakeOracle oracle;
    TDBObjectFactory dbFactory{"Oracle"};
    TDBConvertObjectFactory convertFactory;
};

}  // namespace quarlen::test
