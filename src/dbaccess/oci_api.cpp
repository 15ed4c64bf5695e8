/*
 * Finds the Oracle client shared library at run time and fills a TOciApi table with its functions.
 * LoadOciApi builds an ordered list of candidate paths from QUARLEN_OCI_LIB, ORACLE_HOME and the
 * loader's search path, then tries them one by one under a mutex. The first path that is already
 * cached or opens with dlopen wins, and a newly opened one gets every function looked up by
 * ResolveAll and is cached by path. A missing function closes the library and throws. If no path
 * opens, the error lists each path tried with its loader message and each unset variable.
 */
#include "dbaccess/oci_api.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "dbaccess/db_error.h"

namespace quarlen::oci {

namespace {

constexpr const char* kClientLibrary = "libclntsh.so";
// An installation without its development links (an RPM or a package of the
// system) carries only the versioned file; newest first.
constexpr const char* kClientVersions[] = {".23.1", ".21.1", ".19.1", ".18.1", ".12.1", ".11.1"};

struct TCandidate {
    std::string Path;
    std::string Origin;
};

// The plain name in a place, then each versioned one.
void AddClientNames(std::vector<TCandidate>& candidates, const std::string& folder,
                    const std::string& origin) {
    // For folder "/opt/ora/lib/" this adds "/opt/ora/lib/libclntsh.so", then
    // "/opt/ora/lib/libclntsh.so.23.1" and so on. An empty folder gives bare names, which dlopen
    // looks up through its own search path.
    candidates.push_back({folder + kClientLibrary, origin});
    for (const char* version : kClientVersions)
        candidates.push_back({folder + kClientLibrary + version, origin});
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string LoaderError() {
    const char* error = dlerror();
    return error ? error : "unknown loader error";
}

template <class Function>
void Resolve(void* library, const std::string& path, const char* name, Function& target) {
    // Clears any pending loader error, so LoaderError reports this lookup and not an earlier one.
    dlerror();
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        std::string reason = LoaderError();
        // Nothing keeps the handle once the throw leaves, so it is closed here.
        dlclose(library);
        throw EDatabaseError("", "The library " + path +
                                     " is not a usable Oracle client library: it has no function " +
                                     name + " (" + reason +
                                     "). Install Oracle Instant Client 11.2 or later.");
    }
    // dlsym hands back an object pointer, and POSIX requires that converting it to a function
    // pointer works.
    target = reinterpret_cast<Function>(symbol);
}

std::shared_ptr<const TOciApi> ResolveAll(void* library, const std::string& path) {
    auto api = std::make_shared<TOciApi>();
    api->LibraryPath = path;
    Resolve(library, path, "OCIEnvNlsCreate", api->EnvNlsCreate);
    Resolve(library, path, "OCIHandleAlloc", api->HandleAlloc);
    Resolve(library, path, "OCIHandleFree", api->HandleFree);
    Resolve(library, path, "OCIDescriptorAlloc", api->DescriptorAlloc);
    Resolve(library, path, "OCIDescriptorFree", api->DescriptorFree);
    Resolve(library, path, "OCIAttrGet", api->AttrGet);
    Resolve(library, path, "OCIAttrSet", api->AttrSet);
    Resolve(library, path, "OCIBreak", api->Break);
    Resolve(library, path, "OCIErrorGet", api->ErrorGet);
    Resolve(library, path, "OCIServerAttach", api->ServerAttach);
    Resolve(library, path, "OCIServerDetach", api->ServerDetach);
    Resolve(library, path, "OCISessionBegin", api->SessionBegin);
    Resolve(library, path, "OCISessionEnd", api->SessionEnd);
    Resolve(library, path, "OCIStmtPrepare2", api->StmtPrepare2);
    Resolve(library, path, "OCIStmtRelease", api->StmtRelease);
    Resolve(library, path, "OCIStmtExecute", api->StmtExecute);
    Resolve(library, path, "OCIStmtFetch2", api->StmtFetch2);
    Resolve(library, path, "OCIParamGet", api->ParamGet);
    Resolve(library, path, "OCIDefineByPos", api->DefineByPos);
    Resolve(library, path, "OCILobGetLength2", api->LobGetLength2);
    Resolve(library, path, "OCILobRead2", api->LobRead2);
    return api;
}

}  // namespace

std::shared_ptr<const TOciApi> LoadOciApi() {
    // Loaded libraries by path; the environment is read on every call so that
    // a changed QUARLEN_OCI_LIB or ORACLE_HOME takes effect.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const TOciApi>> loaded;

    std::vector<TCandidate> candidates;
    std::string notes;
    if (std::string path = EnvironmentValue("QUARLEN_OCI_LIB"); !path.empty()) {
        candidates.push_back({path, "QUARLEN_OCI_LIB"});
    } else {
        notes += "\n  QUARLEN_OCI_LIB: not set";
    }
    if (std::string home = EnvironmentValue("ORACLE_HOME"); !home.empty()) {
        AddClientNames(candidates, home + "/lib/", "ORACLE_HOME");
    } else {
        notes += "\n  ORACLE_HOME: not set";
    }
    AddClientNames(candidates, "", "the loader's search path");

    // Taken only after the environment is read; it guards the cache and the opening of libraries.
    std::lock_guard<std::mutex> lock(mutex);
    std::string tried;
    for (const TCandidate& candidate : candidates) {
        // The cache is checked per candidate, in order. So if the first call cached the
        // ORACLE_HOME library and QUARLEN_OCI_LIB is later set to a new path, that new path is
        // opened first.
        if (auto found = loaded.find(candidate.Path); found != loaded.end()) return found->second;
        // RTLD_NOW binds every symbol at load, so a missing dependency fails here rather than at a
        // later call. RTLD_LOCAL keeps the library's symbols out of global lookup.
        void* library = dlopen(candidate.Path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            tried += "\n  " + candidate.Path + " (" + candidate.Origin + "): " + LoaderError();
            continue;
        }
        auto api = ResolveAll(library, candidate.Path);
        // A library that opened and resolved is never closed; the cache keeps its table for later
        // calls.
        loaded.emplace(candidate.Path, api);
        return api;
    }
    // Reached only when no candidate matched the cache or opened.
    throw EDatabaseError(
        "", "Cannot load the Oracle client library " + std::string(kClientLibrary) +
                ". Tried:" + tried + notes +
                "\nInstall Oracle Instant Client and set QUARLEN_OCI_LIB to the path of its " +
                kClientLibrary + ", or ORACLE_HOME to the Oracle home that holds lib/" +
                kClientLibrary + ".");
}

}  // namespace quarlen::oci
