#include "dest/mongo_replace_load.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "base/log.h"
#include "mongo/bson_document.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_dictionary.h"
#include "mongo/mongo_errors.h"

namespace quarlen {

namespace {

// Between the target's name and the process ID. A "." would be the form
// that reads best, but FerretDB refuses to rename a collection whose name
// holds one.
constexpr std::string_view kScratchMark = "-quarlen-load-";
// MongoDB's NotImplemented, FerretDB's answer to "dropTarget".
constexpr int kNotImplemented = 238;

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// A refusal of the server, as a command error or, on legacy servers that
// answer with a query failure, a query error; not a lost connection.
bool IsRefusal(const std::exception& e) {
    return dynamic_cast<const EMongoCommandError*>(&e) || dynamic_cast<const EMongoQueryError*>(&e);
}

int CodeOf(const std::exception& e) {
    const auto* command = dynamic_cast<const EMongoCommandError*>(&e);
    return command ? command->Code : 0;
}

// "Nothing of that name": MongoDB says so with code 26; the Java servers
// send the words alone ("ns not found", "source namespace does not exist").
bool IsNamespaceNotFound(const std::exception& e) {
    std::string text = e.what();
    return IsRefusal(e) && (CodeOf(e) == kMongoNamespaceNotFound || Contains(text, "ns not found") ||
                            Contains(text, "namespace does not exist"));
}

bool RefusesDropTarget(const std::exception& e) {
    return IsRefusal(e) && (CodeOf(e) == kNotImplemented || Contains(e.what(), "dropTarget"));
}

bool IsRunningHere(long pid) {
    if (pid == static_cast<long>(getpid())) return false;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

IBSONDocumentPtr Command(const char* name, const std::string& collection) {
    IBSONDocumentPtr command = NewBSONDocument();
    command->SetItem(name, TVariant(collection));
    return command;
}

// Drops a collection; true when it was there.
bool Drop(TMongoConnection& connection, const std::string& collection) {
    try {
        connection.RequireWire().RunCommand(Command("drop", collection));
        return true;
    } catch (const EMongoException& e) {
        if (IsNamespaceNotFound(e)) return false;
        throw;
    }
}

}  // namespace

std::string TMongoReplaceLoad::ScratchName(const std::string& collection, long pid, unsigned n) {
    return collection + std::string(kScratchMark) + std::to_string(pid) + "-" + std::to_string(n);
}

bool TMongoReplaceLoad::IsScratchOf(const std::string& name, const std::string& collection,
                                    long& pid) {
    std::string prefix = collection + std::string(kScratchMark);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    std::string_view rest(name);
    rest.remove_prefix(prefix.size());
    std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) ||
        !AllDigits(rest.substr(dash + 1)) || dash > 9)
        return false;
    pid = std::stol(std::string(rest.substr(0, dash)));
    return true;
}

std::string TMongoReplaceLoad::FullName(const std::string& collection) const {
    return connection_->RequireWire().Namespace() + "." + collection;
}

void TMongoReplaceLoad::Begin(TMongoConnection& connection, const std::string& collection,
                              const TNotice& notice) {
    static std::atomic<unsigned> loads{0};
    connection_ = &connection;
    target_ = collection;
    destination_ = collection;
    state_ = TState::Idle;
    RemoveLeftovers(collection);
    std::string scratch = ScratchName(collection, static_cast<long>(getpid()), ++loads);
    // The swap needs the right to drop: a user without it is refused here,
    // before the first row, also when there is nothing to drop.
    Drop(connection, scratch);
    std::string refusal;
    if (!CanRename(scratch, refusal)) {
        if (notice)
            notice("Warning: the MongoDB server cannot rename collections (" + refusal +
                   "), so \"Replace\" drops collection " + collection +
                   " before loading it; a run that fails leaves it partly loaded.");
        Drop(connection, collection);
        state_ = TState::Direct;
        return;
    }
    connection.RequireWire().RunCommand(Command("create", scratch));
    destination_ = scratch;
    state_ = TState::Scratch;
    TLog::GetLogger().Debug("TMongoWriter: Replace of " + collection + " loads into " + scratch);
}

// A server that can rename answers a rename of a collection that does not
// exist with "namespace not found"; one that cannot does not know the
// command, or refuses the names.
bool TMongoReplaceLoad::CanRename(const std::string& scratch, std::string& refusal) {
    IBSONDocumentPtr rename =
        BuildBSONDocument({"renameCollection", FullName(scratch), "to", FullName(target_)});
    try {
        connection_->RequireWire().RunAdminCommand(rename);
        // Nothing there, yet renamed: the server does not check; renaming
        // the real scratch collection will tell.
        return true;
    } catch (const EMongoException& e) {
        if (IsNamespaceNotFound(e)) return true;
        if (!IsRefusal(e)) throw;
        refusal = e.what();
        return false;
    }
}

void TMongoReplaceLoad::RemoveLeftovers(const std::string& collection) {
    TMongoDictionary dictionary;
    dictionary.SetConnection(connection_);
    for (const std::string& name : dictionary.GetCollectionNames()) {
        long pid = 0;
        if (!IsScratchOf(name, collection, pid) || IsRunningHere(pid)) continue;
        Drop(*connection_, name);
        TLog::GetLogger().Info("Dropped collection " + name +
                               ", left behind by a Replace that did not end");
    }
}

void TMongoReplaceLoad::Commit() {
    if (state_ != TState::Scratch) {
        state_ = TState::Idle;
        return;
    }
    try {
        RenameOverTarget();
    } catch (...) {
        Abandon();
        throw;
    }
    state_ = TState::Idle;
}

void TMongoReplaceLoad::RenameOverTarget() {
    IBSONDocumentPtr rename = BuildBSONDocument(
        {"renameCollection", FullName(destination_), "to", FullName(target_), "dropTarget", true});
    try {
        connection_->RequireWire().RunAdminCommand(rename);
        return;
    } catch (const EMongoException& e) {
        if (!RefusesDropTarget(e)) throw;
    }
    // A moment without the collection, never a partial one.
    Drop(*connection_, target_);
    rename->SetItem("dropTarget", TVariant::Null());  // a null is left out
    try {
        connection_->RequireWire().RunAdminCommand(rename);
    } catch (const std::exception& e) {
        // The target is gone: the new rows are kept where they are.
        state_ = TState::Idle;
        throw EMongoCommandError("Collection " + target_ + " was dropped, but " + destination_ +
                                 ", which holds the rows of this run, could not take its place: " +
                                 e.what());
    }
}

void TMongoReplaceLoad::Abandon() {
    if (state_ == TState::Scratch) {
        try {
            Drop(*connection_, destination_);
        } catch (const std::exception& e) {
            TLog::GetLogger().Error("Could not drop collection " + destination_ +
                                    " of a Replace that did not end (the next run removes it): " +
                                    e.what());
        }
    }
    state_ = TState::Idle;
}

}  // namespace quarlen
