// Classes created from a qualified name ("UTableSourceOptions.TTableSourceOptions").
// The product registers every class it creates by name at start-up; the
// session object factory turns role names into qualified names.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/object.h"

namespace quarlen {

class TRttiUtil {
public:
    using Creator = std::function<std::unique_ptr<TObject>()>;

    // "U" + name + ".T" + name.
    static std::string QualifiedName(const std::string& name);

    static void RegisterClass(const std::string& qualifiedName, Creator creator);
    // Registers T under QualifiedName(name) with its parameterless constructor.
    template <typename T>
    static void RegisterClass(const std::string& name) {
        RegisterClass(QualifiedName(name), [] { return std::unique_ptr<TObject>(new T()); });
    }
    static bool IsRegistered(const std::string& qualifiedName);

    // Logs and fails with "Can not find class type: " + name when unknown.
    static std::unique_ptr<TObject> CreateByName(const std::string& qualifiedName);

    // CreateByName with the class checked: fails with "Cast Error: TObject to "
    // + expectedName + ", Real type: " + the created object's class name.
    template <typename T>
    static std::unique_ptr<T> CreateByNameAs(const std::string& qualifiedName,
                                             const std::string& expectedName) {
        std::unique_ptr<TObject> object = CreateByName(qualifiedName);
        return CastOwned<T>(std::move(object), expectedName);
    }

    template <typename T>
    static std::unique_ptr<T> CastOwned(std::unique_ptr<TObject> object,
                                        const std::string& expectedName) {
        if (auto* typed = dynamic_cast<T*>(object.get())) {
            object.release();
            return std::unique_ptr<T>(typed);
        }
        ThrowCastError(expectedName, object ? object->ClassName() : std::string("nil"));
    }

private:
    [[noreturn]] static void ThrowCastError(const std::string& expectedName,
                                            const std::string& realName);
};

}  // namespace quarlen
