// The product's session object factory: Oracle tables, schemas and queries
// into MongoDB collections. It fills the generic factory's tables and makes
// the engine's executor and command-line outputer.
#pragma once

#include <memory>
#include <string>

#include "session/session_object_factory.h"

namespace quarlen {

// The product: Oracle tables, schemas and queries into MongoDB collections.
class TRARiRezezSessionObjectFactory : public TConvertSessionObjectFactory {
public:
    TRARiRezezSessionObjectFactory();

    std::string WizardDialogClass(const std::string& itemType,
                                  const std::string& dlgType) const override;
    bool ShowFieldMapExtraColumn() const override { return false; }
    std::unique_ptr<TConvertSessionExecutor> CreateExecutor(const std::string& file) override;
    std::unique_ptr<TConvertOutputer> CreateCmdOutputer(const std::string& file,
                                                        const std::string& logFile) override;
    std::string FieldMapControllerClass(const TConvertTypeOptions& typeOptions) const override;

protected:
    void RegisterExtensions() override;
    void RegisterFileSettings() override;
    void RegisterDialogs() override;
    void RegisterRoles() override;
};

}  // namespace quarlen
