/*
 * Decides which class builds each part of a conversion session and creates it by name through
 * TRttiUtil. Per-type classes live in two tables, keyed by role and then by source or destination
 * type, which AddSourceRole and AddDestRole fill. The shape creators pick a class from kShapes by
 * whether the type options are 1-to-1, N-to-1 or N-to-N, and fall back to the role tables for
 * single-item area pages. CreateSessionFromFile resolves the type options, creates the session
 * with its file setting and then loads the file. A process-wide pointer names the current factory.
 */
#include "session/session_object_factory.h"

#include <filesystem>
#include <iterator>
#include <string_view>
#include <stdexcept>

#include "base/rtti_util.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace fs = std::filesystem;

namespace {

// Not owned. It holds whatever SetCurrentSessionObjectFactory was last given, null included.
TConvertSessionObjectFactory* gCurrentFactory = nullptr;

// Role classes created directly, wrapping another type's page.
bool IsShowDataClass(const std::string& className) {
    // Only objects of these two classes get the origin type in CreateRoleObject. The name is
    // checked before any cast is tried.
    return className == "ShowDataSourceUIPackage" || className == "ShowDataSourceController";
}

// The classes of the shape creators, per shape of session. An empty 1-to-1
// class means "by role"; "=" means "same as 1-to-1".
struct TShapeRow {
    const char* creator;
    const char* oneToOne;
    const char* nToOne;
    const char* nToN;
};
// ShapeClassName reads this table, and the first row with a matching creator wins. For example,
// NewDestAreaUIPackage with an N-to-1 type finds "=", falls back to the empty 1-to-1 entry, and so
// uses the DestUIPackage role of the destination type.
const TShapeRow kShapes[] = {
    {"NewSourceAreaUIPackage", "", "NItemSourceSetUIPackage", "NItemSourceSetUIPackage"},
    {"NewSourceSetOptions", "1ItemSourceSetOptions", "NItemSourceSetOptions",
     "NItemSourceSetOptions"},
    {"NewSourceSetController", "1ItemSourceSetController", "NItemSourceSetController",
     "NItemSourceSetController"},
    {"NewDestAreaUIPackage", "", "=", "NItemDestSetUIPackage"},
    {"NewDestSetOptions", "1ItemDestSetOptions", "=", "NItemDestSetOptions"},
    {"NewDestSetController", "1ItemDestSetController", "=", "NItemDestSetController"},
    {"NewExecuteUIPackage", "ConvertExecuteUIPackage", "NItemConvertExecuteUIPackage",
     "NItemConvertExecuteUIPackage"},
    // "Excute": a kept misspelling of the creator name, see docs/glossary.md.
    {"NewExcuteController", "ConvertSessionExecuteController",
     "NItemConvertSessionExecuteController", "NItemConvertSessionExecuteController"},
    {"NewItemMapUIPackage", "NullItemMapUIPackage", "NullItemMapUIPackage", "ItemMapUIPackage"},
    {"NewItemMapController", "NullItemMapController", "NullItemMapController",
     "NToNItemMapController"},
    {"NewItemMapOptions", "1To1ItemMapOptions", "NTo1ItemMapOptions", "NToNItemMapOptions"},
};

// The creators whose class depends on the destination type or on N-to-N alone.
const char* const kTypeCreators[] = {"NewPreviewUIPackage", "NewPreviewController",
                                     "NewFieldMapUIPackage", "NewConvertUIPackage"};

}  // namespace

TConvertSessionObjectFactory* CurrentSessionObjectFactory() { return gCurrentFactory; }
void SetCurrentSessionObjectFactory(TConvertSessionObjectFactory* factory) {
    gCurrentFactory = factory;
}

// Only a matching pointer is cleared, so destroying this factory leaves alone another factory that
// was made current later.
TConvertSessionObjectFactory::~TConvertSessionObjectFactory() {
    if (gCurrentFactory == this) gCurrentFactory = nullptr;
}

void TConvertSessionObjectFactory::RegisterTables() {
    RegisterExtensions();
    RegisterFileSettings();
    RegisterDialogs();
    RegisterRoles();
}

// extension() keeps the dot, so "a/b.ini" is looked up as ".ini". A file without an extension is
// looked up as an empty text.
bool TConvertSessionObjectFactory::IsSessionFile(const std::string& file) const {
    return extensions_.count(fs::path(file).extension().string()) > 0;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::CreateSessionFromFile(
    const std::string& file) {
    // When LoadFromSessionFile gives no type options, the kind mapped to the file's extension is
    // used instead. An unknown extension passes an empty kind to FromKind.
    std::optional<TConvertTypeOptions> typeOptions = TConvertTypeOptions::LoadFromSessionFile(file);
    if (!typeOptions)
        typeOptions =
            TConvertTypeOptions::FromKind(GetKindByExtension(fs::path(file).extension().string()));
    // File destinations of the shared frame take their type from the "Unload" section.
    if (typeOptions->DestType == "SelectFile" || typeOptions->DestType == "SelectFileSet") {
        // A missing FileType reads as empty, which gives "" or "Set". "csv" in any letter case
        // becomes "Txt", so SelectFileSet with FileType CSV turns into "TxtSet". Other file types
        // keep their letters as written.
        std::string fileType = TIniFile(file).ReadString("Unload", "FileType", "");
        if (LowerAscii(fileType) == "csv") fileType = "Txt";
        typeOptions->DestType = fileType + (typeOptions->DestType == "SelectFileSet" ? "Set" : "");
    }
    // CreateSession gives the session its file setting before LoadFromFile reads the file into it.
    std::unique_ptr<TConvertSession> session = CreateSession(*typeOptions);
    session->LoadFromFile(file);
    return session;
}

// Summary gives TSimpleSummaryDlg for any item type except "Table". A Table summary reaches the
// throw, as does any dialog type other than Summary and Convert.
std::string TConvertSessionObjectFactory::WizardDialogClass(const std::string& itemType,
                                                            const std::string& dlgType) const {
    // The summary with a grid preview belongs to a "Table" destination, which
    // no session kind of this product has: it is not built, so it is refused
    // like any other window that cannot be provided.
    if (dlgType == "Summary" && itemType != "Table") return "TSimpleSummaryDlg";
    // Any item type containing "Set", such as "TableSet", gets the all-items output dialog; every
    // other type gets the single one.
    if (dlgType == "Convert")
        return itemType.find("Set") != std::string::npos ? "TOutputAllDlg" : "TOutputDlg";
    throw std::runtime_error("Error ItemType/DlgType: " + itemType + "/" + dlgType);
}

std::string TConvertSessionObjectFactory::FieldMapControllerClass(
    const TConvertTypeOptions& typeOptions) const {
    // Only these two destination types have a field-map controller class. Every other type throws,
    // with the type options in the message.
    if (typeOptions.DestType == "MongoCollectionSet" || typeOptions.DestType == "TableSet")
        return "NullFieldMapController";
    throw std::runtime_error(
        "TConvertSessionObjectFactory.NewFieldMapController Error ConvertTypeOptions: " +
        typeOptions.GetDescription());
}

void TConvertSessionObjectFactory::AddSourceRole(const std::string& sourceType,
                                                 const std::string& role,
                                                 const std::string& className) {
    // Registering the same role and type again replaces the earlier class.
    sourceRoles_[role][sourceType] = className;
}

void TConvertSessionObjectFactory::AddDestRole(const std::string& destType, const std::string& role,
                                               const std::string& className) {
    destRoles_[role][destType] = className;
}

std::string TConvertSessionObjectFactory::LookupRole(
    const std::map<std::string, std::map<std::string, std::string>>& table, const std::string& type,
    const std::string& role, const char* operation, const char* typeLabel) const {
    std::string where = std::string("TConvertSessionObjectFactory.") + operation;
    auto roleList = table.find(role);
    if (roleList == table.end())
        throw std::runtime_error(where + " TryGetValue False Error " + typeLabel +
                                 "/ClassType: " + type + "/" + role);
    // Csv and Tsv share the "Txt" entries, while the error text keeps the type as it was asked.
    // For example, role DestOptions for "Csv" is read from the "Txt" entry.
    std::string key = type == "Csv" || type == "Tsv" ? "Txt" : type;
    auto found = roleList->second.find(key);
    // An unregistered type and a type registered with an empty class both give the Result Empty
    // error. Only an unknown role gives TryGetValue False.
    if (found == roleList->second.end() || found->second.empty())
        throw std::runtime_error(where + " Result Empty Error " + typeLabel +
                                 "/ClassType: " + type + "/" + role);
    return found->second;
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& sourceType,
                                                             const std::string& role) const {
    return LookupRole(sourceRoles_, sourceType, role, "GetSourceTypeClass", "SourceType");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& destType,
                                                           const std::string& role) const {
    return LookupRole(destRoles_, destType, role, "GetDestTypeClass", "DestType");
}

// Source classes come before destination classes, each ordered by role and then by type. A class
// registered under several keys appears once per key.
std::vector<std::string> TConvertSessionObjectFactory::RoleClasses() const {
    std::vector<std::string> classes;
    for (const auto* table : {&sourceRoles_, &destRoles_})
        for (const auto& [role, types] : *table)
            for (const auto& [type, className] : types) classes.push_back(className);
    return classes;
}

TSessionFileSetting TConvertSessionObjectFactory::GetFileSetting(const std::string& kind) const {
    auto found = fileSettings_.find(kind);
    // An unknown kind gives a default-constructed setting instead of failing.
    return found == fileSettings_.end() ? TSessionFileSetting{} : found->second;
}

std::string TConvertSessionObjectFactory::GetKindByExtension(const std::string& ext) const {
    auto found = extensions_.find(ext);
    return found == extensions_.end() ? std::string() : found->second;
}

std::vector<std::string> TConvertSessionObjectFactory::Extensions() const {
    std::vector<std::string> list;
    for (const auto& [ext, kind] : extensions_) list.push_back(ext);
    return list;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::CreateSession(
    const TConvertTypeOptions& typeOptions) {
    auto session = std::make_unique<TConvertSession>(*this, typeOptions);
    // The file setting is chosen by ConvertType, the session kind, not by the source or
    // destination type.
    session->SetFileSetting(GetFileSetting(typeOptions.ConvertType));
    return session;
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::CreateRoleObject(
    const std::string& className, const std::string& originType) {
    // The origin type is passed only to the two show-data classes, and only when the created
    // object implements IOriginTypeAware. Any other object is returned as it was created.
    std::unique_ptr<TObject> object = TRttiUtil::CreateByName(TRttiUtil::QualifiedName(className));
    if (IsShowDataClass(className))
        if (auto* wrapper = dynamic_cast<IOriginTypeAware*>(object.get()))
            wrapper->SetOriginType(originType);
    return object;
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceByRole(
    const std::string& sourceType, const std::string& role) {
    // The origin type is the type as asked with "_Origin" appended. A Csv source gives
    // "Csv_Origin" even though its class comes from the Txt entry.
    return CreateRoleObject(GetSourceTypeClass(sourceType, role), sourceType + "_Origin");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestByRole(const std::string& destType,
                                                                     const std::string& role) {
    return CreateRoleObject(GetDestTypeClass(destType, role), destType + "_Origin");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceUIPackage(
    const std::string& sourceType) {
    return NewSourceByRole(sourceType, "SourceUIPackage");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceController(
    const std::string& sourceType) {
    return NewSourceByRole(sourceType, "SourceController");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestUIPackage(
    const std::string& destType) {
    return NewDestByRole(destType, "DestUIPackage");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestController(
    const std::string& destType) {
    return NewDestByRole(destType, "DestController");
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(
    const std::string& sourceType) {
    // The class is the SourceOptions role entry of the type, and the object is created as a
    // TSourceOptions.
    std::string className = GetSourceTypeClass(sourceType, "SourceOptions");
    return TRttiUtil::CreateByNameAs<TSourceOptions>(TRttiUtil::QualifiedName(className),
                                                     "T" + className);
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string& sourceType) {
    std::string className = GetSourceTypeClass(sourceType, "SourceSetChoiceOptions");
    return TRttiUtil::CreateByNameAs<TSourceSetChoiceOptions>(TRttiUtil::QualifiedName(className),
                                                              "T" + className);
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(
    const std::string& destType) {
    std::string className = GetDestTypeClass(destType, "DestOptions");
    return TRttiUtil::CreateByNameAs<TDestOptions>(TRttiUtil::QualifiedName(className),
                                                   "T" + className);
}

std::unique_ptr<TDestSetContainOptions> TConvertSessionObjectFactory::NewDestSetContainOptions(
    const std::string& destType) {
    std::string className = GetDestTypeClass(destType, "DestSetContainOptions");
    return TRttiUtil::CreateByNameAs<TDestSetContainOptions>(TRttiUtil::QualifiedName(className),
                                                             "T" + className);
}

void TConvertSessionObjectFactory::ShapeError(const std::string& creator,
                                              const TConvertTypeOptions& typeOptions) const {
    throw std::runtime_error("TConvertSessionObjectFactory." + creator +
                             " Error ConvertTypeOptions: " + typeOptions.GetDescription());
}

// The type is tested as 1-to-1, then N-to-1, then N-to-N, and a type that fits none ends in
// ShapeError, which always throws. Creators outside kShapes are decided by the rules after the
// loop, and an unknown creator throws.
std::string TConvertSessionObjectFactory::ShapeClassName(const std::string& creator,
                                                         const TConvertTypeOptions& t) const {
    for (const TShapeRow& row : kShapes) {
        if (creator != row.creator) continue;
        // The role lookup only for the shapes that use it: a set type has no role entry.
        auto oneToOne = [&]() -> std::string {
            // A non-empty 1-to-1 entry is a fixed class. An empty entry is looked up by role, in
            // the source table only for the source area page.
            if (*row.oneToOne) return row.oneToOne;
            return creator == "NewSourceAreaUIPackage"
                       ? GetSourceTypeClass(t.SourceType, "SourceUIPackage")
                       : GetDestTypeClass(t.DestType, "DestUIPackage");
        };
        if (t.Is1To1()) return oneToOne();
        // For example, NewDestSetOptions with an N-to-1 type reads "=" and returns
        // "1ItemDestSetOptions".
        if (t.IsNTo1()) return std::string(row.nToOne) == "=" ? oneToOne() : row.nToOne;
        if (t.IsNToN()) return row.nToN;
        ShapeError(creator, t);
    }
    // The grid preview belongs to a "Table" destination, which no session kind
    // of this product has: it is not built, so it is refused like a window
    // that cannot be provided.
    if ((creator == "NewPreviewUIPackage" || creator == "NewPreviewController") &&
        t.DestType == "Table")
        throw std::runtime_error("Error ItemType/DlgType: " + t.DestType + "/Preview");
    // Every destination type other than Table gets the part page and the null preview controller.
    if (creator == "NewPreviewUIPackage") return "PartUIPackage";
    if (creator == "NewPreviewController") return "NullPreviewController";
    // The two destination types that have a field-map controller get the part page instead of the
    // field-map page.
    if (creator == "NewFieldMapUIPackage")
        return t.DestType == "MongoCollectionSet" || t.DestType == "TableSet" ? "PartUIPackage"
                                                                              : "FieldMapUIPackage";
    // Only N-to-N sessions get the batch convert page.
    if (creator == "NewConvertUIPackage")
        return t.IsNToN() ? "BatchConvertUIPackage" : "ConvertUIPackage";
    throw std::runtime_error("TConvertSessionObjectFactory: unknown creator " + creator);
}

// Drops the three kShapes rows whose creator ends in "Options", because those have typed creators
// of their own. It then appends the four type creators, giving twelve names in all, in table
// order.
std::vector<std::string> TConvertSessionObjectFactory::RegistryShapeCreators() {
    std::vector<std::string> creators;
    for (const TShapeRow& row : kShapes)
        if (!std::string_view(row.creator).ends_with("Options")) creators.push_back(row.creator);
    creators.insert(creators.end(), std::begin(kTypeCreators), std::end(kTypeCreators));
    return creators;
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewByShape(
    const std::string& creator, const TConvertTypeOptions& typeOptions) {
    // ShapeClassName runs first even for role pages, so a type that fits no shape throws before
    // anything is created.
    std::string className = ShapeClassName(creator, typeOptions);
    // The single-item areas are the role pages, which may wrap an origin type.
    if (creator == "NewSourceAreaUIPackage" && typeOptions.Is1To1())
        return NewSourceUIPackage(typeOptions.SourceType);
    // The 1-to-1 source page and the 1-to-1 and N-to-1 destination pages go through the role path,
    // so CreateRoleObject can pass the origin type. The name from ShapeClassName is then not used.
    if (creator == "NewDestAreaUIPackage" && !typeOptions.IsNToN())
        return NewDestUIPackage(typeOptions.DestType);
    return TRttiUtil::CreateByName(TRttiUtil::QualifiedName(className));
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& t) {
    ShapeClassName("NewSourceSetOptions", t);  // fails for a type that fits no shape
    // A 1-to-1 source wraps the options of its own type. N-to-1 and N-to-N build choice and item
    // options from BaseType of the source type and differ only in the set type text.
    if (t.Is1To1()) return std::make_unique<T1ItemSourceSetOptions>(NewSourceOptions(t.SourceType));
    std::string base = TConvertTypeOptions::BaseType(t.SourceType);
    return std::make_unique<TNItemSourceSetOptions>(NewSourceSetChoiceOptions(base),
                                                    NewSourceOptions(base),
                                                    t.IsNTo1() ? "SetTypeNTo1" : "SetTypeNToN");
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    const TConvertTypeOptions& t) {
    ShapeClassName("NewDestSetOptions", t);  // fails for a type that fits no shape
    // 1-to-1 and N-to-1 sessions both write a single destination item and keep the full
    // destination type. N-to-N uses the base type for the item options and the set-contain
    // options.
    if (!t.IsNToN())
        return std::make_unique<T1ItemDestSetOptions>(t.DestType, NewDestOptions(t.DestType));
    std::string base = TConvertTypeOptions::BaseType(t.DestType);
    return std::make_unique<TNItemDestSetOptions>(base, NewDestOptions(base),
                                                  NewDestSetContainOptions(base));
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions& t) {
    // The shape check runs for every type, but its class name is used only for N-to-N. There the
    // map is created by name and given the type options.
    std::string className = ShapeClassName("NewItemMapOptions", t);
    if (t.Is1To1()) return std::make_unique<T1To1ItemMapOptions>();
    if (t.IsNTo1()) return std::make_unique<TNTo1ItemMapOptions>();
    auto map = TRttiUtil::CreateByNameAs<TItemMapOptions>(TRttiUtil::QualifiedName(className),
                                                          "T" + className);
    map->SetTypeOptions(t);
    return map;
}

}  // namespace quarlen
