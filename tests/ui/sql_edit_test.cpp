// The query editor colours keywords (any letter case), string literals with
// doubled quotes, line comments and comments over several lines, and leaves
// names alone.
#include "ui/sql_edit.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextLayout>

namespace quarlen {
namespace {

// The colour found at a position; kPlain also covers a position that no format range reaches.
enum Kind { kPlain, kKeyword, kString, kComment };

// The kind of colouring at each position of a line of the editor.
class SqlEditTest : public ::testing::Test {
protected:
    // Finds the editor block for the line and walks its layout's format ranges. A range covers the
    // half-open span from start to start + length, so a literal with start 14 and length 21 covers
    // positions 14 to 34. The range's format is compared by value with each of the highlighter's
    // three formats, and the first match answers. A range that matches none of them is skipped.
    Kind KindAt(int line, int position) {
        const QTextBlock block = edit_.document()->findBlockByNumber(line);
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (position < range.start || position >= range.start + range.length) continue;
            if (range.format == highlighter().KeywordFormat()) return kKeyword;
            if (range.format == highlighter().StringFormat()) return kString;
            if (range.format == highlighter().CommentFormat()) return kComment;
        }
        return kPlain;
    }
    // The tests compare against the formats this highlighter hands out, so they need no colour
    // values of their own.
    const TSqlHighlighter& highlighter() const { return edit_.Highlighter(); }

    // gtest builds a fresh fixture for each test, so every test starts with an empty editor.
    TSqlEdit edit_;
};

TEST_F(SqlEditTest, KeywordsStringsAndCommentsAreColoured) {
    // Three blocks: the first has a literal with a doubled quote and a "--" inside it, the second
    // opens a block comment, and the third closes it before keywords and a name that begins with
    // "FROM".
    edit_.setPlainText(
        "select ENAME, 'it''s -- no comment' from EMP -- the staff\n"
        "Where SAL > 1 /* one\n"
        "still comment */ order by FROMAGE");
    struct Case {
        int line, position;
        Kind kind;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, kKeyword, "select"},          {0, 7, kPlain, "ENAME"},
        {0, 14, kString, "literal start"},   {0, 19, kString, "doubled quote"},
        {0, 22, kString, "-- in a literal"}, {0, 34, kString, "literal end"},
        {0, 36, kKeyword, "from"},           {0, 41, kPlain, "EMP"},
        {0, 45, kComment, "line comment"},   {1, 0, kKeyword, "Where (mixed case)"},
        {1, 15, kComment, "comment opens"},  {2, 3, kComment, "comment goes on"},
        {2, 17, kKeyword, "order"},          {2, 26, kPlain, "FROMAGE is a name"},
    };
    // Each failure is labelled with the case's text, so the failing position can be told apart.
    for (const Case& c : cases) EXPECT_EQ(c.kind, KindAt(c.line, c.position)) << c.what;
}

TEST_F(SqlEditTest, ClosingTheCommentEndsItOnTheLinesBelow) {
    edit_.setPlainText("/* a\nb */ select\nselect");
    EXPECT_EQ(kKeyword, KindAt(2, 0));
    EXPECT_EQ(kKeyword, KindAt(1, 5));
    EXPECT_EQ(kComment, KindAt(1, 0));
}

}  // namespace
}  // namespace quarlen
