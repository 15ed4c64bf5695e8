/*
 * Keeps a process-wide map from qualified class names to creator functions and creates objects
 * from it.
 */
#include "base/rtti_util.h"

#include <map>
#include <stdexcept>

#include "base/log.h"

namespace quarlen {

namespace {

std::map<std::string, TRttiUtil::Creator>& Classes() {
    static std::map<std::string, TRttiUtil::Creator> classes;
    return classes;
}

}  // namespace

// "TableSourceOptions" becomes "UTableSourceOptions.TTableSourceOptions".
std::string TRttiUtil::QualifiedName(const std::string& name) { return "U" + name + ".T" + name; }

void TRttiUtil::RegisterClass(const std::string& qualifiedName, Creator creator) {
    // Registering a name again replaces its creator.
    Classes()[qualifiedName] = std::move(creator);
}

bool TRttiUtil::IsRegistered(const std::string& qualifiedName) {
    return Classes().count(qualifiedName) > 0;
}

std::unique_ptr<TObject> TRttiUtil::CreateByName(const std::string& qualifiedName) {
    auto found = Classes().find(qualifiedName);
    if (found == Classes().end()) {
        std::string message = "Can not find class type: " + qualifiedName;
        // The error is logged on "Global" at error level before the throw, so a started
        // TExceptionStat records the missing class.
        TLog::GetLogger().Error(message);
        throw std::runtime_error(message);
    }
    return found->second();
}

void TRttiUtil::ThrowCastError(const std::string& expectedName, const std::string& realName) {
    throw std::runtime_error("Cast Error: TObject to " + expectedName + ", Real type: " + realName);
}

}  // namespace quarlen
