#include "recipe/textquery.h"

#include <algorithm>

namespace {

bool isHalfWidthVoicing(QChar c)
{
    return c.unicode() == 0xFF9E || c.unicode() == 0xFF9F;
}

// Katakana (ァ..ヶ, and the iteration marks ヽ ヾ) to hiragana.
QChar toHiragana(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE)
        return QChar(char16_t(u - 0x60));
    return c;
}

// The fold of a lone character whose fold is known without normalising:
// ASCII, hiragana, katakana and the unified ideographs, most of a recipe.
// Zero for every other character.
char16_t quickFold(char16_t u)
{
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? char16_t(u + 0x20) : u;
    if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E || u == 0x30FC || (u >= 0x4E00 && u <= 0x9FFF))
        return u;
    if ((u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE)
        return char16_t(u - 0x60);
    return 0;
}

// Folds one piece of text that stands together: a character with the
// marks that follow it, or a surrogate pair.
QString foldPiece(const QString &piece)
{
    QString folded = piece.normalized(QString::NormalizationForm_KC).toCaseFolded();
    // Case folding can undo the composition (e.g. a few Greek letters);
    // NFKC again keeps the rule idempotent.
    folded = folded.normalized(QString::NormalizationForm_KC);
    for (QChar &c : folded)
        c = toHiragana(c);
    return folded;
}

// The length of the piece that starts at i.
qsizetype pieceLength(const QString &text, qsizetype i)
{
    qsizetype n = 1;
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        n = 2;
    while (i + n < text.size()) {
        const QChar next = text.at(i + n);
        const auto cat = next.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing ||
            isHalfWidthVoicing(next))
            ++n;
        else
            break;
    }
    return n;
}

bool isWordBreak(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x3000;
}

} // namespace

FoldedText FoldForSearch(const QString &text)
{
    FoldedText out;
    out.text.reserve(text.size());
    out.from.reserve(text.size());
    out.to.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = pieceLength(text, i);
        if (n == 1) {
            if (const char16_t quick = quickFold(text.at(i).unicode())) {
                out.text.append(QChar(quick));
                out.from.append(int(i));
                out.to.append(int(i + 1));
                ++i;
                continue;
            }
        }
        const QString folded = foldPiece(text.mid(i, n));
        for (QChar c : folded) {
            out.text.append(c);
            out.from.append(int(i));
            out.to.append(int(i + n));
        }
        i += n;
    }
    return out;
}

QString FoldedForSearch(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = pieceLength(text, i);
        const char16_t quick = n == 1 ? quickFold(text.at(i).unicode()) : 0;
        if (quick)
            out.append(QChar(quick));
        else
            out.append(foldPiece(text.mid(i, n)));
        i += n;
    }
    return out;
}

TextQuery::TextQuery(const QString &query)
{
    // Folding first turns a full-width space into a blank, and splitting
    // the folded text keeps a word together that NFKC spells with a blank.
    const QString folded = FoldedForSearch(query);
    QString word;
    auto flush = [&] {
        if (!word.isEmpty() && !m_words.contains(word))
            m_words.append(word);
        word.clear();
    };
    for (QChar c : folded) {
        if (isWordBreak(c))
            flush();
        else
            word.append(c);
    }
    flush();
}

bool TextQuery::matches(const QStringList &lines) const
{
    if (m_words.isEmpty())
        return false;
    QList<bool> found(m_words.size(), false);
    qsizetype left = m_words.size();
    for (const QString &line : lines) {
        const QString folded = FoldedForSearch(line);
        for (qsizetype w = 0; w < m_words.size(); ++w) {
            if (!found[w] && folded.contains(m_words[w])) {
                found[w] = true;
                if (--left == 0)
                    return true;
            }
        }
    }
    return false;
}

LineMatch TextQuery::firstMatchingLine(const QStringList &lines) const
{
    LineMatch match;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const FoldedText folded = FoldForSearch(lines[l]);
        QList<MatchSpan> spans;
        for (const QString &word : m_words) {
            for (qsizetype at = folded.text.indexOf(word); at >= 0; at = folded.text.indexOf(word, at + 1)) {
                const int start = folded.from[at];
                const int end = folded.to[at + word.size() - 1];
                spans.append({start, end - start});
            }
        }
        if (spans.isEmpty())
            continue;
        std::sort(spans.begin(), spans.end(), [](const MatchSpan &a, const MatchSpan &b) {
            return a.start < b.start || (a.start == b.start && a.length > b.length);
        });
        // Overlapping words (鶏 and 鶏肉) mark one stretch.
        QList<MatchSpan> merged;
        for (const MatchSpan &s : spans) {
            if (!merged.isEmpty() && s.start <= merged.last().start + merged.last().length) {
                MatchSpan &last = merged.last();
                last.length = std::max(last.start + last.length, s.start + s.length) - last.start;
            } else {
                merged.append(s);
            }
        }
        match.line = int(l);
        match.spans = merged;
        return match;
    }
    return match;
}

QStringList SearchLines(const Recipe &recipe)
{
    QStringList lines;
    lines << recipe.DISHNAME << recipe.KEYWORD;
    for (const RecipeText &block : recipe.TEXTS)
        lines << block.LINES;
    return lines;
}
