/*
 * Writes stored recipes out for other recipe programs, either as a folder per recipe holding a
 * schema.org recipe.json and full.jpg, or as one MealMaster text file. Both exports take a list of
 * IDs, read each recipe through ReadForExport, shape it with SchemaRecipeOf or MealMasterRecipeOf,
 * and write it before reading the next, so memory holds one recipe at a time. A recipe that cannot
 * be read goes into ExportDone.skipped and the export goes on, while a failure to write stops it
 * with a FileError. The progress callback is asked before each recipe and can cancel.
 */
#include "webimport/otherexport.h"

#include "webimport/mealmaster.h"
#include "webimport/webrecipe.h"

#include "common/atomicfile.h"
#include "common/errors.h"
#include "common/picture.h"
#include "common/recipefiles.h"
#include "common/textfile.h"
#include "recipe/recipe.h"
#include "store/recipesettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace {

// YieldOf looks for a line starting with this caption in the fourth text (備考), and both export
// formats take their yield from what follows it.
const QString kYieldCaption = QStringLiteral("分量: ");

// The recipe's date ("2026/12/13 13:30:45") as ISO 8601; empty when it is
// not one.
QString IsoDate(const QString &stored)
{
    // Blanks around the stored text are trimmed first; text not in exactly this pattern gives an
    // invalid QDateTime and so an empty result, which makes SchemaRecipeOf leave that date key
    // out.
    const QDateTime when = QDateTime::fromString(TrimBlanks(stored), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return when.isValid() ? when.toString(Qt::ISODate) : QString();
}

// The trimmed text after the caption on the first 備考 line that starts with it; empty when no line
// does, and then neither format writes a yield.
QString YieldOf(const StoredForExport &r)
{
    for (const QString &line : r.texts[3])
        if (line.startsWith(kYieldCaption))
            return TrimBlanks(line.mid(kYieldCaption.size()));
    return QString();
}

// A step's text without the number the method gives it ("1. ").
QString StepText(const QString &line)
{
    // Digits, then "." or ")", then at least one blank: "1. Boil" and "12) Mix" give "Boil" and
    // "Mix", while "1.5 cups" keeps its number because no blank follows the dot.
    static const QRegularExpression number(QStringLiteral("^\\d+[.)] +"));
    return TrimBlanks(QString(line).remove(number));
}

QJsonArray Strings(const QStringList &lines)
{
    QJsonArray out;
    for (const QString &l : lines)
        out.append(l);
    return out;
}

// A folder name for the dish name: what a file name cannot hold becomes a
// blank, and a name that is no plain name falls back to the ID.
QString FolderName(const StoredForExport &r)
{
    QString name = TrimBlanks(r.name);
    // Slashes, control characters and the characters a Windows file name cannot hold each become
    // one blank, so "Soup: A/B" turns into "Soup  A B".
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c == QLatin1Char(':') ||
            c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') ||
            c == QLatin1Char('>') || c == QLatin1Char('|'))
            c = QLatin1Char(' ');
    // Leading dots are dropped so the folder is neither hidden nor "." or "..", and leading blanks
    // and control characters go with them.
    while (name.startsWith(QLatin1Char('.')) || (!name.isEmpty() && name.front().unicode() <= 32))
        name.remove(0, 1);
    // Cut to 100 characters and trimmed again; when RecipeFiles::isPlainName rejects the result,
    // the recipe's ID names the folder instead.
    name = TrimBlanks(name.left(100));
    return RecipeFiles::isPlainName(name) ? name : r.id;
}

void WriteNewFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // NewOnly makes the open fail when the path already exists, so no file is overwritten; a short
    // write or a failed flush also ends in a FileError naming the path.
    if (!f.open(QIODevice::NewOnly) || f.write(bytes) != bytes.size() || !f.flush())
        throw FileError(QStringLiteral("ファイルを書き込めません: %1\n%2").arg(path, f.errorString()));
}

// The photo as a JPEG: a JPEG file as it is, a BMP encoded.
QByteArray PhotoJpeg(const QString &path)
{
    const QByteArray bytes = ReadRegularFile(path, ReadLimit::Picture);
    // Only a ".bmp" suffix, in any letter case, is decoded and re-encoded at quality 90; every
    // other file's bytes go out unchanged.
    if (QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
        return EncodeJpeg(DecodeBmp(bytes), 90);
    return bytes;
}

} // namespace

QStringList StoredRecipeIds(const AppFolders &folders)
{
    // Every subfolder of the data folder in name order, except those RecipeFiles::isNotebookFolder
    // marks; plain files are not listed.
    QStringList names = QDir(folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    names.removeIf([](const QString &name) { return RecipeFiles::isNotebookFolder(name); });
    return names;
}

StoredForExport ReadForExport(const QString &folder)
{
    StoredForExport r;
    // The ID is the folder's last path component, so FOLDER must not end in a slash.
    r.id = QFileInfo(folder).fileName();
    Recipe values;
    const QString ini = folder + QLatin1Char('/') + RecipeFiles::Settings;
    if (!FileToRead(ini))
        throw FileError(QStringLiteral("設定ファイルがありません: %1").arg(ini));
    RecipeSettings::readFile(ini, values);
    r.name = values.CURTITLE;
    r.keyword = values.CURKEYWORD;
    r.created = values.DATENEW;
    r.modified = values.DATERENEW;
    // Memo files 1 to 4 fill texts[0] to texts[3]; a missing one leaves its text empty rather than
    // failing, unlike the settings file.
    for (int n = 1; n <= 4; ++n) {
        const QString memo = folder + QLatin1Char('/') + RecipeFiles::memo(n);
        if (FileToRead(memo))
            r.texts[size_t(n - 1)] = ReadTextLines(memo);
    }
    // A stored photo name that is no plain name is not used; the default photo name is tried
    // instead, and photoFile stays empty unless the file exists.
    const QString photo = RecipeFiles::isPlainName(values.CURIMAGEFILENAME) ? values.CURIMAGEFILENAME
                                                                            : QString(RecipeFiles::DefaultPhoto);
    if (QFileInfo(folder + QLatin1Char('/') + photo).isFile())
        r.photoFile = folder + QLatin1Char('/') + photo;
    return r;
}

QJsonObject SchemaRecipeOf(const StoredForExport &r)
{
    // Most keys are added only when they have content; name, recipeIngredient and
    // recipeInstructions are always present, the last two possibly as empty arrays.
    QJsonObject o{{QStringLiteral("@context"), QStringLiteral("https://schema.org")},
                  {QStringLiteral("@type"), QStringLiteral("Recipe")},
                  {QStringLiteral("name"), r.name}};
    if (!r.keyword.isEmpty()) {
        o.insert(QStringLiteral("keywords"), r.keyword);
        o.insert(QStringLiteral("recipeCategory"), r.keyword);
    }
    if (!r.texts[0].isEmpty())
        o.insert(QStringLiteral("description"), r.texts[0].join(QLatin1Char('\n')));
    o.insert(QStringLiteral("recipeIngredient"), Strings(r.texts[2]));
    QJsonArray steps;
    // Each 作り方 line becomes one step with its leading number removed; lines left empty by that are
    // dropped.
    for (const QString &line : r.texts[1])
        if (const QString text = StepText(line); !text.isEmpty())
            steps.append(
                QJsonObject{{QStringLiteral("@type"), QStringLiteral("HowToStep")}, {QStringLiteral("text"), text}});
    o.insert(QStringLiteral("recipeInstructions"), steps);
    if (const QString yield = YieldOf(r); !yield.isEmpty())
        o.insert(QStringLiteral("recipeYield"), yield);
    if (const QString created = IsoDate(r.created); !created.isEmpty())
        o.insert(QStringLiteral("dateCreated"), created);
    if (const QString modified = IsoDate(r.modified); !modified.isEmpty())
        o.insert(QStringLiteral("dateModified"), modified);
    // The image is named relatively as full.jpg, the file ExportSchemaFolders writes beside
    // recipe.json.
    if (!r.photoFile.isEmpty())
        o.insert(QStringLiteral("image"), QStringLiteral("full.jpg"));
    // All four texts go in unchanged, blank lines included, as four string arrays; ReadRecipeJson
    // restores them from here when this export is read back.
    QJsonArray texts;
    for (const QStringList &t : r.texts)
        texts.append(Strings(t));
    o.insert(QStringLiteral("kitchoraTexts"), texts);
    return o;
}

QString MealMasterRecipeOf(const StoredForExport &r)
{
    // Lines of the format cannot start a marker of their own: a line that
    // reads as one gets a blank before it.
    auto safe = [](const QString &line) {
        const QString t = TrimBlanks(line);
        // Trimming first means indented markers are caught too; the caller puts two more blanks in
        // front, so such a line ends with four.
        return t.startsWith(QStringLiteral("MMMMM"), Qt::CaseInsensitive) || t.startsWith(QStringLiteral("-----"))
                   ? QStringLiteral("  ") + t
                   : t;
    };
    // Control characters, line breaks included, become blanks so title, category and yield each
    // stay on their one header line.
    auto oneLine = [](QString text) {
        for (QChar &c : text)
            if (c.unicode() < 32)
                c = QLatin1Char(' ');
        return TrimBlanks(text);
    };
    QString out = QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.05\n\n");
    out += QStringLiteral("      Title: %1\n").arg(oneLine(r.name));
    out += QStringLiteral(" Categories: %1\n").arg(r.keyword.isEmpty() ? QStringLiteral("None") : oneLine(r.keyword));
    if (const QString yield = YieldOf(r); !yield.isEmpty())
        out += QStringLiteral("      Yield: %1\n").arg(oneLine(yield));
    out += QLatin1Char('\n');
    // An ingredient in the format's columns: its amount in the first seven,
    // its unit in the two from the ninth, its text from the twelfth, as far
    // as the line says them in that order with single blanks; else all of it
    // as the text. A text starting with "-" would continue the line before.
    static const QRegularExpression measured(
        QStringLiteral("^(\\d+(?:[./]\\d+)?(?: \\d+/\\d+)?) (?:(\\S{1,2}) )?(\\S.*)$"));
    for (const QString &line : r.texts[2]) {
        QString t = TrimBlanks(line);
        if (t.isEmpty())
            continue;
        const QRegularExpressionMatch m = measured.match(t);
        const QString unit = m.captured(2);
        // The column layout is used only when the amount fits seven columns, the unit, if any, is
        // one IsMealMasterUnit accepts, and the rest does not start with "-"; otherwise the whole
        // line goes in the text column.
        if (m.hasMatch() && m.captured(1).size() <= 7 && (unit.isEmpty() || IsMealMasterUnit(unit)) &&
            !m.captured(3).startsWith(QLatin1Char('-'))) {
            // The amount is right-aligned in seven columns and the unit padded to two: "2 tb
            // sugar" becomes "      2 tb sugar", and "1 1/2 c flour" becomes "  1 1/2 c  flour".
            out += QStringLiteral("%1 %2 %3\n").arg(m.captured(1), 7).arg(unit, -2).arg(m.captured(3));
            continue;
        }
        if (t.startsWith(QLatin1Char('-')))
            t.prepend(QChar(0x2010));
        // Eleven blanks put an unmeasured line's text at column twelve, with empty amount and unit
        // columns before it.
        out += QStringLiteral("           ") + t + QLatin1Char('\n');
    }
    out += QLatin1Char('\n');
    // A paragraph per step; 特徴 and 備考 after them under headings.
    for (const QString &line : r.texts[1])
        if (!TrimBlanks(line).isEmpty())
            out += QStringLiteral("  ") + safe(line) + QStringLiteral("\n\n");
    // 特徴 is texts[0] and 備考 is texts[3]; each gets its heading line only when its list is
    // non-empty.
    const std::pair<const char *, int> more[] = {{"特徴", 0}, {"備考", 3}};
    for (const auto &[caption, n] : more) {
        const QStringList &lines = r.texts[size_t(n)];
        if (lines.isEmpty())
            continue;
        out += QStringLiteral("MMMMM-----%1-----\n").arg(QString::fromUtf8(caption));
        for (const QString &line : lines)
            if (!TrimBlanks(line).isEmpty())
                out += QStringLiteral("  ") + safe(line) + QStringLiteral("\n\n");
    }
    // The end line and an empty line, so recipes written one after another in one file stay apart.
    out += QStringLiteral("MMMMM\n\n");
    return out;
}

ExportDone ExportSchemaFolders(const AppFolders &folders, const QStringList &ids, const QString &dest,
                               const ExportProgress &progress)
{
    if (!QDir().mkpath(dest))
        throw FileError(QStringLiteral("フォルダを作れません: %1").arg(dest));
    ExportDone done;
    QSet<QString> taken;
    // Existing entries, hidden ones included, are kept in lower case, so new folders do not clash
    // with them even on a case-insensitive file system.
    for (const QString &existing : QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        taken.insert(existing.toLower());
    const qsizetype total = ids.size();
    for (qsizetype i = 0; i < total; ++i) {
        // False returns at once; the folders already written stay.
        if (progress && !progress(i, total)) {
            done.cancelled = true;
            return done;
        }
        const QString &id = ids.at(i);
        StoredForExport r;
        QByteArray photo;
        try {
            // An ID that is no plain name is never joined to the data folder path; it is skipped
            // like an unreadable recipe.
            if (!RecipeFiles::isPlainName(id))
                throw FileError(QStringLiteral("フォルダの名前が使えません"));
            r = ReadForExport(folders.DATA_FOLDER + id);
            if (!r.photoFile.isEmpty()) {
                try {
                    photo = PhotoJpeg(r.photoFile);
                } catch (const KitchoraError &e) {
                    // A photo that cannot be read or encoded costs only the photo: clearing
                    // photoFile also keeps the image key out of recipe.json.
                    done.skipped << QStringLiteral("%1: 写真を書き出せませんでした (%2)").arg(id, e.message());
                    r.photoFile.clear();
                }
            }
        } catch (const KitchoraError &e) {
            done.skipped << QStringLiteral("%1: 書き出せませんでした (%2)").arg(id, e.message());
            continue;
        }
        const QString base = FolderName(r);
        QString name = base;
        // Compared in lower case: with "Curry" and "curry (2)" taken, the next Curry becomes
        // "Curry (3)".
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = QStringLiteral("%1 (%2)").arg(base).arg(n);
        taken.insert(name.toLower());
        const QString folder = dest + QLatin1Char('/') + name;
        // Unlike a read failure, a folder that cannot be made stops the whole export.
        if (!QDir(dest).mkdir(name))
            throw FileError(QStringLiteral("フォルダを作れません: %1").arg(folder));
        WriteNewFile(folder + QStringLiteral("/recipe.json"), QJsonDocument(SchemaRecipeOf(r)).toJson());
        if (!photo.isEmpty())
            WriteNewFile(folder + QStringLiteral("/full.jpg"), photo);
        ++done.written;
    }
    // A last call with equal counts reports completion; its return value is not used.
    if (progress)
        progress(total, total);
    return done;
}

ExportDone ExportMealMasterFile(const AppFolders &folders, const QStringList &ids, const QString &file,
                                const ExportProgress &progress)
{
    ExportDone done;
    const qsizetype total = ids.size();
    // The lambda writes each recipe to DEVICE as soon as it is formatted, so the file's text is
    // never gathered in memory.
    StagedWrite staged(file, [&](QIODevice &device) {
        for (qsizetype i = 0; i < total; ++i) {
            // Returning true ends the loop, and done.cancelled then keeps commit below from
            // running.
            if (progress && !progress(i, total)) {
                done.cancelled = true;
                return true;
            }
            const QString &id = ids.at(i);
            QByteArray text;
            try {
                if (!RecipeFiles::isPlainName(id))
                    throw FileError(QStringLiteral("フォルダの名前が使えません"));
                text = MealMasterRecipeOf(ReadForExport(folders.DATA_FOLDER + id)).toUtf8();
            } catch (const KitchoraError &e) {
                done.skipped << QStringLiteral("%1: 書き出せませんでした (%2)").arg(id, e.message());
                continue;
            }
            if (device.write(text) != text.size())
                return false;
            ++done.written;
        }
        return true;
    });
    if (done.cancelled)
        return done; // the staged file goes unwritten
    // Reached only when not cancelled; the written text becomes FILE here.
    staged.commit();
    if (progress)
        progress(total, total);
    return done;
}
