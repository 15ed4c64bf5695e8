// The DEFINE lines and "&&" references of the SQL window's texts, and the
// macros left for the user to give values for.
#include "oracle/defined_values_parser.h"

#include <gtest/gtest.h>

namespace quarlen {
namespace {

using Words = std::vector<std::string>;

TEST(DefinedValuesParser, SubstitutesDefinedValuesAndDropsTheDefineLines) {
    struct Case {
        const char* text;
        const char* run;
    };
    // The cases cover names that ignore case, spaces around "=", quoted values, a later DEFINE
    // overriding an earlier one, and CRLF turning into LF once the DEFINE lines are dropped.
    const Case cases[] = {
        {"DEFINE tbl=EMP\nselect * from &&tbl", "select * from EMP"},
        {"DEFINE tbl = EMP\nselect * from &&tbl", "select * from EMP"},
        {"define tbl  =  EMP\nselect * from &&TBL", "select * from EMP"},
        {"  DEFINE a=1 b=\"two words\"\nselect &&a, '&&b' from dual",
         "select 1, 'two words' from dual"},
        {"DEFINE a=1\nDEFINE a=2\nselect &&a from dual", "select 2 from dual"},
        // Undefined references stay for the macro prompts.
        {"DEFINE a=1\nselect &&a, &&b from dual", "select 1, &&b from dual"},
        // A longer name is another name.
        {"DEFINE t=EMP\nselect * from &&tx", "select * from &&tx"},
        // "DEFINE" inside a statement is SQL, not a directive.
        {"select 'UNDEFINED DEFINE x=1' from dual", "select 'UNDEFINED DEFINE x=1' from dual"},
        {"update T set S = 'x';\r\nDEFINE n=3\r\ndelete from T where ID = &&n;",
         "update T set S = 'x';\ndelete from T where ID = 3;"},
        {"select 1 from dual", "select 1 from dual"},
    };
    for (const Case& c : cases) {
        // A new parser for each case, so no definitions carry over between cases.
        TDefinedValuesParser parser;
        parser.SetText(c.text);
        EXPECT_EQ(c.run, parser.Substituted()) << c.text;
    }
}

TEST(DefinedValuesParser, KeepsTheDefinedValuesInOrder) {
    TDefinedValuesParser parser;
    // "flag" has no "=" and gets an empty value. Redefining tbl changes its value but keeps its
    // first position, so there are three entries.
    parser.SetText("DEFINE tbl = EMP col=\"A B\" flag\nselect 1 from dual\nDEFINE tbl=DEPT");
    const TNameValueList& values = parser.DefinedValues();
    ASSERT_EQ(3u, values.Count());
    EXPECT_EQ("DEPT", values.Value("tbl"));
    EXPECT_EQ("A B", values.Value("col"));
    EXPECT_EQ("flag", values[2].Name);
    EXPECT_EQ("", values[2].Value);
    // SetText replaces all earlier definitions.
    parser.SetText("select 1 from dual");
    EXPECT_TRUE(parser.DefinedValues().Empty());
}

TEST(DefinedValuesParser, SplitsWordsAsACommandLine) {
    struct Case {
        const char* line;
        Words words;
    };
    // Tabs separate words too; quotes are removed and join the words inside them, and "" gives an
    // empty value.
    const Case cases[] = {
        {"DEFINE a=1  b=2", {"DEFINE", "a=1", "b=2"}},
        {"DEFINE a=\"x y\" \"c d\"", {"DEFINE", "a=x y", "c d"}},
        {"\tDEFINE\t a=\"\"", {"DEFINE", "a="}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.words, TDefinedValuesParser::SplitWords(c.line)) << c.line;
}

TEST(DefinedValuesParser, FindsAndReplacesMacros) {
    struct Case {
        const char* text;
        Words names;
        const char* name;
        const char* value;
        const char* replaced;
    };
    // Both & and && start a macro, names are listed once and ignore case, and comments are
    // skipped, but quotes are not. "& " is no macro, and replacing "a" leaves &ab untouched.
    const Case cases[] = {
        {"select * from EMP where ENAME = '&who' and JOB = &&job",
         {"who", "job"},
         "who",
         "SMITH",
         "select * from EMP where ENAME = 'SMITH' and JOB = &&job"},
        {"select &a, &A, &&a from dual", {"a"}, "A", "1", "select 1, 1, 1 from dual"},
        {"select 1 -- &notme\nfrom dual /* &norme */ where &x = 1",
         {"x"},
         "x",
         "2",
         "select 1 -- &notme\nfrom dual /* &norme */ where 2 = 1"},
        {"select 'a & b' from dual", {}, "b", "x", "select 'a & b' from dual"},
        {"select &ab from dual", {"ab"}, "a", "x", "select &ab from dual"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.names, TDefinedValuesParser::MacroNames(c.text)) << c.text;
        EXPECT_EQ(c.replaced, TDefinedValuesParser::ReplaceMacro(c.text, c.name, c.value))
            << c.text;
    }
}

}  // namespace
}  // namespace quarlen
