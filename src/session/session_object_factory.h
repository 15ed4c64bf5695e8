// Maps session kinds, source and destination types and role names to the
// classes that implement them, and creates sessions, their option models and
// (through the class registry) the pages of the wizards. The product's
// factory (app/) fills the tables and makes the engine's pieces; this generic
// factory holds the lookups and the failure texts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"
#include "session/convert_session.h"
#include "session/task_session.h"

namespace quarlen {

class TConvertSessionExecutor;
class TConvertOutputer;

class TSessionObjectFactory {
public:
    virtual ~TSessionObjectFactory() = default;
    virtual bool IsSessionFile(const std::string& file) const = 0;
    virtual std::unique_ptr<TConvertSession> CreateSessionFromFile(const std::string& file) = 0;
    // The engine's pieces of a run, made by the product's factory.
    virtual std::unique_ptr<TConvertSessionExecutor> CreateExecutor(const std::string& file) = 0;
    virtual std::unique_ptr<TConvertOutputer> CreateCmdOutputer(const std::string& file,
                                                                const std::string& logFile) = 0;
};

// A source or destination page that wraps another type's page ("Table" shows "Table_Origin").
class IOriginTypeAware {
public:
    virtual ~IOriginTypeAware() = default;
    virtual void SetOriginType(const std::string& originType) = 0;
};

class TConvertSessionObjectFactory : public TSessionObjectFactory {
public:
    ~TConvertSessionObjectFactory() override;

    bool IsSessionFile(const std::string& file) const override;
    std::unique_ptr<TConvertSession> CreateSessionFromFile(const std::string& file) override;

    // The dialog of a wizard step, by class name; fails with "Error ItemType/DlgType: ...".
    virtual std::string WizardDialogClass(const std::string& itemType,
                                          const std::string& dlgType) const;
    virtual bool ShowFieldMapExtraColumn() const { return true; }
    // "NullFieldMapController" for many-to-many sessions, else fails in the base.
    virtual std::string FieldMapControllerClass(const TConvertTypeOptions& typeOptions) const;

    void AddSourceRole(const std::string& sourceType, const std::string& role,
                       const std::string& className);
    void AddDestRole(const std::string& destType, const std::string& role,
                     const std::string& className);
    std::string GetSourceTypeClass(const std::string& sourceType, const std::string& role) const;
    std::string GetDestTypeClass(const std::string& destType, const std::string& role) const;
    // Every class name the source and destination role tables hold.
    std::vector<std::string> RoleClasses() const;
    TSessionFileSetting GetFileSetting(const std::string& kind) const;
    std::string GetKindByExtension(const std::string& ext) const;
    std::vector<std::string> Extensions() const;

    std::unique_ptr<TConvertSession> CreateSession(const TConvertTypeOptions& typeOptions);

    // Option creators by role.
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType);
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(
        const std::string& sourceType);
    std::unique_ptr<TDestOptions> NewDestOptions(const std::string& destType);
    std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const std::string& destType);
    // Page creators by role (the classes are registered by the user interface).
    std::unique_ptr<TObject> NewSourceUIPackage(const std::string& sourceType);
    std::unique_ptr<TObject> NewSourceController(const std::string& sourceType);
    std::unique_ptr<TObject> NewDestUIPackage(const std::string& destType);
    std::unique_ptr<TObject> NewDestController(const std::string& destType);
    std::unique_ptr<TObject> NewSourceByRole(const std::string& sourceType,
                                             const std::string& role);
    std::unique_ptr<TObject> NewDestByRole(const std::string& destType, const std::string& role);

    // Option creators by session shape.
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& typeOptions);
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& typeOptions);
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& typeOptions);
    // The class a shape creator ("NewSourceAreaUIPackage", "NewExcuteController", ...)
    // gives for the session's shape; fails with the creator's message.
    std::string ShapeClassName(const std::string& creator,
                               const TConvertTypeOptions& typeOptions) const;
    // The shape creators whose class NewByShape builds through the class
    // registry: all but the set and item map options, which are built with
    // their parts (NewSourceSetOptions, NewDestSetOptions, NewItemMapOptions).
    static std::vector<std::string> RegistryShapeCreators();
    // Creates the shape creator's class through the class registry.
    std::unique_ptr<TObject> NewByShape(const std::string& creator,
                                        const TConvertTypeOptions& typeOptions);

protected:
    // The product's tables, filled once by RegisterTables (from the product's constructor).
    virtual void RegisterExtensions() = 0;
    virtual void RegisterFileSettings() = 0;
    virtual void RegisterDialogs() = 0;
    virtual void RegisterRoles() = 0;
    void RegisterTables();

    std::map<std::string, std::string> extensions_;
    std::map<std::string, TSessionFileSetting> fileSettings_;
    std::map<std::string, std::string> dialogs_;
    std::map<std::string, std::map<std::string, std::string>> sourceRoles_;
    std::map<std::string, std::map<std::string, std::string>> destRoles_;

private:
    std::string LookupRole(const std::map<std::string, std::map<std::string, std::string>>& table,
                           const std::string& type, const std::string& role, const char* operation,
                           const char* typeLabel) const;
    std::unique_ptr<TObject> CreateRoleObject(const std::string& className,
                                              const std::string& originType);
    [[noreturn]] void ShapeError(const std::string& creator,
                                 const TConvertTypeOptions& typeOptions) const;
};

// The factory that sessions, wizards and windows use while the program runs.
TConvertSessionObjectFactory* CurrentSessionObjectFactory();
void SetCurrentSessionObjectFactory(TConvertSessionObjectFactory* factory);

}  // namespace quarlen
