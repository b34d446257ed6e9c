#include "recipeindex.h"

#include "recipesettings.h"

#include "common/atomicfile.h"
#include "common/desktop.h"
#include "common/errors.h"
#include "common/picture.h"
#include "common/textfile.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

qint32 SPLITCSV(const QString &LINE, MyTextArray &TEXTS)
{
    TEXTS.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype comma = LINE.indexOf(QLatin1Char(','), from);
        if (comma < 0) {
            TEXTS.append(LINE.mid(from));
            break;
        }
        TEXTS.append(LINE.mid(from, comma - from));
        from = comma + 1;
    }
    return static_cast<qint32>(TEXTS.size());
}

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');

QString quoted(const QString &field)
{
    if (!field.contains(kComma) && !field.startsWith(kQuote))
        return field;
    QString out = field;
    out.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + out + kQuote;
}

// The quoted form; false when the quotes do not make sense.
bool splitQuoted(const QString &line, MyTextArray &fields)
{
    fields.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        QString field;
        if (i < n && line.at(i) == kQuote) {
            ++i;
            for (;;) {
                if (i >= n)
                    return false; // never closed
                if (line.at(i) == kQuote) {
                    if (i + 1 < n && line.at(i + 1) == kQuote) {
                        field += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line.at(i++);
            }
            if (i < n && line.at(i) != kComma)
                return false; // text after the closing quote
        } else {
            const qsizetype comma = line.indexOf(kComma, i);
            const qsizetype end = comma < 0 ? n : comma;
            field = line.mid(i, end - i);
            i = end;
        }
        fields.append(field);
        if (i >= n)
            return true;
        ++i; // the comma
    }
}

} // namespace

QString INDEXLINE(const QString &ONTITLE, const QString &FOLDERNAME, const QString &KEYWORD)
{
    return quoted(ONTITLE) + kComma + quoted(FOLDERNAME) + kComma + quoted(KEYWORD);
}

qint32 SPLITINDEXLINE(const QString &LINE, MyTextArray &TEXTS)
{
    if (LINE.contains(kQuote) && splitQuoted(LINE, TEXTS))
        return static_cast<qint32>(TEXTS.size());
    return SPLITCSV(LINE, TEXTS);
}

void RecipeIndex::SAVEINDEX(const QString &FOLDERNAME, const QString &ONTITLE, const QString &KEYWORD)
{
    const QString &path = m_folders.INDEXFILENAME;
    // The whole file is written anew through the atomic replace: a failed
    // append must not leave a torn last line.
    QByteArray bytes;
    if (QFileInfo::exists(path))
        bytes = ReadFileBytes(path);
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        bytes += "\r\n";
    bytes += EncodeTextLines({INDEXLINE(ONTITLE, FOLDERNAME, KEYWORD)});
    AtomicWrite(path, bytes);
}

void RecipeIndex::RENEWINDEX(const QString &FOLDERNAME, const QString &ONTITLE, const QString &KEYWORD)
{
    const QString &path = m_folders.INDEXFILENAME;
    if (!QFileInfo::exists(path))
        return;
    QStringList lines = ReadTextLines(path);
    MyTextArray fields;
    for (QString &line : lines) {
        if (SPLITINDEXLINE(line, fields) >= 2 && fields.at(1) == FOLDERNAME) {
            line = INDEXLINE(ONTITLE, FOLDERNAME, KEYWORD);
            break;
        }
    }
    WriteTextLines(path, lines);
}

qint32 RecipeIndex::OPENINDEX(const QString &KEYWORD)
{
    const QString &path = m_folders.INDEXFILENAME;
    if (!QFileInfo::exists(path))
        return 0;
    VeDividiMenu &menu = RECIPEMENU;
    menu.COUNT = 0;
    BusyPointer busy(m_desktop);

    const QStringList lines = ReadTextLines(path);
    const qsizetype n = lines.size();
    // The user's locale; under the bare C locale, whose sort keys know no
    // letter case, the Japanese one the program speaks.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Japanese, QLocale::Japan);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(static_cast<size_t>(n));
    MyTextArray fields;
    for (const QString &line : lines) {
        // Lines sort by what they say, so a quoted title sorts by its text.
        if (line.contains(kQuote)) {
            SPLITINDEXLINE(line, fields);
            keys.push_back(collator.sortKey(fields.join(kComma)));
        } else {
            keys.push_back(collator.sortKey(line));
        }
    }
    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
    });

    qsizetype previous = -1;
    for (const qsizetype i : order) {
        // A line equal to the one before it (letter case aside) is the same
        // recipe listed twice.
        if (previous >= 0 && keys[static_cast<size_t>(i)].compare(keys[static_cast<size_t>(previous)]) == 0)
            continue;
        previous = i;
        const QString &line = lines.at(i);
        QStringView field[3];
        if (line.contains(kQuote)) {
            if (SPLITINDEXLINE(line, fields) < 3)
                continue;
            for (int k = 0; k < 3; ++k)
                field[k] = fields.at(k);
        } else {
            // The plain form: the first three of the comma-separated fields.
            qsizetype from = 0;
            int k = 0;
            for (; k < 3; ++k) {
                const qsizetype comma = line.indexOf(kComma, from);
                const qsizetype end = comma < 0 ? line.size() : comma;
                field[k] = QStringView(line).mid(from, end - from);
                if (comma < 0)
                    break;
                from = comma + 1;
            }
            if (k < 2)
                continue; // fewer than three fields
        }
        bool match = false;
        if (KEYWORD.isEmpty())
            match = true;
        else if (menu.SARCHTYPE == 0)
            match = field[0].contains(KEYWORD, Qt::CaseSensitive);
        else if (menu.SARCHTYPE == 1)
            match = field[2] == KEYWORD;
        if (!match)
            continue;
        ++menu.COUNT;
        const qsizetype count = menu.COUNT;
        menu.BOX.resize(count);
        menu.NAME.resize(count);
        menu.COMENT.resize(count);
        menu.RECIPEDIR.resize(count);
        menu.KEYWORD.resize(count);
        menu.ROWDATA.resize(count);
        menu.BOX[count - 1] = TRect();
        menu.COMENT[count - 1].clear();
        menu.ROWDATA[count - 1] = 0;
        menu.NAME[count - 1] = field[0].toString();
        menu.RECIPEDIR[count - 1] = field[1].toString();
        menu.KEYWORD[count - 1] = field[2].toString();
    }
    return menu.COUNT;
}

namespace {

// The recipe folders in DATA in the order the file system lists them,
// hidden ones too; "." and ".." are not recipes.
QStringList RecipeFolders(const QString &data)
{
    QStringList folders;
#ifdef Q_OS_UNIX
    DIR *dir = ::opendir(QFile::encodeName(data).constData());
    if (!dir)
        return folders;
    const int handle = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // A link to a folder counts as one; some file systems leave the
        // type to be asked for.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            isFolder = ::fstatat(handle, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder)
            folders << QFile::decodeName(name);
    }
    ::closedir(dir);
#else
    QDirIterator it(data, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        folders << it.fileName();
    }
#endif
    return folders;
}

} // namespace

void RecipeIndex::RESETINDEXFILE(const QString &INDEXFILENAME)
{
    BusyPointer busy(m_desktop);
    const QString data = m_folders.DATA_FOLDER;

    const QStringList folders = RecipeFolders(data);
    if (folders.isEmpty()) {
        // No recipe left: the index and any stray files go.
        QDirIterator it(data, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!QFile::remove(file))
                throw FileError(QStringLiteral("ファイルを削除できません: %1").arg(file));
        }
        RECIPEMENU.COUNT = 0;
        return;
    }

    QByteArray bytes;
    bytes.reserve(folders.size() * 64);
    QString keyword;
    IniTitleReader reader(data);
    const QString settingsFile = QStringLiteral("/VeDividi.ini");
    for (const QString &folder : folders) {
        const QString title = reader.title(folder + settingsFile, keyword);
        bytes += INDEXLINE(title, folder, keyword).toUtf8();
        bytes += "\r\n";
    }
    AtomicWrite(INDEXFILENAME, bytes);
}
