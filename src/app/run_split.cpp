/*
 * Parses the parallel= and partition= parameters of a command-line run into a TRunSplit. Bad input
 * raises std::runtime_error carrying the text the user reads. ReadWhole is the strict number
 * reader behind both parameters. For partition=auto/N, ScheduledIndex takes K from scheduler
 * variables read through the passed TEnvironment. LockName then gives each partition its own run
 * lock name.
 */
#include "app/run_split.h"

#include <charconv>
#include <stdexcept>

#include "platform/text_codec.h"
#include "session/misc_options.h"

namespace quarlen {

namespace {

// The whole text must be the number: from_chars skips no blanks and stops at the first non-digit,
// so "5x", " 5" and "" fail. A leading '-' is accepted, and the callers' range checks reject it.
bool ReadWhole(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

int ReadParallel(const std::string& text) {
    long long value = 0;
    // Rejects 0, negatives, values above kMaxParallel and anything that is not a whole number.
    if (!ReadWhole(text, value) || value < 1 || value > TConvertMiscOptions::kMaxParallel)
        throw std::runtime_error("parallel= takes a whole number from 1 to " +
                                 std::to_string(TConvertMiscOptions::kMaxParallel) + ", not '" +
                                 text + "'");
    return static_cast<int>(value);
}

// K of partition=auto/N from the scheduler's variables; -1 with `source`
// empty when neither is set.
long long ScheduledIndex(const TEnvironment& environment, std::string& source) {
    long long index = 0;
    // JOB_COMPLETION_INDEX wins when both schedulers' variables are set. A malformed value raises
    // instead of falling back to Slurm.
    if (const char* job = environment("JOB_COMPLETION_INDEX")) {
        source = "JOB_COMPLETION_INDEX";
        if (!ReadWhole(job, index))
            throw std::runtime_error("JOB_COMPLETION_INDEX is no whole number: '" +
                                     std::string(job) + "'");
        return index;
    }
    const char* task = environment("SLURM_ARRAY_TASK_ID");
    if (!task) return -1;
    source = "SLURM_ARRAY_TASK_ID";
    if (!ReadWhole(task, index))
        throw std::runtime_error("SLURM_ARRAY_TASK_ID is no whole number: '" + std::string(task) +
                                 "'");
    // Slurm array ids need not start at 0: with TASK_MIN 5 and TASK_ID 7 the index is 2. A missing
    // or malformed TASK_MIN leaves the task id as it is.
    long long first = 0;
    const char* min = environment("SLURM_ARRAY_TASK_MIN");
    if (min && ReadWhole(min, first)) {
        // source records the subtraction so that a range error shows how K was computed.
        source += " - SLURM_ARRAY_TASK_MIN";
        index -= first;
    }
    return index;
}

TSlice ReadPartition(const std::string& text, const TEnvironment& environment) {
    const std::string form = "partition= takes K/N with 0 <= K < N, or auto/N, not '" + text + "'";
    std::size_t slash = text.find('/');
    long long index = 0, count = 0;
    // Requires a slash and a count from 1 to 1000000, so "3", "1/0" and "1/x" all raise the usage
    // message.
    if (slash == std::string::npos || !ReadWhole(text.substr(slash + 1), count) || count < 1 ||
        count > 1000000)
        throw std::runtime_error(form);
    std::string first = text.substr(0, slash);
    // The comparison ignores case, so "AUTO/4" takes K from the scheduler too.
    if (LowerAscii(first) == "auto") {
        std::string source;
        index = ScheduledIndex(environment, source);
        if (source.empty())
            throw std::runtime_error(
                "partition=auto/N takes K from JOB_COMPLETION_INDEX (a Kubernetes Indexed Job) "
                "or SLURM_ARRAY_TASK_ID (a Slurm job array), and neither is set");
        // Example: SLURM_ARRAY_TASK_ID 4 with partition=auto/4 raises "... gives 4, not from 0 to
        // 3".
        if (index < 0 || index >= count)
            throw std::runtime_error("partition=" + text + ": " + source + " gives " +
                                     std::to_string(index) + ", not from 0 to " +
                                     std::to_string(count - 1));
    } else if (!ReadWhole(first, index) || index < 0 || index >= count) {
        throw std::runtime_error(form);
    }
    TSlice partition;
    // Both values fit in an int because count is capped at 1000000 and index is below count.
    partition.PartIndex = static_cast<int>(index);
    partition.PartCount = static_cast<int>(count);
    return partition;
}

}  // namespace

std::string TRunSplit::LockName() const {
    // A count of 0 or 1 is the whole session, which keeps the session's single lock. partition=1/4
    // gives "partition-1-of-4".
    if (Partition.PartCount <= 1) return "";
    return "partition-" + std::to_string(Partition.PartIndex) + "-of-" +
           std::to_string(Partition.PartCount);
}

TRunSplit ReadRunSplit(const TParamList& params, const TEnvironment& environment) {
    TRunSplit split;
    std::string parallel = Trim(ParamValue(params, "parallel"));
    // A value that is empty after trimming leaves Parallel at 0, so the session's own setting
    // applies.
    if (!parallel.empty()) split.Parallel = ReadParallel(parallel);
    std::string partition = Trim(ParamValue(params, "partition"));
    if (!partition.empty()) split.Partition = ReadPartition(partition, environment);
    return split;
}

}  // namespace quarlen
