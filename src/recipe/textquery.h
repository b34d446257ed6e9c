#pragma once
// Searching inside recipes: the folding rule that makes a search blind to
// character width, letter case and hiragana versus katakana, and a query of
// words matched against a recipe's lines.
#include "recipe/recipe.h"

#include <QList>
#include <QString>
#include <QStringList>

// Text folded for matching, with where each folded character came from.
struct FoldedText {
    QString text;
    // For text[i]: the original characters [from[i], to[i]) it stands for.
    QList<int> from;
    QList<int> to;
};

// The folding rule: NFKC (full-width letters and digits become ASCII,
// half-width kana become full-width), case folding, then katakana become
// hiragana. A half-width kana with its half-width voicing mark folds as one
// character, as the full-width kana does.
FoldedText FoldForSearch(const QString &text);
// FoldForSearch without the map, for indexing.
QString FoldedForSearch(const QString &text);

// Where a query word stands in an original line: [start, start + length).
struct MatchSpan {
    int start = 0;
    int length = 0;
    friend bool operator==(const MatchSpan &, const MatchSpan &) = default;
};

// The first line of a recipe that holds a query word, with the words marked.
struct LineMatch {
    int line = -1; // index into the lines given; -1 for none
    QList<MatchSpan> spans;
};

class TextQuery {
public:
    // The query's words are split at ASCII blanks and full-width spaces;
    // repeated words count once.
    explicit TextQuery(const QString &query);

    bool isEmpty() const { return m_words.isEmpty(); }
    // The folded words.
    const QStringList &words() const { return m_words; }

    // Whether every word occurs inside one of the lines (a word never spans
    // two lines).
    bool matches(const QStringList &lines) const;
    // The first line holding any of the words, with every occurrence of
    // every word in it, in the line's own characters, ordered by start.
    LineMatch firstMatchingLine(const QStringList &lines) const;

private:
    QStringList m_words;
};

// The lines a search looks through: the dish name, the keyword, then the
// lines of the four text blocks in page order.
QStringList SearchLines(const Recipe &recipe);
