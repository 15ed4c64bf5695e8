/*
 * Fills the generic convert-session factory's lookup tables for this product. The file extensions
 * map to session type names, and those same type names key the file settings. Each source type and
 * the MongoCollection destination get the class names for their roles, and the wizard dialog
 * classes are picked per item type. Every session file gets the plain engine executor, and
 * command-line runs get a TCmdConvertOutputer.
 */
#include "app/product_session_object_factory.h"

#include <tuple>

#include "app/cmd_outputer.h"
#include "convert/outputer.h"
#include "convert/session_executor.h"

namespace quarlen {

// The product's tables.

TRARiRezezSessionObjectFactory::TRARiRezezSessionObjectFactory() { RegisterTables(); }

// The file name is ignored, so every session type gets the same executor class.
std::unique_ptr<TConvertSessionExecutor> TRARiRezezSessionObjectFactory::CreateExecutor(
    const std::string&) {
    return std::make_unique<TConvertSessionExecutor>();
}

// logFile reaches the outputer, and when it is empty that outputer copies every run-log line to
// standard error.
std::unique_ptr<TConvertOutputer> TRARiRezezSessionObjectFactory::CreateCmdOutputer(
    const std::string&, const std::string& logFile) {
    return std::make_unique<TCmdConvertOutputer>(logFile);
}

void TRARiRezezSessionObjectFactory::RegisterExtensions() {
    // Each extension maps to the session type name under which RegisterFileSettings stores that
    // type's settings.
    extensions_ = {{".uld", "TableToMongoCollection"},
                   {".ulq", "QueryToMongoCollection"},
                   {".uls", "TableSetToMongoCollection"},
                   {".ula", "TableSetToMongoCollectionSet"}};
}

void TRARiRezezSessionObjectFactory::RegisterFileSettings() {
    // Per type, the second field is a "description|pattern" filter whose pattern matches the
    // type's extension in RegisterExtensions. The third field is that extension without its dot.
    fileSettings_ = {
        {"TableToMongoCollection",
         {"TableToCollectionSessions", "Table To Collection Session(*.uld)|*.uld", "uld",
          "Convert"}},
        {"QueryToMongoCollection",
         {"QueryToCollectionSessions", "Query To Collection Session(*.ulq)|*.ulq", "ulq",
          "Convert"}},
        {"TableSetToMongoCollectionSet",
         {"TablesToCollectionsSessions", "Tables To Collections Session(*.ula)|*.ula", "ula",
          "Convert"}},
        {"TableSetToMongoCollection",
         {"SimilarTablesToCollectionSessions",
          "Similar Tables To 1 Collection Session(*.uls)|*.uls", "uls", "Convert"}},
    };
}

// The product puts no entries into dialogs_, and clearing drops whatever the table held.
void TRARiRezezSessionObjectFactory::RegisterDialogs() { dialogs_.clear(); }

void TRARiRezezSessionObjectFactory::RegisterRoles() {
    struct SourceRow {
        const char* type;
        const char* package;
        const char* options;
        const char* controller;
    };
    // The "Table" and "Query" rows share one UI package and controller for showing data, but keep
    // the options class of their own kind.
    static const SourceRow kSources[] = {
        {"Table_Origin", "TableSourceUIPackage", "TableSourceOptions", "TableSourceController"},
        {"Query_Origin", "QuerySourceUIPackage", "QuerySourceOptions", "QuerySourceController"},
        {"Table", "ShowDataSourceUIPackage", "TableSourceOptions", "ShowDataSourceController"},
        {"Query", "ShowDataSourceUIPackage", "QuerySourceOptions", "ShowDataSourceController"},
    };
    // Each of the four source types gets the same three roles, so any new row must name all three
    // classes.
    for (const auto& row : kSources) {
        AddSourceRole(row.type, "SourceUIPackage", row.package);
        AddSourceRole(row.type, "SourceOptions", row.options);
        AddSourceRole(row.type, "SourceController", row.controller);
    }
    // Only "Table" gets schema choice, which lets a session pick a set of tables by schema.
    AddSourceRole("Table", "SourceSetChoiceUIPackage", "SchemaChoiceUIPackage");
    AddSourceRole("Table", "SourceSetChoiceOptions", "SchemaChoiceOptions");
    AddSourceRole("Table", "SourceSetChoiceController", "SchemaChoiceController");

    static const std::pair<const char*, const char*> kDest[] = {
        {"DestUIPackage", "MongoCollectionDestUIPackage"},
        {"DestOptions", "MongoCollectionDestOptions"},
        {"DestController", "MongoCollectionDestController"},
        {"DestSetContainUIPackage", "MongoCollectionsContainUIPackage"},
        {"DestSetContainOptions", "MongoCollectionsContainOptions"},
        {"DestSetContainController", "MongoCollectionsContainController"},
    };
    // All six destination roles, single and set, belong to the one destination type
    // "MongoCollection".
    for (const auto& [role, className] : kDest) AddDestRole("MongoCollection", role, className);
}

std::string TRARiRezezSessionObjectFactory::WizardDialogClass(const std::string& itemType,
                                                              const std::string& dlgType) const {
    static const std::tuple<const char*, const char*, const char*> kDialogs[] = {
        {"Source", "Table", "TOpenTableDlg"},
        {"Source", "Query", "TOpenQueryDlg"},
        {"SourceSet", "TableSet", "TSelectSourceDBSchemaDlg"},
        {"Dest", "MongoCollection", "TSetMongoCollectionDlg"},
        {"DestSet", "MongoCollectionSet", "TDestMongoCollectionListDlg"},
    };
    // The first row matching both kinds wins. For example, dlgType "Dest" with itemType
    // "MongoCollection" gives "TSetMongoCollectionDlg", while "Dest" with "Table" falls through to
    // the base class.
    for (const auto& [dlg, item, dialog] : kDialogs)
        if (dlgType == dlg && itemType == item) return dialog;
    return TConvertSessionObjectFactory::WizardDialogClass(itemType, dlgType);
}

std::string TRARiRezezSessionObjectFactory::FieldMapControllerClass(
    const TConvertTypeOptions& typeOptions) const {
    // N-to-N session types keep the generic field-map controller, and every other type uses the
    // MongoDB one.
    if (typeOptions.IsNToN())
        return TConvertSessionObjectFactory::FieldMapControllerClass(typeOptions);
    return "MongoCollectionFieldMapController";
}

}  // namespace quarlen
