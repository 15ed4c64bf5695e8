// A logged-on Oracle source over the test OCI library: the database object
// factory and the database convert object factory as the application holds
// them, over a schema SCOTT with a few small tables and a view.
#pragma once

#include <cstdint>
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

// Tables joined by foreign keys, for embedding related rows. Both builders
// are opt-in and default to the schema SHOP, so that SCOTT stays as the
// tests above know it.

// DEPT (DEPTNO primary key, DNAME, LOC): 10 ACCOUNTING, 20 RESEARCH, 30
// SALES, 40 OPERATIONS (no employees); EMP (EMPNO primary key, ENAME, JOB,
// MGR -> EMP.EMPNO, SAL, DEPTNO -> DEPT.DEPTNO): 7839 KING (10, no MGR),
// 7566 JONES (20), 7369 SMITH (20), 7499 ALLEN (30), 7900 JAMES (DEPTNO
// null, MGR null). The keys are FK_EMP_1 (MGR) and FK_EMP_2 (DEPTNO).
void CreateDeptEmpSchema(const FakeOracle& oracle, const std::string& schema = "SHOP");

struct OrderSchemaRows {
    // ORDER_ID 1..orders; the last order has no lines.
    int orders = 4;
    // LINE_NO 1..linesPerOrder of every other order.
    int linesPerOrder = 3;
    // NOTE_IDs of every odd line; even lines have no notes.
    int notesPerLine = 2;
    // When above 0: one more order, BigOrderId(), whose lines carry
    // 4000-character descriptions adding up to at least this many bytes
    // (past 16 MiB: the order's document is too large to store).
    std::int64_t bigOrderBytes = 0;

    int BigOrderId() const { return orders + 1; }
};

// ORDERS (ORDER_ID primary key, CUSTOMER "customer <id>", ORDERED, TOTAL),
// ORDER_LINES (ORDER_ID -> ORDERS, LINE_NO, PRODUCT "product <order>-<line>",
// QTY = LINE_NO, PRICE, DESCRIPTION; primary key (ORDER_ID, LINE_NO)) and
// LINE_NOTES (NOTE_ID primary key, LINE_NO, ORDER_ID, NOTE "note <id>"),
// whose key (LINE_NO, ORDER_ID) is declared in the other order than the
// key of ORDER_LINES it refers to. One more note, the last NOTE_ID, has null
// LINE_NO and ORDER_ID. The keys are FK_ORDER_LINES_1 and FK_LINE_NOTES_1.
void CreateOrderSchema(const FakeOracle& oracle, const OrderSchemaRows& rows = {},
                       const std::string& schema = "SHOP");

}  // namespace quarlen::test
