// Drives a writer as the row loop does in batch mode: a failing Write or
// FlushBatch reports its failed rows through the batch hooks, which are
// gathered here.
#pragma once

#include <string>
#include <vector>

#include "data/embedded_rows.h"

namespace quarlen {
class TDataWriter;
}

namespace quarlen::test {

struct BatchRunResult {
    int ErrorCount = 0;                 // the sum of GetBatchErrorCount over the failures
    std::string BadRows;                // GetBatchBadRows of every failure, each ended, in order
    std::string ErrorText;              // GetBatchErrorText of every failure, in order
    std::vector<std::string> Messages;  // what each failure raised
};

// BeforeWork, the rows (BeginRecord, SetValue per column, Write), FlushBatch, AfterWork,
// EndWork (Complete). With layouts, the writer embeds: it is given them
// before BeforeWork and each row's sets (embedded[i] for rows[i]) before Write.
BatchRunResult RunInBatches(TDataWriter& writer, const std::vector<std::string>& fields,
                            const std::vector<std::vector<std::string>>& rows,
                            const std::vector<TEmbedLayout>& layouts = {},
                            const std::vector<std::vector<TEmbeddedSet>>& embedded = {});

}  // namespace quarlen::test
