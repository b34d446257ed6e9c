#include "webrecipe.h"

#include "common/errors.h"
#include "common/picture.h"
#include "common/textfile.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <gumbo.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// How deep the JSON and the nested items are followed: real pages need a
// handful of levels; hostile ones do not get to run the stack down.
constexpr int kMaxJsonDepth = 64;
// The JSON-LD scripts of one page that are read at most.
constexpr int kMaxScripts = 200;
// The deepest nesting of elements a page may have to be read. Real pages
// stay below a few hundred.
constexpr int kMaxNesting = 1000;

// The attribute pairs of a page's tags, counted per tag (n attributes give
// n(n-1)/2), that the parser is given at most: it compares each attribute
// of a tag with the ones before it. Real pages stay below a few million.
constexpr qint64 kMaxAttributePairs = qint64(1) << 26;
// The photo addresses kept of a page: only the first few are tried.
constexpr qsizetype kMaxImages = 16;
// The yields read of a page: a recipe gives one or two ("4", "4 servings").
constexpr qsizetype kMaxYields = 8;

// The read running on this thread is asked through Poll() whether to stop:
// every so many steps of the work, and Stopped thrown once it says so.
struct Stopped {};
thread_local const WebStop *t_stop = nullptr;
thread_local unsigned t_steps = 0;

void PollNow()
{
    if (t_stop && *t_stop && (*t_stop)())
        throw Stopped{};
}

void Poll()
{
    if (t_stop && (++t_steps & 1023) == 0)
        PollNow();
}

// A parsed page, freed with the parser's own routine.
struct GumboDeleter {
    void operator()(GumboOutput *output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using GumboPage = std::unique_ptr<GumboOutput, GumboDeleter>;

GumboPage Parse(const QByteArray &utf8)
{
    GumboOptions options = kGumboDefaultOptions;
    // A broken page is still read; its errors are of no use to us.
    options.max_errors = 0;
    return GumboPage(gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size())));
}

bool IsElement(const GumboNode *node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

QString Attribute(const GumboNode *node, const char *name)
{
    if (!IsElement(node))
        return QString();
    const GumboAttribute *a = gumbo_get_attribute(&node->v.element.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

bool HasAttribute(const GumboNode *node, const char *name)
{
    return IsElement(node) && gumbo_get_attribute(&node->v.element.attributes, name) != nullptr;
}

GumboTag Tag(const GumboNode *node)
{
    return IsElement(node) ? node->v.element.tag : GUMBO_TAG_UNKNOWN;
}

const GumboVector *Children(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (IsElement(node))
        return &node->v.element.children;
    return nullptr;
}

// Every node below `root` in document order, `root` first; `descend` says
// whether a node's children are visited. No recursion: a page may nest
// elements as deep as it likes.
template <typename Visit, typename Descend> void Walk(const GumboNode *root, Visit visit, Descend descend)
{
    std::vector<const GumboNode *> pending{root};
    while (!pending.empty()) {
        Poll();
        const GumboNode *node = pending.back();
        pending.pop_back();
        visit(node);
        if (node != root && !descend(node))
            continue;
        const GumboVector *children = Children(node);
        if (!children)
            continue;
        for (unsigned i = children->length; i > 0; --i)
            pending.push_back(static_cast<const GumboNode *>(children->data[i - 1]));
    }
}

// Elements whose text is a paragraph of its own.
bool BreaksLine(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_BR:
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
        return true;
    default:
        return false;
    }
}

// Elements whose content is never text a reader sees.
bool Hidden(GumboTag tag)
{
    return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_NOSCRIPT ||
           tag == GUMBO_TAG_TEMPLATE || tag == GUMBO_TAG_HEAD;
}

bool IsBlank(QChar c)
{
    // The blanks HTML collapses, and the no-break space pages use as one. A
    // full-width space is text in Japanese lines and stays.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f') || c == QChar(0x00A0) || c == QChar(0x200B) || c == QChar(0xFEFF);
}

// Runs of blanks made one space, trimmed of characters of code 32 or below
// at both ends; other control characters, C0 and C1 (a U+009B is a
// terminal's escape), dropped.
QString OneSpaced(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (IsBlank(c)) {
            blank = true;
            continue;
        }
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() <= 0x9F))
            continue;
        if (blank && !out.isEmpty())
            out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    return out;
}

bool IsHeadingTag(GumboTag tag)
{
    return tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6;
}

// The text below `root`, a line per paragraph, each one-spaced; with
// `headings`, whether each line is the text of a heading (h1 to h6).
QStringList TextLines(const GumboNode *root, bool keepBreaks = false, QList<bool> *headings = nullptr)
{
    QStringList lines;
    QString current;
    int inHeading = IsHeadingTag(Tag(root)) ? 1 : 0;
    auto endLine = [&] {
        const QString line = OneSpaced(current);
        if (!line.isEmpty()) {
            lines << line;
            if (headings)
                *headings << (inHeading > 0);
        }
        current.clear();
    };
    // Block ends are marked on the way down: the element's first child is
    // preceded, and its next sibling followed, by a break.
    std::vector<std::pair<const GumboNode *, bool>> pending{{root, false}};
    while (!pending.empty()) {
        Poll();
        auto [node, closing] = pending.back();
        pending.pop_back();
        if (closing) {
            endLine();
            if (IsHeadingTag(Tag(node)))
                --inHeading;
            continue;
        }
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
            const QString text = QString::fromUtf8(node->v.text.text);
            if (!keepBreaks) {
                current += text;
                continue;
            }
            // Line breaks in a text from JSON are meant as such.
            const QStringList parts = text.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    endLine();
                current += parts.at(i);
            }
            continue;
        }
        if (node != root && Hidden(Tag(node)))
            continue;
        const GumboVector *children = Children(node);
        if (!children)
            continue;
        const bool block = BreaksLine(Tag(node));
        if (block) {
            endLine();
            pending.push_back({node, true});
            if (node != root && IsHeadingTag(Tag(node)))
                ++inHeading;
        }
        for (unsigned i = children->length; i > 0; --i)
            pending.push_back({static_cast<const GumboNode *>(children->data[i - 1]), false});
    }
    endLine();
    return lines;
}

// The lines of an HTML fragment, and whether each is a heading's.
struct Fragment {
    QStringList lines;
    QList<bool> headings;
};

// A fragment parsed as the content of a <div>: a "<title>" in a dish name
// is text there.
Fragment ParsedFragment(const QString &html)
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.fragment_context = GUMBO_TAG_DIV;
    const QByteArray utf8 = html.toUtf8();
    const GumboPage fragment(gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size())));
    Fragment f;
    f.lines = TextLines(fragment->root, true, &f.headings);
    return f;
}

bool IsAsciiAlphanumeric(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool IsTagBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f') ||
           c == QLatin1Char('\r');
}

bool IsNoncharacter(char32_t code)
{
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

// The lines of the fragment `html` read without the parser, the lines
// ParsedFragment gives, when its markup is simple enough that the parser's
// tree is the nesting of its tags: every "<" starts a well-formed tag of
// the kinds below, each element is closed by its own end tag and none by
// another element's tag (no block in a paragraph or heading, list items
// right in their list, no link in a link), and its characters and
// references are of the plain kinds below. Nothing for any other fragment.
// A short step with a word in bold costs no parse.
std::optional<Fragment> SimpleFragment(const QString &html)
{
    enum Kind { Void, Inline, Block, Item };
    static const QHash<QString, Kind> kinds = [] {
        QHash<QString, Kind> k;
        for (const char *name : {"br", "wbr", "img"})
            k.insert(QLatin1String(name), Void);
        for (const char *name : {"a",      "b",   "big", "code", "em",   "font", "i",   "s",   "small", "strike",
                                 "strong", "tt",  "u",   "span", "abbr", "cite", "dfn", "kbd", "mark",  "q",
                                 "samp",   "sub", "sup", "var",  "time", "data", "bdi", "bdo", "ins",   "del"})
            k.insert(QLatin1String(name), Inline);
        for (const char *name : {"p", "div", "ul", "ol", "h1", "h2", "h3", "h4", "h5", "h6"})
            k.insert(QLatin1String(name), Block);
        k.insert(QStringLiteral("li"), Item);
        return k;
    }();
    static const QHash<QString, char32_t> named = {
        {QStringLiteral("amp"), U'&'},  {QStringLiteral("lt"), U'<'},    {QStringLiteral("gt"), U'>'},
        {QStringLiteral("quot"), U'"'}, {QStringLiteral("apos"), U'\''}, {QStringLiteral("nbsp"), U'\u00A0'}};
    auto isHeading = [](const QString &name) {
        return name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1) >= QLatin1Char('1') &&
               name.at(1) <= QLatin1Char('6');
    };
    Fragment f;
    QString current;
    int inHeading = 0;
    // As TextLines ends a line.
    auto endLine = [&] {
        const QString line = OneSpaced(current);
        if (!line.isEmpty()) {
            f.lines << line;
            f.headings << (inHeading > 0);
        }
        current.clear();
    };
    std::vector<QString> open;
    int paragraphs = 0; // open p and h1-h6
    int links = 0;
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('\n')) {
            endLine();
            continue;
        }
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || IsNoncharacter(c.unicode()) || c.isLowSurrogate())
            return std::nullopt;
        if (c.isHighSurrogate()) {
            if (i + 1 == n || !html.at(i + 1).isLowSurrogate() ||
                IsNoncharacter(QChar::surrogateToUcs4(c, html.at(i + 1))))
                return std::nullopt;
            current += c;
            current += html.at(++i);
            continue;
        }
        if (c == QLatin1Char('&')) {
            qsizetype j = i + 1;
            while (j < n && (IsAsciiAlphanumeric(html.at(j)) || html.at(j) == QLatin1Char('#')))
                ++j;
            if (j == i + 1) {
                current += c;
                continue;
            }
            if (j == n || html.at(j) != QLatin1Char(';'))
                return std::nullopt;
            const QStringView ref = QStringView(html).mid(i + 1, j - i - 1);
            char32_t code = 0;
            if (ref.startsWith(QLatin1Char('#'))) {
                const bool hex = ref.size() > 1 && (ref.at(1) == QLatin1Char('x') || ref.at(1) == QLatin1Char('X'));
                bool ok = false;
                code = ref.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
                if (!ok || code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0xD800 && code <= 0xDFFF) ||
                    code > 0x10FFFF || IsNoncharacter(code))
                    return std::nullopt;
            } else {
                const auto it = named.constFind(ref.toString());
                if (it == named.constEnd())
                    return std::nullopt;
                code = *it;
            }
            current += QString::fromUcs4(&code, 1);
            i = j;
            continue;
        }
        if (c != QLatin1Char('<')) {
            current += c;
            continue;
        }
        const bool closing = i + 1 < n && html.at(i + 1) == QLatin1Char('/');
        qsizetype end = i + (closing ? 2 : 1);
        const qsizetype start = end;
        while (end < n && IsAsciiAlphanumeric(html.at(end)))
            ++end;
        if (end == start || end == n || !html.at(start).isLetter())
            return std::nullopt;
        const QChar after = html.at(end);
        if (!IsTagBlank(after) && after != QLatin1Char('/') && after != QLatin1Char('>'))
            return std::nullopt;
        const QString name = html.mid(start, end - start).toLower();
        const auto kind = kinds.constFind(name);
        if (kind == kinds.constEnd())
            return std::nullopt;
        qsizetype at = end;
        if (closing) {
            while (at < n && IsTagBlank(html.at(at)))
                ++at;
            if (at == n || html.at(at) != QLatin1Char('>') || open.empty() || open.back() != name)
                return std::nullopt;
            if (*kind != Inline)
                endLine();
            if (isHeading(name))
                --inHeading;
            paragraphs -= name == QLatin1String("p") || isHeading(name) ? 1 : 0;
            links -= name == QLatin1String("a") ? 1 : 0;
            open.pop_back();
            i = at;
            continue;
        }
        // The attributes as the parser's tokenizer reads them, up to the
        // tag's end.
        while (at < n && html.at(at) != QLatin1Char('>')) {
            if (IsTagBlank(html.at(at)) || html.at(at) == QLatin1Char('/')) {
                ++at;
                continue;
            }
            ++at; // the name's first character may be anything, "=" too
            while (at < n && !IsTagBlank(html.at(at)) && html.at(at) != QLatin1Char('/') &&
                   html.at(at) != QLatin1Char('>') && html.at(at) != QLatin1Char('='))
                ++at;
            while (at < n && IsTagBlank(html.at(at)))
                ++at;
            if (at == n || html.at(at) != QLatin1Char('='))
                continue;
            ++at;
            while (at < n && IsTagBlank(html.at(at)))
                ++at;
            if (at < n && (html.at(at) == QLatin1Char('"') || html.at(at) == QLatin1Char('\''))) {
                const qsizetype quote = html.indexOf(html.at(at), at + 1);
                if (quote < 0)
                    return std::nullopt;
                at = quote + 1;
            } else {
                while (at < n && !IsTagBlank(html.at(at)) && html.at(at) != QLatin1Char('>'))
                    ++at;
            }
        }
        if (at == n)
            return std::nullopt;
        i = at;
        // A "/>" does not close an element that is not void.
        if (*kind == Void) {
            if (name == QLatin1String("br"))
                endLine();
            continue;
        }
        if (*kind != Inline && paragraphs > 0)
            return std::nullopt;
        if (*kind == Item &&
            (open.empty() || (open.back() != QLatin1String("ul") && open.back() != QLatin1String("ol"))))
            return std::nullopt;
        if (name == QLatin1String("a") && links > 0)
            return std::nullopt;
        if (*kind != Inline)
            endLine();
        if (isHeading(name))
            ++inHeading;
        paragraphs += name == QLatin1String("p") || isHeading(name) ? 1 : 0;
        links += name == QLatin1String("a") ? 1 : 0;
        open.push_back(name);
    }
    if (!open.empty())
        return std::nullopt;
    endLine();
    return f;
}

Fragment FragmentOf(const QString &html)
{
    if (std::optional<Fragment> simple = SimpleFragment(html))
        return std::move(*simple);
    return ParsedFragment(html);
}

// The text of an HTML fragment as CleanHtmlText gives it; with `headings`,
// whether each line is a heading's.
QStringList HtmlLines(const QString &given, QList<bool> *headings = nullptr)
{
    Poll();
    // The parser would make C1 controls replacement characters; they go
    // as OneSpaced drops them from plain text.
    QString html = given;
    html.removeIf([](QChar c) { return c.unicode() >= 0x80 && c.unicode() <= 0x9F; });
    if (!html.contains(QLatin1Char('<')) && !html.contains(QLatin1Char('&'))) {
        QStringList plain;
        const QStringList parts = html.split(QLatin1Char('\n'));
        for (const QString &part : parts)
            if (const QString line = OneSpaced(part); !line.isEmpty())
                plain << line;
        if (headings)
            *headings = QList<bool>(plain.size(), false);
        return plain;
    }
    Fragment f = FragmentOf(html);
    // A text escaped twice ("&lt;p&gt;", "&amp;quot;") is read once more.
    if (html.contains(QLatin1String("&lt;")) || html.contains(QLatin1String("&amp;")))
        f = FragmentOf(f.lines.join(QLatin1Char('\n')));
    if (headings)
        *headings = f.headings;
    return f.lines;
}

// Whether a line among a recipe's steps heads them rather than being one:
// a heading of the page, the name of the steps' own section ("作り方",
// "Modo de Preparo"), or a short line ending in a colon ("For the sauce:").
bool IsStepHeading(const QString &line, bool htmlHeading)
{
    if (htmlHeading)
        return true;
    static const QStringList names = {QStringLiteral("作り方"),          QStringLiteral("手順"),
                                      QStringLiteral("調理手順"),        QStringLiteral("Instructions"),
                                      QStringLiteral("Directions"),      QStringLiteral("Method"),
                                      QStringLiteral("Preparation"),     QStringLiteral("Steps"),
                                      QStringLiteral("Modo de Preparo"), QStringLiteral("Modo de preparação"),
                                      QStringLiteral("Preparación"),     QStringLiteral("Elaboración"),
                                      QStringLiteral("Préparation"),     QStringLiteral("Zubereitung"),
                                      QStringLiteral("Preparazione"),    QStringLiteral("Procedimento")};
    QString bare = line;
    while (bare.endsWith(QLatin1Char(':')) || bare.endsWith(QChar(0xFF1A)))
        bare.chop(1);
    bare = OneSpaced(bare);
    if (names.contains(bare, Qt::CaseInsensitive))
        return true;
    return bare.size() < line.size() && line.size() <= 40;
}

QString LastTypeSegment(QString type)
{
    type = OneSpaced(type);
    const qsizetype cut = qMax(type.lastIndexOf(QLatin1Char('/')), type.lastIndexOf(QLatin1Char(':')));
    return cut >= 0 ? type.mid(cut + 1) : type;
}

// ---- JSON-LD -------------------------------------------------------------

bool HasType(const QJsonObject &object, QLatin1StringView wanted)
{
    const QJsonValue type = object.value(QLatin1String("@type"));
    if (type.isString())
        return LastTypeSegment(type.toString()) == wanted;
    if (type.isArray()) {
        const QJsonArray types = type.toArray();
        for (const QJsonValue &t : types)
            if (t.isString() && LastTypeSegment(t.toString()) == wanted)
                return true;
    }
    return false;
}

QStringList Strings(const QJsonValue &value, int depth = 0);

// The text of a JSON string that may carry tags and entities, as one line.
QString OneLine(const QString &html)
{
    return CleanHtmlText(html).join(QLatin1Char(' '));
}

// Strings, numbers, the "name" or "text" of objects, and arrays of those.
QStringList Strings(const QJsonValue &value, int depth)
{
    Poll();
    if (depth > kMaxJsonDepth)
        return {};
    if (value.isString()) {
        const QString line = OneLine(value.toString());
        return line.isEmpty() ? QStringList() : QStringList{line};
    }
    if (value.isDouble())
        return {QString::number(value.toDouble())};
    if (value.isArray()) {
        QStringList out;
        const QJsonArray items = value.toArray();
        for (const QJsonValue &item : items)
            out += Strings(item, depth + 1);
        return out;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const char *key : {"name", "text", "value"})
            if (object.contains(QLatin1String(key)))
                return Strings(object.value(QLatin1String(key)), depth + 1);
    }
    return {};
}

QString FirstString(const QJsonValue &value)
{
    const QStringList all = Strings(value);
    return all.isEmpty() ? QString() : all.first();
}

// The ingredient lines of `value`: strings as they are (a group's heading
// among them stays a line of its own), and groups given as sections, their
// name on a line of its own before their lines.
QStringList IngredientLines(const QJsonValue &value, int depth)
{
    if (depth > kMaxJsonDepth)
        return {};
    if (value.isArray()) {
        QStringList out;
        const QJsonArray items = value.toArray();
        for (const QJsonValue &item : items)
            out += IngredientLines(item, depth + 1);
        return out;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const QJsonValue list = object.value(QLatin1String("itemListElement"));
        if (!list.isUndefined() && !object.contains(QLatin1String("text"))) {
            QStringList out;
            if (const QString name = FirstString(object.value(QLatin1String("name"))); !name.isEmpty())
                out << name;
            return out + IngredientLines(list, depth + 1);
        }
    }
    if (value.isString()) {
        // The whole list in one string: a line per line or line break.
        QStringList out;
        static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
        for (const QString &part : value.toString().split(lineEnd))
            out += HtmlLines(part);
        return out;
    }
    return Strings(value, depth);
}

// Whether a step's name is a title of its own rather than its text again,
// or the text's start (which sites give as the name, often cut off).
bool IsStepTitle(QString name, const QString &text)
{
    if (name.isEmpty() || text.isEmpty())
        return false;
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QChar(0x2026)))
        name.chop(1);
    name = OneSpaced(name);
    return !name.isEmpty() && !text.startsWith(name, Qt::CaseInsensitive);
}

// A step's lines: "N. text", or "N. title" and the text on the next line.
void AddStep(QStringList &method, int &number, const QString &text, const QString &title = QString())
{
    if (text.isEmpty())
        return;
    if (IsStepTitle(title, text)) {
        method << QStringLiteral("%1. %2").arg(number++).arg(OneSpaced(title)) << text;
        return;
    }
    method << QStringLiteral("%1. %2").arg(number++).arg(text);
}

// Lines that may hold headings among the steps: the headings unnumbered.
void AddStepLines(QStringList &method, int &number, const QStringList &lines, const QList<bool> &headings)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (IsStepHeading(lines.at(i), headings.value(i)))
            method << lines.at(i);
        else
            AddStep(method, number, lines.at(i));
    }
}

// Appends the steps of `value` to `method`, numbering on from `number`.
void AddSteps(const QJsonValue &value, QStringList &method, int &number, int depth)
{
    Poll();
    if (depth > kMaxJsonDepth)
        return;
    if (value.isString()) {
        // One text for all the steps: a step per paragraph or line.
        QList<bool> headings;
        const QStringList lines = HtmlLines(value.toString(), &headings);
        AddStepLines(method, number, lines, headings);
        return;
    }
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        for (const QJsonValue &item : items) {
            if (item.isString()) {
                // One step, unless it holds a heading of its own or is one.
                QList<bool> headings;
                const QStringList lines = HtmlLines(item.toString(), &headings);
                if (headings.contains(true))
                    AddStepLines(method, number, lines, headings);
                else if (lines.size() == 1 && IsStepHeading(lines.first(), false))
                    method << lines.first();
                else
                    AddStep(method, number, lines.join(QLatin1Char(' ')));
            } else {
                AddSteps(item, method, number, depth + 1);
            }
        }
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    const QJsonValue list = object.value(QLatin1String("itemListElement"));
    if (HasType(object, QLatin1String("HowToSection")) ||
        (!list.isUndefined() && !object.contains(QLatin1String("text")))) {
        const QString name = FirstString(object.value(QLatin1String("name")));
        if (!name.isEmpty())
            method << name;
        AddSteps(list, method, number, depth + 1);
        return;
    }
    const QString name = FirstString(object.value(QLatin1String("name")));
    QString text = FirstString(object.value(QLatin1String("text")));
    if (text.isEmpty())
        text = FirstString(object.value(QLatin1String("description")));
    if (text.isEmpty())
        AddStep(method, number, name);
    else
        AddStep(method, number, text, name);
}

QString ResolvedWebAddress(const QString &text, const QUrl &base)
{
    const QString trimmed = OneSpaced(text);
    if (trimmed.isEmpty())
        return QString();
    const QUrl url = base.resolved(QUrl(trimmed));
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QString();
    return url.toString();
}

// The photo addresses of a page, each once, the first few of them.
struct Images {
    QList<QUrl> list;
    QSet<QString> seen;
    bool full() const { return list.size() >= kMaxImages; }
    void add(const QString &url)
    {
        if (url.isEmpty() || full() || seen.contains(url))
            return;
        seen.insert(url);
        list << QUrl(url);
    }
};

void AddImages(const QJsonValue &value, const QUrl &base, Images &images, int depth)
{
    Poll();
    if (depth > kMaxJsonDepth || images.full())
        return;
    if (value.isString()) {
        images.add(ResolvedWebAddress(value.toString(), base));
    } else if (value.isArray()) {
        const QJsonArray items = value.toArray();
        for (const QJsonValue &item : items) {
            if (images.full())
                break;
            AddImages(item, base, images, depth + 1);
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const char *key : {"url", "contentUrl", "@id"}) {
            const QJsonValue v = object.value(QLatin1String(key));
            if (v.isString() && !ResolvedWebAddress(v.toString(), base).isEmpty()) {
                AddImages(v, base, images, depth + 1);
                break;
            }
        }
    }
}

// The first object of type Recipe in `root`, in document order: @graph,
// arrays and the objects a page nests it in (mainEntity and the like).
std::optional<QJsonObject> FindRecipe(const QJsonValue &root)
{
    std::vector<std::pair<QJsonValue, int>> pending{{root, 0}};
    while (!pending.empty()) {
        Poll();
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxJsonDepth)
            continue;
        std::vector<QJsonValue> inner;
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            if (HasType(object, QLatin1String("Recipe")))
                return object;
            for (auto it = object.begin(); it != object.end(); ++it)
                if (it.value().isObject() || it.value().isArray())
                    inner.push_back(it.value());
        } else if (value.isArray()) {
            const QJsonArray items = value.toArray();
            for (const QJsonValue &item : items)
                if (item.isObject() || item.isArray())
                    inner.push_back(item);
        }
        for (auto it = inner.rbegin(); it != inner.rend(); ++it)
            pending.push_back({*it, depth + 1});
    }
    return std::nullopt;
}

// Control characters inside strings make the JSON invalid; pages have them
// (a line break pasted into a description, an ingredient list typed one per
// line). Inside a string a line break becomes the escape it stands for and
// any other control character a space, which JSON allows anywhere between
// tokens too.
QByteArray WithoutControls(const QByteArray &json)
{
    QByteArray out;
    out.reserve(json.size() + 64);
    bool inString = false, escaped = false;
    for (const char c : json) {
        const auto u = static_cast<unsigned char>(c);
        if (inString && !escaped && c == '\\') {
            escaped = true;
            out += c;
            continue;
        }
        if (c == '"' && !escaped)
            inString = !inString;
        escaped = false;
        if (u >= 0x20)
            out += c;
        else if (inString && c == '\n')
            out += "\\n";
        else if (!inString || c != '\r')
            out += ' ';
    }
    return out;
}

QString AuthorText(const QJsonValue &value)
{
    return Strings(value).join(QStringLiteral("、"));
}

// What a yield says, to tell one that says it again: its numbers ("8",
// "Serves 8" and "8人分" all say 8), or its text when it has none.
QString YieldMeaning(const QString &yield)
{
    QString numbers;
    bool inNumber = false;
    for (const QChar c : yield) {
        if (c.isDigit()) {
            numbers += QString::number(c.digitValue());
            inNumber = true;
        } else if (inNumber) {
            numbers += QLatin1Char(' ');
            inNumber = false;
        }
    }
    return numbers.isEmpty() ? yield.toLower() : numbers.trimmed();
}

// The yield said once: of several that say the same, the first; a bare
// number as the servings it counts ("8" as "8人分").
QString YieldText(const QStringList &all)
{
    QStringList distinct;
    QSet<QString> said;
    for (const QString &s : all) {
        const QString meaning = YieldMeaning(s);
        if (said.contains(meaning))
            continue;
        said.insert(meaning);
        bool number = false;
        s.toDouble(&number);
        distinct << (number ? s + QStringLiteral("人分") : s);
    }
    return distinct.join(QStringLiteral(" / "));
}

struct Fields {
    QString name, category, keywords, description, yield, prepTime, cookTime, totalTime, author, url;
    QStringList method, ingredients;
    Images images;
};

Fields FromJson(const QJsonObject &recipe, const QUrl &base)
{
    Fields f;
    auto get = [&](const char *key) { return recipe.value(QLatin1String(key)); };
    f.name = FirstString(get("name"));
    if (f.name.isEmpty())
        f.name = FirstString(get("headline"));
    f.category = FirstString(get("recipeCategory"));
    f.keywords = FirstString(get("keywords"));
    const QJsonValue description = get("description");
    f.description = description.isString() ? CleanHtmlText(description.toString()).join(QLatin1Char('\n'))
                                           : Strings(description).join(QLatin1Char('\n'));
    const QJsonValue ingredients =
        recipe.contains(QLatin1String("recipeIngredient")) ? get("recipeIngredient") : get("ingredients");
    f.ingredients = IngredientLines(ingredients, 0);
    int number = 1;
    AddSteps(get("recipeInstructions"), f.method, number, 0);
    QJsonValue yields = get("recipeYield");
    if (yields.isArray() && yields.toArray().size() > kMaxYields) {
        QJsonArray first;
        const QJsonArray all = yields.toArray();
        for (qsizetype i = 0; i < kMaxYields; ++i)
            first.append(all.at(i));
        yields = first;
    }
    f.yield = YieldText(Strings(yields));
    f.prepTime = FirstString(get("prepTime"));
    f.cookTime = FirstString(get("cookTime"));
    f.totalTime = FirstString(get("totalTime"));
    f.author = AuthorText(get("author"));
    const QJsonValue url = get("url");
    if (url.isString())
        f.url = ResolvedWebAddress(url.toString(), base);
    AddImages(get("image"), base, f.images, 0);
    return f;
}

std::optional<Fields> FromJsonLd(const GumboOutput *page, const QUrl &base)
{
    std::optional<Fields> found;
    int scripts = 0;
    Walk(
        page->root,
        [&](const GumboNode *node) {
        if (found || scripts >= kMaxScripts || Tag(node) != GUMBO_TAG_SCRIPT)
            return;
        const QString type = OneSpaced(Attribute(node, "type")).toLower();
        if (!type.startsWith(QLatin1String("application/ld+json")))
            return;
        ++scripts;
        QByteArray json;
        const GumboVector &children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                json += child->v.text.text;
        }
        QJsonParseError error;
        QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError)
            doc = QJsonDocument::fromJson(WithoutControls(json), &error);
        if (error.error != QJsonParseError::NoError)
            return; // a broken script is passed over; the next may hold the recipe
        const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        if (const std::optional<QJsonObject> recipe = FindRecipe(root)) {
            Fields f = FromJson(*recipe, base);
            if (!f.name.isEmpty() || !f.ingredients.isEmpty() || !f.method.isEmpty())
                found = f;
        }
        },
        [](const GumboNode *) { return true; });
    return found;
}

// ---- Microdata -----------------------------------------------------------

bool ItemOfType(const GumboNode *node, QLatin1StringView wanted)
{
    if (!HasAttribute(node, "itemscope"))
        return false;
    const QStringList types = Attribute(node, "itemtype").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &t : types)
        if (LastTypeSegment(t) == wanted)
            return true;
    return false;
}

struct Property {
    QString name;
    const GumboNode *node;
};

// The properties of the item `scope`: its descendants with itemprop, not
// looking into nested items (their own properties are theirs).
QList<Property> Properties(const GumboNode *scope)
{
    QList<Property> props;
    Walk(
        scope,
        [&](const GumboNode *node) {
        if (node == scope || !HasAttribute(node, "itemprop"))
            return;
        const QStringList names = Attribute(node, "itemprop").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &name : names)
            props << Property{LastTypeSegment(name), node};
        },
        [](const GumboNode *node) { return !HasAttribute(node, "itemscope"); });
    return props;
}

// A property's value as microdata defines it: an attribute for the
// elements that carry one, the text for the rest.
QString PropertyValue(const GumboNode *node, const QUrl &base, bool address = false)
{
    switch (Tag(node)) {
    case GUMBO_TAG_META:
        return OneLine(Attribute(node, "content"));
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_EMBED:
        return ResolvedWebAddress(Attribute(node, "src"), base);
    case GUMBO_TAG_A:
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_LINK:
        return ResolvedWebAddress(Attribute(node, "href"), base);
    case GUMBO_TAG_TIME:
        if (HasAttribute(node, "datetime"))
            return OneSpaced(Attribute(node, "datetime"));
        break;
    case GUMBO_TAG_DATA:
    case GUMBO_TAG_METER:
        return OneSpaced(Attribute(node, "value"));
    default:
        break;
    }
    if (address)
        return ResolvedWebAddress(Attribute(node, "content"), base);
    if (HasAttribute(node, "content"))
        return OneLine(Attribute(node, "content"));
    return TextLines(node).join(QLatin1Char(' '));
}

// A nested item's own text: its "name" or "text" property, else its text.
QString ItemText(const GumboNode *node, const QUrl &base, const char *first = "name")
{
    if (HasAttribute(node, "itemscope")) {
        const QList<Property> inner = Properties(node);
        for (const QString &key : {QString::fromLatin1(first), QStringLiteral("text"), QStringLiteral("name")})
            for (const Property &p : inner)
                if (p.name == key) {
                    const QString v = PropertyValue(p.node, base);
                    if (!v.isEmpty())
                        return v;
                }
        return TextLines(node).join(QLatin1Char(' '));
    }
    return PropertyValue(node, base);
}

void AddMicrodataSteps(const GumboNode *node, const QUrl &base, QStringList &method, int &number, int depth)
{
    if (!HasAttribute(node, "itemscope")) {
        // One element for all the steps: a step per paragraph or list item,
        // its headings unnumbered.
        QList<bool> headings;
        const QStringList lines = Tag(node) == GUMBO_TAG_META ? HtmlLines(Attribute(node, "content"), &headings)
                                                              : TextLines(node, false, &headings);
        AddStepLines(method, number, lines, headings);
        return;
    }
    if (ItemOfType(node, QLatin1String("HowToSection")) && depth < 4) {
        const QList<Property> inner = Properties(node);
        for (const Property &p : inner)
            if (p.name == QLatin1String("name")) {
                const QString name = PropertyValue(p.node, base);
                if (!name.isEmpty())
                    method << name;
                break;
            }
        for (const Property &p : inner)
            if (p.name == QLatin1String("itemListElement") || p.name == QLatin1String("step"))
                AddMicrodataSteps(p.node, base, method, number, depth + 1);
        return;
    }
    QString title;
    const QList<Property> inner = Properties(node);
    for (const Property &p : inner)
        if (p.name == QLatin1String("name") && title.isEmpty())
            title = PropertyValue(p.node, base);
    AddStep(method, number, ItemText(node, base, "text"), title);
}

std::optional<Fields> FromMicrodata(const GumboOutput *page, const QUrl &base)
{
    const GumboNode *recipe = nullptr;
    Walk(
        page->root,
        [&](const GumboNode *node) {
        if (!recipe && ItemOfType(node, QLatin1String("Recipe")))
            recipe = node;
        },
        [&](const GumboNode *) { return recipe == nullptr; });
    if (!recipe)
        return std::nullopt;

    Fields f;
    int number = 1;
    QStringList yields;
    const QList<Property> props = Properties(recipe);
    auto setOnce = [](QString &field, const QString &value) {
        if (field.isEmpty())
            field = value;
    };
    for (const Property &p : props) {
        const QString &n = p.name;
        if (n == QLatin1String("name"))
            setOnce(f.name, ItemText(p.node, base));
        else if (n == QLatin1String("recipeCategory"))
            setOnce(f.category, ItemText(p.node, base));
        else if (n == QLatin1String("keywords"))
            setOnce(f.keywords, ItemText(p.node, base).section(QLatin1Char(','), 0, 0).trimmed());
        else if (n == QLatin1String("description"))
            setOnce(f.description, HasAttribute(p.node, "content") || Tag(p.node) == GUMBO_TAG_META
                                       ? PropertyValue(p.node, base)
                                       : TextLines(p.node).join(QLatin1Char('\n')));
        else if (n == QLatin1String("recipeIngredient") || n == QLatin1String("ingredients")) {
            // One element holding the whole list, a line per line break.
            if (!HasAttribute(p.node, "itemscope") && !HasAttribute(p.node, "content") && Tag(p.node) != GUMBO_TAG_META)
                f.ingredients << TextLines(p.node);
            else if (const QString line = ItemText(p.node, base); !line.isEmpty())
                f.ingredients << line;
        } else if (n == QLatin1String("recipeInstructions"))
            AddMicrodataSteps(p.node, base, f.method, number, 0);
        else if (n == QLatin1String("recipeYield")) {
            if (yields.size() < kMaxYields)
                yields << ItemText(p.node, base);
        } else if (n == QLatin1String("prepTime"))
            setOnce(f.prepTime, PropertyValue(p.node, base));
        else if (n == QLatin1String("cookTime"))
            setOnce(f.cookTime, PropertyValue(p.node, base));
        else if (n == QLatin1String("totalTime"))
            setOnce(f.totalTime, PropertyValue(p.node, base));
        else if (n == QLatin1String("author"))
            setOnce(f.author, ItemText(p.node, base));
        else if (n == QLatin1String("url"))
            setOnce(f.url, PropertyValue(p.node, base, true));
        else if (n == QLatin1String("image")) {
            QString url;
            if (HasAttribute(p.node, "itemscope")) {
                const QList<Property> inner = Properties(p.node);
                for (const Property &q : inner)
                    if (url.isEmpty() && (q.name == QLatin1String("url") || q.name == QLatin1String("contentUrl")))
                        url = PropertyValue(q.node, base, true);
            } else {
                url = PropertyValue(p.node, base, true);
            }
            f.images.add(url);
        }
    }
    f.yield = YieldText(yields);
    if (f.name.isEmpty() && f.ingredients.isEmpty() && f.method.isEmpty())
        return std::nullopt;
    return f;
}

// ---- The page ------------------------------------------------------------

// The charset the page names in <meta charset> or <meta http-equiv>.
QByteArray MetaCharset(const GumboOutput *page)
{
    QByteArray charset;
    Walk(
        page->root,
        [&](const GumboNode *node) {
        if (!charset.isEmpty() || Tag(node) != GUMBO_TAG_META)
            return;
        if (HasAttribute(node, "charset")) {
            charset = OneSpaced(Attribute(node, "charset")).toLatin1();
            return;
        }
        if (OneSpaced(Attribute(node, "http-equiv")).compare(QLatin1String("content-type"), Qt::CaseInsensitive) != 0)
            return;
        const QString content = Attribute(node, "content");
        const qsizetype at = content.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
        if (at >= 0)
            charset = OneSpaced(content.mid(at + 8).section(QLatin1Char(';'), 0, 0))
                          .remove(QLatin1Char('"'))
                          .remove(QLatin1Char('\''))
                          .toLatin1();
        },
        [&](const GumboNode *) { return charset.isEmpty(); });
    return charset;
}

bool IsUtf8Name(const QByteArray &charset)
{
    const QByteArray c = charset.toLower();
    return c.isEmpty() || c == "utf-8" || c == "utf8";
}

// The page's bytes as UTF-8, for the parser; null when they already are.
QByteArray AsUtf8(const QByteArray &html, const QByteArray &charset)
{
    if (IsUtf8Name(charset))
        return QByteArray();
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return QByteArray();
    return QString(decoder(html)).toUtf8();
}

// The web address of a saved page: its canonical link, or its og:url.
QString SavedPageAddress(const GumboOutput *page)
{
    QString address;
    Walk(
        page->root,
        [&](const GumboNode *node) {
        if (!address.isEmpty())
            return;
        if (Tag(node) == GUMBO_TAG_LINK && Attribute(node, "rel")
                                               .split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                               .contains(QLatin1String("canonical"), Qt::CaseInsensitive))
            address = ResolvedWebAddress(Attribute(node, "href"), QUrl());
        else if (Tag(node) == GUMBO_TAG_META && Attribute(node, "property") == QLatin1String("og:url"))
            address = ResolvedWebAddress(Attribute(node, "content"), QUrl());
        },
        [&](const GumboNode *) { return address.isEmpty(); });
    return address;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsTagBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Where the end tag of the raw-text element `name` (lower case) starts, in
// any case, at or after `from`; -1 when there is none.
qsizetype FindEndTag(const QByteArray &html, qsizetype from, const QByteArray &name)
{
    const char *data = html.constData();
    const qsizetype size = html.size();
    for (qsizetype at = from; at + 1 + name.size() < size;) {
        const void *lt = std::memchr(data + at, '<', size_t(size - at));
        if (!lt)
            return -1;
        at = static_cast<const char *>(lt) - data;
        if (at + 1 + name.size() < size && data[at + 1] == '/' &&
            qstrnicmp(data + at + 2, name.constData(), size_t(name.size())) == 0)
            return at;
        ++at;
    }
    return -1;
}

// What a page's markup would cost the parser, counted well enough for a
// bound without parsing it.
struct PageShape {
    // How deep the elements nest at most: elements that are void or that
    // close themselves implicitly do not count, nor do comments and script
    // or style text. The parser's work grows with the square of it.
    int nesting = 0;
    // The attribute pairs of all tags, n(n-1)/2 for a tag of n attributes:
    // the parser compares each attribute with the ones before it.
    qint64 attributePairs = 0;
};

// One pass over the page: each byte is looked at a bounded number of times.
PageShape ScanShape(const QByteArray &html)
{
    static const QSet<QByteArray> notNesting = {
        "area",   "base",  "br",    "col",   "embed", "hr", "img", "input",    "link",     "meta",    "param",
        "source", "track", "wbr",   "p",     "li",    "dt", "dd",  "option",   "optgroup", "tr",      "td",
        "th",     "tbody", "thead", "tfoot", "rb",    "rt", "rp",  "colgroup", "caption",  "!doctype"};
    const char *data = html.constData();
    const qsizetype size = html.size();
    PageShape shape;
    int depth = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != '<' || i + 1 >= size)
            continue;
        Poll();
        if (i + 3 < size && data[i + 1] == '!' && data[i + 2] == '-' && data[i + 3] == '-') {
            const qsizetype end = html.indexOf("-->", i + 4);
            if (end < 0)
                break;
            i = end + 2;
            continue;
        }
        const bool closing = data[i + 1] == '/';
        qsizetype start = i + (closing ? 2 : 1);
        if (start >= size || !IsAsciiLetter(data[start]))
            continue;
        qsizetype end = start;
        while (end < size && (IsAsciiLetter(data[end]) || (data[end] >= '0' && data[end] <= '9') || data[end] == '-'))
            ++end;
        const QByteArray name = QByteArray(data + start, end - start).toLower();
        // The attributes, as the parser's tokenizer splits them, up to the
        // tag's end; an end tag's too, which the parser reads the same way.
        qint64 attributes = 0;
        qsizetype at = end;
        bool selfClosing = false;
        while (at < size && data[at] != '>') {
            if (IsTagBlank(data[at]) || data[at] == '/') {
                selfClosing = data[at] == '/';
                ++at;
                continue;
            }
            selfClosing = false;
            ++attributes;
            ++at; // the name's first character may be anything, "=" too
            while (at < size && !IsTagBlank(data[at]) && data[at] != '/' && data[at] != '>' && data[at] != '=')
                ++at;
            while (at < size && IsTagBlank(data[at]))
                ++at;
            if (at >= size || data[at] != '=')
                continue;
            ++at;
            while (at < size && IsTagBlank(data[at]))
                ++at;
            if (at < size && (data[at] == '"' || data[at] == '\'')) {
                const qsizetype quote = html.indexOf(data[at], at + 1);
                at = quote < 0 ? size : quote + 1;
            } else {
                while (at < size && !IsTagBlank(data[at]) && data[at] != '>')
                    ++at;
            }
        }
        shape.attributePairs += attributes * (attributes - 1) / 2;
        if (at >= size)
            break;
        i = at;
        if (closing) {
            if (!notNesting.contains(name))
                depth = qMax(0, depth - 1);
            continue;
        }
        if (name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp") {
            // Raw text up to the element's end tag.
            const qsizetype close = FindEndTag(html, at + 1, name);
            if (close < 0)
                break;
            i = close;
            continue;
        }
        if (notNesting.contains(name) || selfClosing)
            continue;
        shape.nesting = qMax(shape.nesting, ++depth);
    }
    return shape;
}

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

QStringList CleanHtmlText(const QString &html)
{
    return HtmlLines(html);
}

QString DurationText(const QString &iso)
{
    const QString text = OneSpaced(iso);
    if (!text.startsWith(QLatin1Char('P'), Qt::CaseInsensitive))
        return text;
    qint64 days = 0, hours = 0, minutes = 0, seconds = 0;
    bool inTime = false;
    QString digits;
    bool any = false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i).toUpper();
        if (c.isDigit() || c == QLatin1Char('.')) {
            digits += c;
            continue;
        }
        if (c == QLatin1Char('T') && digits.isEmpty()) {
            inTime = true;
            continue;
        }
        // Checked as a double: a number past qint64 does not convert.
        bool ok = false;
        const double value = digits.toDouble(&ok);
        if (!ok || !(value >= 0 && value <= 100000))
            return text;
        const qint64 n = qint64(value);
        digits.clear();
        any = true;
        if (c == QLatin1Char('D') && !inTime)
            days += n;
        else if (c == QLatin1Char('H') && inTime)
            hours += n;
        else if (c == QLatin1Char('M') && inTime)
            minutes += n;
        else if (c == QLatin1Char('S') && inTime)
            seconds += n;
        else if (c == QLatin1Char('W') && !inTime)
            days += 7 * n;
        else
            return text;
    }
    if (!any || !digits.isEmpty())
        return text;
    minutes += seconds / 60;
    hours += minutes / 60 + days * 24;
    minutes %= 60;
    QString out;
    if (hours > 0)
        out += QStringLiteral("%1時間").arg(hours);
    if (minutes > 0 || hours == 0)
        out += QStringLiteral("%1分").arg(minutes);
    return out;
}

namespace {

// Sets the stop asked by Poll() on this thread for as long as it lives.
class StopScope {
public:
    explicit StopScope(const WebStop &stop) : m_outer(t_stop) { t_stop = &stop; }
    ~StopScope() { t_stop = m_outer; }
    StopScope(const StopScope &) = delete;
    StopScope &operator=(const StopScope &) = delete;

private:
    const WebStop *m_outer;
};

// The page parsed, or nothing when its markup has a shape the parser would
// take quadratic time over.
GumboPage ParseWithin(const QByteArray &utf8)
{
    const PageShape shape = ScanShape(utf8);
    if (shape.nesting > kMaxNesting || shape.attributePairs > kMaxAttributePairs)
        return nullptr;
    GumboPage page = Parse(utf8);
    PollNow();
    return page;
}

qsizetype BomLength(const QByteArray &html)
{
    if (html.startsWith("\xEF\xBB\xBF"))
        return 3;
    if (html.startsWith("\xFF\xFE") || html.startsWith("\xFE\xFF"))
        return 2;
    return 0;
}

QByteArray BomCharset(const QByteArray &html)
{
    if (html.startsWith("\xFF\xFE"))
        return "UTF-16LE";
    if (html.startsWith("\xFE\xFF"))
        return "UTF-16BE";
    return "UTF-8";
}

// A time of the recipe as a note; none for a time of nothing ("PT0M").
QString TimeText(const QString &given)
{
    const QString text = DurationText(given);
    return text == QStringLiteral("0分") ? QString() : text;
}

// The recipe of `fields` in the page's shape; `source` goes in the notes.
WebRecipe RecipeOfFields(const Fields &fields, const QString &source)
{
    WebRecipe r;
    r.name = fields.name;
    r.keyword =
        !fields.category.isEmpty() ? fields.category : fields.keywords.section(QLatin1Char(','), 0, 0).trimmed();
    r.keyword = OneSpaced(r.keyword);
    if (!fields.description.isEmpty())
        r.feature = fields.description.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.method = fields.method;
    if (r.method.isEmpty())
        r.method << QStringLiteral("作り方が見つかりません");
    r.ingredients = fields.ingredients;
    // A widely used recipe plugin writes an ingredient's note in its page
    // data as "((400g))": one pair is meant.
    for (QString &line : r.ingredients) {
        while (line.contains(QStringLiteral("((")) && line.contains(QStringLiteral("))")))
            line.replace(QStringLiteral("(("), QStringLiteral("(")).replace(QStringLiteral("))"), QStringLiteral(")"));
        while (line.contains(QStringLiteral("（（")) && line.contains(QStringLiteral("））")))
            line.replace(QStringLiteral("（（"), QStringLiteral("（"))
                .replace(QStringLiteral("））"), QStringLiteral("）"));
    }
    auto note = [&](const QString &caption, const QString &value) {
        if (!value.isEmpty())
            r.notes << caption + value;
    };
    note(QStringLiteral("分量: "), fields.yield);
    note(QStringLiteral("準備時間: "), TimeText(fields.prepTime));
    note(QStringLiteral("調理時間: "), TimeText(fields.cookTime));
    note(QStringLiteral("合計時間: "), TimeText(fields.totalTime));
    note(QStringLiteral("作者: "), fields.author);
    note(QStringLiteral("出典: "), source);
    r.images = fields.images.list;
    return r;
}

// ---- Recipe plugins' markup, and the site's name in titles ----------------

// The class names of an element.
QStringList Classes(const GumboNode *node)
{
    return Attribute(node, "class").split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool HasClass(const QStringList &classes, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (classes.contains(QLatin1String(name)))
            return true;
    return false;
}

// The lines of a list's items below `node`, or its lines when it has no
// list items.
QStringList ItemLines(const GumboNode *node)
{
    QStringList lines;
    Walk(
        node,
        [&](const GumboNode *n) {
        if (Tag(n) == GUMBO_TAG_LI)
            if (const QString line = TextLines(n).join(QLatin1Char(' ')); !line.isEmpty())
                lines << line;
        },
        [](const GumboNode *n) { return Tag(n) != GUMBO_TAG_LI; });
    return lines.isEmpty() ? TextLines(node) : lines;
}

// A recipe in the markup of the widely used recipe plugins and of the
// h-recipe microformat, for pages with neither JSON-LD nor microdata: the
// dish name, the ingredient items and the instruction items by their
// class names.
std::optional<Fields> FromRecipeMarkup(const GumboOutput *page)
{
    Fields f;
    QStringList steps;
    // Elements whose items are read as a whole, not visited one by one.
    auto whole = [](const QStringList &c) {
        return HasClass(c, {"tasty-recipes-ingredients", "mv-create-ingredients", "tasty-recipes-instructions",
                            "mv-create-instructions", "e-instructions", "wprm-recipe-ingredient",
                            "wprm-recipe-instruction-text", "p-ingredient"});
    };
    Walk(
        page->root,
        [&](const GumboNode *node) {
        if (!IsElement(node))
            return;
        const QStringList c = Classes(node);
        if (c.isEmpty())
            return;
        if (f.name.isEmpty() && HasClass(c, {"wprm-recipe-name", "tasty-recipes-title", "mv-create-title", "p-name"}))
            f.name = TextLines(node).join(QLatin1Char(' '));
        else if (f.description.isEmpty() && HasClass(c, {"wprm-recipe-summary", "tasty-recipes-description",
                                                         "mv-create-description", "p-summary"}))
            f.description = TextLines(node).join(QLatin1Char('\n'));
        else if (HasClass(c, {"wprm-recipe-ingredient", "p-ingredient"}))
            f.ingredients << TextLines(node).join(QLatin1Char(' '));
        else if (HasClass(c, {"tasty-recipes-ingredients", "mv-create-ingredients"}))
            f.ingredients << ItemLines(node);
        else if (HasClass(c, {"wprm-recipe-instruction-text"}))
            steps << TextLines(node).join(QLatin1Char(' '));
        else if (HasClass(c, {"tasty-recipes-instructions", "mv-create-instructions", "e-instructions"}))
            steps << ItemLines(node);
        },
        [&](const GumboNode *node) { return !whole(Classes(node)); });
    f.ingredients.removeAll(QString());
    int number = 1;
    for (const QString &step : std::as_const(steps))
        AddStep(f.method, number, step);
    if (f.ingredients.isEmpty() && f.method.isEmpty())
        return std::nullopt;
    return f;
}

// The page's own title (og:title, else <title>), and the names the site goes
// by: og:site_name, application-name and the labels of its host.
struct PageNames {
    QString title;
    QStringList site;
};

// A name as titles are compared: lower case, without blanks and punctuation.
QString NameKey(const QString &name)
{
    QString key;
    for (const QChar c : name.toLower())
        if (c.isLetterOrNumber())
            key += c;
    return key;
}

PageNames NamesOf(const GumboOutput *page, const QUrl &address)
{
    PageNames names;
    QString titleTag;
    Walk(
        page->root,
        [&](const GumboNode *node) {
        if (Tag(node) == GUMBO_TAG_META) {
            const QString property = Attribute(node, "property") + Attribute(node, "name");
            const QString content = OneSpaced(Attribute(node, "content"));
            if (property == QLatin1String("og:site_name") || property == QLatin1String("application-name"))
                names.site << content;
            else if (property == QLatin1String("og:title") && names.title.isEmpty())
                names.title = content;
        } else if (Tag(node) == GUMBO_TAG_TITLE && titleTag.isEmpty()) {
            titleTag = TextLines(node).join(QLatin1Char(' '));
        }
        },
        [](const GumboNode *node) { return Tag(node) != GUMBO_TAG_BODY; });
    if (names.title.isEmpty())
        names.title = titleTag;
    const QStringList labels = address.host().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString &label : labels)
        if (label.size() > 3 && label != QLatin1String("www") && label != QLatin1String("recipes") &&
            label != QLatin1String("recipe"))
            names.site << label;
    names.site.removeAll(QString());
    return names;
}

// The dish name of a page's title: a rating ("(4.8/5)", "★★★★☆"), the
// site's name after a separator ("… - Site name", "… | Site name") and a
// closing "Recipe" or "のレシピ・作り方" taken off, as long as a name is left.
QString DishTitle(const QString &title, const QStringList &siteNames)
{
    static const QRegularExpression rating(
        QStringLiteral(
            "\\s*[-–—|:｜]?\\s*[(\\[（]?\\s*\\d(?:[.,]\\d+)?\\s*/\\s*5(?:\\s*(?:stars?|点))?\\s*[)\\]）]?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression stars(QStringLiteral("\\s*[-–—|｜]?\\s*[★☆]+\\s*$"));
    static const QRegularExpression separator(QStringLiteral("\\s+[-–—|]\\s+|\\s*[｜|]\\s*"));
    static const QRegularExpression recipeWord(
        QStringLiteral("(?:\\s+recipe|の?レシピ(?:・作り方)?|の作り方|\\s+レシピ)$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList keys;
    for (const QString &s : siteNames)
        if (const QString k = NameKey(s); !k.isEmpty())
            keys << k;

    QString name = OneSpaced(title);
    for (bool changed = true; changed;) {
        changed = false;
        auto cut = [&](const QString &shorter) {
            const QString t = OneSpaced(shorter);
            if (!t.isEmpty() && t != name) {
                name = t;
                changed = true;
            }
        };
        cut(QString(name).remove(rating));
        cut(QString(name).remove(stars));
        // The last part after a separator, when it names the site.
        QRegularExpressionMatch last;
        for (const QRegularExpressionMatch &m : separator.globalMatch(name))
            last = m;
        if (last.hasMatch()) {
            const QString key = NameKey(name.mid(last.capturedEnd()));
            for (const QString &site : std::as_const(keys))
                if (key == site ||
                    (key.size() >= 4 && site.size() >= 4 && (key.contains(site) || site.contains(key)))) {
                    cut(name.left(last.capturedStart()));
                    break;
                }
        }
        cut(QString(name).remove(recipeWord));
    }
    return name;
}

std::optional<WebRecipe> ReadPage(const QByteArray &html, const QUrl &address, const QByteArray &charset)
{
    PollNow();
    if (html.size() > WebLimit::Page)
        return std::nullopt;
    // As a browser reads the bytes: a byte-order mark says what they are,
    // whatever the server said; else the server's charset; else the page's
    // own <meta>, where UTF-16 can only be a mistake in bytes it was just
    // read from as ASCII, and means UTF-8.
    const qsizetype bom = BomLength(html);
    const QByteArray bytes = html.mid(bom);
    QByteArray named = bom > 0 ? BomCharset(html) : charset;
    GumboPage page;
    if (named.isEmpty()) {
        page = ParseWithin(bytes);
        if (!page)
            return std::nullopt;
        named = MetaCharset(page.get());
        if (named.toLower().startsWith("utf-16"))
            named.clear();
    }
    // Bytes in another encoding are read again once they are UTF-8.
    const QByteArray utf8 = AsUtf8(bytes, named);
    if (!utf8.isNull() || !page)
        page = ParseWithin(utf8.isNull() ? bytes : utf8);
    if (!page)
        return std::nullopt;

    // Relative addresses of a saved page are resolved against its address on
    // the web, when it says what that was.
    const QString saved = IsWebAddress(address) ? QString() : SavedPageAddress(page.get());
    const QUrl base = IsWebAddress(address) ? address : QUrl(saved);

    std::optional<Fields> fields = FromJsonLd(page.get(), base);
    if (!fields)
        fields = FromMicrodata(page.get(), base);
    const PageNames names = NamesOf(page.get(), base.isEmpty() ? address : base);
    if (!fields) {
        fields = FromRecipeMarkup(page.get());
        if (fields && fields->name.isEmpty())
            fields->name = names.title;
    }
    if (!fields)
        return std::nullopt;
    fields->name = DishTitle(fields->name, names.site);

    QString source;
    if (IsWebAddress(address))
        source = address.toString();
    else if (!saved.isEmpty())
        source = saved;
    else if (!fields->url.isEmpty())
        source = fields->url;
    else
        source = address.isLocalFile() ? address.toLocalFile() : address.toString();
    return RecipeOfFields(*fields, source);
}

} // namespace

std::optional<WebRecipe> ReadWebRecipe(const QByteArray &html, const QUrl &address, const QByteArray &charset)
{
    WebRead read = ReadWebRecipe(html, address, charset, WebStop());
    if (read.outcome != WebRead::Outcome::Found)
        return std::nullopt;
    return std::move(read.recipe);
}

WebRead ReadWebRecipe(const QByteArray &html, const QUrl &address, const QByteArray &charset, const WebStop &stop)
{
    const StopScope scope(stop);
    WebRead read;
    try {
        std::optional<WebRecipe> recipe = ReadPage(html, address, charset);
        if (recipe) {
            read.outcome = WebRead::Outcome::Found;
            read.recipe = std::move(*recipe);
        }
    } catch (const Stopped &) {
        read.outcome = WebRead::Outcome::Cancelled;
    }
    return read;
}

void CheckWebRecipeStorable(const WebRecipe &web)
{
    // The settings file holds some ninety short lines besides these two.
    constexpr qint64 kOtherSettings = qint64(64) << 10;
    auto tooLarge = [](const QString &what, qint64 bytes, qint64 limit) {
        return FileError(
            QStringLiteral("このページのレシピは大きすぎて保存できません: %1が %2 バイトあります (%3 バイトまで)。")
                .arg(what)
                .arg(bytes)
                .arg(limit));
    };
    const qint64 names = web.name.toUtf8().size() + web.keyword.toUtf8().size();
    if (names > ReadLimit::Settings - kOtherSettings)
        throw tooLarge(QStringLiteral("料理名とキーワード"), names, ReadLimit::Settings - kOtherSettings);
    const std::pair<const char *, const QStringList *> texts[] = {
        {"特徴など", &web.feature}, {"作り方", &web.method}, {"材料", &web.ingredients}, {"備考", &web.notes}};
    for (const auto &[what, lines] : texts) {
        const qint64 bytes = EncodeTextLines(*lines).size();
        if (bytes > ReadLimit::Text)
            throw tooLarge(QString::fromUtf8(what), bytes, ReadLimit::Text);
    }
}

namespace {

// PNG, GIF and WebP (when Qt has its plugin), sniffed from the bytes, never
// from the address or the server's word.
QImage DecodeOtherPicture(const QByteArray &bytes)
{
    const bool png = bytes.startsWith("\x89PNG\r\n\x1a\n");
    const bool gif = bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
    const bool webp = bytes.size() > 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    const char *format = png ? "PNG" : gif ? "GIF" : webp ? "WEBP" : nullptr;
    if (!format || !QImageReader::supportedImageFormats().contains(QByteArray(format).toLower()))
        throw PictureError(QStringLiteral("写真にできる画像 (JPEG、BMP、PNG) ではありません。"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Qt refuses what passes its allocation limit before decoding it.
    QImage read;
    if (!reader.read(&read) || read.isNull() || read.width() < 1 || read.height() < 1)
        throw PictureError(QStringLiteral("画像を読み込めません。"));
    QImage flat(read.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, read);
    painter.end();
    return flat;
}

} // namespace

WebPhoto DecodeWebPhoto(const QByteArray &bytes)
{
    // The size the store decodes a large photo at.
    constexpr int kPhotoDetailEdge = 2400;
    WebPhoto photo;
    if (bytes.startsWith("\xFF\xD8")) {
        photo.picture = DecodeJpeg(bytes, kPhotoDetailEdge);
        photo.fileName = QStringLiteral("image.jpg");
    } else if (bytes.startsWith("BM")) {
        photo.picture = DecodeBmp(bytes);
        photo.fileName = QStringLiteral("image.bmp");
    } else {
        photo.picture = DecodeOtherPicture(bytes);
        photo.fileName = QStringLiteral("image.jpg");
        photo.fileBytes = EncodeJpeg(photo.picture, 90);
        return photo;
    }
    if (photo.picture.width() < 1 || photo.picture.height() < 1)
        throw PictureError(QStringLiteral("画像を読み込めません。"));
    photo.fileBytes = bytes;
    return photo;
}

Recipe WebRecipeToRecipe(const WebRecipe &web, const WebPhoto &photo, Recipe base)
{
    base.CURRECIPEDIR.clear();
    base.DISHNAME = web.name;
    base.KEYWORD = web.keyword;
    const QStringList *texts[4] = {&web.feature, &web.method, &web.ingredients, &web.notes};
    for (int n = 1; n <= 4; ++n) {
        base.text(n).LINES = *texts[n - 1];
        base.text(n).FILEBYTES.clear();
    }
    const qint64 W = photo.picture.width();
    const qint64 H = photo.picture.height();
    if (W > 0 && H > 0) {
        // As the photo command sizes the box: the longer side IMAGESIZE.
        const qint64 edge = base.IMAGESIZE;
        const int w = int(W >= H ? edge : edge * W / H);
        const int h = int(W >= H ? edge * H / W : edge);
        base.PHOTO = photo.picture;
        base.photoBox.RIGHT = base.photoBox.LEFT + w;
        base.photoBox.BOTTOM = base.photoBox.TOP + h;
        base.CURIMAGEFILENAME = photo.fileName;
        base.PHOTOFILEBYTES = photo.fileBytes;
        base.PHOTONOTSHOWN = false;
    }
    RecipeLayout::fitDividersToTexts(base);
    return base;
}

std::optional<WebRecipe> ReadSchemaRecipe(const QByteArray &json)
{
    if (json.size() > WebLimit::Page)
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        doc = QJsonDocument::fromJson(WithoutControls(json), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    const std::optional<QJsonObject> recipe = FindRecipe(root);
    if (!recipe)
        return std::nullopt;
    const Fields f = FromJson(*recipe, QUrl());
    if (f.name.isEmpty() && f.ingredients.isEmpty() && f.method.isEmpty())
        return std::nullopt;
    return RecipeOfFields(f, f.url);
}

bool StartsNumbered(const QString &text)
{
    static const QRegularExpression numbered(QStringLiteral("^\\d+[.)] "));
    return numbered.match(text).hasMatch();
}

QStringList NumberedSteps(const QStringList &steps)
{
    QStringList out;
    out.reserve(steps.size());
    for (const QString &step : steps)
        out << (StartsNumbered(step) ? step : QStringLiteral("%1. ").arg(out.size() + 1) + step);
    if (out.isEmpty())
        out << QStringLiteral("作り方が見つかりません");
    return out;
}

QString NoRecipeMessage()
{
    return QStringLiteral("このページにレシピが見つかりません");
}
