/*
 * Checks how the session object factory turns file extensions, session kinds, source and
 * destination roles and convert shapes into class names. It also checks how the factory builds
 * objects through the class registry and how it loads session files. Each test gets fresh session
 * fakes, a scoped config home, a scratch directory and its own factory. Pages are registered by
 * name with TRttiUtil::RegisterClass before a creator is called, because creators resolve class
 * names only through that registry. Failures are checked through the exact text that MessageOf
 * takes from the thrown exception.
 */
#include "app/product_session_object_factory.h"

#include <gtest/gtest.h>

#include "base/rtti_util.h"
#include "platform/text_codec.h"
#include "support/error_text.h"
#include "support/scoped_config_home.h"
#include "support/session_fakes.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::MessageOf;

namespace fs = std::filesystem;

// A page class of the user interface, registered under its role name.
class TPageProbe : public TObject, public IOriginTypeAware {
public:
    // The probe keeps the role name it was registered under, so a test can see which class the
    // factory chose: RegisterPage("TableSourceUIPackage") builds probes whose ClassName() is
    // "TTableSourceUIPackage".
    explicit TPageProbe(std::string name) : name_(std::move(name)) {}
    std::string ClassName() const override { return "T" + name_; }
    // Records what the factory passed in, so a test can tell whether SetOriginType was called and
    // with which value; it stays empty when the factory never calls it.
    void SetOriginType(const std::string& originType) override { OriginType = originType; }
    std::string OriginType;

private:
    std::string name_;
};

// The lambda captures the name by value, so every object the registry later builds for this
// qualified name reports that same role name. A page that is never registered makes the creator
// throw "Can not find class type: ..." with the qualified name.
void RegisterPage(const std::string& name) {
    TRttiUtil::RegisterClass(TRttiUtil::QualifiedName(name),
                             [name] { return std::unique_ptr<TObject>(new TPageProbe(name)); });
}

class SessionObjectFactoryTest : public ::testing::Test {
protected:
    // Runs before each test, so the fake option classes such as TFakeTableSourceOptions resolve
    // through the registry.
    void SetUp() override { test::RegisterSessionFakes(); }

    // Writes the raw bytes unchanged into this fixture's scratch directory and returns the full
    // path for CreateSessionFromFile.
    fs::path FileWith(const std::string& name, const std::string& bytes) {
        fs::path file = scratch_ / name;
        test::WriteFileBytes(file, bytes);
        return file;
    }

    // Members are built in declaration order and destroyed in reverse, so the config home and
    // scratch directory exist for the factory's whole lifetime.
    test::ScopedConfigHome home_;
    test::ScratchDir scratch_;
    TRARiRezezSessionObjectFactory factory_;
};

// Matching is case-sensitive and looks only at the final extension: "a.ULD", "a.uld.bak", a bare
// "uld" and "a.uldx" are all rejected. GetKindByExtension takes the leading dot and returns an
// empty string for an unknown extension instead of throwing.
TEST_F(SessionObjectFactoryTest, SessionFilesAreKnownByTheirExactExtension) {
    const std::pair<const char*, bool> cases[] = {
        {"a.uld", true},  {"/x/b.ulq", true}, {"c.ula", true},      {"d.uls", true},
        {"a.ULD", false}, {"a.Uld", false},   {"a.uld.bak", false}, {"a.txt", false},
        {"uld", false},   {"a.uldx", false},
    };
    for (const auto& [file, expected] : cases)
        EXPECT_EQ(expected, factory_.IsSessionFile(file)) << file;
    EXPECT_EQ("TableSetToMongoCollection", factory_.GetKindByExtension(".uls"));
    EXPECT_EQ("", factory_.GetKindByExtension(".ULS"));
}

// Each known kind yields a registry subkey, a file filter, a default extension and a section name.
// An unknown kind yields four empty strings rather than a failure.
TEST_F(SessionObjectFactoryTest, FileSettingsPerKind) {
    struct Row {
        const char* kind;
        TSessionFileSetting setting;
    };
    const Row rows[] = {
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
        {"Unknown", {"", "", "", ""}},
    };
    // Fields are compared one by one, so a mismatch reports the kind and the exact field that
    // differs.
    for (const Row& row : rows) {
        TSessionFileSetting s = factory_.GetFileSetting(row.kind);
        EXPECT_EQ(row.setting.RegistrySubKey, s.RegistrySubKey) << row.kind;
        EXPECT_EQ(row.setting.FileFilter, s.FileFilter) << row.kind;
        EXPECT_EQ(row.setting.DefaultExt, s.DefaultExt) << row.kind;
        EXPECT_EQ(row.setting.SectionName, s.SectionName) << row.kind;
    }
}

// An "_Origin" type picks the type's own UI package or controller, while plain Table or Query pick
// the shared ShowData classes. Options still depend on the type, and the set-choice roles of Table
// give the schema-choice classes.
TEST_F(SessionObjectFactoryTest, RoleLookups) {
    const std::tuple<const char*, const char*, const char*> sources[] = {
        {"Table_Origin", "SourceUIPackage", "TableSourceUIPackage"},
        {"Query_Origin", "SourceController", "QuerySourceController"},
        {"Table", "SourceUIPackage", "ShowDataSourceUIPackage"},
        {"Table", "SourceOptions", "TableSourceOptions"},
        {"Query", "SourceOptions", "QuerySourceOptions"},
        {"Query", "SourceController", "ShowDataSourceController"},
        {"Table", "SourceSetChoiceOptions", "SchemaChoiceOptions"},
        {"Table", "SourceSetChoiceController", "SchemaChoiceController"},
    };
    for (const auto& [type, role, className] : sources)
        EXPECT_EQ(className, factory_.GetSourceTypeClass(type, role)) << type << "/" << role;
    EXPECT_EQ("MongoCollectionDestController",
              factory_.GetDestTypeClass("MongoCollection", "DestController"));
    EXPECT_EQ("MongoCollectionsContainUIPackage",
              factory_.GetDestTypeClass("MongoCollection", "DestSetContainUIPackage"));
}

// Two failures are told apart. "TryGetValue False" means the role is missing from the table
// altogether. "Result Empty" means the role exists but holds no class for that type, as with
// SourceSetChoiceOptions for Query. Both end with type/role.
TEST_F(SessionObjectFactoryTest, RoleLookupFailuresNameTypeAndRole) {
    EXPECT_EQ(
        "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error "
        "SourceType/ClassType: "
        "Table/NoSuchRole",
        MessageOf([&] { factory_.GetSourceTypeClass("Table", "NoSuchRole"); }));
    EXPECT_EQ(
        "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: "
        "Query/SourceSetChoiceOptions",
        MessageOf([&] { factory_.GetSourceTypeClass("Query", "SourceSetChoiceOptions"); }));
    EXPECT_EQ(
        "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error DestType/ClassType: "
        "MongoCollection/SourceOptions",
        MessageOf([&] { factory_.GetDestTypeClass("MongoCollection", "SourceOptions"); }));
    EXPECT_EQ(
        "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error DestType/ClassType: "
        "Table/DestOptions",
        MessageOf([&] { factory_.GetDestTypeClass("Table", "DestOptions"); }));
}

// Csv and Tsv are looked up under Txt, but the failure still names the type that was asked for
// ("Csv/SourceOptions"). The alias is case-sensitive, so "csv" finds nothing and throws.
TEST_F(SessionObjectFactoryTest, CsvAndTsvAreLookedUpAsTxt) {
    EXPECT_EQ(
        "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: "
        "Csv/SourceOptions",
        MessageOf([&] { factory_.GetSourceTypeClass("Csv", "SourceOptions"); }));
    // These rows go into this factory instance only; after that, all three names resolve to the
    // same Txt classes on both sides.
    factory_.AddSourceRole("Txt", "SourceOptions", "TxtSourceOptions");
    factory_.AddDestRole("Txt", "DestOptions", "TxtDestOptions");
    for (const char* type : {"Csv", "Tsv", "Txt"}) {
        EXPECT_EQ("TxtSourceOptions", factory_.GetSourceTypeClass(type, "SourceOptions")) << type;
        EXPECT_EQ("TxtDestOptions", factory_.GetDestTypeClass(type, "DestOptions")) << type;
    }
    EXPECT_THROW(factory_.GetSourceTypeClass("csv", "SourceOptions"), std::runtime_error);
}

// Plain Table and Query build the ShowData pages and hand them the matching "_Origin" type. An
// "_Origin" type builds its own page and never sets an origin, and destination packages get no
// origin either. The last check shows that an unregistered page fails with its qualified class
// name.
TEST_F(SessionObjectFactoryTest, RoleCreatorsAndTheDataShowingPages) {
    for (const char* page :
         {"ShowDataSourceUIPackage", "ShowDataSourceController", "TableSourceUIPackage",
          "MongoCollectionDestUIPackage", "MongoCollectionDestController"})
        RegisterPage(page);
    auto options = factory_.NewSourceOptions("Table");
    EXPECT_EQ("TFakeTableSourceOptions", options->ClassName());
    EXPECT_EQ("TFakeQuerySourceOptions", factory_.NewSourceOptions("Query")->ClassName());

    auto package = factory_.NewSourceUIPackage("Table");
    EXPECT_EQ("TShowDataSourceUIPackage", package->ClassName());
    EXPECT_EQ("Table_Origin", dynamic_cast<TPageProbe&>(*package).OriginType);
    auto controller = factory_.NewSourceController("Query");
    EXPECT_EQ("Query_Origin", dynamic_cast<TPageProbe&>(*controller).OriginType);
    auto origin = factory_.NewSourceUIPackage("Table_Origin");
    EXPECT_EQ("TTableSourceUIPackage", origin->ClassName());
    EXPECT_EQ("", dynamic_cast<TPageProbe&>(*origin).OriginType);
    auto dest = factory_.NewDestUIPackage("MongoCollection");
    EXPECT_EQ("", dynamic_cast<TPageProbe&>(*dest).OriginType);

    EXPECT_EQ("Can not find class type: UQuerySourceUIPackage.TQuerySourceUIPackage",
              MessageOf([&] { factory_.NewSourceUIPackage("Query_Origin"); }));
}

// Registering a destination fake under the source options name makes the factory's cast check
// fail, and the message names both the expected class and the real one.
TEST_F(SessionObjectFactoryTest, RoleOptionsAreCastChecked) {
    TRttiUtil::RegisterClass<test::FakeCollectionDestOptions>("TableSourceOptions");
    EXPECT_EQ("Cast Error: TObject to TTableSourceOptions, Real type: TFakeCollectionDestOptions",
              MessageOf([&] { factory_.NewSourceOptions("Table"); }));
}

// Kinds of the three shapes, and one that fits none (one source, many destinations).
const TConvertTypeOptions k1To1 = TConvertTypeOptions::FromKind("TableToMongoCollection");
const TConvertTypeOptions kNTo1 = TConvertTypeOptions::FromKind("TableSetToMongoCollection");
const TConvertTypeOptions kNToN = TConvertTypeOptions::FromKind("TableSetToMongoCollectionSet");
// Table to MongoCollectionSet fits no shape's table; the no-shape test uses it to provoke the
// creators' failure message.
const TConvertTypeOptions k1ToN = TConvertTypeOptions::FromKind("TableToMongoCollectionSet");

// Each row gives a creator's class for the 1-to-1, N-to-1 and N-to-N shapes. Source-side creators
// switch to NItem classes from N-to-1 on, while destination-side creators switch only at N-to-N.
// Item map options differ in all three shapes.
TEST_F(SessionObjectFactoryTest, ShapeCreatorsPickTheirClassByShape) {
    struct Row {
        const char* creator;
        const char* oneToOne;
        const char* nToOne;
        const char* nToN;
    };
    const Row rows[] = {
        {"NewSourceAreaUIPackage", "ShowDataSourceUIPackage", "NItemSourceSetUIPackage",
         "NItemSourceSetUIPackage"},
        {"NewSourceSetOptions", "1ItemSourceSetOptions", "NItemSourceSetOptions",
         "NItemSourceSetOptions"},
        {"NewSourceSetController", "1ItemSourceSetController", "NItemSourceSetController",
         "NItemSourceSetController"},
        {"NewDestAreaUIPackage", "MongoCollectionDestUIPackage", "MongoCollectionDestUIPackage",
         "NItemDestSetUIPackage"},
        {"NewDestSetOptions", "1ItemDestSetOptions", "1ItemDestSetOptions", "NItemDestSetOptions"},
        {"NewDestSetController", "1ItemDestSetController", "1ItemDestSetController",
         "NItemDestSetController"},
        {"NewExecuteUIPackage", "ConvertExecuteUIPackage", "NItemConvertExecuteUIPackage",
         "NItemConvertExecuteUIPackage"},
        {"NewExcuteController", "ConvertSessionExecuteController",
         "NItemConvertSessionExecuteController", "NItemConvertSessionExecuteController"},
        {"NewItemMapUIPackage", "NullItemMapUIPackage", "NullItemMapUIPackage", "ItemMapUIPackage"},
        {"NewItemMapController", "NullItemMapController", "NullItemMapController",
         "NToNItemMapController"},
        {"NewItemMapOptions", "1To1ItemMapOptions", "NTo1ItemMapOptions", "NToNItemMapOptions"},
        {"NewPreviewUIPackage", "PartUIPackage", "PartUIPackage", "PartUIPackage"},
        {"NewPreviewController", "NullPreviewController", "NullPreviewController",
         "NullPreviewController"},
        {"NewFieldMapUIPackage", "FieldMapUIPackage", "FieldMapUIPackage", "PartUIPackage"},
        {"NewConvertUIPackage", "ConvertUIPackage", "ConvertUIPackage", "BatchConvertUIPackage"},
    };
    // ShapeClassName only returns the chosen name and builds nothing, so these classes need no
    // registration.
    for (const Row& row : rows) {
        EXPECT_EQ(row.oneToOne, factory_.ShapeClassName(row.creator, k1To1)) << row.creator;
        EXPECT_EQ(row.nToOne, factory_.ShapeClassName(row.creator, kNTo1)) << row.creator;
        EXPECT_EQ(row.nToN, factory_.ShapeClassName(row.creator, kNToN)) << row.creator;
    }
    // The grid preview of a table destination is not built: no kind of ours has one.
    TConvertTypeOptions toTable = TConvertTypeOptions::FromKind("QueryToTable");
    for (const char* creator : {"NewPreviewUIPackage", "NewPreviewController"})
        EXPECT_EQ("Error ItemType/DlgType: Table/Preview",
                  MessageOf([&] { factory_.ShapeClassName(creator, toTable); }));
}

// The message is "TConvertSessionObjectFactory." plus the creator's name, followed by a dump of
// the convert options. The dump's SourceStoreType is empty for this kind.
TEST_F(SessionObjectFactoryTest, ATypeThatFitsNoShapeFailsWithTheCreatorsName) {
    const std::string description =
        " Error ConvertTypeOptions: ConvertType: TableToMongoCollectionSet, SourceType: Table, "
        "DestType: MongoCollectionSet, SourceStoreType: ";
    for (const char* creator :
         {"NewSourceAreaUIPackage", "NewDestAreaUIPackage", "NewSourceSetOptions",
          "NewDestSetOptions", "NewSourceSetController", "NewDestSetController",
          "NewExecuteUIPackage", "NewExcuteController", "NewItemMapUIPackage", "NewItemMapOptions"})
        EXPECT_EQ(std::string("TConvertSessionObjectFactory.") + creator + description,
                  MessageOf([&] { factory_.ShapeClassName(creator, k1ToN); }));
    // The real creators fail with the same text as ShapeClassName, so they stop at choosing the
    // shape before any registry lookup.
    EXPECT_EQ("TConvertSessionObjectFactory.NewSourceSetOptions" + description,
              MessageOf([&] { factory_.NewSourceSetOptions(k1ToN); }));
    EXPECT_EQ("TConvertSessionObjectFactory.NewDestSetOptions" + description,
              MessageOf([&] { factory_.NewDestSetOptions(k1ToN); }));
    EXPECT_EQ("TConvertSessionObjectFactory.NewItemMapOptions" + description,
              MessageOf([&] { factory_.NewItemMapOptions(k1ToN); }));
}

// In the 1-to-1 shape the source area is the Table role page, which is why it receives the
// "Table_Origin" origin. The N shapes build the set pages instead. The destination area stays the
// single Mongo page until the N-to-N shape.
TEST_F(SessionObjectFactoryTest, TheSingleItemAreasAreTheRolePages) {
    for (const char* page : {"ShowDataSourceUIPackage", "MongoCollectionDestUIPackage",
                             "NItemSourceSetUIPackage", "NItemDestSetUIPackage"})
        RegisterPage(page);
    auto source = factory_.NewByShape("NewSourceAreaUIPackage", k1To1);
    EXPECT_EQ("Table_Origin", dynamic_cast<TPageProbe&>(*source).OriginType);
    EXPECT_EQ("TNItemSourceSetUIPackage",
              factory_.NewByShape("NewSourceAreaUIPackage", kNTo1)->ClassName());
    EXPECT_EQ("TMongoCollectionDestUIPackage",
              factory_.NewByShape("NewDestAreaUIPackage", kNTo1)->ClassName());
    EXPECT_EQ("TNItemDestSetUIPackage",
              factory_.NewByShape("NewDestAreaUIPackage", kNToN)->ClassName());
}

// 1-to-1 and N-to-1 share the Mongo field-map controller and N-to-N gets the null one. A file-set
// destination fits none of these and fails under the name NewFieldMapController. The factory also
// reports that no extra field-map column is shown.
TEST_F(SessionObjectFactoryTest, FieldMapControllerAndExtraColumn) {
    EXPECT_EQ("MongoCollectionFieldMapController", factory_.FieldMapControllerClass(k1To1));
    EXPECT_EQ("MongoCollectionFieldMapController", factory_.FieldMapControllerClass(kNTo1));
    EXPECT_EQ("NullFieldMapController", factory_.FieldMapControllerClass(kNToN));
    TConvertTypeOptions toFiles = TConvertTypeOptions::FromKind("TableSetToFileSet");
    EXPECT_EQ(
        "TConvertSessionObjectFactory.NewFieldMapController Error ConvertTypeOptions: ConvertType: "
        "TableSetToFileSet, SourceType: TableSet, DestType: FileSet, SourceStoreType: ",
        MessageOf([&] { factory_.FieldMapControllerClass(toFiles); }));
    EXPECT_FALSE(factory_.ShowFieldMapExtraColumn());
}

// Rows pair an item type and a dialog type with a dialog class. "Convert" gives TOutputAllDlg for
// set types and TOutputDlg for a single table.
TEST_F(SessionObjectFactoryTest, WizardDialogs) {
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"Table", "Source", "TOpenTableDlg"},
        {"Query", "Source", "TOpenQueryDlg"},
        {"TableSet", "SourceSet", "TSelectSourceDBSchemaDlg"},
        {"MongoCollection", "Dest", "TSetMongoCollectionDlg"},
        {"MongoCollectionSet", "DestSet", "TDestMongoCollectionListDlg"},
        {"Query", "Summary", "TSimpleSummaryDlg"},
        {"TableSet", "Convert", "TOutputAllDlg"},
        {"MongoCollectionSet", "Convert", "TOutputAllDlg"},
        {"Table", "Convert", "TOutputDlg"},
    };
    for (const auto& [item, dlg, dialog] : rows)
        EXPECT_EQ(dialog, factory_.WizardDialogClass(item, dlg)) << item << "/" << dlg;
    // The summary with the grid preview of a table destination is not built.
    EXPECT_EQ("Error ItemType/DlgType: Table/Summary",
              MessageOf([&] { factory_.WizardDialogClass("Table", "Summary"); }));
    // A pair missing from the table fails with "Error ItemType/DlgType: " and the pair. Lookup is
    // case-sensitive, so "table" is not found.
    EXPECT_EQ("Error ItemType/DlgType: Query/SourceSet",
              MessageOf([&] { factory_.WizardDialogClass("Query", "SourceSet"); }));
    EXPECT_EQ("Error ItemType/DlgType: table/Source",
              MessageOf([&] { factory_.WizardDialogClass("table", "Source"); }));
}

// A "Convert" section with the given type lines.
std::string ConvertSection(const std::string& typeLines) {
    // CRLF line ends are used as in the session files, and ErrorsToAllow=3 differs from the
    // default of 50, so a test can see that the section was actually read.
    return "[Convert]\r\n" + typeLines + "ErrorsToAllow=3\r\n";
}

// The kind comes from the file's contents and not from its ".uls" name, so the default extension
// follows the kind ("uld"). FileName keeps the full path that was given.
TEST_F(SessionObjectFactoryTest, CreateSessionFromFileTakesTheKindFromTheFile) {
    fs::path file =
        FileWith("named.uls", ConvertSection("ConvertType=TableToMongoCollection\r\n"
                                             "SourceType=Table\r\nDestType=MongoCollection\r\n"));
    auto session = factory_.CreateSessionFromFile(file.string());
    EXPECT_EQ("T1ItemSourceSetOptions", session->SourceSetOptions().ClassName());
    EXPECT_EQ("TableToMongoCollection", session->ConvertTypeOptions().ConvertType);
    EXPECT_EQ("uld", session->DefaultExt);
    EXPECT_EQ(3, session->MiscOptions().ErrorsToAllow);
    EXPECT_EQ(file.string(), session->FileName);
}

// The section has no ConvertType or SourceType, so the extension picks the kind. Its
// DestType=MongoCollectionSet line does not override that: "a.uld" still gives
// TableToMongoCollection with a 1-item source set.
TEST_F(SessionObjectFactoryTest, WithoutSourceTypeTheExtensionDecides) {
    struct Row {
        const char* file;
        const char* kind;
        const char* sourceSet;
    };
    const Row rows[] = {{"a.uld", "TableToMongoCollection", "T1ItemSourceSetOptions"},
                        {"a.ulq", "QueryToMongoCollection", "T1ItemSourceSetOptions"},
                        {"a.uls", "TableSetToMongoCollection", "TNItemSourceSetOptions"},
                        {"a.ula", "TableSetToMongoCollectionSet", "TNItemSourceSetOptions"}};
    for (const Row& row : rows) {
        fs::path file = FileWith(row.file, ConvertSection("DestType=MongoCollectionSet\r\n"));
        auto session = factory_.CreateSessionFromFile(file.string());
        EXPECT_EQ(row.sourceSet, session->SourceSetOptions().ClassName()) << row.file;
        EXPECT_EQ(row.kind, session->ConvertTypeOptions().ConvertType) << row.file;
        EXPECT_EQ(3, session->MiscOptions().ErrorsToAllow) << row.file;
    }
}

// Both sections are present, and the unload section wins: a single Table source gives the 1-item
// source set and 1-to-1 item map, although [Convert] says TableSet.
TEST_F(SessionObjectFactoryTest, TheUnloadMarkerIsTestedBeforeConvert) {
    fs::path file =
        FileWith("both.uls", ConvertSection("ConvertType=TableSetToMongoCollection\r\n"
                                            "SourceType=TableSet\r\nDestType=MongoCollection\r\n") +
                                 "[UNLOAD]\r\nSourceType=Table\r\nDestType=MongoCollection\r\n");
    auto session = factory_.CreateSessionFromFile(file.string());
    EXPECT_EQ("T1ItemSourceSetOptions", session->SourceSetOptions().ClassName());
    EXPECT_EQ("T1To1ItemMapOptions", session->ItemMapOptions().ClassName());
}

// The section header here is "[Unload]", unlike "[UNLOAD]" above, and it is still read. FileType
// csv and CSV both map to Txt, Xls stays Xls, and a file-set destination with Csv also looks up
// Txt.
TEST_F(SessionObjectFactoryTest, FileDestinationsTakeTheirTypeFromTheUnloadSection) {
    // No file destination is registered here: the failure names the type looked up.
    const std::pair<const char*, const char*> cases[] = {
        {"Table\r\nDestType=SelectFile\r\nFileType=csv", "Txt/"},
        {"Table\r\nDestType=SelectFile\r\nFileType=CSV", "Txt/"},
        {"Table\r\nDestType=SelectFile\r\nFileType=Xls", "Xls/"},
        {"TableSet\r\nDestType=SelectFileSet\r\nFileType=Csv", "Txt/"},  // base type of "TxtSet"
    };
    const std::string prefix =
        "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error DestType/ClassType: ";
    for (const auto& [dest, type] : cases) {
        fs::path file =
            FileWith("unload.uld", "[Unload]\r\nSourceType=" + std::string(dest) + "\r\n");
        std::string failure = MessageOf([&] { factory_.CreateSessionFromFile(file.string()); });
        // find returns 0 only when the message starts with the prefix and the looked-up type, so
        // the rest of the text is left unchecked.
        EXPECT_EQ(0u, failure.find(prefix + type)) << failure;
    }
}

// A file that is empty, cut off, unreadable or holds numbers that do not parse still loads. Each
// such field keeps its default: ErrorsToAllow 50, LoadRows and SkipRows 0. The ".uld" names give
// the 1-item source set.
TEST_F(SessionObjectFactoryTest, BrokenOrMissingFilesLoadDefaults) {
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"empty.uld", ""},
        {"truncated.uld", "[Conv"},
        {"garbage.uld", std::string("\x00\xFF\x10[]=\r\n=\r\n", 10)},
        {"half.uld", "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Tab"},
        {"numbers.uld", "[Convert]\r\nErrorsToAllow=many\r\nLoadRows=0x\r\nSkipRows=\"\"\r\n"},
    };
    for (const Row& row : rows) {
        fs::path file = FileWith(row.name, row.bytes);
        auto session = factory_.CreateSessionFromFile(file.string());
        EXPECT_EQ(50, session->MiscOptions().ErrorsToAllow) << row.name;
        EXPECT_EQ(0, session->RowsSelectOptions().LoadRows) << row.name;
        EXPECT_EQ(0, session->RowsSelectOptions().SkipRows) << row.name;
        EXPECT_EQ("T1ItemSourceSetOptions", session->SourceSetOptions().ClassName()) << row.name;
    }
    // A missing file does not throw, and its kind comes from the ".ula" extension.
    auto missing = factory_.CreateSessionFromFile((scratch_ / "missing.ula").string());
    EXPECT_EQ("TableSetToMongoCollectionSet", missing->ConvertTypeOptions().ConvertType);
    EXPECT_EQ(50, missing->MiscOptions().ErrorsToAllow);
    // No marker and no known extension: a clear failure, no crash.
    EXPECT_EQ(
        "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: "
        "/SourceOptions",
        MessageOf([&] { factory_.CreateSessionFromFile(FileWith("x.txt", "").string()); }));
}

TEST_F(SessionObjectFactoryTest, AUtf16LeSessionFileIsRecognised) {
    // A byte-order mark followed by UTF-16 little-endian text must parse like the plain file: the
    // N-to-N kind gives N-item destination set options and ErrorsToAllow reads 3.
    fs::path file = FileWith(
        "wide.ulq", "\xFF\xFE" + Utf8ToUtf16Le(ConvertSection(
                                     "ConvertType=TableSetToMongoCollectionSet\r\n"
                                     "SourceType=TableSet\r\nDestType=MongoCollectionSet\r\n")));
    auto session = factory_.CreateSessionFromFile(file.string());
    EXPECT_EQ("TNItemDestSetOptions", session->DestSetOptions().ClassName());
    EXPECT_EQ(3, session->MiscOptions().ErrorsToAllow);
}

}  // namespace
}  // namespace quarlen
