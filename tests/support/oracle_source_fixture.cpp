/*
 * Writes the SQL that fills the fake Oracle for the tests: the fixture's SCOTT tables, and the
 * opt-in DEPT/EMP and order schemas in another schema. The constructor registers the Oracle source
 * classes, runs the SCOTT script, adds the numbered tables, then logs the fake on to the database
 * factory's connection and hands that same connection to the convert factory. Generated rows come
 * from recursive common table expressions: Counters builds one counter table per name, and each
 * INSERT cross-joins them.
 */
#include "support/oracle_source_fixture.h"

#include <initializer_list>
#include <utility>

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
    // The logon comes before SetConnection. dbFactory is declared before convertFactory, so the
    // connection whose address convertFactory keeps outlives it.
    oracle.Logon(dbFactory.GetConnection());
    convertFactory.SetConnection(&dbFactory.GetConnection());
}

void OracleSourceFixture::AddNumberedTable(const std::string& name, int count) const {
    // The recursive CTE counts X from 1 to count and inserts (X, 'n' || X). Count 3 gives
    // (1,'n1'), (2,'n2'), (3,'n3'). A count below 1 still inserts row 1, because the anchor SELECT
    // 1 is unconditional.
    oracle.RunSql("SCOTT",
                  "CREATE TABLE " + name +
                      " (ID NUMBER(5), NAME VARCHAR2(20));"
                      "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < " +
                      std::to_string(count) + ") INSERT INTO " + name +
                      " SELECT X, 'n' || X FROM N;");
}

namespace {

// "WITH RECURSIVE" and, for each name, a table of that one column counting
// from 1 to its count, for the INSERT that follows to join.
std::string Counters(std::initializer_list<std::pair<const char*, std::int64_t>> counters) {
    std::string sql = "WITH RECURSIVE ";
    for (const auto& [name, count] : counters) {
        // A ", " goes before every name but the first: the text ends in ')' only after a counter
        // has been appended, since "WITH RECURSIVE " ends in a space.
        if (sql.back() == ')') sql += ", ";
        // Table and column share the name. {"O", 3} gives "O(O) AS (SELECT 1 UNION ALL SELECT O +
        // 1 FROM O WHERE O < 3)", that is, the rows 1, 2 and 3.
        sql += std::string(name) + "(" + name + ") AS (SELECT 1 UNION ALL SELECT " + name +
               " + 1 FROM " + name + " WHERE " + name + " < " + std::to_string(count) + ")";
    }
    return sql + " ";
}

}  // namespace

void CreateDeptEmpSchema(const FakeOracle& oracle, const std::string& schema) {
    oracle.RunSql(
        schema,
        "CREATE TABLE DEPT (DEPTNO NUMBER(2) PRIMARY KEY, DNAME VARCHAR2(14), LOC VARCHAR2(13));"
        "INSERT INTO DEPT VALUES (10, 'ACCOUNTING', 'NEW YORK'), (20, 'RESEARCH', 'DALLAS'),"
        " (30, 'SALES', 'CHICAGO'), (40, 'OPERATIONS', 'BOSTON');"
        "CREATE TABLE EMP (EMPNO NUMBER(4) PRIMARY KEY, ENAME VARCHAR2(10), JOB VARCHAR2(9),"
        " MGR NUMBER(4) REFERENCES EMP (EMPNO), SAL NUMBER(7,2),"
        " DEPTNO NUMBER(2) REFERENCES DEPT (DEPTNO));"
        "INSERT INTO EMP VALUES (7839, 'KING', 'PRESIDENT', NULL, 5000, 10),"
        " (7566, 'JONES', 'MANAGER', 7839, 2975, 20), (7369, 'SMITH', 'CLERK', 7566, 800, 20),"
        " (7499, 'ALLEN', 'SALESMAN', 7839, 1600.5, 30), (7900, 'JAMES', 'CLERK', NULL, 950, "
        "NULL);");
}

void CreateOrderSchema(const FakeOracle& oracle, const OrderSchemaRows& rows,
                       const std::string& schema) {
    std::string sql =
        "CREATE TABLE ORDERS (ORDER_ID NUMBER(9) PRIMARY KEY, CUSTOMER VARCHAR2(40), "
        "ORDERED DATE, TOTAL NUMBER(10,2));"
        "CREATE TABLE ORDER_LINES (ORDER_ID NUMBER(9) NOT NULL REFERENCES ORDERS (ORDER_ID), "
        "LINE_NO NUMBER(6) NOT NULL, PRODUCT VARCHAR2(40), QTY NUMBER(6), PRICE NUMBER(10,2), "
        "DESCRIPTION VARCHAR2(4000), PRIMARY KEY (ORDER_ID, LINE_NO));"
        "CREATE TABLE LINE_NOTES (NOTE_ID NUMBER(9) PRIMARY KEY, LINE_NO NUMBER(6), "
        "ORDER_ID NUMBER(9), NOTE VARCHAR2(200), FOREIGN KEY (LINE_NO, ORDER_ID) "
        "REFERENCES ORDER_LINES (LINE_NO, ORDER_ID));";
    const std::string lines = std::to_string(rows.linesPerOrder);
    const std::string notes = std::to_string(rows.notesPerLine);
    // Orders 1..orders, each dated one day after the previous one, with TOTAL O * 10.5, so order 3
    // totals 31.5.
    if (rows.orders > 0)
        sql += Counters({{"O", rows.orders}}) +
               "INSERT INTO ORDERS SELECT O, 'customer ' || O, date('2021-01-01', '+' || (O - 1) "
               "|| ' days'), O * 10.5 FROM O;";
    if (rows.orders > 1 && rows.linesPerOrder > 0) {
        sql += Counters({{"O", rows.orders - 1}, {"L", rows.linesPerOrder}}) +
               "INSERT INTO ORDER_LINES SELECT O, L, 'product ' || O || '-' || L, L, L * 2.25, "
               "NULL FROM O, L;";
        if (rows.notesPerLine > 0)
            sql += Counters({{"O", rows.orders - 1},
                             {"L", rows.linesPerOrder},
                             {"N", rows.notesPerLine}}) +
                   "INSERT INTO LINE_NOTES SELECT ((O - 1) * " + lines + " + L - 1) * " + notes +
                   " + N, L, O, 'note ' || (((O - 1) * " + lines + " + L - 1) * " + notes +
                   " + N) FROM O, L, N WHERE L % 2 = 1;";
    }
    // Generated IDs reach at most (orders-1)*linesPerOrder*notesPerLine, so this ID is above all
    // of them; the defaults give 4*3*2 + 1 = 25. The int64 start keeps the product from
    // overflowing int. This row is inserted even when there are no orders.
    const std::int64_t lastNote =
        std::int64_t{rows.orders} * rows.linesPerOrder * rows.notesPerLine + 1;
    sql += "INSERT INTO LINE_NOTES VALUES (" + std::to_string(lastNote) + ", NULL, NULL, 'note " +
           std::to_string(lastNote) + "');";
    if (rows.bigOrderBytes > 0) {
        const std::string big = std::to_string(rows.BigOrderId());
        // The big order takes the ID orders+1 and (bytes+3999)/4000 lines, that is, the byte count
        // divided by 4000 and rounded up. Each DESCRIPTION is the hex of 2000 zero bytes, 4000 '0'
        // characters, each turned to 'd'. For 10000 bytes that is 3 lines of 4000 characters.
        sql += "INSERT INTO ORDERS VALUES (" + big + ", 'customer " + big +
               "', '2021-06-01', 0);" + Counters({{"L", (rows.bigOrderBytes + 3999) / 4000}}) +
               "INSERT INTO ORDER_LINES SELECT " + big + ", L, 'product " + big +
               "-' || L, 1, 1, replace(hex(zeroblob(2000)), '0', 'd') FROM L;";
    }
    oracle.RunSql(schema, sql);
}

}  // namespace quarlen::test
