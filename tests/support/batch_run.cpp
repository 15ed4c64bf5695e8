/*
 * Drives a data writer the way a batch run does: field names and embed layouts first, then
 * BeforeWork, one BeginRecord, SetValue and Write cycle per row, a final FlushBatch, then
 * AfterWork and EndWork. A failing Write or flush does not stop the run; Collect adds the writer's
 * batch error count, bad rows and error text to the result and keeps the message, so a test sees
 * every failed batch in order.
 */
#include "support/batch_run.h"

#include <exception>
#include <functional>

#include "dest/mongo_writer.h"

namespace quarlen::test {

namespace {

void Collect(TDataWriter& writer, BatchRunResult& result, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        result.ErrorCount += writer.GetBatchErrorCount();
        // The bad-rows file ends the batch's lines.
        result.BadRows += writer.GetBatchBadRows() + "\r\n";
        result.ErrorText += writer.GetBatchErrorText();
        result.Messages.push_back(e.what());
    }
}

}  // namespace

BatchRunResult RunInBatches(TDataWriter& writer, const std::vector<std::string>& fields,
                            const std::vector<std::vector<std::string>>& rows,
                            const std::vector<TEmbedLayout>& layouts,
                            const std::vector<std::vector<TEmbeddedSet>>& embedded) {
    if (auto* mongo = dynamic_cast<TMongoWriter*>(&writer)) mongo->SetFieldNames(fields);
    auto* embedding = dynamic_cast<IEmbeddingWriter*>(&writer);
    if (!layouts.empty()) embedding->SetEmbedLayouts(layouts);
    BatchRunResult result;
    writer.BeforeWork();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        writer.BeginRecord();
        for (std::size_t i = 0; i < row.size(); ++i) writer.SetValue(static_cast<int>(i), row[i]);
        // Each row needs its own embedded sets; at() throws when one is missing.
        if (!layouts.empty()) embedding->SetEmbedded(embedded.at(r));
        Collect(writer, result, [&] { writer.Write(); });
    }
    Collect(writer, result, [&] { writer.FlushBatch(); });
    writer.AfterWork();
    writer.EndWork(TWorkEnd::Complete);
    return result;
}

}  // namespace quarlen::test
