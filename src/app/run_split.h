// How a command-line run splits its items: parallel=N reads each table in
// N slices side by side, partition=K/N reads only part K of N of every item
// (so that N processes, anywhere, share the tables), partition=auto/N takes
// K from the index a cluster scheduler gives each of its tasks.
#pragma once

#include <functional>
#include <string>

#include "data/slice.h"
#include "session/logon_option.h"

namespace quarlen {

struct TRunSplit {
    // 0: the session's own "Parallel".
    int Parallel = 0;
    TSlice Partition;

    // "partition-1-of-4": the run lock of one partition; "" for the whole session.
    std::string LockName() const;
};

// The environment as the run reads it: the value of a variable, or nullptr.
using TEnvironment = std::function<const char*(const char*)>;

// Reads parallel= and partition= (both optional). A malformed value, and
// partition=auto/N where neither JOB_COMPLETION_INDEX (a Kubernetes Indexed
// Job) nor SLURM_ARRAY_TASK_ID (a Slurm job array, counted from
// SLURM_ARRAY_TASK_MIN when that is set) gives K, raise std::runtime_error
// with the message the user reads.
TRunSplit ReadRunSplit(const TParamList& params, const TEnvironment& environment);

}  // namespace quarlen
