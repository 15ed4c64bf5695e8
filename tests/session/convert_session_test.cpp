/*
 * Checks convert sessions that the product factory builds from a kind name or from a saved file. A
 * session holds seven models in a fixed order and saves them as keys of its "Convert" section in
 * model order, and loading them back makes SameAs hold. Saving keeps a .bak of an existing file
 * and its other sections, updates a per-kind recent list, and writes slice and embed keys only
 * when they are set. Loading fills defaults and clamps or rejects bad numbers, and a set of tables
 * stands on its first chosen table. ConfigOne aims the convert item at one item of a run.
 */
#include "session/convert_session.h"

#include <gtest/gtest.h>

#include "app/product_session_object_factory.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "support/scoped_config_home.h"
#include "support/session_fakes.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::FakeCollectionDestOptions;
using test::FakeSchemaChoiceOptions;
using test::FakeTableSourceOptions;
using test::ReadFileBytes;

class ConvertSessionTest : public ::testing::Test {
protected:
    // The fakes are registered before each test so the factory can build their options.
    void SetUp() override { test::RegisterSessionFakes(); }

    std::unique_ptr<TConvertSession> NewSession(const std::string& kind) {
        return factory_.CreateSession(TConvertTypeOptions::FromKind(kind));
    }
    std::string PathOf(const std::string& name) const { return (scratch_ / name).string(); }
    fs::path FileWith(const std::string& name, const std::string& bytes) {
        test::WriteFileBytes(scratch_ / name, bytes);
        return scratch_ / name;
    }

    static FakeTableSourceOptions& Source(TConvertSession& s) {
        return dynamic_cast<FakeTableSourceOptions&>(s.SourceSetOptions().SourceOptions());
    }
    static FakeCollectionDestOptions& Dest(TConvertSession& s) {
        return dynamic_cast<FakeCollectionDestOptions&>(s.DestSetOptions().DestOptions());
    }
    // Only set-of-table sources have a choice model, hence the two casts.
    static FakeSchemaChoiceOptions& Choice(TConvertSession& s) {
        return dynamic_cast<FakeSchemaChoiceOptions&>(
            dynamic_cast<TNItemSourceSetOptions&>(s.SourceSetOptions()).Choice());
    }

    // A table-to-collection session with every model holding something.
    std::unique_ptr<TConvertSession> FilledTableSession() {
        auto s = NewSession("TableToMongoCollection");
        FakeTableSourceOptions& source = Source(*s);
        // Indexes 0 and 2 are saved one-based, as Columns=1|3.
        source.SelectedColumnIndexes = {"0", "2"};
        source.SelectedColumnNames = {"EMPNO", "JOB"};
        source.MapColumns = true;
        source.SourceSchema = "SCOTT";
        source.SourceTable = "EMP";
        Dest(*s).Collection = "emp";
        Dest(*s).LoadType = "append";
        Dest(*s).FieldNames = {"empno", "job"};
        s->RowsSelectOptions().LoadRowsType = "part";
        s->RowsSelectOptions().LoadRows = 5;
        s->RowsSelectOptions().SkipRows = 2;
        return s;
    }

    test::ScopedConfigHome home_;
    test::ScratchDir scratch_;
    TRARiRezezSessionObjectFactory factory_;
};

TEST_F(ConvertSessionTest, SevenModelsInFixedOrderPerKind) {
    struct Row {
        const char* kind;
        std::vector<std::string> classes;
        const char* subKey;
    };
    // Across kinds only the source set, destination set and map models change. The recent list key
    // names the kind.
    const Row rows[] = {
        {"TableToMongoCollection",
         {"TConvertTypeOptions", "T1ItemSourceSetOptions", "T1ItemDestSetOptions",
          "T1To1ItemMapOptions", "TConvertRowsSelectOptions", "TConvertMiscOptions",
          "TEmbedOptions"},
         "TableToCollectionSessions"},
        {"QueryToMongoCollection",
         {"TConvertTypeOptions", "T1ItemSourceSetOptions", "T1ItemDestSetOptions",
          "T1To1ItemMapOptions", "TConvertRowsSelectOptions", "TConvertMiscOptions",
          "TEmbedOptions"},
         "QueryToCollectionSessions"},
        {"TableSetToMongoCollection",
         {"TConvertTypeOptions", "TNItemSourceSetOptions", "T1ItemDestSetOptions",
          "TNTo1ItemMapOptions", "TConvertRowsSelectOptions", "TConvertMiscOptions",
          "TEmbedOptions"},
         "SimilarTablesToCollectionSessions"},
        {"TableSetToMongoCollectionSet",
         {"TConvertTypeOptions", "TNItemSourceSetOptions", "TNItemDestSetOptions",
          "TFakeNToNItemMapOptions", "TConvertRowsSelectOptions", "TConvertMiscOptions",
          "TEmbedOptions"},
         "TablesToCollectionsSessions"},
    };
    for (const Row& row : rows) {
        auto s = NewSession(row.kind);
        std::vector<std::string> classes;
        for (const TDataConvertModel* model : s->Models()) classes.push_back(model->ClassName());
        EXPECT_EQ(row.classes, classes) << row.kind;
        // Type, misc and embed options sit at fixed positions 0, 5 and 6.
        EXPECT_EQ(&s->ConvertTypeOptions(), s->Models()[0]);
        EXPECT_EQ(&s->MiscOptions(), s->Models()[5]);
        EXPECT_EQ(&s->EmbedOptions(), s->Models()[6]);
        EXPECT_EQ(std::string("Software\\Corvane\\Quarlen\\") + row.subKey, s->MruList.KeyPath())
            << row.kind;
        EXPECT_EQ("Convert", s->SectionName);
        // A new session allows any number of errors until a page or a file sets it.
        EXPECT_EQ(0, s->MiscOptions().ErrorsToAllow);
    }
    auto nTo1 = NewSession("TableSetToMongoCollection");
    EXPECT_EQ("SetTypeNTo1",
              dynamic_cast<TNItemSourceSetOptions&>(nTo1->SourceSetOptions()).SetType());
    EXPECT_EQ("SetTypeNTo1", Source(*nTo1).SetType);
    auto nToN = NewSession("TableSetToMongoCollectionSet");
    EXPECT_EQ("SetTypeNToN", Source(*nToN).SetType);
    EXPECT_EQ("SetType1To1", Source(*NewSession("TableToMongoCollection")).SetType);
}

// Empty values such as SourceStoreType and LogFile are still written. Parallel, ItemParallel and
// SliceBy are absent because they are unset.
const char* const kTableSessionFile =
    "[Convert]\r\n"
    "ConvertType=TableToMongoCollection\r\n"
    "SourceType=Table\r\n"
    "DestType=MongoCollection\r\n"
    "SourceStoreType=\r\n"
    "Columns=1|3\r\n"
    "SelectedColumnNames=EMPNO|JOB\r\n"
    "MapColumns=1\r\n"
    "SourceSchema=SCOTT\r\n"
    "ShowViews=0\r\n"
    "SourceTable=EMP\r\n"
    "Collection=emp\r\n"
    "LoadType=append\r\n"
    "DestFields=empno|job\r\n"
    "LoadRowsType=part\r\n"
    "LoadRows=5\r\n"
    "SkipRows=2\r\n"
    "ErrorsToAllow=0\r\n"
    "LogFile=\r\n";

TEST_F(ConvertSessionTest, SaveWritesTheConvertKeysInModelOrder) {
    auto s = FilledTableSession();
    std::string file = PathOf("emp.uld");
    s->SaveToFile(file);
    EXPECT_EQ(kTableSessionFile, ReadFileBytes(file));
    // No .bak is made when no file existed before.
    EXPECT_FALSE(fs::exists(file + ".bak"));  // nothing to keep yet
    EXPECT_EQ(file, s->FileName);
}

TEST_F(ConvertSessionTest, SavedFileLoadsBackTheSameSession) {
    auto s = FilledTableSession();
    std::string file = PathOf("emp.uld");
    s->SaveToFile(file);
    auto loaded = factory_.CreateSessionFromFile(file);
    EXPECT_TRUE(loaded->SameAs(*s));
    EXPECT_EQ((std::vector<std::string>{"0", "2"}), Source(*loaded).SelectedColumnIndexes);
    EXPECT_EQ("part", loaded->RowsSelectOptions().LoadRowsType);
    // The saved 0 is kept, rather than the default of 50 given for a missing key.
    EXPECT_EQ(0, loaded->MiscOptions().ErrorsToAllow);

    Source(*loaded).SourceTable = "DEPT";
    EXPECT_FALSE(loaded->SameAs(*s));
}

// The slice keys are written only when set: a session that goes back to
// one stream saves as it did before they existed.
TEST_F(ConvertSessionTest, SliceKeysAreSavedOnlyWhenSet) {
    auto s = FilledTableSession();
    std::string file = PathOf("emp.uld");
    s->MiscOptions().Parallel = 4;
    s->MiscOptions().ItemParallel = {{"EMP", 2}, {"dept", 8}};
    Source(*s).SliceBy = "DEPTNO";
    s->SaveToFile(file);
    std::string saved = ReadFileBytes(file);
    EXPECT_NE(saved.find("Parallel=4\r\n"), std::string::npos) << saved;
    // Pairs are written as NAME=N, joined by commas in their given order.
    EXPECT_NE(saved.find("ItemParallel=EMP=2,dept=8\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("SliceBy=DEPTNO\r\n"), std::string::npos) << saved;
    auto loaded = factory_.CreateSessionFromFile(file);
    EXPECT_TRUE(loaded->SameAs(*s));
    EXPECT_EQ(4, loaded->MiscOptions().Parallel);
    EXPECT_EQ("DEPTNO", Source(*loaded).SliceBy);
    // An item's own value wins over the session's, letter case ignored;
    // parallel= on the command line sets one value for all.
    TConvertMiscOptions& misc = loaded->MiscOptions();
    // The item's own value wins, so "DEPT" finds "dept"=8. SALGRADE has no entry and falls back to
    // the session's 4.
    EXPECT_EQ(2, misc.ParallelOf("EMP"));
    EXPECT_EQ(8, misc.ParallelOf("DEPT"));
    EXPECT_EQ(4, misc.ParallelOf("SALGRADE"));
    misc.SetParallelForAll(3);
    EXPECT_EQ(3, misc.ParallelOf("EMP"));
    EXPECT_EQ(3, misc.ParallelOf("DEPT"));

    // Parallel=1 counts as unset, so the file returns to the exact bytes written without slicing.
    s->MiscOptions().Parallel = 1;
    s->MiscOptions().ItemParallel.clear();
    Source(*s).SliceBy.clear();
    s->SaveToFile(file);
    EXPECT_EQ(kTableSessionFile, ReadFileBytes(file));
}

// Embeds follow the "Convert" keys in sections of their own, load back,
// take part in comparing, and leave the file as it was once removed.
TEST_F(ConvertSessionTest, EmbedsAreSavedLoadedAndComparedAfterTheConvertKeys) {
    auto s = FilledTableSession();
    TEmbedSpec dept;
    dept.Kind = TEmbedKind::Parent;
    dept.Owner = "SCOTT";
    dept.Table = "DEPT";
    dept.Constraint = "FK_EMP_DEPT";
    dept.Keys = dept.RelatedKeys = {"DEPTNO"};
    dept.Field = "dept";
    s->EmbedOptions().SetEmbedsOf("SCOTT.EMP", {dept});
    std::string file = PathOf("emp.uld");
    s->SaveToFile(file);
    // Each embed gets a numbered section after "Convert", and defaults such as Under=0,
    // OmitEmpty=0 and an empty FieldsMap are written too.
    EXPECT_EQ(std::string(kTableSessionFile) +
                  "[Embed1]\r\nItem=SCOTT.EMP\r\nUnder=0\r\nKind=Parent\r\nOwner=SCOTT\r\n"
                  "Table=DEPT\r\nConstraint=FK_EMP_DEPT\r\nKeys=DEPTNO\r\nRelatedKeys=DEPTNO\r\n"
                  "Field=dept\r\nOmitEmpty=0\r\nFieldsMap=\r\n",
              ReadFileBytes(file));
    auto loaded = factory_.CreateSessionFromFile(file);
    EXPECT_TRUE(loaded->SameAs(*s));
    EXPECT_EQ(s->EmbedOptions().Items, loaded->EmbedOptions().Items);

    // Removing the embeds makes the sessions differ, and saving again drops the Embed section.
    loaded->EmbedOptions().SetEmbedsOf("SCOTT.EMP", {});
    EXPECT_FALSE(loaded->SameAs(*s));
    loaded->SaveToFile(file);
    EXPECT_EQ(kTableSessionFile, ReadFileBytes(file));
}

TEST_F(ConvertSessionTest, ResavingKeepsABackupAndTheLogonSections) {
    // The logon sections sit before and after "Convert" with blank lines between them, and saving
    // must keep both.
    const std::string previous =
        "[SourceDB]\r\n"
        "Server=db1\r\n"
        "Password=3F2A\r\n"
        "\r\n"
        "[Convert]\r\n"
        "ConvertType=TableToMongoCollection\r\n"
        "Collection=old\r\n"
        "\r\n"
        "[TargetDB]\r\n"
        "Host=localhost\r\n";
    fs::path file = FileWith("emp.uld", previous);
    // The older backup is replaced by the bytes the file held before this save.
    test::WriteFileBytes(file.string() + ".bak", "older backup");
    auto s = FilledTableSession();
    s->SaveToFile(file.string());

    EXPECT_EQ(previous, ReadFileBytes(file.string() + ".bak"));
    std::string saved = ReadFileBytes(file);
    // The SourceDB section stays first, byte for byte, and "Convert" stays in its place.
    EXPECT_EQ(0u, saved.find("[SourceDB]\r\nServer=db1\r\nPassword=3F2A\r\n\r\n[Convert]\r\n"));
    EXPECT_NE(std::string::npos, saved.find("\r\n\r\n[TargetDB]\r\nHost=localhost\r\n"));
    TIniFile ini(file);
    EXPECT_EQ("emp", ini.ReadString("Convert", "Collection", ""));
    // Collection already existed, so it keeps its place after ConvertType. New keys follow in
    // model order.
    EXPECT_EQ((std::vector<std::string>{"ConvertType", "Collection", "SourceType", "DestType",
                                        "SourceStoreType", "Columns", "SelectedColumnNames",
                                        "MapColumns", "SourceSchema", "ShowViews", "SourceTable",
                                        "LoadType", "DestFields", "LoadRowsType", "LoadRows",
                                        "SkipRows", "ErrorsToAllow", "LogFile"}),
              ini.ReadSectionKeys("Convert"));
}

TEST_F(ConvertSessionTest, WriteToFileWritesWithoutBackupOrRecentEntry) {
    auto s = FilledTableSession();
    fs::path file = FileWith("dump.uld", "[Convert]\r\n");
    // WriteToFile replaces the file's bytes but makes no backup, adds no recent entry and leaves
    // FileName empty.
    s->WriteToFile(file.string());
    EXPECT_FALSE(fs::exists(file.string() + ".bak"));
    EXPECT_TRUE(s->MruList.Items().empty());
    EXPECT_EQ("", s->FileName);
    EXPECT_EQ(kTableSessionFile, ReadFileBytes(file));
}

TEST_F(ConvertSessionTest, TablesToCollectionsKeysKeepTheirFirstPosition) {
    auto s = NewSession("TableSetToMongoCollectionSet");
    Choice(*s).SourceSchema = "SCOTT";
    Choice(*s).SelectedItems = {"EMP", "MY TABLE"};
    std::string file = PathOf("all.ula");
    s->SaveToFile(file);
    // This kind writes SourceSchema, ShowViews and SelectedItems before Columns and has no
    // Collection or DestFields key.
    EXPECT_EQ(
        (std::vector<std::string>{
            "ConvertType", "SourceType", "DestType", "SourceStoreType", "SourceSchema", "ShowViews",
            "SelectedItems", "Columns", "SelectedColumnNames", "MapColumns", "SourceTable",
            "LoadType", "LoadRowsType", "LoadRows", "SkipRows", "ErrorsToAllow", "LogFile"}),
        TIniFile(file).ReadSectionKeys("Convert"));
    // Names are joined by commas, and a name holding a space is double-quoted.
    EXPECT_NE(std::string::npos,
              ReadFileBytes(file).find("\r\nSelectedItems=EMP,\"MY TABLE\"\r\n"));
    auto loaded = factory_.CreateSessionFromFile(file);
    EXPECT_EQ((std::vector<std::string>{"EMP", "MY TABLE"}), Choice(*loaded).SelectedItems);
    EXPECT_EQ(2, loaded->ItemCount());
}

TEST_F(ConvertSessionTest, MissingKeysLoadTheirDefaults) {
    struct Row {
        const char* lines;
        int errorsToAllow;
        int loadRows;
    };
    // A missing, empty or non-numeric ErrorsToAllow gives 50. LoadRows=0x10 reads as 16. Blanks
    // and quotes around a number are removed, so " \"12\" " gives 12.
    const Row rows[] = {
        {"", 50, 0},
        {"ErrorsToAllow=0\r\n", 0, 0},
        {"ErrorsToAllow=7\r\nLoadRows=0x10\r\n", 7, 16},
        {"ErrorsToAllow=\r\nLoadRows=ten\r\n", 50, 0},
        {"ErrorsToAllow= \"12\" \r\n", 12, 0},
    };
    for (const Row& row : rows) {
        fs::path file =
            FileWith("d.uld", std::string("[Convert]\r\nConvertType=TableToMongoCollection\r\n") +
                                  row.lines);
        auto s = factory_.CreateSessionFromFile(file.string());
        EXPECT_EQ(row.errorsToAllow, s->MiscOptions().ErrorsToAllow) << row.lines;
        EXPECT_EQ(row.loadRows, s->RowsSelectOptions().LoadRows) << row.lines;
        EXPECT_EQ("", s->RowsSelectOptions().LoadRowsType) << row.lines;
        EXPECT_EQ("", s->MiscOptions().LogFile) << row.lines;
        EXPECT_EQ(1, s->MiscOptions().Parallel) << row.lines;
    }
    for (const auto& [line, parallel] : std::vector<std::pair<std::string, int>>{
             {"Parallel=8", 8}, {"Parallel=0", 1}, {"Parallel=1000", 64}, {"Parallel=x", 1}}) {
        fs::path file = FileWith(
            "d.uld", "[Convert]\r\nConvertType=TableToMongoCollection\r\n" + line + "\r\n");
        EXPECT_EQ(parallel, factory_.CreateSessionFromFile(file.string())->MiscOptions().Parallel)
            << line;
    }
}

// Each part of ItemParallel is TABLE=N with N from 1 to 64; any other
// fails the load and names the key, rather than run the table otherwise.
TEST_F(ConvertSessionTest, ItemParallelIsReadOrFailsTheLoad) {
    auto load = [&](const std::string& value) {
        fs::path file = FileWith("d.uld", "[Convert]\r\nConvertType=TableToMongoCollection\r\n"
                                          "ItemParallel=" +
                                              value + "\r\n");
        return factory_.CreateSessionFromFile(file.string());
    };
    // "a=b=3" loads as name "a=b" with value 3, because the value must be the number after the
    // last "=".
    const std::pair<const char*, const char*> good[] = {
        {"EMP=2", "EMP=2"}, {"EMP=2,DEPT=64", "DEPT=64"}, {"a=b=3", "a=b=3"}};
    for (const auto& [value, last] : good) {
        auto session = load(value);
        const auto& items = session->MiscOptions().ItemParallel;
        ASSERT_FALSE(items.empty()) << value;
        EXPECT_EQ(items.back().first + "=" + std::to_string(items.back().second), last) << value;
    }
    // No "=", 0, an empty name, 65, a non-number and an empty part each fail, with the key and
    // section named.
    for (const char* value : {"EMP", "EMP=0", "=3", "EMP=65", "EMP=x", "EMP=2,,DEPT=3"}) {
        try {
            load(value);
            ADD_FAILURE() << "loaded ItemParallel=" << value;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("ItemParallel in section \"Convert\": '"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(ConvertSessionTest, ANonIntegerColumnFailsTheLoad) {
    // A non-integer column entry stops the load with the entry quoted in the message.
    fs::path file = FileWith("bad.uld", "[Convert]\r\nColumns=1|x|3\r\n");
    try {
        factory_.CreateSessionFromFile(file.string());
        FAIL() << "loaded a non-integer column";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("'x' is not a valid integer value", e.what());
    }
}

// A .ula file reads Columns and SelectedColumnNames only when the exact text "MapColumns=" appears
// somewhere in it, whatever its value. The search also works in a UTF-16LE file with its FF FE
// mark. A .uls file always reads them.
TEST_F(ConvertSessionTest, ManyToManyFilesReadSourceKeysOnlyWithMapColumns) {
    const std::string keys = "Columns=1|2\r\nSelectedColumnNames=A|B\r\n";
    struct Row {
        const char* name;
        std::string bytes;
        bool read;
    };
    const Row rows[] = {
        {"plain.ula", "[Convert]\r\n" + keys, false},
        {"mapped.ula", "[Convert]\r\n" + keys + "MapColumns=0\r\n", true},
        // A plain, case-sensitive search of the whole file, any section.
        {"elsewhere.ula", "[Convert]\r\n" + keys + "[Other]\r\nMapColumns=1\r\n", true},
        {"lower.ula", "[Convert]\r\n" + keys + "mapcolumns=1\r\n", false},
        {"wide.ula", "\xFF\xFE" + Utf8ToUtf16Le("[Convert]\r\n" + keys + "MapColumns=1\r\n"), true},
        // Many tables into one collection read them in any case.
        {"plain.uls", "[Convert]\r\n" + keys, true},
    };
    for (const Row& row : rows) {
        auto s = factory_.CreateSessionFromFile(FileWith(row.name, row.bytes).string());
        FakeTableSourceOptions& source = Source(*s);
        if (row.read) {
            EXPECT_EQ((std::vector<std::string>{"0", "1"}), source.SelectedColumnIndexes)
                << row.name;
            EXPECT_EQ((std::vector<std::string>{"A", "B"}), source.SelectedColumnNames) << row.name;
        } else {
            EXPECT_TRUE(source.SelectedColumnIndexes.empty()) << row.name;
            EXPECT_TRUE(source.SelectedColumnNames.empty()) << row.name;
            // When the keys are not read, MapColumns stays false too.
            EXPECT_FALSE(source.MapColumns) << row.name;
        }
    }
}

TEST_F(ConvertSessionTest, ASetOfTablesLoadsStandingOnItsFirstTable) {
    test::FakeTables()["T2"] = {{"ID", "NAME"}, {{"1", "a"}}};
    // SourceTable is replaced by the first chosen table, T2, whose columns and sample rows are
    // loaded, for both file types.
    const std::string keys = "SelectedItems=T2,T3\r\nSourceTable=T9\r\nMapColumns=0\r\n";
    for (const char* name : {"many.uls", "many.ula"}) {
        auto s = factory_.CreateSessionFromFile(FileWith(name, "[Convert]\r\n" + keys).string());
        EXPECT_EQ("T2", Source(*s).SourceTable) << name;
        EXPECT_EQ((std::vector<std::string>{"ID", "NAME"}), Source(*s).OriginColumns) << name;
        EXPECT_EQ((std::vector<TSampleRow>{{"1", "a"}}), Source(*s).SampleRows) << name;
    }
    // No chosen table: nothing to stand on.
    auto empty = factory_.CreateSessionFromFile(
        FileWith("none.uls", "[Convert]\r\nSourceTable=T9\r\n").string());
    EXPECT_EQ("T9", Source(*empty).SourceTable);
    EXPECT_EQ(0, Source(*empty).RefreshCount);
}

TEST_F(ConvertSessionTest, RecentFilesAreKeptMostRecentFirst) {
    auto s = FilledTableSession();
    std::string a = PathOf("a.uld"), b = PathOf("b.uld"), c = PathOf("c.uld");
    s->SaveToFile(a);
    s->SaveToFile(b);
    // The newest save comes first, and saving a.uld again moves it to the front instead of adding
    // it twice.
    EXPECT_EQ((std::vector<std::string>{b, a}), s->MruList.Items());
    s->SaveToFile(a);
    EXPECT_EQ((std::vector<std::string>{a, b}), s->MruList.Items());
    s->SaveToFile(c);
    auto loaded = factory_.CreateSessionFromFile(b);
    // Loading b.uld moves it to the front, giving b, c, a.
    EXPECT_EQ((std::vector<std::string>{b, c, a}), loaded->MruList.Items());
    // Other kinds keep their own list.
    EXPECT_TRUE(NewSession("QueryToMongoCollection")->MruList.Items().empty());
}

// A run started in the session's folder names it relatively; the list is
// read from elsewhere later, so it keeps the absolute path.
TEST_F(ConvertSessionTest, RecentListKeepsTheAbsolutePathOfAFileLoadedByARelativeOne) {
    auto s = FilledTableSession();
    std::string file = PathOf("rel.uld");
    s->SaveToFile(file);
    const fs::path before = fs::current_path();
    // The working folder is restored before any assertion, because a failing ASSERT would return
    // and leave it changed.
    fs::current_path(fs::path(file).parent_path());
    auto loaded = factory_.CreateSessionFromFile("./rel.uld");
    fs::current_path(before);
    ASSERT_FALSE(loaded->MruList.Items().empty());
    // The list keeps the normalized absolute path, not "./rel.uld".
    EXPECT_EQ(fs::path(file).lexically_normal().string(), loaded->MruList.Items().front());
}

TEST_F(ConvertSessionTest, AnUnwritableRecentListDoesNotStopSaveOrLoad) {
    // A regular file as the config home makes creating the "Quarlen" folder inside it fail.
    fs::path blocked = FileWith("not-a-folder", "x");
    setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);  // the fixture puts the old value back
    auto s = FilledTableSession();
    test::ScopedRecorder log;
    std::string file = PathOf("emp.uld");
    s->SaveToFile(file);
    EXPECT_EQ(kTableSessionFile, ReadFileBytes(file));
    auto loaded = factory_.CreateSessionFromFile(file);
    EXPECT_TRUE(loaded->SameAs(*s));
    std::vector<std::string> errors;
    for (const auto& line : log.Lines())
        if (line.rfind("[error]", 0) == 0) errors.push_back(line);
    const std::string expected =
        "[error]\tCannot update the recent session list: Cannot create \"" +
        (blocked / "Quarlen").string() + "\"";
    // The save and the load each log the same single error, and the file is still written and
    // read.
    EXPECT_EQ((std::vector<std::string>{expected, expected}), errors);
}

TEST_F(ConvertSessionTest, TheRecentListHoldsAtMostTenFiles) {
    TMruList list("TableToCollectionSessions");
    // Twelve adds keep ten entries: f11 first and f2 last, with f0 and f1 dropped.
    for (int i = 0; i < 12; ++i) list.Add("f" + std::to_string(i));
    std::vector<std::string> items = list.Items();
    ASSERT_EQ(10u, items.size());
    EXPECT_EQ("f11", items.front());
    EXPECT_EQ("f2", items.back());
    list.Remove("f5");
    EXPECT_EQ(9u, list.Items().size());
    // After f5 is removed, index 6 holds f4: f11, f10, f9, f8, f7, f6, f4.
    EXPECT_EQ("f4", list.Items()[6]);
}

TEST_F(ConvertSessionTest, IsChangedComparesWithTheSavedFile) {
    auto s = FilledTableSession();
    // A session that was never saved counts as changed.
    EXPECT_TRUE(s->IsChanged());  // never saved
    std::string file = PathOf("emp.uld");
    s->SaveToFile(file);
    EXPECT_FALSE(s->IsChanged());
    s->MiscOptions().LogFile = "run.log";
    EXPECT_TRUE(s->IsChanged());
    s->SaveToFile(file);
    EXPECT_FALSE(s->IsChanged());
    // IsChanged compares with the file's current content, so an outside edit also counts.
    TIniFile(file).WriteString("Convert", "Collection", "changed elsewhere");
    EXPECT_TRUE(s->IsChanged());
}

TEST_F(ConvertSessionTest, CaptionAndBlankness) {
    auto s = NewSession("TableToMongoCollection");
    EXPECT_TRUE(s->IsBlank());  // no destination yet
    auto filled = FilledTableSession();
    // Before a save the caption describes source and target over two CRLF lines; afterwards it is
    // the file path.
    EXPECT_EQ("From : Table: SCOTT.EMP\r\nTo : emp", filled->GetCaption());
    EXPECT_FALSE(filled->IsBlank());
    std::string file = PathOf("emp.uld");
    filled->SaveToFile(file);
    EXPECT_EQ(file, filled->GetCaption());

    auto set = NewSession("TableSetToMongoCollectionSet");
    Choice(*set).SourceSchema = "HR";
    EXPECT_EQ("From : Schema: HR\r\nTo : MongoDB: fake", set->GetDefaultCaption());
    // A set session stays blank until a table is chosen.
    EXPECT_TRUE(set->IsBlank());  // no tables chosen
    Choice(*set).SelectedItems = {"EMP"};
    EXPECT_FALSE(set->IsBlank());
}

TEST_F(ConvertSessionTest, NewSessionIsAnEmptySessionOfTheSameKind) {
    auto s = FilledTableSession();
    auto fresh = s->NewSession();
    auto& session = dynamic_cast<TConvertSession&>(*fresh);
    // The fresh session keeps the kind but none of the filled values, so SameAs fails.
    EXPECT_EQ("TableToMongoCollection", session.ConvertTypeOptions().ConvertType);
    EXPECT_EQ("", Dest(session).Collection);
    EXPECT_EQ("uld", session.DefaultExt);
    EXPECT_FALSE(session.SameAs(*s));
}

TEST_F(ConvertSessionTest, ManyToOneItemsTellTheDestinationWhereTheWalkIs) {
    auto s = NewSession("TableSetToMongoCollection");
    Choice(*s).SelectedItems = {"T1", "T2", "T3"};
    ASSERT_EQ(3, s->ItemCount());
    // With three items, only item 0 is first, only item 2 is last, and the middle one is neither.
    const bool first[] = {true, false, false}, last[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        s->ConfigOne(i);
        FakeCollectionDestOptions& dest = Dest(*s);
        EXPECT_TRUE(dest.NTo1Mode) << i;
        EXPECT_EQ(first[i], dest.IsFirstItem) << i;
        EXPECT_EQ(last[i], dest.IsLastItem) << i;
        EXPECT_EQ(Choice(*s).SelectedItems[i], s->GetSourceName());
        TConvertItem& item = s->ConvertItem();
        EXPECT_TRUE(item.MultiItem);
        // The item points at the session's own models, not at copies.
        EXPECT_EQ(&Source(*s), item.SourceOptions);
        EXPECT_EQ(&dest, item.DestOptions);
        EXPECT_EQ(&s->RowsSelectOptions(), item.RowsSelectOptions);
        EXPECT_EQ(&s->MiscOptions(), item.MiscOptions);
    }
}

TEST_F(ConvertSessionTest, ManyToManyItemsGoToTheirOwnCollections) {
    auto s = NewSession("TableSetToMongoCollectionSet");
    Choice(*s).SelectedItems = {"EMP", "HR/DEPT"};
    s->ConfigOne(1);
    EXPECT_EQ("HR/DEPT", s->GetSourceName());
    // The "/" in the source name becomes "_" in the collection name.
    EXPECT_EQ("HR_DEPT", s->GetDestName());
    EXPECT_FALSE(Dest(*s).NTo1Mode);
}

// Each item of a run sees its own embeds, named as its source names them.
TEST_F(ConvertSessionTest, ConfigOnePointsTheConvertItemAtTheItemsEmbeds) {
    auto s = NewSession("TableSetToMongoCollection");
    Choice(*s).SelectedItems = {"DEPT", "EMP"};
    TEmbedSpec dept;
    dept.Kind = TEmbedKind::Parent;
    dept.Table = "DEPT";
    dept.Keys = dept.RelatedKeys = {"DEPTNO"};
    s->EmbedOptions().SetEmbedsOf("EMP", {dept});
    // Before any ConfigOne, the item has no embeds pointer.
    EXPECT_EQ(nullptr, s->ConvertItem().Embeds);
    s->ConfigOne(1);
    ASSERT_NE(nullptr, s->ConvertItem().Embeds);
    EXPECT_EQ(std::vector<TEmbedSpec>{dept}, *s->ConvertItem().Embeds);
    s->ConfigOne(0);
    // An item with no embeds gets an empty list rather than a null pointer.
    EXPECT_TRUE(s->ConvertItem().Embeds->empty());
}

TEST_F(ConvertSessionTest, SingleItemSessionsHaveOneItem) {
    auto s = FilledTableSession();
    EXPECT_EQ(1, s->ItemCount());
    s->ConfigOne(0);
    EXPECT_FALSE(s->ConvertItem().MultiItem);
    EXPECT_FALSE(Dest(*s).NTo1Mode);
    EXPECT_EQ("EMP", s->GetSourceName());
    // The destination name comes from the Collection value "emp".
    EXPECT_EQ("emp", s->GetDestName());
    EXPECT_TRUE(s->ShouldConvertItem());
}

}  // namespace
}  // namespace quarlen
