/*
 * Colours SQL in a plain-text editor one line at a time: keywords, single-quoted literals, line
 * comments starting with two dashes, and block comments. A block comment still open at the end of
 * a line is carried into the next line through the block state. highlightBlock walks the line and
 * hands each token to a helper, which colours it and returns where scanning resumes.
 */
#include "ui/sql_edit.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>

namespace quarlen {

namespace {

const char* const kKeywords[] = {
    "ALL",    "ALTER",  "AND",   "AS",       "ASC",     "BETWEEN", "BY",      "CASE",
    "CREATE", "DELETE", "DESC",  "DISTINCT", "DROP",    "ELSE",    "END",     "EXISTS",
    "FROM",   "FULL",   "GROUP", "HAVING",   "IN",      "INNER",   "INSERT",  "INTERSECT",
    "INTO",   "IS",     "JOIN",  "LEFT",     "LIKE",    "MINUS",   "NOT",     "NULL",
    "ON",     "OR",     "ORDER", "OUTER",    "PRIOR",   "RIGHT",   "ROWNUM",  "SELECT",
    "SET",    "START",  "TABLE", "THEN",     "UNION",   "UPDATE",  "USING",   "VALUES",
    "VIEW",   "WHEN",   "WHERE", "WITH",     "CONNECT", "COMMIT",  "ROLLBACK"};

// Letters, digits, underscore, dollar and hash continue a word, but only a letter or an underscore
// starts one.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; }

}  // namespace

TSqlHighlighter::TSqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    for (const char* keyword : kKeywords) keywords_.insert(keyword);
    keywordFormat_.setForeground(QColor(0, 0, 160));
    keywordFormat_.setFontWeight(QFont::Bold);
    stringFormat_.setForeground(QColor(160, 0, 160));
    commentFormat_.setForeground(QColor(0, 128, 0));
    commentFormat_.setFontItalic(true);
}

void TSqlHighlighter::highlightBlock(const QString& text) {
    // The state is plain unless HighlightComment finds an unclosed comment. Qt re-highlights the
    // next line whenever this state changes.
    setCurrentBlockState(kPlain);
    // A line that begins inside a comment is coloured from column 0 through its closing
    // star-slash, or to its end if the comment does not close.
    int i = previousBlockState() == kInComment ? HighlightComment(text, 0, 0) : 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Two dashes inside a literal or a block comment never reach this test, because those
        // helpers skip past them.
        if (text.mid(i, 2) == "--") {
            setFormat(i, text.size() - i, commentFormat_);
            return;
        }
        if (text.mid(i, 2) == "/*")
            i = HighlightComment(text, i, i + 2);
        else if (c == '\'')
            i = HighlightString(text, i);
        else if (c.isLetter() || c == '_')
            i = HighlightWord(text, i);
        else
            ++i;
    }
}

// The comment's end is searched from after its opening "/*" (from the line
// start inside a comment that an earlier line opened); an unclosed comment
// carries on to the next line.
int TSqlHighlighter::HighlightComment(const QString& text, int open, int searchFrom) {
    // For example, in the text slash-star-slash the search starts at 2, so the star at 1 and the
    // slash at 2 do not close the comment.
    const int close = text.indexOf("*/", searchFrom);
    if (close < 0) {
        setFormat(open, text.size() - open, commentFormat_);
        setCurrentBlockState(kInComment);
        return text.size();
    }
    setFormat(open, close + 2 - open, commentFormat_);
    return close + 2;
}

// A quote inside a literal is written twice.
int TSqlHighlighter::HighlightString(const QString& text, int start) {
    int i = start + 1;
    while (i < text.size()) {
        if (text[i] != '\'') {
            ++i;
        } else if (i + 1 < text.size() && text[i + 1] == '\'') {
            // Two quotes in a row stay inside the literal: in 'it''s' the pair at 3 and 4 is
            // skipped, and the literal ends at 6. A literal with no closing quote is coloured to
            // the end of the line and does not carry on to the next line.
            i += 2;
        } else {
            ++i;
            break;
        }
    }
    setFormat(start, i - start, stringFormat_);
    return i;
}

int TSqlHighlighter::HighlightWord(const QString& text, int start) {
    int end = start;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    // Words are matched without regard to case, so select and Select are coloured like SELECT.
    if (keywords_.contains(text.mid(start, end - start).toUpper()))
        setFormat(start, end - start, keywordFormat_);
    return end;
}

TSqlEdit::TSqlEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    highlighter_ = new TSqlHighlighter(document());
}

void TSqlEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // Undo and Cut are disabled in a read-only editor, and Paste follows canPaste. Copy and Select
    // All are always enabled.
    menu.addAction("Undo", this, &QPlainTextEdit::undo)
        ->setEnabled(!isReadOnly() && document()->isUndoAvailable());
    menu.addSeparator();
    menu.addAction("Cut", this, &QPlainTextEdit::cut)->setEnabled(!isReadOnly());
    menu.addAction("Copy", this, &QPlainTextEdit::copy);
    menu.addAction("Paste", this, &QPlainTextEdit::paste)->setEnabled(canPaste());
    menu.addSeparator();
    menu.addAction("Select All", this, &QPlainTextEdit::selectAll);
    menu.exec(event->globalPos());
}

}  // namespace quarlen
