#include "recipesettings.h"

#include "common/atomicfile.h"
#include "common/colour.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "common/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstring>
#include <type_traits>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kEq = QStringLiteral("=");
const QString kHash = QStringLiteral("#");

QString boolText(bool b)
{
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}

// One line of the file, split into its key and the two readings of its value.
struct IniLine {
    QString key;
    const QString &line;

    explicit IniLine(const QString &text) : key(COPYSTRTOSTR(text, QString(), kEq)), line(text) {}

    // Texts keep a "#" and what follows it: a title like "カレー #2" must
    // come back as it was saved.
    QString text() const { return COPYSTRTOSTR(line, kEq, QString()); }
    // Numbers, colours and booleans end at a "#", which starts a comment.
    QString plain() const { return COPYSTRTOSTR(line, kEq, kHash); }
    qint32 integer() const { return TextToInteger(plain()); }
    TColor colour() const { return TextToColour(plain()); }
    bool boolean() const { return TextToBoolean(plain()); }
};

// The heading keys after "SECTIONn_".
bool applySection(const IniLine &l, const QString &item, MySectionBox &s)
{
    if (item == QLatin1String("STYLE"))
        s.STYLE = l.integer();
    else if (item == QLatin1String("CAP"))
        s.CAP = l.text();
    else if (item == QLatin1String("LEFT"))
        s.BOX.LEFT = l.integer();
    else if (item == QLatin1String("TOP"))
        s.BOX.TOP = l.integer();
    else if (item == QLatin1String("COLOR"))
        s.COLOR = l.colour();
    else if (item == QLatin1String("FONTNAME"))
        s.FONT.NAME = l.text(); // an empty typeface too: the default font
    else if (item == QLatin1String("FONTHEIGHT"))
        s.FONT.HEIGHT = l.integer();
    else if (item == QLatin1String("FONTCOLOR"))
        s.FONT.COLOR = l.colour();
    else if (item == QLatin1String("FONTBOLD"))
        s.FONT.BOLD = l.boolean();
    else if (item == QLatin1String("FONTITALIC"))
        s.FONT.ITALIC = l.boolean();
    else if (item == QLatin1String("IMAGEID"))
        s.IMAGEID = l.integer();
    else
        return false;
    return true;
}

// The text block keys after "MEMOn_".
bool applyMemo(const IniLine &l, const QString &item, FontSpec &font, TColor &colour)
{
    if (item == QLatin1String("FONTNAME"))
        font.NAME = l.text();
    else if (item == QLatin1String("FONTHEIGHT"))
        font.HEIGHT = l.integer();
    else if (item == QLatin1String("FONTBOLD"))
        font.BOLD = l.boolean();
    else if (item == QLatin1String("FONTITALIC"))
        font.ITALIC = l.boolean();
    else if (item == QLatin1String("FONTCOLOR"))
        font.COLOR = l.colour();
    else if (item == QLatin1String("COLOR"))
        colour = l.colour();
    else
        return false;
    return true;
}

// The digit of "SECTIONn_..." or "MEMOn_..." when the key has that form
// with a digit in [low, high], else -1; `item` receives the rest.
int numberedKey(const QString &key, QLatin1String prefix, char low, char high, QString &item)
{
    const qsizetype n = prefix.size();
    if (key.size() < n + 2 || !key.startsWith(prefix) || key.at(n + 1) != QLatin1Char('_'))
        return -1;
    const QChar d = key.at(n);
    if (d < QLatin1Char(low) || d > QLatin1Char(high))
        return -1;
    item = key.mid(n + 2);
    return d.unicode() - '0';
}

void applyLine(const IniLine &l, Recipe &v)
{
    const QString &key = l.key;
    QString item;
    if (key == QLatin1String("TITLE"))
        v.CURTITLE = l.text();
    else if (key == QLatin1String("KEYWORD"))
        v.CURKEYWORD = l.text();
    else if (key == QLatin1String("IMAGE"))
        v.CURIMAGEFILENAME = l.text();
    else if (key == QLatin1String("DATENEW"))
        v.DATENEW = l.text();
    else if (key == QLatin1String("DATERENEW"))
        v.DATERENEW = l.text();
    else if (key == QLatin1String("FONTNAME0")) {
        const QString name = l.text();
        if (!name.isEmpty())
            v.dishNameFont.NAME = name;
    } else if (key == QLatin1String("FONTHEIGHT0"))
        v.dishNameFont.HEIGHT = l.integer();
    else if (key == QLatin1String("FONTCOLOR0"))
        v.dishNameFont.COLOR = l.colour();
    else if (key == QLatin1String("FONTBOLD0"))
        v.dishNameFont.BOLD = l.boolean();
    else if (key == QLatin1String("FONTITALIC0"))
        v.dishNameFont.ITALIC = l.boolean();
    else if (const int s = numberedKey(key, QLatin1String("SECTION"), '0', '4', item); s >= 0)
        applySection(l, item, v.SECTIONSET[s]);
    else if (const int m = numberedKey(key, QLatin1String("MEMO"), '1', '4', item); m >= 0)
        applyMemo(l, item, v.text(m).FONT, v.text(m).COLOR);
    // "BACKCOLOR" is the window's own setting: it is written into every
    // recipe but opening a recipe leaves the window as it is. Other keys are
    // not ours.
}

// Scans a settings file for its TITLE and KEYWORD lines, reading it a piece
// at a time through `read` (bytes read, 0 at the end, -1 on an error) and
// handing out whole lines (CR LF, LF or CR; a leading byte-order mark
// dropped). Takes nothing after the line where both were seen, so a later
// TITLE is not read, while a second TITLE before the keyword replaces the
// first. Every line is still checked for UTF-8: a file that is not UTF-8
// throughout is decoded as a whole by the full reader's rule (it may be a
// Shift_JIS file of another editor), and `utf8` says so. False when a read
// failed.
//
// The texts come as QString, or as the UTF-8 bytes that QString's toUtf8()
// would give (QByteArray), which a reader that writes UTF-8 takes without
// decoding them.
template <typename Text> Text ValueText(const char *from, const char *to);

template <> QString ValueText<QString>(const char *from, const char *to)
{
    // A byte-order mark that starts the value stays in it, as in the
    // decoded line (fromUtf8 would drop it).
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(from, to - from));
}

template <> QByteArray ValueText<QByteArray>(const char *from, const char *to)
{
    // Valid UTF-8 decodes and encodes back to itself.
    return QByteArray(from, to - from);
}

template <typename Read, typename Text>
bool ScanTitleAndKeyword(Read &&read, QByteArray &buffer, Text &title, Text &keyword, bool &utf8, qint64 fileSize = -1)
{
    bool titleSeen = false;
    bool keywordSeen = false;
    utf8 = true;
    // One line: only a key of TITLE or KEYWORD is decoded. The key is what
    // comes before the first "=" without the blanks (code 32 or below)
    // around it; neither "=" nor those blanks ever appear inside a UTF-8
    // sequence, so the bytes say it as well as the decoded text would.
    auto takeLine = [&](const char *p, qsizetype n) {
        // UTF-8 sequences never hold a line end, so line by line is the
        // whole file's check.
        utf8 = utf8 && QByteArrayView(p, n).isValidUtf8();
        if (titleSeen && keywordSeen)
            return !utf8;
        const char *eq = static_cast<const char *>(std::memchr(p, '=', static_cast<size_t>(n)));
        qsizetype from = 0;
        qsizetype to = eq ? eq - p : n;
        while (from < to && static_cast<uchar>(p[from]) <= 32)
            ++from;
        while (to > from && static_cast<uchar>(p[to - 1]) <= 32)
            --to;
        const QByteArrayView key(p + from, to - from);
        // The value: what follows the "=" without the blanks around it,
        // found in the bytes for the same reason as the key. A line that is
        // not UTF-8 makes the whole file's texts come from its decoding.
        auto value = [&] {
            if (!eq)
                return Text();
            const char *v = eq + 1;
            const char *e = p + n;
            while (v < e && static_cast<uchar>(*v) <= 32)
                ++v;
            while (e > v && static_cast<uchar>(e[-1]) <= 32)
                --e;
            return ValueText<Text>(v, e);
        };
        if (key == QByteArrayView("TITLE")) {
            title = value();
            titleSeen = true;
        } else if (key == QByteArrayView("KEYWORD")) {
            keyword = value();
            keywordSeen = true;
        }
        return !utf8;
    };

    qsizetype size = 0;  // bytes held
    qsizetype start = 0; // start of the line being read
    qsizetype scan = 0;  // where the search for its end goes on
    qint64 total = 0;    // bytes read
    bool atEnd = false;
    bool markChecked = false;
    for (;;) {
        const char *data = buffer.constData();
        while (scan < size) {
            // Both keys found and the rest of the file held: the rest is
            // checked for UTF-8 below in one piece.
            if (titleSeen && keywordSeen && atEnd)
                break;
            const qsizetype end = LineEndAt(data, scan, size);
            if (end == 0) {
                ++scan;
                continue;
            }
            if (data[scan] == '\r' && scan + 1 == size && !atEnd)
                break; // an LF may follow in the next piece
            if (takeLine(data + start, scan - start))
                return true;
            scan += end;
            start = scan;
        }
        if (atEnd) {
            if (start < size)
                takeLine(data + start, size - start);
            return true;
        }
        // Keep the unfinished line and read the next piece: the first one
        // holds a whole settings file as the program writes it.
        if (start > 0) {
            std::memmove(buffer.data(), data + start, static_cast<size_t>(size - start));
            size -= start;
            scan -= start;
            start = 0;
        }
        const qsizetype piece = markChecked ? 16384 : 4096;
        if (buffer.size() < size + piece)
            buffer.resize(size + piece);
        const qsizetype got = read(buffer.data() + size, piece);
        if (got < 0)
            return false;
        total += got;
        // The size the file had when it was opened ends it without a read
        // of nothing.
        atEnd = got == 0 || (fileSize >= 0 && total >= fileSize);
        size += got;
        if (!markChecked && size >= 3) {
            markChecked = true;
            if (std::memcmp(buffer.constData(), "\xEF\xBB\xBF", 3) == 0)
                start = scan = 3;
        }
    }
}

[[noreturn]] void FailToRead(const QString &path, const QString &why)
{
    throw FileError(QStringLiteral("ファイルを読めません: %1\n%2").arg(path, why));
}

// The title and keyword of a settings file that is not UTF-8 throughout,
// decoded as the full reader decodes it, by the same rule as the scan.
QString TitleOfDecodedText(const QString &text, QString &keyword)
{
    QString title;
    keyword.clear();
    bool titleSeen = false, keywordSeen = false;
    for (const QString &line : SplitLines(text)) {
        const QString key = COPYSTRTOSTR(line, QString(), kEq);
        if (key == QLatin1String("TITLE")) {
            title = COPYSTRTOSTR(line, kEq, QString());
            titleSeen = true;
        } else if (key == QLatin1String("KEYWORD")) {
            keyword = COPYSTRTOSTR(line, kEq, QString());
            keywordSeen = true;
        }
        if (titleSeen && keywordSeen)
            break;
    }
    return title;
}

#ifndef Q_OS_UNIX
QString TitleOfDecodedFile(const QString &path, QString &keyword)
{
    return TitleOfDecodedText(ReadTextFile(path, ReadLimit::Settings), keyword);
}
#endif

} // namespace

Recipe RecipeSettings::current() const
{
    return m_editor.recipe();
}

void RecipeSettings::apply(const Recipe &v)
{
    m_editor.showSettings(v);
}

bool RecipeSettings::readFile(const QString &FILENAME, Recipe &v)
{
    v.CURTITLE.clear();
    v.CURKEYWORD.clear();
    v.CURIMAGEFILENAME.clear();
    if (!FileToRead(FILENAME))
        return false;
    v.DATENEW.clear();
    v.DATERENEW.clear();
    const QStringList lines = ReadTextLines(FILENAME, ReadLimit::Settings);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const IniLine line(lines.at(n));
        try {
            applyLine(line, v);
        } catch (const ConversionError &e) {
            throw ConversionError(QStringLiteral("レシピの設定ファイルの値を読めません。\n%1\n%2 行目 (%3): %4")
                                      .arg(FILENAME)
                                      .arg(n + 1)
                                      .arg(line.key, e.message()));
        }
    }
    return true;
}

bool RecipeSettings::OPENINIFILE(const QString &FILENAME)
{
    Recipe v = current();
    const bool found = readFile(FILENAME, v);
    apply(v);
    return found;
}

QStringList RecipeSettings::iniLines(const Recipe &v, TColor BACKCOLOR)
{
    QStringList out;
    out.reserve(90);
    out << QStringLiteral("BACKCOLOR    = ") + ColourToText(BACKCOLOR);
    out << QStringLiteral("TITLE    = ") + v.CURTITLE;
    out << QStringLiteral("KEYWORD  = ") + v.CURKEYWORD;
    out << QStringLiteral("IMAGE    = ") + v.CURIMAGEFILENAME;
    const FontSpec &f0 = v.dishNameFont;
    out << QStringLiteral("FONTNAME0   = ") + f0.NAME;
    out << QStringLiteral("FONTHEIGHT0 = ") + QString::number(f0.HEIGHT);
    out << QStringLiteral("FONTCOLOR0  = ") + ColourToText(f0.COLOR);
    out << QStringLiteral("FONTBOLD0   = ") + boolText(f0.BOLD);
    out << QStringLiteral("FONTITALIC0 = ") + boolText(f0.ITALIC);
    for (int n = 0; n < 5; ++n) {
        const MySectionBox &s = v.SECTIONSET[n];
        const QString p = QStringLiteral("SECTION%1_").arg(n);
        out << p + QStringLiteral("STYLE = ") + QString::number(s.STYLE);
        out << p + QStringLiteral("CAP = ") + s.CAP;
        out << p + QStringLiteral("LEFT = ") + QString::number(s.BOX.LEFT);
        out << p + QStringLiteral("TOP = ") + QString::number(s.BOX.TOP);
        out << p + QStringLiteral("COLOR = ") + ColourToText(s.COLOR);
        out << p + QStringLiteral("FONTNAME = ") + s.FONT.NAME;
        out << p + QStringLiteral("FONTHEIGHT = ") + QString::number(s.FONT.HEIGHT);
        out << p + QStringLiteral("FONTCOLOR = ") + ColourToText(s.FONT.COLOR);
        out << p + QStringLiteral("FONTBOLD = ") + boolText(s.FONT.BOLD);
        out << p + QStringLiteral("FONTITALIC = ") + boolText(s.FONT.ITALIC);
        out << p + QStringLiteral("IMAGEID = ") + QString::number(s.IMAGEID);
    }
    for (int n = 1; n <= 4; ++n) {
        const FontSpec &f = v.text(n).FONT;
        const QString p = QStringLiteral("MEMO%1_").arg(n);
        out << p + QStringLiteral("FONTNAME   = ") + f.NAME;
        out << p + QStringLiteral("FONTHEIGHT = ") + QString::number(f.HEIGHT);
        out << p + QStringLiteral("FONTBOLD   = ") + boolText(f.BOLD);
        out << p + QStringLiteral("FONTITALIC = ") + boolText(f.ITALIC);
        out << p + QStringLiteral("FONTCOLOR  = ") + ColourToText(f.COLOR);
        out << p + QStringLiteral("COLOR      = ") + ColourToText(v.text(n).COLOR);
    }
    out << QStringLiteral("DATENEW = ") + v.DATENEW;
    out << QStringLiteral("DATERENEW = ") + v.DATERENEW;
    return out;
}

QStringList RecipeSettings::iniLines() const
{
    return iniLines(current(), m_colours.BACKCOLOR);
}

void RecipeSettings::SAVEINIFILE(const QString &FILENAME)
{
    WriteTextLines(FILENAME, iniLines());
}

void RecipeSettings::SAVEINIFILE(const QString &FILENAME, const Recipe &recipe)
{
    AtomicWrite(FILENAME, iniFileBytes(recipe));
}

QByteArray RecipeSettings::iniFileBytes(const Recipe &recipe) const
{
    return EncodeTextLines(iniLines(recipe, m_colours.BACKCOLOR));
}

QString RecipeSettings::GETTITLEONINIFILE(const QString &FILENAME, QString &KEYWORD)
{
    IniTitleReader reader;
    return reader.title(FILENAME, KEYWORD);
}

#ifdef Q_OS_UNIX

IniTitleReader::IniTitleReader(const QString &FOLDER) : m_folder(FOLDER)
{
    if (!m_folder.isEmpty()) {
        do {
            m_folderHandle = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (m_folderHandle < 0 && errno == EINTR);
    }
}

IniTitleReader::~IniTitleReader()
{
    if (m_folderHandle >= 0)
        ::close(m_folderHandle);
}

QString IniTitleReader::title(const QString &SUBPATH, QString &KEYWORD)
{
    return title(SUBPATH, KEYWORD, nullptr);
}

QString IniTitleReader::title(const QString &SUBPATH, QString &KEYWORD, Opened *opened)
{
    return titleOf(QFile::encodeName(SUBPATH), KEYWORD, opened);
}

QByteArray IniTitleReader::titleUtf8At(const QByteArray &subpath, QByteArray &keyword, Opened *opened)
{
    return titleOf(subpath, keyword, opened);
}

template <typename Text> Text IniTitleReader::titleOf(const QByteArray &subpath, Text &KEYWORD, Opened *opened)
{
    Text title;
    KEYWORD.clear();
    // Without the folder's handle the whole path is opened.
    const int at = m_folderHandle >= 0 ? m_folderHandle : AT_FDCWD;
    const QByteArray path = m_folderHandle >= 0 || m_folder.isEmpty() ? subpath : QFile::encodeName(m_folder) + subpath;
    auto shown = [&] { return m_folder + QFile::decodeName(subpath); };
    // Only a regular file is read; nothing there (or a folder of that name)
    // is no settings file, anything else that cannot be read an error.
    struct stat info {};
    QString why;
    const int fd = TryOpenRegularFileAt(at, path.constData(), ReadLimit::Settings, &info, why);
    if (opened) {
        opened->file = fd >= 0;
        opened->nothing = fd < 0 && errno == ENOENT;
        opened->info = info;
    }
    if (fd < 0) {
        if (!why.isEmpty())
            FailToRead(shown(), why);
        return title;
    }
    const qint64 fileSize = qint64(info.st_size);
    int error = 0;
    qint64 left = ReadLimit::Settings; // a file that grows is read to its bound
    auto read = [&](char *to, qsizetype n) -> qsizetype {
        ssize_t got;
        do {
            got = ::read(fd, to, static_cast<size_t>(qMin<qint64>(n, left)));
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            error = errno;
        else
            left -= got;
        return got;
    };
    bool utf8 = true;
    bool ok = ScanTitleAndKeyword(read, m_buffer, title, KEYWORD, utf8, fileSize);
    // A file that is not UTF-8 throughout is read again whole from the
    // descriptor, the file as it was opened, and decoded as the page's
    // reader decodes it.
    QByteArray whole;
    if (ok && !utf8) {
        left = ReadLimit::Settings;
        ok = ::lseek(fd, 0, SEEK_SET) == 0;
        if (!ok)
            error = errno;
        char piece[16384];
        for (qsizetype got; ok && (got = read(piece, sizeof piece)) != 0;) {
            if (got < 0)
                ok = false;
            else
                whole.append(piece, got);
        }
    }
    ::close(fd);
    if (!ok)
        FailToRead(shown(), qt_error_string(error));
    if (!utf8) {
        if constexpr (std::is_same_v<Text, QString>) {
            return TitleOfDecodedText(DecodeText(whole).text, KEYWORD);
        } else {
            QString keyword;
            const QString decoded = TitleOfDecodedText(DecodeText(whole).text, keyword);
            KEYWORD = keyword.toUtf8();
            return decoded.toUtf8();
        }
    }
    return title;
}

#else

IniTitleReader::IniTitleReader(const QString &FOLDER) : m_folder(FOLDER) {}

IniTitleReader::~IniTitleReader() = default;

QString IniTitleReader::title(const QString &SUBPATH, QString &KEYWORD)
{
    QString title;
    KEYWORD.clear();
    const QString path = m_folder + SUBPATH;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo(path).isFile())
            return title;
        FailToRead(path, file.errorString());
    }
    auto read = [&file](char *to, qsizetype n) -> qsizetype { return file.read(to, n); };
    bool utf8 = true;
    if (!ScanTitleAndKeyword(read, m_buffer, title, KEYWORD, utf8))
        FailToRead(path, file.errorString());
    if (!utf8)
        return TitleOfDecodedFile(path, KEYWORD);
    return title;
}

#endif
