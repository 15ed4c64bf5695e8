// Encoding and decoding a typical row document (12 fields: texts, 64-bit
// integers, doubles, a date, a null) with our codec and with libbson in the
// same run; the ratios are printed at the end. Run a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARLEN_BUILD_BENCH=ON
//   cmake --build build-bench --target bson_codec_bench && build-bench/bench/bson_codec_bench
#include <benchmark/benchmark.h>
#include <bson/bson.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mongo/bson_document.h"
#include "mongo/bson_iterator.h"
#include "platform/date_time.h"

namespace quarlen {
namespace {

// One source row: what the row loop hands the writer.
struct Row {
    const char* name = "Kowalski, Jan";
    const char* city = "Kraków";
    const char* email = "jan.kowalski@example.org";
    const char* note = "regular customer since 2011, prefers delivery before noon";
    std::int64_t id = 9007199254740993LL;
    std::int64_t accountNo = 4000000000123LL;
    std::int64_t orders = 1234;
    double balance = 1250.75;
    double rate = 0.0325;
    double created = 44309.430904201389;  // 2021-04-23 10:20:30.123
    const char* status = "ACTIVE";
    // and a null comment
};

// The writer's pattern: one document object, emptied and refilled per row,
// each value set in place (no variant is made per value), then saved into a
// buffer that keeps its capacity.
void FillRow(IBSONDocument& doc, const Row& row) {
    doc.Clear();
    doc.ItemRef("name").SetString(row.name);
    doc.ItemRef("city").SetString(row.city);
    doc.ItemRef("email").SetString(row.email);
    doc.ItemRef("note").SetString(row.note);
    doc.ItemRef("id").SetInteger(VT_I8, row.id);
    doc.ItemRef("accountNo").SetInteger(VT_I8, row.accountNo);
    doc.ItemRef("orders").SetInteger(VT_I8, row.orders);
    doc.ItemRef("balance").SetDouble(row.balance);
    doc.ItemRef("rate").SetDouble(row.rate);
    doc.ItemRef("created").SetDate(row.created);
    doc.ItemRef("status").SetString(row.status);
    doc.ItemRef("comment").SetNull();
}

void EncodeRows(benchmark::State& state, void (*fill)(IBSONDocument&, const Row&)) {
    Row row;
    auto doc = NewBSONDocument();
    TMemoryStream stream;
    for (auto _ : state) {
        fill(*doc, row);
        stream.Clear();
        doc->Save(stream, true);
        benchmark::DoNotOptimize(stream.Data().data());
    }
}

void BM_Encode_Quarlen(benchmark::State& state) { EncodeRows(state, FillRow); }

// The same with a variant made for each value and copied in (SetItem), as
// code that builds its values apart does.
void FillRowFromVariants(IBSONDocument& doc, const Row& row) {
    doc.Clear();
    doc.SetItem("name", TVariant(row.name));
    doc.SetItem("city", TVariant(row.city));
    doc.SetItem("email", TVariant(row.email));
    doc.SetItem("note", TVariant(row.note));
    doc.SetItem("id", TVariant(row.id));
    doc.SetItem("accountNo", TVariant(row.accountNo));
    doc.SetItem("orders", TVariant(row.orders));
    doc.SetItem("balance", TVariant(row.balance));
    doc.SetItem("rate", TVariant(row.rate));
    doc.SetItem("created", TVariant::Date(row.created));
    doc.SetItem("status", TVariant(row.status));
    doc.SetItem("comment", TVariant::Null());
}

void BM_Encode_QuarlenVariants(benchmark::State& state) { EncodeRows(state, FillRowFromVariants); }

void AppendRow(bson_t* doc, const Row& row) {
    BSON_APPEND_UTF8(doc, "name", row.name);
    BSON_APPEND_UTF8(doc, "city", row.city);
    BSON_APPEND_UTF8(doc, "email", row.email);
    BSON_APPEND_UTF8(doc, "note", row.note);
    BSON_APPEND_INT64(doc, "id", row.id);
    BSON_APPEND_INT64(doc, "accountNo", row.accountNo);
    BSON_APPEND_INT64(doc, "orders", row.orders);
    BSON_APPEND_DOUBLE(doc, "balance", row.balance);
    BSON_APPEND_DOUBLE(doc, "rate", row.rate);
    BSON_APPEND_DATE_TIME(doc, "created", DateTimeToUnixMs(row.created));
    BSON_APPEND_UTF8(doc, "status", row.status);
    BSON_APPEND_NULL(doc, "comment");
}

void BM_Encode_Libbson(benchmark::State& state) {
    Row row;
    bson_t doc;
    bson_init(&doc);
    for (auto _ : state) {
        bson_reinit(&doc);
        AppendRow(&doc, row);
        benchmark::DoNotOptimize(bson_get_data(&doc));
    }
    bson_destroy(&doc);
}

std::string RowBytes() {
    Row row;
    bson_t doc;
    bson_init(&doc);
    AppendRow(&doc, row);
    std::string bytes(reinterpret_cast<const char*>(bson_get_data(&doc)), doc.len);
    bson_destroy(&doc);
    return bytes;
}

// The cursor's pattern: one document object reloaded per reply document,
// then every field read.
void BM_Decode_Quarlen(benchmark::State& state) {
    std::string bytes = RowBytes();
    auto doc = NewBSONDocument();
    for (auto _ : state) {
        LoadBSON(*doc, bytes);
        doc->ForEach([](const std::string& key, const TVariant& value) {
            benchmark::DoNotOptimize(key.data());
            benchmark::DoNotOptimize(&value);
        });
    }
}

// The pattern of callers that keep nothing: the iterator's views into the
// bytes, every value read, each text's UTF-8 checked as it is read.
void BM_Decode_QuarlenView(benchmark::State& state) {
    std::string bytes = RowBytes();
    for (auto _ : state) {
        TBSONIterator elements(bytes);
        while (elements.Next()) {
            benchmark::DoNotOptimize(elements.Key().data());
            switch (elements.Type()) {
                case TBSONType::String:
                    benchmark::DoNotOptimize(elements.Text().data());
                    break;
                case TBSONType::Int64:
                case TBSONType::DateTime:
                    benchmark::DoNotOptimize(elements.Int64());
                    break;
                case TBSONType::Double:
                    benchmark::DoNotOptimize(elements.Double());
                    break;
                default:
                    break;
            }
        }
    }
}

void BM_Decode_Libbson(benchmark::State& state) {
    std::string bytes = RowBytes();
    for (auto _ : state) {
        bson_t doc;
        bson_init_static(&doc, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        bson_iter_t iter;
        bson_iter_init(&iter, &doc);
        while (bson_iter_next(&iter)) {
            benchmark::DoNotOptimize(bson_iter_key(&iter));
            switch (bson_iter_type(&iter)) {
                case BSON_TYPE_UTF8: {
                    std::uint32_t length;
                    benchmark::DoNotOptimize(bson_iter_utf8(&iter, &length));
                    break;
                }
                case BSON_TYPE_INT64:
                    benchmark::DoNotOptimize(bson_iter_int64(&iter));
                    break;
                case BSON_TYPE_DOUBLE:
                    benchmark::DoNotOptimize(bson_iter_double(&iter));
                    break;
                case BSON_TYPE_DATE_TIME:
                    benchmark::DoNotOptimize(bson_iter_date_time(&iter));
                    break;
                default:
                    break;
            }
        }
    }
}

// Also decoding with full validation on libbson's side (UTF-8 and lengths),
// closer to what our reader checks.
void BM_Decode_LibbsonValidated(benchmark::State& state) {
    std::string bytes = RowBytes();
    for (auto _ : state) {
        bson_t doc;
        bson_init_static(&doc, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        std::size_t offset;
        benchmark::DoNotOptimize(bson_validate(&doc, BSON_VALIDATE_UTF8, &offset));
        bson_iter_t iter;
        bson_iter_init(&iter, &doc);
        while (bson_iter_next(&iter)) benchmark::DoNotOptimize(bson_iter_value(&iter));
    }
}

// A reused document loaded with documents whose keys differ every time
// (Clear, then Load, as a cursor over a collection of varied documents does):
// the time per document must not grow with the number of documents loaded.
void BM_Decode_QuarlenVaryingKeys(benchmark::State& state) {
    std::vector<std::string> documents;
    for (int i = 0; i < state.range(0); ++i) {
        IBSONDocumentPtr source = NewBSONDocument();
        source->SetItem("_id", TVariant(static_cast<long long>(i)));
        source->SetItem("field" + std::to_string(i), TVariant(std::string("value")));
        documents.push_back(SaveBSON(*source));
    }
    for (auto _ : state) {
        auto doc = NewBSONDocument();
        for (const std::string& bytes : documents) {
            doc->Clear();
            LoadBSON(*doc, bytes);
        }
        benchmark::DoNotOptimize(doc->Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Decode_QuarlenVaryingKeys)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Encode_Quarlen);
BENCHMARK(BM_Encode_QuarlenVariants);
BENCHMARK(BM_Encode_Libbson);
BENCHMARK(BM_Decode_Quarlen);
BENCHMARK(BM_Decode_QuarlenView);
BENCHMARK(BM_Decode_Libbson);
BENCHMARK(BM_Decode_LibbsonValidated);

// Shows the runs as usual and keeps their times for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        auto ratio = [this](const char* ours, const char* theirs) {
            auto a = times_.find(ours);
            auto b = times_.find(theirs);
            if (a != times_.end() && b != times_.end() && b->second > 0)
                std::printf("%-28s / %-28s = %.2f\n", ours, theirs, a->second / b->second);
        };
        ratio("BM_Encode_Quarlen", "BM_Encode_Libbson");
        ratio("BM_Encode_QuarlenVariants", "BM_Encode_Libbson");
        ratio("BM_Decode_Quarlen", "BM_Decode_Libbson");
        ratio("BM_Decode_Quarlen", "BM_Decode_LibbsonValidated");
        ratio("BM_Decode_QuarlenView", "BM_Decode_Libbson");
        ratio("BM_Decode_QuarlenView", "BM_Decode_LibbsonValidated");
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace
}  // namespace quarlen

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    quarlen::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
