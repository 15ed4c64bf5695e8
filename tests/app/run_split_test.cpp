/*
 * Checks ReadRunSplit, which reads the parallel= and partition= parameters into a TRunSplit. For
 * partition=auto/N it takes the part index from scheduler variables, read through an injected
 * lookup function instead of the real process environment. Invalid input fails with an exact
 * std::runtime_error message. The last test checks that cutting a part into slices with
 * TSlice::Part covers exactly the buckets of that part.
 */
#include "app/run_split.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace quarlen {
namespace {

using TVariables = std::map<std::string, std::string>;

// The lambda holds a reference to the map, so the map must outlive the returned TEnvironment; each
// case's map lives in the cases array for the whole loop. An unset name returns nullptr, which is
// how ReadRunSplit sees a missing variable.
TEnvironment EnvironmentOf(const TVariables& variables) {
    return [&variables](const char* name) -> const char* {
        auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

// A parallel of 0 marks that no parallel= was given; lockName is what LockName() must return.
struct SplitCase {
    TParamList params;
    TVariables variables;
    int parallel;
    int partIndex;
    int partCount;
    std::string lockName;
};

// Without a partition, or with 0/1, the part is 0 of 1 and the lock name is empty. The key is
// matched regardless of case and the value is trimmed. In the case counted from 1, 4 minus
// SLURM_ARRAY_TASK_MIN 1 gives part 3 of 4.
TEST(RunSplitTest, ReadsParallelAndThePartitionFromTheLineOrTheScheduler) {
    const SplitCase cases[] = {
        {{"session=a.uld"}, {}, 0, 0, 1, ""},
        {{"parallel=4"}, {}, 4, 0, 1, ""},
        {{"PARALLEL= 1 "}, {}, 1, 0, 1, ""},
        {{"partition=2/3"}, {}, 0, 2, 3, "partition-2-of-3"},
        {{"partition=0/1"}, {}, 0, 0, 1, ""},
        {{"partition=auto/4", "parallel=2"}, {{"JOB_COMPLETION_INDEX", "3"}}, 2, 3, 4,
         "partition-3-of-4"},
        // The Kubernetes index wins over a Slurm one.
        {{"partition=AUTO/4"}, {{"JOB_COMPLETION_INDEX", "1"}, {"SLURM_ARRAY_TASK_ID", "2"}}, 0,
         1, 4, "partition-1-of-4"},
        {{"partition=auto/4"}, {{"SLURM_ARRAY_TASK_ID", "2"}}, 0, 2, 4, "partition-2-of-4"},
        // An array counted from 1 (--array=1-4) gives parts 0 to 3.
        {{"partition=auto/4"}, {{"SLURM_ARRAY_TASK_ID", "4"}, {"SLURM_ARRAY_TASK_MIN", "1"}}, 0,
         3, 4, "partition-3-of-4"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.params));
        TRunSplit split = ReadRunSplit(c.params, EnvironmentOf(c.variables));
        EXPECT_EQ(split.Parallel, c.parallel);
        EXPECT_EQ(split.Partition.PartIndex, c.partIndex);
        EXPECT_EQ(split.Partition.PartCount, c.partCount);
        // No parameter sets Count, so every case must report 1.
        EXPECT_EQ(split.Partition.Count, 1);
        EXPECT_EQ(split.LockName(), c.lockName);
    }
}

// Each case must throw with the exact text. Parallel must be 1 to 64 and partition K must satisfy
// 0 <= K < N. auto/N needs an index variable that is set, is numeric and, after subtracting
// SLURM_ARRAY_TASK_MIN, lies in range.
TEST(RunSplitTest, RefusesWhatItCannotRead) {
    const std::pair<SplitCase, std::string> cases[] = {
        {{{"parallel=0"}, {}}, "parallel= takes a whole number from 1 to 64, not '0'"},
        {{{"parallel=65"}, {}}, "parallel= takes a whole number from 1 to 64, not '65'"},
        {{{"parallel=2x"}, {}}, "parallel= takes a whole number from 1 to 64, not '2x'"},
        {{{"partition=3/3"}, {}}, "partition= takes K/N with 0 <= K < N, or auto/N, not '3/3'"},
        {{{"partition=-1/3"}, {}}, "partition= takes K/N with 0 <= K < N, or auto/N, not '-1/3'"},
        {{{"partition=1"}, {}}, "partition= takes K/N with 0 <= K < N, or auto/N, not '1'"},
        {{{"partition=0/0"}, {}}, "partition= takes K/N with 0 <= K < N, or auto/N, not '0/0'"},
        {{{"partition=auto/2"}, {}},
         "partition=auto/N takes K from JOB_COMPLETION_INDEX (a Kubernetes Indexed Job) or "
         "SLURM_ARRAY_TASK_ID (a Slurm job array), and neither is set"},
        {{{"partition=auto/2"}, {{"JOB_COMPLETION_INDEX", "2"}}},
         "partition=auto/2: JOB_COMPLETION_INDEX gives 2, not from 0 to 1"},
        {{{"partition=auto/2"}, {{"JOB_COMPLETION_INDEX", "one"}}},
         "JOB_COMPLETION_INDEX is no whole number: 'one'"},
        {{{"partition=auto/2"}, {{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_MIN", "2"}}},
         "partition=auto/2: SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN gives -1, not from 0 to 1"},
    };
    for (const auto& [c, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.params));
        // A call that returns is a failure. Only std::runtime_error is caught, so any other
        // exception escapes and fails the test.
        try {
            ReadRunSplit(c.params, EnvironmentOf(c.variables));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

// Slice k of part K of P reads bucket K + P*k of P*N: the slices of a part
// cover exactly the buckets that the part alone covers, whatever N is.
TEST(RunSplitTest, SlicesOfAPartCoverThePartAlone) {
    // With 1 to 3 parts and 1, 2 or 4 slices, the bucket counts are 1, 2, 3, 4, 6, 8 and 12, and
    // each divides 840. Every bucket therefore gets the same number of hashes.
    constexpr long long kHashes = 840;  // a multiple of every bucket count below
    for (int parts : {1, 2, 3}) {
        for (int part = 0; part < parts; ++part) {
            TSlice whole{part, parts, 0, 1};
            for (int slices : {1, 2, 4}) {
                std::vector<int> seen(kHashes, 0);
                for (int k = 0; k < slices; ++k) {
                    // Each hash is counted once for every slice whose bucket it falls in. For part
                    // 1 of 3 cut into 2 slices, hashes with hash % 3 == 1 must each be counted
                    // exactly once and all others never.
                    TSlice slice = whole.Part(k, slices);
                    for (long long hash = 0; hash < kHashes; ++hash)
                        if (hash % slice.Buckets() == slice.Bucket()) ++seen[hash];
                }
                for (long long hash = 0; hash < kHashes; ++hash)
                    EXPECT_EQ(seen[hash], hash % whole.Buckets() == whole.Bucket() ? 1 : 0)
                        << parts << " parts, part " << part << ", " << slices << " slices";
            }
        }
    }
}

}  // namespace
}  // namespace quarlen
