// Rows per second through the database reader (Open, then GetValue of every
// column and Next) over a 200 000-row, 12-column table of the test OCI
// library, with fetch sizes 1, 50 and 500; beside it, in the same run, the
// access layer's query alone and a plain sqlite3 loop over the same file.
// The overhead per column printed at the end is the reader's time above the
// plain loop; it includes the test library's work of turning SQLite values
// into Oracle's texts, which a real client does on its side. Run a Release
// build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARLEN_BUILD_BENCH=ON
//   cmake --build build-bench --target reader_bench && build-bench/bench/reader_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "dbaccess/db_connection.h"
#include "dbaccess/db_query.h"
#include "oracle/db_object_factory.h"
#include "oracle/db_reader.h"
#include "support/fake_oracle.h"

namespace quarlen {
namespace {

constexpr int kRows = 200000;
constexpr int kColumns = 12;
constexpr const char* kSelect = "select * from WIDE";

// The test library's data folder with the table, and a connection to it,
// made once for the whole run.
struct Source {
    Source() {
        RegisterOracleClasses();
        oracle.RunSql(
            "SCOTT",
            "CREATE TABLE WIDE (ID NUMBER(10), AMOUNT NUMBER(12,2), RATE NUMBER, NAME "
            "VARCHAR2(30), "
            "CITY VARCHAR2(30), NOTE VARCHAR2(80), CODE CHAR(6), CREATED DATE, CHANGED "
            "\"TIMESTAMP(3)\", "
            "STATUS VARCHAR2(10), QTY NUMBER(5), EMAIL VARCHAR2(40));"
            "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < " +
                std::to_string(kRows) +
                ") INSERT INTO WIDE SELECT X, X * 1.25, X / 7.0, 'Kowalski ' || X, 'Krakow', "
                "'regular customer since 2011, prefers delivery before noon', 'C' || (X % 1000), "
                "'2021-04-23 10:20:30', '2021-04-23 10:20:30.123', 'ACTIVE', X % 10000, "
                "'jan' || X || '@example.org' FROM N;");
        oracle.Logon(connection);
    }

    test::FakeOracle oracle;
    TDBConnection connection;
};

Source& TheSource() {
    static Source source;
    return source;
}

void CountRows(benchmark::State& state, std::int64_t rows) {
    if (rows != kRows) state.SkipWithError(("read " + std::to_string(rows) + " rows").c_str());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Reader(benchmark::State& state) {
    Source& source = TheSource();
    TUniDBReader reader;
    reader.SetConnection(&source.connection);
    reader.SetFetchRows(static_cast<int>(state.range(0)));
    reader.SetSourceKind(kTableSourceKind);
    reader.SetSql(kSelect);
    std::int64_t rows = 0;
    for (auto _ : state) {
        reader.Open();
        for (rows = 0; reader.HasNext(); reader.Next(), ++rows) {
            for (int i = 0; i < kColumns; ++i) benchmark::DoNotOptimize(reader.GetValue(i).size());
        }
        reader.Close();
    }
    CountRows(state, rows);
}

void BM_AccessLayerQuery(benchmark::State& state) {
    Source& source = TheSource();
    TDBQuery query(source.connection);
    query.SetFetchRows(static_cast<int>(state.range(0)));
    query.SetSQL(kSelect);
    std::int64_t rows = 0;
    for (auto _ : state) {
        query.Open();
        for (rows = 0; !query.Eof(); query.Next(), ++rows) {
            for (int i = 0; i < kColumns; ++i) benchmark::DoNotOptimize(query.AsString(i).size());
        }
        query.Close();
    }
    CountRows(state, rows);
}

void BM_PlainSqlite(benchmark::State& state) {
    Source& source = TheSource();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((source.oracle.Dir() / "SCOTT.db").c_str(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open SCOTT.db");
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM WIDE", -1, &statement, nullptr);
    std::int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        for (rows = 0; sqlite3_step(statement) == SQLITE_ROW; ++rows) {
            for (int i = 0; i < kColumns; ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    CountRows(state, rows);
}

// Everything runs on this one thread (the test library included), so the
// CPU time is the work done, also on a machine shared with other jobs.
BENCHMARK(BM_PlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AccessLayerQuery)
    ->Arg(1)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Reader)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

// Shows the runs as usual and prints each one's CPU time per column above the plain loop.
class OverheadReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintOverheads() const {
        auto plain = times_.find("BM_PlainSqlite/iterations:3");
        if (plain == times_.end()) return;
        std::printf("\nCPU time per column above the plain sqlite3 loop (%d rows x %d columns):\n",
                    kRows, kColumns);
        for (const auto& [name, time] : times_) {
            if (name == plain->first) continue;
            // Times are in milliseconds per iteration (one pass over the table).
            double perColumnUs = (time - plain->second) * 1000.0 / (double(kRows) * kColumns);
            std::printf("  %-48s %8.3f us\n", name.c_str(), perColumnUs);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace
}  // namespace quarlen

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    quarlen::OverheadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintOverheads();
    benchmark::Shutdown();
    return 0;
}
