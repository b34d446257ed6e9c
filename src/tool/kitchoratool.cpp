#include "kitchoratool.h"

#include "webimport/otherexport.h"
#include "webimport/otherprograms.h"
#include "webimport/webfetch.h"

#include "common/appfolder.h"
#include "common/atomicfile.h"
#include "common/errors.h"
#include "common/filekind.h"
#include "common/picture.h"
#include "common/recipefiles.h"
#include "common/textfile.h"
#include "recipe/pricetotal.h"
#include "recipe/shoppinglist.h"
#include "store/mealplan.h"
#include "store/plannedshopping.h"
#include "store/syncedfolder.h"
#include "store/zipformat.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <vector>

namespace {

const QString kSettingsFile = RecipeFiles::Settings;
const QString kDefaultPhoto = RecipeFiles::DefaultPhoto;

// A field of a printed line: control characters (a tab typed into a title)
// would break the tab-separated columns, so they print as blanks.
QString Column(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() <= 0x9F))
            c = QLatin1Char(' ');
    return out;
}

QString Extension(const QString &file)
{
    return QFileInfo(file).suffix().toLower();
}

// A file given as a file: URL (a browser's address of a saved page) as its
// path, percent escapes decoded; anything else as it is. Only a file of
// this computer: a URL naming another host is refused.
QString LocalPath(const QString &file)
{
    if (!file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return file;
    QUrl url(file);
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty() || url.path().isEmpty())
        throw FileError(QStringLiteral("このコンピューターのファイルのアドレスではありません: %1").arg(file));
    return url.toLocalFile();
}

// A temporary folder of the tool's own, removed with everything in it when
// the command ends (also through an error).
QTemporaryDir TemporaryFolder()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kitchora-tool-XXXXXX"));
    if (!dir.isValid())
        throw FileError(QStringLiteral("作業フォルダを作れません: %1").arg(dir.errorString()));
    return dir;
}

// Puts a file the tool made in its scratch folder at `target`, replacing it
// in one step. Read a piece at a time: an archive may be as large as the
// recipe's files together.
void PutInPlace(const QString &made, const QString &target)
{
    QFile file(made);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("ファイルを読めません: %1\n%2").arg(made, file.errorString()));
    AtomicWriteWith(target, [&file](QIODevice &device) {
        QByteArray piece(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = file.read(piece.data(), piece.size());
            if (n <= 0)
                return n == 0;
            if (device.write(piece.constData(), n) != n)
                return false;
        }
    });
}

// The recipe of a web page, read before the command goes on. The tool
// runs no event loop of its own around its commands: this one, made
// while nothing else waits on it, is the only one.
WebImport ReadWebPage(const QUrl &address)
{
    WebPageImport reading;
    QEventLoop loop;
    QObject::connect(&reading, &WebPageImport::finished, &loop, &QEventLoop::quit);
    reading.start(address);
    if (!reading.done())
        loop.exec();
    return reading.result();
}

} // namespace

KitchoraTool::KitchoraTool(const AppFolders &folders, Output output) : m_folders(folders), m_output(std::move(output))
{
    m_store.DEFAULTRECIPE();
}

AppFolders KitchoraTool::foldersForData(const QString &dataFolder)
{
    const QFileInfo info(dataFolder);
    if (!info.isDir())
        throw FileError(QStringLiteral("レシピのフォルダがありません: %1").arg(dataFolder));
    const QString data = QDir(info.absoluteFilePath()).absolutePath();
    // The program's own folder holds DATA and TEMP beside each other; taking
    // it for the data folder would list DATA and TEMP as recipes.
    if (QFileInfo(data + QStringLiteral("/DATA")).isDir() &&
        (QFileInfo(data + QStringLiteral("/TEMP")).isDir() || QFileInfo::exists(data + QStringLiteral("/StartUp.ini"))))
        throw FileError(QStringLiteral("%1 はキッチョラのフォルダです。レシピのフォルダは %1/DATA です。").arg(data));
    AppFolders f;
    f.DATA_FOLDER = data.endsWith(QLatin1Char('/')) ? data : data + QLatin1Char('/');
    f.APP_PATH = QFileInfo(data).absolutePath();
    if (!f.APP_PATH.endsWith(QLatin1Char('/')))
        f.APP_PATH += QLatin1Char('/');
    f.TEMP_FOLDER = f.APP_PATH + QStringLiteral("TEMP");
    f.INDEXFILENAME = f.DATA_FOLDER + QStringLiteral("VeDividi.idx");
    return f;
}

QStringList KitchoraTool::recipeFolderNames() const
{
    // Every folder counts, as for the index rebuild.
    QStringList names =
        QDir(m_folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    names.removeIf([](const QString &name) { return !RecipeFiles::isRecipeFolderName(name); });
    return names;
}

QString KitchoraTool::recipeFolder(const QString &ID) const
{
    const QString folder = m_folders.DATA_FOLDER + ID;
    if (!RecipeStore::isPlainName(ID) || !QFileInfo(folder).isDir())
        throw FileError(QStringLiteral("その ID のレシピはありません: %1").arg(ID));
    return folder;
}

void KitchoraTool::rebuildIndex()
{
    m_index.RESETINDEXFILE(m_folders.INDEXFILENAME);
}

void KitchoraTool::list(SearchType SEARCHTYPE, const QString &TEXT, bool inside)
{
    rebuildIndex();
    if (!m_index.UNREADABLE.isEmpty()) {
        QStringList names;
        for (const RecipeIndex::Unreadable &u : std::as_const(m_index.UNREADABLE))
            names << Column(u.folder);
        warnings << QStringLiteral(
                        "設定ファイルを読めないレシピが %1 件あり、一覧にありません (check で詳しく確かめられます): %2")
                        .arg(names.size())
                        .arg(names.join(QStringLiteral(", ")));
    }
    // Listed all the same, from the folders as the rebuild read them.
    if (const QString unwritten = m_index.unwrittenMessage(); !unwritten.isEmpty())
        warnings << unwritten;
    VeDividiMenu &menu = m_index.RECIPEMENU;
    menu.SEARCHTYPE = inside ? SearchType::Text : SEARCHTYPE;
    menu.SEARCHTEXT = inside ? TEXT : TrimBlanks(TEXT);
    const qint32 count = m_index.OPENINDEX(menu.SEARCHTEXT);
    for (qint32 i = 0; i < count; ++i)
        m_output(Column(menu.RECIPEDIR.at(i)) + QLatin1Char('\t') + Column(menu.NAME.at(i)) + QLatin1Char('\t') +
                 Column(menu.KEYWORD.at(i)));
}

void KitchoraTool::openStored(const QString &ID, bool layOut)
{
    const QString folder = recipeFolder(ID);
    m_store.DEFAULTRECIPE();
    if (!m_store.OPENRECIPE(folder))
        throw FileError(QStringLiteral("その ID のレシピはありません: %1").arg(ID));
    m_held.shown.CURRECIPEDIR = ID;
    if (layOut)
        m_held.DRAWRECIPE();
    m_held.setChanged(false);
    m_dialogs.raiseUnexpected();
}

void KitchoraTool::exportRecipe(const QString &ID, const QString &FILENAME)
{
    const QString ext = Extension(FILENAME);
    if (ext != QLatin1String("kch") && ext != QLatin1String("bmp") && ext != QLatin1String("jpg") &&
        ext != QLatin1String("jpeg") && ext != QLatin1String("pdf"))
        throw FileError(QStringLiteral("書き出せるのは .kch、.bmp、.jpg、.pdf のファイルです: %1").arg(FILENAME));
    const QString target = QFileInfo(FILENAME).absoluteFilePath();

    if (ext == QLatin1String("kch")) {
        recipeFolder(ID);
        // The archive is made beside the tool first: the writer leaves the
        // target alone for a folder without files, which must not pass for
        // a finished export.
        const QTemporaryDir scratch = TemporaryFolder();
        const QString made = scratch.filePath(QStringLiteral("recipe.kch"));
        m_archive.SAVERECIPEZIPFILE(ID, made);
        if (!QFileInfo(made).isFile())
            throw ArchiveError(QStringLiteral("レシピのフォルダにファイルがありません: %1").arg(ID));
        PutInPlace(made, target);
        return;
    }

    openStored(ID, true);
    if (ext == QLatin1String("bmp"))
        m_pageOutput.RECIPETOBITMAP(target);
    else if (ext == QLatin1String("pdf"))
        m_pageOutput.RECIPETOPDF(target);
    else
        m_pageOutput.RECIPETOJPG(target);
    m_dialogs.raiseUnexpected();
}

void KitchoraTool::exportOther(const QString &ID, const QString &FORMAT, const QString &DEST,
                               const std::function<void(qsizetype, qsizetype)> &progress)
{
    QStringList ids;
    if (ID.isEmpty()) {
        ids = recipeFolderNames();
    } else {
        recipeFolder(ID);
        ids << ID;
    }
    const auto told = [&progress](qsizetype done, qsizetype total) {
        if (progress)
            progress(done, total);
        return true;
    };
    const QString target = QFileInfo(DEST).absoluteFilePath();
    const ExportDone done = FORMAT == QLatin1String("mealmaster") ? ExportMealMasterFile(m_folders, ids, target, told)
                                                                  : ExportSchemaFolders(m_folders, ids, target, told);
    warnings << done.skipped;
    m_output(QStringLiteral("%1 件のレシピを %2 に書き出しました。")
                 .arg(done.written)
                 .arg(QDir::toNativeSeparators(target)));
}

void KitchoraTool::openImported(const QString &folder, const QString &archive)
{
    // As the import left it: onto a new page, then treated as a new, edited
    // recipe.
    m_store.DEFAULTRECIPE();
    if (!m_store.OPENRECIPE(folder))
        throw ArchiveError(QStringLiteral("レシピファイルを読み込めません: %1").arg(archive));
    m_held.shown.CURRECIPEDIR.clear();
    m_held.DRAWRECIPE();
    m_held.setChanged(true);
    m_dialogs.raiseUnexpected();
}

void KitchoraTool::importArchives(const QStringList &FILES, const ImportProgress &progress)
{
    // A scratch folder of this process's own inside the program's TEMP, as
    // the window unpacks there, which the window leaves alone while this
    // runs; beside a data folder of the user's own (--data), or when TEMP is
    // a symbolic link, in the system's temporary folder.
    const QFileInfo temp(m_folders.TEMP_FOLDER);
    ScratchFolder scratch(temp.isDir() && !temp.isSymLink() ? m_folders.TEMP_FOLDER : QDir::tempPath());

    // Everything is unpacked and read before anything is saved; of another
    // program's files, which may hold thousands of recipes, each recipe is
    // read as it is saved, and one that cannot be read is named and skipped.
    struct Unpacked {
        QString archive;
        QString folder;
        std::optional<Recipe> web; // a web page's recipe, in place of a folder
        // Another program's recipe, read when it is saved; throws FileError
        // or ArchiveError when it cannot be read.
        std::function<PaprikaRecipe()> other;
    };
    std::vector<Unpacked> recipes;
    for (qsizetype i = 0; i < FILES.size(); ++i) {
        const QString file = LocalPath(FILES.at(i));
        if (IsOtherProgramFile(file)) {
            OtherRecipes other;
            OpenOtherProgramFile(file, other);
            warnings << other.skipped;
            for (OtherRecipe &r : other.recipes)
                recipes.push_back({r.source, QString(), std::nullopt, std::move(r.read)});
            continue;
        }
        // A web page, saved or at its address: its recipe, read at once.
        const QUrl web = WebAddressFromText(file);
        if (!web.isEmpty() || Extension(file) == QLatin1String("html") || Extension(file) == QLatin1String("htm")) {
            const QUrl address = web.isEmpty() ? QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()) : web;
            if (web.isEmpty() && !QFileInfo(file).isFile())
                throw FileError(QStringLiteral("ファイルがありません: %1").arg(file));
            const WebImport got = ReadWebPage(address);
            if (got.outcome != WebImport::Outcome::Found)
                throw ArchiveError(QStringLiteral("%1: %2").arg(NoRecipeMessage(), file));
            if (TrimBlanks(got.recipe.name).isEmpty())
                throw ArchiveError(QStringLiteral("料理の名前のないレシピは取り込めません: %1").arg(file));
            m_store.DEFAULTRECIPE();
            recipes.push_back({file, QString(), WebRecipeToRecipe(got.recipe, got.photo, m_held.recipe()), {}});
            continue;
        }
        const QFileInfo info(file);
        if (!info.isFile())
            throw FileError(QStringLiteral("ファイルがありません: %1").arg(file));
        if (FileKindOf(file) != FileKind::RecipeFile)
            throw ArchiveError(QStringLiteral("キッチョラファイル (*.kch) ではありません: %1").arg(file));

        // Each archive in an empty folder of its own, onto a new page.
        const QString unpacked = scratch.path() + QLatin1Char('/') + QString::number(i);
        if (!QDir().mkpath(unpacked))
            throw FileError(QStringLiteral("フォルダを作れません: %1").arg(unpacked));
        m_store.DEFAULTRECIPE();
        const QString folder = ImportRecipeArchive(info.absoluteFilePath(), unpacked, m_store, m_held, m_desktop);
        if (folder.isEmpty())
            throw ArchiveError(QStringLiteral("レシピファイルを読み込めません: %1").arg(file));
        m_dialogs.raiseUnexpected();
        if (TrimBlanks(m_held.shown.DISHNAME).isEmpty())
            throw ArchiveError(QStringLiteral("料理の名前のないレシピは取り込めません: %1").arg(file));
        recipes.push_back({file, folder, std::nullopt, {}});
    }

    // The new recipes' lines go into the index in one write at the end;
    // their IDs are printed once they are listed.
    RecipeIndex::Batch batch(m_index);
    // IDs of this installation's own, so that the same file imported on
    // another computer of a synced notebook at the same time makes other
    // folders.
    m_store.setBatchIds(true);
    const auto plainIds = qScopeGuard([this] { m_store.setBatchIds(false); });
    QStringList imported;
    qsizetype saving = 0;
    for (const Unpacked &r : recipes) {
        if (progress)
            progress(saving++, qsizetype(recipes.size()));
        if (r.other) {
            // Another program's recipe: one that cannot be read or stored is
            // named and skipped; the others are imported.
            try {
                const PaprikaRecipe other = r.other();
                m_store.DEFAULTRECIPE();
                m_held.showRecipe(OtherRecipeAsNew(other, r.archive, m_held.recipe(), warnings));
            } catch (const KitchoraError &e) {
                warnings << QStringLiteral("%1: 取り込めませんでした (%2)").arg(r.archive, e.message());
                continue;
            }
            m_held.DRAWRECIPE();
            m_held.setChanged(true);
        } else if (r.web) {
            // As the window shows it: a new recipe with unsaved changes.
            m_store.DEFAULTRECIPE();
            m_held.showRecipe(*r.web);
            m_held.DRAWRECIPE();
            m_held.setChanged(true);
        } else {
            openImported(r.folder, r.archive);
        }
        bool saved = false;
        try {
            saved = m_store.SAVERECIPE(false);
            if (!saved) {
                m_dialogs.raiseUnexpected();
                throw FileError(QStringLiteral("レシピを保存できませんでした: %1").arg(r.archive));
            }
        } catch (...) {
            // A first save that failed part-way leaves a folder and an index
            // line behind; neither may stay as a broken recipe. The recipes
            // saved before it stay, listed by the rebuild.
            const QString id = m_held.shown.CURRECIPEDIR;
            if (!id.isEmpty() && RecipeStore::isPlainName(id)) {
                RecipeStore::removeRecipeFolder(m_folders.DATA_FOLDER + id);
                try {
                    rebuildIndex();
                } catch (const KitchoraError &) {
                    // The original error is the one to report.
                }
            }
            m_dialogs.unexpected.clear();
            for (const QString &done : std::as_const(imported))
                m_output(done);
            throw;
        }
        imported << m_held.shown.CURRECIPEDIR;
    }
    try {
        batch.commit();
    } catch (...) {
        // The index cannot take them: no recipe of this import stays.
        for (const QString &id : std::as_const(imported))
            RecipeStore::removeRecipeFolder(m_folders.DATA_FOLDER + id);
        throw;
    }
    for (const QString &id : std::as_const(imported))
        m_output(id);
}

void KitchoraTool::backup(const QString &FILENAME, const BackupProgress &progress)
{
    const BackupSummary s = RecipeBackup(m_folders, m_desktop).backup(FILENAME, progress);
    m_output(QStringLiteral("%1 件のレシピ (%2 個のファイル、%3 バイト) を %4 に書き出しました (%5 バイト)。")
                 .arg(s.recipes)
                 .arg(s.files)
                 .arg(s.bytes)
                 .arg(QDir::toNativeSeparators(FILENAME))
                 .arg(s.archiveBytes));
    // The backup holds every other recipe; a script still learns that it
    // is not whole.
    if (!s.leftOut.isEmpty())
        throw FileError(QStringLiteral("%1 件のレシピは読めないためバックアップに入っていません: %2")
                            .arg(s.leftOut.size())
                            .arg(s.leftOut.join(QStringLiteral(" / "))));
}

void KitchoraTool::restore(const QString &FILENAME)
{
    // Unpacked where the import unpacks; the restore itself moves to a
    // folder beside DATA when that lies on another disk.
    const QFileInfo temp(m_folders.TEMP_FOLDER);
    const QString scratch = temp.isDir() && !temp.isSymLink() ? m_folders.TEMP_FOLDER : QDir::tempPath();
    const RestoreSummary s = RecipeBackup(m_folders, m_desktop).restore(FILENAME, scratch, m_index);
    m_output(
        QStringLiteral("%1 件のレシピのうち、%2 件を追加、%3 件を同じ内容のため省略、%4 件を新しい ID で追加しました。")
            .arg(s.recipes)
            .arg(s.added)
            .arg(s.skipped)
            .arg(s.renamed));
    if (!s.indexError.isEmpty())
        throw FileError(QStringLiteral("レシピは追加しましたが、一覧を作り直せません: %1").arg(s.indexError));
    if (!s.refused.isEmpty())
        warnings << QStringLiteral("レシピのフォルダにできない名前のため取り込みませんでした: %1")
                        .arg(s.refused.join(QStringLiteral(", ")));
}

void KitchoraTool::total(const QString &ID)
{
    openStored(ID, false);
    // The ingredients are the third block.
    m_output(IngredientPrices::TOTAL(m_held.shown.text(3).LINES));
}

QString KitchoraTool::storedTitle(const QString &ID) const
{
    if (!RecipeStore::isPlainName(ID))
        return QString();
    const QString ini = m_folders.DATA_FOLDER + ID + QLatin1Char('/') + kSettingsFile;
    if (!FileToRead(ini))
        return QString();
    try {
        Recipe values;
        RecipeSettings::readFile(ini, values);
        return values.CURTITLE;
    } catch (const KitchoraError &) {
        return QString();
    }
}

namespace {

QDate PlanDate(const QString &text)
{
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid() || text.size() != 10)
        throw FileError(QStringLiteral("日付は 2026-12-14 の形で書いて下さい: %1").arg(text));
    return d;
}

Meal PlanMeal(const QString &text)
{
    for (Meal m : {Meal::Breakfast, Meal::Lunch, Meal::Dinner, Meal::Other})
        if (MealPlanStore::mealName(m) == text)
            return m;
    throw FileError(QStringLiteral("食事は 朝、昼、夕、その他 のどれかです: %1").arg(text));
}

} // namespace

std::pair<QDate, QDate> KitchoraTool::planRange(const QString &FROM, const QString &TO) const
{
    const QDate monday = MealPlanStore::mondayOf(m_desktop.now().date());
    const QDate from = FROM.isEmpty() ? monday : PlanDate(FROM);
    const QDate to =
        TO.isEmpty() ? (FROM.isEmpty() ? monday.addDays(6) : MealPlanStore::mondayOf(from).addDays(6)) : PlanDate(TO);
    if (to < from)
        throw FileError(QStringLiteral("--to の日付が --from より前です。"));
    return {from, to};
}

void KitchoraTool::planAdd(const QString &DATE, const QString &MEAL, const QString &ID, const QString &TIMES)
{
    const QDate date = PlanDate(DATE);
    const Meal meal = PlanMeal(MEAL);
    recipeFolder(ID);
    Fraction times{1, 1};
    if (!TIMES.isEmpty()) {
        bool ok = false;
        const double x = TIMES.toDouble(&ok);
        // Checked before it is counted in halves: a number out of range
        // would not fit.
        ok = ok && x >= 0.5 && x <= 20;
        times = Fraction{ok ? qint64(x * 2 + 0.5) : 0, 2};
        if (!ok || x * 2 != double(times.num) || !MealPlanStore::validTimes(times))
            throw FileError(QStringLiteral("倍数は 0.5 から 20 までの 0.5 刻みです: %1").arg(TIMES));
    }
    const MealPlanStore plans(m_folders.DATA_FOLDER);
    QStringList skipped;
    WeekPlan week = plans.week(date, &skipped);
    warnings << skipped;
    week.dishes << PlannedRecipe{date, meal, ID, times, storedTitle(ID)};
    plans.save(week);
}

void KitchoraTool::planRemove(const QString &DATE, const QString &MEAL, const QString &ID)
{
    const QDate date = PlanDate(DATE);
    const Meal meal = PlanMeal(MEAL);
    const MealPlanStore plans(m_folders.DATA_FOLDER);
    QStringList skipped;
    WeekPlan week = plans.week(date, &skipped);
    warnings << skipped;
    const auto at = std::find_if(week.dishes.begin(), week.dishes.end(), [&](const PlannedRecipe &r) {
        return r.date == date && r.meal == meal && r.id == ID;
    });
    if (at == week.dishes.end())
        throw FileError(QStringLiteral("その献立はありません: %1 %2 %3").arg(DATE, MEAL, ID));
    week.dishes.erase(at);
    plans.save(week);
}

void KitchoraTool::planShow(const QString &FROM, const QString &TO)
{
    const auto [from, to] = planRange(FROM, TO);
    QStringList skipped;
    const QList<PlannedRecipe> dishes = MealPlanStore(m_folders.DATA_FOLDER).dishes(from, to, &skipped);
    warnings << skipped;
    for (const PlannedRecipe &r : dishes) {
        const QString now = storedTitle(r.id);
        const QString title = now.isEmpty() && !QFileInfo(m_folders.DATA_FOLDER + r.id).isDir()
                                  ? QStringLiteral("(削除されたレシピ) ") + r.title
                                  : now;
        m_output(QStringList{r.date.toString(Qt::ISODate), MealPlanStore::mealName(r.meal), Column(r.id), Column(title),
                             FractionText(r.times)}
                     .join(QLatin1Char('\t')));
    }
}

void KitchoraTool::shop(const QString &FROM, const QString &TO)
{
    const auto [from, to] = planRange(FROM, TO);
    const PlannedShopping plan = ReadPlannedShopping(m_folders.DATA_FOLDER, from, to);
    warnings << plan.warnings;
    const QList<ShoppingItem> items = MakeShoppingList(plan.plannedDishes());
    const std::optional<Fraction> total = plan.total();
    if (!total)
        throw FileError(QStringLiteral("値段の合計が大きすぎて計算できません。"));
    for (const ShoppingItem &item : items)
        m_output(
            QStringList{Column(item.name), Column(item.amount), item.price, item.dishes.join(QLatin1Char(','))}.join(
                QLatin1Char('\t')));
    m_output(QStringLiteral("@合計=") + FractionText(*total));
}

QStringList KitchoraTool::problemsOf(const QString &name)
{
    QStringList problems;
    if (!RecipeStore::isPlainName(name)) {
        problems << QStringLiteral("フォルダの名前がファイル名として使えません");
        return problems;
    }
    const QString folder = m_folders.DATA_FOLDER + name + QLatin1Char('/');

    // The settings file, read as opening the recipe reads it.
    Recipe values;
    const QString ini = folder + kSettingsFile;
    if (!FileToRead(ini)) {
        problems << QStringLiteral("設定ファイル %1 がありません").arg(kSettingsFile);
    } else {
        try {
            RecipeSettings::readFile(ini, values);
        } catch (const KitchoraError &e) {
            problems << QStringLiteral("設定ファイルを読めません: %1").arg(OneLine(e.message()));
            return problems;
        }
        if (TrimBlanks(values.CURTITLE).isEmpty())
            problems << QStringLiteral("料理の名前がありません");
    }

    // The photo: a plain file name of a JPEG or BMP file that decodes.
    const QString photo = values.CURIMAGEFILENAME.isEmpty() ? kDefaultPhoto : values.CURIMAGEFILENAME;
    const QString ext = Extension(photo);
    if (RecipeStore::photoFileName(photo) != photo) {
        problems << QStringLiteral("写真のファイル名が使えません: %1").arg(Column(photo));
    } else if (ext != QLatin1String("jpg") && ext != QLatin1String("bmp")) {
        problems << QStringLiteral("写真が .jpg でも .bmp でもありません: %1").arg(photo);
    } else if (!QFileInfo(folder + photo).isFile()) {
        problems << QStringLiteral("写真がありません: %1").arg(photo);
    } else {
        try {
            if (ext == QLatin1String("jpg"))
                m_store.OPENIMAGEJPG(folder + photo);
            else
                m_store.OPENIMAGEBMP(folder + photo);
        } catch (const KitchoraError &e) {
            problems << QStringLiteral("写真を読めません: %1").arg(OneLine(e.message()));
        }
    }

    // The rest of the folder, opened as the list opens it (the text files).
    if (problems.isEmpty()) {
        try {
            m_store.DEFAULTRECIPE();
            m_store.OPENRECIPE(folder);
        } catch (const KitchoraError &e) {
            problems << OneLine(e.message());
        }
    }
    m_dialogs.unexpected.clear();
    return problems;
}

int KitchoraTool::check()
{
    int bad = 0;
    const bool synced = SyncedFolder::isSynced(m_folders.DATA_FOLDER);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &name : recipeFolderNames()) {
        const QString folder = m_folders.DATA_FOLDER + name;
        // A recipe a sync tool is still bringing is not broken yet.
        if (synced && RecipeStore::isPlainName(name) && SyncedFolder::isArriving(folder, now))
            continue;
        QStringList problems = problemsOf(name);
        // Both computers changed the recipe: the other version waits beside
        // the file until the cook keeps one.
        if (RecipeStore::isPlainName(name)) {
            for (const QString &copy : SyncedFolder::conflictCopies(folder))
                problems << QStringLiteral("同期の競合で別の版があります: %1 (%2 の別の版)")
                                .arg(Column(copy), RecipeFiles::conflictOriginal(copy));
        }
        for (const QString &p : problems)
            m_output(Column(name) + QLatin1Char('\t') + p);
        if (!problems.isEmpty())
            ++bad;
    }
    return bad;
}
