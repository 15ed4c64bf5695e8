// The SQL editor of the wizard's query page and of the SQL window: a
// plain-text editor that colours SQL
// keywords, string literals and comments, with a popup menu of undo, cut,
// copy, paste and select all.
#pragma once

#include <QPlainTextEdit>
#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace quarlen {

class TSqlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit TSqlHighlighter(QTextDocument* document);

    // The formats, readable by tests and by whoever wants to restyle them.
    const QTextCharFormat& KeywordFormat() const { return keywordFormat_; }
    const QTextCharFormat& StringFormat() const { return stringFormat_; }
    const QTextCharFormat& CommentFormat() const { return commentFormat_; }

protected:
    void highlightBlock(const QString& text) override;

private:
    // Block states: inside a "/* */" comment that goes on past the line end.
    enum { kPlain = 0, kInComment = 1 };

    // Each returns the position after what it coloured.
    int HighlightComment(const QString& text, int open, int searchFrom);
    int HighlightString(const QString& text, int start);
    int HighlightWord(const QString& text, int start);

    QSet<QString> keywords_;
    QTextCharFormat keywordFormat_, stringFormat_, commentFormat_;
};

class TSqlEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TSqlEdit(QWidget* parent = nullptr);

    const TSqlHighlighter& Highlighter() const { return *highlighter_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TSqlHighlighter* highlighter_;
};

}  // namespace quarlen
