// Load type "Replace" as one step where the server allows it. The rows of a
// run go into a scratch collection beside the target; only a run that ends
// complete renames it over the target, so that a run that fails or is
// stopped leaves yesterday's collection as it was. Where the server cannot
// rename, the target is dropped before the first row, as it always was, and
// the run is told so once.
#pragma once

#include <functional>
#include <string>

namespace quarlen {

class TMongoConnection;

class TMongoReplaceLoad {
public:
    using TNotice = std::function<void(const std::string&)>;

    // The collection the rows of the run go to; empty before Begin.
    const std::string& Destination() const { return destination_; }
    // True between Begin and the end of a run that loads into a scratch collection.
    bool UsesScratch() const { return state_ == TState::Scratch; }

    // Starts replacing `collection`: drops the scratch collections of it that
    // an earlier run left behind (of this process or of one that no longer
    // runs on this machine), checks that this user may drop collections,
    // then creates a scratch collection, or, where the server cannot rename
    // collections, drops the target at once and tells `notice` so. A refused
    // drop raises the server's message before any row is written.
    void Begin(TMongoConnection& connection, const std::string& collection,
               const TNotice& notice);
    // The run ended complete: the scratch collection takes the target's
    // place. Raises when it cannot; the target is then as it was, except on a
    // server that cannot replace while renaming, where the target is dropped
    // right before the rename and a failed rename leaves the rows in the
    // scratch collection, whose name the message gives.
    void Commit();
    // The run failed or was stopped: the scratch collection is dropped and
    // the target stays as it was. Never raises; a failed drop is logged (the
    // next run of the same target removes the collection).
    void Abandon();

    // The name of scratch collection `n` of this process for `collection`.
    static std::string ScratchName(const std::string& collection, long pid, unsigned n);
    // True when `name` is a scratch collection of `collection`; `pid` is
    // then the process that made it.
    static bool IsScratchOf(const std::string& name, const std::string& collection, long& pid);

private:
    enum class TState { Idle, Scratch, Direct };

    void RemoveLeftovers(const std::string& collection);
    // True when the server answers a rename as a server that can rename.
    bool CanRename(const std::string& collection, std::string& refusal);
    // Renames the scratch collection over the target, dropping the target
    // first where the server refuses to drop it as part of the rename.
    void RenameOverTarget();
    std::string FullName(const std::string& collection) const;

    TMongoConnection* connection_ = nullptr;
    TState state_ = TState::Idle;
    std::string target_;
    std::string destination_;
};

}  // namespace quarlen
