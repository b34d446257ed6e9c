/*
 * Opens recipe files of other programs (folders holding recipe.json, ZIP exports, recipe ZIPs
 * nested in ZIPs, MealMaster text, PaprikaRecipe files and schema JSON) into an OtherRecipes list,
 * then imports that list as new stored recipes. Opening mostly only lists: each OtherRecipe pairs
 * a source label with a read function that loads the JSON and photo later, so ZIP handles and
 * entry lists sit in shared_ptrs captured by those functions and live until the last one goes.
 * ImportOtherRecipes calls each read in order, turns the result into a Recipe, saves it through a
 * StoreWiring whose dialogs ask nothing, and commits one index batch at the end, removing the
 * import's folders when that fails.
 */
#include "webimport/otherprograms.h"

#include "webimport/mealmaster.h"

#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/filekind.h"
#include "common/recipefiles.h"
#include "common/textfile.h"
#include "recipe/heldrecipe.h"
#include "store/storewiring.h"
#include "store/zipformat.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <map>
#include <memory>

namespace {

QString Extension(const QString &path)
{
    // Lower case, so "Recipe.JSON" and "recipe.json" compare equal; empty when the name has no
    // dot.
    return QFileInfo(path).suffix().toLower();
}

void Add(OtherRecipes &into, OtherRecipe recipe)
{
    // Checked before the push, so the list never exceeds OtherProgramLimit::Recipes; the throw
    // ends the whole open, not just this entry.
    if (qsizetype(into.recipes.size()) >= OtherProgramLimit::Recipes)
        throw FileError(QStringLiteral("一度に取り込めるレシピは %1 件までです").arg(OtherProgramLimit::Recipes));
    into.recipes.push_back(std::move(recipe));
}

// ------------------------------------------------------------ recipe JSON

QString Text(const QJsonValue &value)
{
    // Numbers become text, 4 as "4" and 2.5 as "2.5"; strings pass through, and other types give
    // an empty string.
    if (value.isDouble())
        return QString::number(value.toDouble());
    return value.toString();
}

// Tandoor's recipe as a schema.org Recipe: its steps' ingredients in order
// (a header line among them stays a line of its own), the steps' texts,
// the servings and the working and waiting times in minutes.
QJsonObject SchemaOfTandoor(const QJsonObject &tandoor)
{
    QJsonArray ingredients, steps, keywords;
    // Ingredients come from every step in order, including steps whose empty instruction gives no
    // HowToStep.
    for (const QJsonValue &stepValue : tandoor.value(QLatin1String("steps")).toArray()) {
        const QJsonObject step = stepValue.toObject();
        for (const QJsonValue &i : step.value(QLatin1String("ingredients")).toArray()) {
            const QJsonObject o = i.toObject();
            QStringList parts;
            // A header or no-amount line contributes no amount or unit, and a zero or negative
            // amount is left out too.
            if (!o.value(QLatin1String("is_header")).toBool() && !o.value(QLatin1String("no_amount")).toBool()) {
                const double amount = o.value(QLatin1String("amount")).toDouble();
                if (amount > 0)
                    parts << QString::number(amount);
                parts << o.value(QLatin1String("unit")).toObject().value(QLatin1String("name")).toString();
            }
            parts << o.value(QLatin1String("food")).toObject().value(QLatin1String("name")).toString();
            parts << o.value(QLatin1String("note")).toString();
            // Missing names and notes arrive as empty strings and are removed before joining:
            // amount 200, unit "g", food "flour" and no note give "200 g flour", and a line with
            // nothing left is dropped.
            parts.removeAll(QString());
            if (!parts.isEmpty())
                ingredients.append(parts.join(QLatin1Char(' ')));
        }
        const QString text = step.value(QLatin1String("instruction")).toString();
        QJsonObject howTo{{QStringLiteral("@type"), QStringLiteral("HowToStep")}, {QStringLiteral("text"), text}};
        if (const QString name = step.value(QLatin1String("name")).toString(); !name.isEmpty())
            howTo.insert(QStringLiteral("name"), name);
        if (!text.isEmpty())
            steps.append(howTo);
    }
    for (const QJsonValue &k : tandoor.value(QLatin1String("keywords")).toArray())
        keywords.append(k.isObject() ? k.toObject().value(QLatin1String("name")) : k);

    QJsonObject schema{{QStringLiteral("@type"), QStringLiteral("Recipe")},
                       {QStringLiteral("name"), tandoor.value(QLatin1String("name"))},
                       {QStringLiteral("description"), tandoor.value(QLatin1String("description"))},
                       {QStringLiteral("recipeCategory"), keywords},
                       {QStringLiteral("recipeIngredient"), ingredients},
                       {QStringLiteral("recipeInstructions"), steps}};
    // Servings may be a number or a string; missing or 0 leaves the yield out, and 4 with
    // "persons" gives "4 persons".
    const QString servings = Text(tandoor.value(QLatin1String("servings")));
    const QString servingsText = tandoor.value(QLatin1String("servings_text")).toString();
    if (!servings.isEmpty() && servings != QLatin1String("0"))
        schema.insert(QStringLiteral("recipeYield"),
                      servingsText.isEmpty() ? servings : servings + QLatin1Char(' ') + servingsText);
    // Only positive whole minutes are written, as ISO 8601 durations: working_time 15 becomes
    // prepTime "PT15M", and waiting_time goes to cookTime.
    auto minutes = [&](const char *field, const QString &as) {
        const int m = tandoor.value(QLatin1String(field)).toInt();
        if (m > 0)
            schema.insert(as, QStringLiteral("PT%1M").arg(m));
    };
    minutes("working_time", QStringLiteral("prepTime"));
    minutes("waiting_time", QStringLiteral("cookTime"));
    if (const QString url = tandoor.value(QLatin1String("source_url")).toString(); !url.isEmpty())
        schema.insert(QStringLiteral("url"), url);
    return schema;
}

// Mealie's recipe as a schema.org Recipe: its ingredients are objects whose
// "display" (or original text, or note) is the line, and its source is
// "orgURL".
QJsonObject SchemaOfMealie(QJsonObject mealie)
{
    // The object is a copy whose other keys pass through unchanged; only the ingredients, @type
    // and possibly url are replaced.
    QJsonArray lines;
    for (const QJsonValue &i : mealie.value(QLatin1String("recipeIngredient")).toArray()) {
        // A plain string ingredient is kept as it stands.
        if (!i.isObject()) {
            lines.append(i);
            continue;
        }
        const QJsonObject o = i.toObject();
        QString line;
        // The first non-empty of display, originalText and note is the line; an object with none
        // of them still gives its title.
        for (const char *key : {"display", "originalText", "note"})
            if (line.isEmpty())
                line = o.value(QLatin1String(key)).toString();
        const QString title = o.value(QLatin1String("title")).toString();
        if (!title.isEmpty())
            lines.append(title); // a group's heading, before its first line
        if (!line.isEmpty())
            lines.append(line);
    }
    mealie.insert(QStringLiteral("recipeIngredient"), lines);
    mealie.insert(QStringLiteral("@type"), QStringLiteral("Recipe"));
    // orgURL is copied to url only when url is absent, so an existing url wins.
    if (!mealie.contains(QLatin1String("url")) && mealie.value(QLatin1String("orgURL")).isString())
        mealie.insert(QStringLiteral("url"), mealie.value(QLatin1String("orgURL")));
    return mealie;
}

} // namespace

WebRecipe ReadRecipeJson(const QByteArray &json)
{
    // The size is checked before parsing; shifting the limit by 20 shows it in whole MB.
    if (json.size() > OtherProgramLimit::Json)
        throw FileError(QStringLiteral("レシピが大きすぎます (%1 MB まで)").arg(OtherProgramLimit::Json >> 20));
    // Invalid JSON or a top-level array gives an empty object here, so the checks below simply
    // fail.
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const QJsonObject o = doc.object();
    // A document ReadSchemaRecipe accepts is used as it is; the two converted shapes are tried
    // only when it gives nothing.
    if (std::optional<WebRecipe> r = ReadSchemaRecipe(json)) {
        // This program's own export carries the four texts as they were.
        const QJsonArray texts = o.value(QLatin1String("kitchoraTexts")).toArray();
        // Exactly four arrays, as SchemaRecipeOf writes them, replace all four texts the schema
        // reading gave; a non-string element becomes an empty line.
        if (texts.size() == 4) {
            std::array<QStringList, 4> lines;
            for (qsizetype n = 0; n < 4; ++n)
                for (const QJsonValue &line : texts.at(n).toArray())
                    lines[size_t(n)] << line.toString();
            r->feature = lines[0];
            r->method = lines[1];
            r->ingredients = lines[2];
            r->notes = lines[3];
        }
        return *r;
    }
    // Without a string name neither shape is tried; a "steps" array picks SchemaOfTandoor even
    // when recipeIngredient is present, and the converted object is serialized and read through
    // ReadSchemaRecipe like any schema document.
    if (o.value(QLatin1String("name")).isString()) {
        std::optional<QJsonObject> schema;
        if (o.value(QLatin1String("steps")).isArray())
            schema = SchemaOfTandoor(o);
        else if (o.contains(QLatin1String("recipeIngredient")) || o.contains(QLatin1String("recipeInstructions")))
            schema = SchemaOfMealie(o);
        if (schema)
            if (std::optional<WebRecipe> r = ReadSchemaRecipe(QJsonDocument(*schema).toJson(QJsonDocument::Compact)))
                return *r;
    }
    // Every other document ends here, including converted ones that ReadSchemaRecipe still
    // rejects.
    throw FileError(QStringLiteral("レシピとして読めません"));
}

namespace {

// ------------------------------------------------------------ ZIP exports

// The folder part of an entry's name ("a/b/recipe.json" -> "a/b/"), with
// "\" read as "/".
QString FolderOf(const QString &entry)
{
    QString name = entry;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With no slash lastIndexOf gives -1, so an entry at the ZIP's root has the folder "".
    return name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FileNameOf(const QString &entry)
{
    QString name = entry;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The same -1 case returns a name without a slash whole.
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// The photo of the recipe whose JSON lies in FOLDER among ENTRIES: the
// names the programs give it, best first.
const RecipeZip::MemoryEntry *PhotoEntry(const std::map<QString, const RecipeZip::MemoryEntry *> &entries,
                                         const QString &folder)
{
    // Tried in this order and the first found wins; the lookup is lower-cased, so ENTRIES must be
    // keyed by lower-case names.
    static const char *const kNames[] = {
        "full.jpg",  "images/original.jpg", "images/original.png", "images/original.webp",
        "image.jpg", "image.jpeg",          "image.png",           "image.webp"};
    for (const char *name : kNames) {
        const auto at = entries.find((folder + QLatin1String(name)).toLower());
        if (at != entries.end())
            return at->second;
    }
    return nullptr;
}

// Lets one open ZIP be shared by several deferred reads through one shared_ptr; it lives as long
// as the last copy.
class SharedZip {
public:
    explicit SharedZip(const QString &path) : handle(path) {}
    RecipeZip::UnzipHandle handle;
};

// A recipe's ZIP inside Tandoor's export, kept in a temporary file of its
// own while it is read.
PaprikaRecipe ReadInnerZip(const QByteArray &bytes, const QString &source)
{
    // UnzipHandle opens a path, so the inner ZIP's bytes are written out first; QTemporaryFile
    // removes the file when this function returns.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/kitchora-import-XXXXXX.zip"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw FileError(QStringLiteral("作業ファイルを書けません: %1").arg(file.errorString()));
    // Closed before the ZIP is opened by name, so every written byte is in the file.
    file.close();
    RecipeZip::UnzipHandle zip(file.fileName());
    if (!zip.get())
        throw ArchiveError(QStringLiteral("ZIP ファイルとして読めません"));
    const auto entries = RecipeZip::listEntries(zip.get(), source, QString(), 100);
    const RecipeZip::MemoryEntry *json = nullptr;
    std::map<QString, const RecipeZip::MemoryEntry *> byName;
    for (const RecipeZip::MemoryEntry &e : entries) {
        // byName points into entries, which is not changed afterwards; the first ".json" in
        // listing order is the recipe.
        byName[e.name.toLower()] = &e;
        // One level of ZIPs inside: a ZIP in here is not opened.
        if (!json && Extension(e.name) == QLatin1String("json"))
            json = &e;
    }
    if (!json)
        throw ArchiveError(QStringLiteral("レシピが入っていません"));
    PaprikaRecipe out;
    out.recipe = ReadRecipeJson(RecipeZip::readEntry(zip.get(), source, *json, OtherProgramLimit::Json));
    // The photo is looked for in the chosen JSON's folder, under the names PhotoEntry knows.
    if (const RecipeZip::MemoryEntry *photo = PhotoEntry(byName, FolderOf(json->name)))
        out.photo = RecipeZip::readEntry(zip.get(), source, *photo, OtherProgramLimit::Photo);
    return out;
}

void OpenRecipeZip(const QString &file, OtherRecipes &into)
{
    // Handle and entry list are shared so each deferred read keeps them alive; the lambdas hold
    // &e, an element of *entries, which stays put because that vector is never changed after this.
    auto zip = std::make_shared<SharedZip>(file);
    if (!zip->handle.get())
        throw ArchiveError(RecipeZip::importError(file, QStringLiteral("ZIP ファイルとして読めません。")));
    auto entries = std::make_shared<std::vector<RecipeZip::MemoryEntry>>(
        RecipeZip::listEntries(zip->handle.get(), file, QString(), OtherProgramLimit::ZipEntries));
    std::map<QString, const RecipeZip::MemoryEntry *> byName;
    for (const RecipeZip::MemoryEntry &e : *entries)
        byName[e.name.toLower()] = &e;
    const qsizetype before = qsizetype(into.recipes.size());
    // Only ".json" and ".zip" entries become recipes; other entries are reached through PhotoEntry
    // or ignored.
    for (const RecipeZip::MemoryEntry &e : *entries) {
        const QString ext = Extension(e.name);
        const QString source = file + QLatin1Char(':') + e.name;
        if (ext == QLatin1String("zip")) {
            // A nested ZIP is read and opened only when its recipe is imported.
            Add(into, {source, [zip, entries, file, source, &e] {
                           return ReadInnerZip(
                               RecipeZip::readEntry(zip->handle.get(), file, e, OtherProgramLimit::InnerZip), source);
                       }});
        } else if (ext == QLatin1String("json")) {
            // The photo is chosen now, while byName exists; the lambda keeps only the pointer into
            // the shared entries.
            const RecipeZip::MemoryEntry *photo = PhotoEntry(byName, FolderOf(e.name));
            Add(into, {source,
                       [zip, entries, file, &e, photo] {
                PaprikaRecipe out;
                out.recipe = ReadRecipeJson(RecipeZip::readEntry(zip->handle.get(), file, e, OtherProgramLimit::Json));
                if (photo)
                    out.photo = RecipeZip::readEntry(zip->handle.get(), file, *photo, OtherProgramLimit::Photo);
                return out;
                       }});
        }
    }
    // Counting from before allows INTO to hold recipes of other files already.
    if (qsizetype(into.recipes.size()) == before)
        throw ArchiveError(RecipeZip::importError(file, QStringLiteral("レシピが入っていません。")));
}

// ------------------------------------------------------------ folders

// A recipe folder on disk: its recipe.json and the photo beside it.
OtherRecipe FolderRecipe(const QString &json)
{
    // Nothing is read now; the JSON and a full.jpg beside it are read on import, and a missing
    // photo is no error.
    return {json, [json] {
                PaprikaRecipe out;
                out.recipe = ReadRecipeJson(ReadRegularFile(json, OtherProgramLimit::Json));
                const QString photo = QFileInfo(json).absolutePath() + QStringLiteral("/full.jpg");
                if (FileToRead(photo))
                    out.photo = ReadRegularFile(photo, OtherProgramLimit::Photo);
                return out;
            }};
}

// A folder as Nextcloud Cookbook keeps it: a folder per recipe, each with
// its recipe.json; or one recipe's folder. Links are not followed.
void OpenRecipeFolder(const QString &folder, OtherRecipes &into)
{
    // A folder that is itself one recipe's folder is taken alone, and its subfolders are not
    // searched.
    const QString own = folder + QStringLiteral("/recipe.json");
    if (QFileInfo(own).isFile()) {
        Add(into, FolderRecipe(own));
        return;
    }
    // Subfolders in locale-aware name order with symbolic links left out, which is the order their
    // recipes import in.
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::LocaleAware);
    const qsizetype before = qsizetype(into.recipes.size());
    for (const QString &name : names) {
        const QString json = folder + QLatin1Char('/') + name + QStringLiteral("/recipe.json");
        const QFileInfo info(json);
        // A recipe.json that is a link is skipped too, and subfolders without one are passed over.
        if (info.isFile() && !info.isSymLink())
            Add(into, FolderRecipe(json));
    }
    if (qsizetype(into.recipes.size()) == before)
        throw FileError(QStringLiteral("レシピのフォルダ (recipe.json のあるフォルダ) がありません: %1").arg(folder));
}

// Whether the ZIP at PATH holds recipes of another program: a recipe JSON
// or a recipe's ZIP, and none of this program's recipe files.
bool IsOtherProgramZip(const QString &path)
{
    RecipeZip::UnzipHandle zip(path);
    if (!zip.get())
        return false;
    try {
        bool recipes = false;
        for (const RecipeZip::MemoryEntry &e :
             RecipeZip::listEntries(zip.get(), path, QString(), OtherProgramLimit::ZipEntries)) {
            const QString name = FileNameOf(e.name);
            // A file named as this program's settings file anywhere in the ZIP marks it as this
            // program's own, whatever else it holds.
            if (name.compare(RecipeFiles::Settings, Qt::CaseInsensitive) == 0)
                return false;
            const QString ext = Extension(name);
            // Any JSON or nested ZIP is enough here; whether it is a recipe is found out only on
            // import.
            recipes = recipes || ext == QLatin1String("json") || ext == QLatin1String("zip");
        }
        return recipes;
    } catch (const KitchoraError &) {
        return false;
    }
}

// The dialogs of an import nobody watches: nothing is asked; a message is
// kept, and the first one is thrown as the recipe's error.
class SilentDialogs : public Dialogs {
public:
    // The messages of the current save, line breaks normalised; ImportOtherRecipes clears it
    // before each save and throws the first.
    QStringList said;
    MessageResult message(MessageKind, const QString &text, MessageButtons buttons) override
    {
        said << NormaliseLineBreaks(text);
        // An Ok-only message is acknowledged; any question is answered No.
        return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::No;
    }
    // Every choice dialog is declined and printing fails, so a save never waits for a person.
    std::optional<TColor> chooseColour(TColor, const QList<TColor> &) override { return std::nullopt; }
    std::optional<FontSpec> chooseFont(const FontSpec &) override { return std::nullopt; }
    std::optional<FileChoice> openFile(const QString &, int) override { return std::nullopt; }
    std::optional<FileChoice> openPicture(const QString &, int) override { return std::nullopt; }
    std::optional<FileChoice> saveFile(const QString &, int, const QString &) override { return std::nullopt; }
    bool print(QPrinter &) override { return false; }
    void showModal(QDialog &) override {}
};

} // namespace

bool IsOtherProgramFile(const QString &path)
{
    const QFileInfo info(path);
    // A folder counts when it holds recipe.json or any subfolder that is not a link; whether those
    // hold recipes is found out only by OpenRecipeFolder.
    if (info.isDir())
        return QFileInfo(path + QStringLiteral("/recipe.json")).isFile() ||
               !QDir(path)
                    .entryList({QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)
                    .isEmpty();
    const FileKind kind = FileKindOf(path);
    // Only a ".txt" file of this kind is checked by content, at most its first 64 KiB; one that
    // does not look like MealMaster is refused outright.
    if (kind == FileKind::MealMaster && Extension(path) == QLatin1String("txt")) {
        // A text file is taken when it holds MealMaster recipes; its first
        // bytes tell.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) && LooksLikeMealMaster(f.read(64 * 1024));
    }
    if (IsOtherProgramKind(kind))
        return true;
    // Last, any regular ".zip" file whose entries pass IsOtherProgramZip.
    return Extension(path) == QLatin1String("zip") && info.isFile() && IsOtherProgramZip(path);
}

void OpenOtherProgramFile(const QString &file, OtherRecipes &into)
{
    const QFileInfo info(file);
    if (info.isDir()) {
        // The absolute path is used, so source labels and photo paths do not depend on the working
        // directory.
        OpenRecipeFolder(info.absoluteFilePath(), into);
        return;
    }
    if (!info.isFile())
        throw FileError(QStringLiteral("ファイルがありません: %1").arg(file));
    switch (FileKindOf(file)) {
    case FileKind::MealMaster: {
        // The whole file is parsed now; each recipe's read returns its copy with no photo, and
        // skipped recipes are reported with the file's path in front.
        const MealMasterRead read = ReadMealMaster(ReadRegularFile(file, MealMasterLimit::File));
        for (const QString &why : read.skipped)
            into.skipped << QStringLiteral("%1: %2").arg(file, why);
        for (const WebRecipe &r : read.recipes)
            Add(into, {file, [r] { return PaprikaRecipe{r, {}}; }});
        return;
    }
    case FileKind::PaprikaExport: {
        // Entries are listed now and each read on import; each lambda holds its entry by value, so
        // only the handle is shared.
        auto zip = std::make_shared<SharedZip>(file);
        if (!zip->handle.get())
            throw ArchiveError(RecipeZip::importError(file, QStringLiteral("ZIP ファイルとして読めません。")));
        const auto entries = RecipeZip::listEntries(zip->handle.get(), file, QStringLiteral(".paprikarecipe"),
                                                    OtherProgramLimit::ZipEntries);
        if (entries.empty())
            throw ArchiveError(RecipeZip::importError(file, QStringLiteral("レシピが入っていません。")));
        for (const RecipeZip::MemoryEntry &entry : entries)
            Add(into, {file + QLatin1Char(':') + entry.name,
                       [zip, file, entry] {
                return ReadPaprikaRecipe(RecipeZip::readEntry(zip->handle.get(), file, entry, PaprikaLimit::Recipe));
                       }});
        return;
    }
    case FileKind::PaprikaRecipe: {
        // Parsed now, so a broken file fails the open; the read returns the same copy.
        const PaprikaRecipe one = ReadPaprikaRecipe(ReadRegularFile(file, PaprikaLimit::Recipe));
        Add(into, {file, [one] { return one; }});
        return;
    }
    case FileKind::SchemaJson: {
        // Read now: a file given alone that is no recipe imports nothing.
        const QByteArray json = ReadRegularFile(file, OtherProgramLimit::Json);
        WebRecipe recipe;
        try {
            recipe = ReadRecipeJson(json);
        } catch (const FileError &) {
            // A JSON that is no recipe becomes an ArchiveError saying none was found; a file that
            // cannot be read keeps its own error.
            throw ArchiveError(QStringLiteral("レシピが見つかりません: %1").arg(file));
        }
        // A recipe folder as recipe programs keep it: the photo beside the
        // recipe.
        const QString photo = info.absolutePath() + QStringLiteral("/full.jpg");
        Add(into, {file, [recipe, photo] {
                       // full.jpg is checked and read only when the recipe is imported.
                       return PaprikaRecipe{recipe, FileToRead(photo) ? ReadRegularFile(photo, OtherProgramLimit::Photo)
                                                                      : QByteArray()};
                   }});
        return;
    }
    default:
        break;
    }
    // Any other ".zip" is searched for recipe JSON and nested ZIPs.
    if (Extension(file) == QLatin1String("zip")) {
        OpenRecipeZip(file, into);
        return;
    }
    throw FileError(QStringLiteral("他のレシピソフトのファイルではありません: %1").arg(file));
}

Recipe OtherRecipeAsNew(const PaprikaRecipe &read, const QString &source, const Recipe &base, QStringList &warnings)
{
    // A name of blanks alone is refused before anything else is checked.
    if (TrimBlanks(read.recipe.name).isEmpty())
        throw ArchiveError(QStringLiteral("料理の名前がありません"));
    CheckWebRecipeStorable(read.recipe);
    WebPhoto photo;
    if (!read.photo.isEmpty()) {
        // A photo that cannot be decoded adds a warning naming SOURCE, and the recipe is imported
        // without it.
        try {
            photo = DecodeWebPhoto(read.photo);
        } catch (const KitchoraError &e) {
            warnings << QStringLiteral("%1: 写真を読めないため写真なしで取り込みました (%2)").arg(source, e.message());
        }
    }
    return WebRecipeToRecipe(read.recipe, photo, base);
}

OtherImportDone ImportOtherRecipes(const OtherRecipes &recipes, const AppFolders &folders, qint32 theme,
                                   Desktop &desktop, const OtherImportProgress &progress)
{
    OtherImportDone done;
    // Warnings start with the recipes already skipped when the files were opened.
    done.warnings = recipes.skipped;
    SilentDialogs dialogs;
    AppColours colours;
    HeldRecipe held;
    StoreWiring wiring(held, folders, colours, dialogs, desktop);
    wiring.store.CURDEFAULTTHEME = theme;
    // IDs of this installation's own: the same file imported on another
    // computer of a synced notebook at the same time makes other folders.
    wiring.store.setBatchIds(true);

    // One index batch spans the whole import; the commit below is where the index must take every
    // saved recipe.
    RecipeIndex::Batch batch(wiring.index);
    const qsizetype total = qsizetype(recipes.recipes.size());
    for (qsizetype i = 0; i < total; ++i) {
        // Cancelling stops before the next recipe; those already saved stay and are still
        // committed below.
        if (progress && !progress(i, total)) {
            done.cancelled = true;
            break;
        }
        const OtherRecipe &r = recipes.recipes.at(size_t(i));
        try {
            // The deferred read runs here, so a broken entry or JSON costs only this recipe,
            // reported as a warning.
            const PaprikaRecipe read = r.read();
            // DEFAULTRECIPE runs first, and held.recipe() after it is the base OtherRecipeAsNew
            // builds on.
            wiring.store.DEFAULTRECIPE();
            held.showRecipe(OtherRecipeAsNew(read, r.source, held.recipe(), done.warnings));
        } catch (const KitchoraError &e) {
            done.warnings << QStringLiteral("%1: 取り込めませんでした (%2)").arg(r.source, e.message());
            continue;
        }
        held.DRAWRECIPE();
        held.setChanged(true);
        // Cleared so a failed save reports its own first message, not one left from an earlier
        // recipe.
        dialogs.said.clear();
        try {
            // Unlike a failed read, a failed save ends the whole import by throwing.
            if (!wiring.store.SAVERECIPE(false))
                throw FileError(dialogs.said.isEmpty()
                                    ? QStringLiteral("レシピを保存できませんでした: %1").arg(r.source)
                                    : dialogs.said.first());
        } catch (...) {
            // A first save that failed part-way leaves a folder and an
            // index line behind; neither may stay as a broken recipe.
            const QString id = held.shown.CURRECIPEDIR;
            // The ID is checked with RecipeStore::isPlainName before it is joined to the data
            // folder path and removed.
            if (!id.isEmpty() && RecipeStore::isPlainName(id)) {
                RecipeStore::removeRecipeFolder(folders.DATA_FOLDER + id);
                try {
                    // Runs after the removal; its own error is swallowed so the save's error is
                    // the one rethrown.
                    wiring.index.RESETINDEXFILE(folders.INDEXFILENAME);
                } catch (const KitchoraError &) {
                    // The save's error is the one to report.
                }
            }
            throw;
        }
        // The saved IDs are what the commit failure below removes.
        done.imported << held.shown.CURRECIPEDIR;
    }
    // Completion is reported only when the loop ran to its end.
    if (progress && !done.cancelled)
        progress(total, total);
    try {
        // On failure every folder of this import is removed before the error is rethrown.
        batch.commit();
    } catch (...) {
        // The index cannot take them: no recipe of this import stays.
        for (const QString &id : std::as_const(done.imported))
            RecipeStore::removeRecipeFolder(folders.DATA_FOLDER + id);
        throw;
    }
    return done;
}
