#include "recipestore.h"

#include "recipefolderlock.h"
#include "recipeindex.h"
#include "recipesettings.h"

#include "common/atomicfile.h"
#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/folderremoval.h"
#include "common/picture.h"
#include "common/recipefiles.h"
#include "common/textfile.h"
#include "recipe/recipe.h"
#include "recipe/recipeeditor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <exception>
#include <future>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kDefaultPhoto = RecipeFiles::DefaultPhoto;
const QString kSettingsFile = RecipeFiles::Settings;
const QString kThumbnail = RecipeFiles::Thumbnail;
constexpr int kThumbnailEdge = 48;

// `folder` joined with a name inside it.
QString inFolder(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString memoFile(int n)
{
    return RecipeFiles::memo(n);
}

bool isBmpName(const QString &name)
{
    return name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
}

bool isJpegName(const QString &name)
{
    return name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
}

// Whether file bytes are a picture of the kind the file name promises.
bool bytesMatchName(const QByteArray &bytes, const QString &name)
{
    if (isBmpName(name))
        return bytes.startsWith("BM");
    return bytes.startsWith("\xFF\xD8");
}

// The photo is drawn at most IMAGESIZE (340) page pixels wide: in its box,
// in the page picture, and on a printed sheet, where the page is stretched
// over the printable area (about six times at 600 dpi on A4 or Letter, some
// 2,100 pixels). A larger JPEG is decoded at 1/2, 1/4 or 1/8 of its size as
// long as its longer side keeps this many pixels: a 108-megapixel photo
// becomes 3000 x 2250 and opens in a fraction of a second. Its file is
// stored as it is.
constexpr int kPhotoDetailEdge = 2400;

// Decodes a photo file's bytes; the error says in Japanese what is wrong and
// what to do.
QImage decode(const QByteArray &bytes, bool jpeg, const QString &path)
{
    try {
        return jpeg ? DecodeJpeg(bytes, kPhotoDetailEdge) : DecodeBmp(bytes);
    } catch (const PictureError &e) {
        throw PictureError(
            QStringLiteral("この画像は写真にできません。%1\n別の画像を選んでください。\n%2").arg(e.message(), path));
    }
}

// Whether the file at `path` holds exactly `bytes`.
bool fileHolds(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != bytes.size())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(bytes.size() + 1) == bytes;
}

QString digitsOf(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

} // namespace

QString RecipeStore::installationTag(const QString &DATA)
{
    QString folder = QFileInfo(DATA).canonicalFilePath();
    if (folder.isEmpty())
        folder = QFileInfo(DATA).absoluteFilePath();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QSysInfo::machineUniqueId());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QFile::encodeName(folder));
    const QByteArray sum = hash.result();
    quint64 n = 0;
    for (int i = 0; i < 8; ++i)
        n = (n << 8) | quint8(sum[i]);
    return QStringLiteral("%1").arg(n % 10000, 4, 10, QLatin1Char('0'));
}

QString RecipeStore::dateText(const QDateTime &when)
{
    return QLocale::c().toString(when, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

ThemeColours RecipeStore::themeColours(qint32 theme)
{
    using namespace Colours;
    static const ThemeColours rows[10] = {
        {RGB(240, 240, 240), clBlack, clWhite}, {RGB(240, 240, 240), clBlack, clWhite},
        {RGB(217, 225, 234), clNavy, clWhite},  {RGB(217, 225, 234), clNavy, RGB(235, 239, 243)},
        {RGB(241, 237, 224), clOlive, clWhite}, {RGB(226, 218, 190), clOlive, RGB(241, 237, 224)},
        {RGB(207, 228, 192), clOlive, clWhite}, {RGB(207, 228, 192), clOlive, RGB(237, 244, 232)},
        {RGB(244, 213, 176), clOlive, clWhite}, {RGB(244, 213, 176), clOlive, RGB(252, 241, 228)},
    };
    return (theme >= 2 && theme <= 9) ? rows[theme] : rows[0];
}

TColor RecipeStore::colourfulHeading(int n)
{
    using namespace Colours;
    switch (n) {
    case 1:
        return RGB(254, 223, 209);
    case 2:
        return RGB(224, 228, 245);
    case 3:
        return RGB(207, 228, 192);
    default:
        return RGB(235, 225, 186);
    }
}

bool RecipeStore::isPlainName(const QString &name)
{
    return RecipeFiles::isPlainName(name);
}

QString RecipeStore::photoFileName(const QString &name)
{
    return RecipeFiles::photoFileName(name);
}

bool RecipeStore::removeRecipeFolder(const QString &path)
{
    return RemoveTree(path);
}

QString RecipeStore::OPENRECIPECAP(const QString &FILENAME)
{
    if (!QFileInfo(FILENAME).isFile())
        return QString();
    // The list reads this for every row it shows: a text that cannot be
    // read gives no subtitle rather than no list (opening the recipe says
    // what is wrong with it).
    QStringList lines;
    try {
        lines = ReadTextLines(FILENAME, ReadLimit::Text);
    } catch (const FileError &) {
        return QString();
    }
    for (const QString &line : std::as_const(lines))
        if (!line.isEmpty())
            return line;
    return QString();
}

void RecipeStore::showPhoto(const QImage &picture, const QByteArray &fileBytes, const QString &fileName)
{
    const qint64 W = picture.width();
    const qint64 H = picture.height();
    if (W <= 0 || H <= 0)
        return;
    Recipe r = m_editor.recipe();
    r.fitPhoto(picture);
    r.CURIMAGEFILENAME = fileName;
    // Kept so that a save writes the file back as it was, not re-encoded.
    r.PHOTOFILEBYTES = fileBytes;
    m_editor.showPhoto(r);
    m_editor.setChanged(true);
}

void RecipeStore::tellPhotoNotShown(const QString &name, const QString &path, const QString &cause,
                                    const QByteArray &fileBytes)
{
    // Once per photo file in a run: opening the recipe again, or the
    // imported copy of it, tells nothing new.
    const QString key =
        fileBytes.isEmpty() ? path : QStringLiteral("%1:%2").arg(fileBytes.size()).arg(qHash(fileBytes));
    if (m_photoNoticesGiven.contains(key))
        return;
    m_photoNoticesGiven.insert(key);
    m_dialogs.message(MessageKind::Information,
                      QStringLiteral("この料理の写真（%1）を表示できません。%2\n"
                                     "写真のファイルは消さずにそのまま残し、保存しても書き換えません。"
                                     "写真を変えるときは、写真をクリックして別の画像を選んでください。")
                          .arg(name, cause),
                      MessageButtons::Ok);
}

void RecipeStore::openImage(const QString &FILENAME, bool jpeg)
{
    if (!QFileInfo(FILENAME).isFile())
        return;
    const QByteArray bytes = ReadRegularFile(FILENAME, ReadLimit::Picture);
    const QImage picture = decode(bytes, jpeg, FILENAME);
    showPhoto(picture, bytes, QFileInfo(FILENAME).fileName());
}

void RecipeStore::OPENIMAGEJPG(const QString &FILENAME)
{
    openImage(FILENAME, true);
}

void RecipeStore::OPENIMAGEBMP(const QString &FILENAME)
{
    openImage(FILENAME, false);
}

bool RecipeStore::OPENRECIPE(const QString &RECIPEDIR)
{
    if (!QFileInfo(RECIPEDIR).isDir())
        return false;

    // Everything is read first; the page takes it only when all was read.
    Recipe values = m_settings.current();
    RecipeSettings::readFile(inFolder(RECIPEDIR, kSettingsFile), values);

    // A name from the file that would lead outside the folder, or onto one
    // of the recipe's own files, is not used.
    const QString photoName =
        values.CURIMAGEFILENAME.isEmpty() ? kDefaultPhoto : photoFileName(values.CURIMAGEFILENAME);
    values.CURIMAGEFILENAME = photoName;
    const QString photoPath = inFolder(RECIPEDIR, photoName);
    QByteArray photoBytes;
    std::optional<QImage> picture;
    // Why the photo file could not be shown; empty when it was, or when
    // there is none.
    QString photoProblem;
    const bool jpeg = isJpegName(photoName);
    if ((jpeg || isBmpName(photoName)) && QFileInfo(photoPath).isFile()) {
        try {
            photoBytes = ReadFileBytes(photoPath);
            const QImage decoded = jpeg ? DecodeJpeg(photoBytes, kPhotoDetailEdge) : DecodeBmp(photoBytes);
            if (decoded.width() > 0 && decoded.height() > 0)
                picture = decoded;
        } catch (const PictureError &e) {
            // An empty file holds no photo to keep: the placeholder takes
            // its place as it takes a missing one's.
            if (!photoBytes.isEmpty())
                photoProblem = e.message();
        } catch (const FileError &e) {
            qWarning("%s", qPrintable(e.message()));
            photoProblem = QStringLiteral("ファイルを読み込めません。");
        }
    }

    QStringList memoLines[4];
    QByteArray memoBytes[4];
    for (int n = 1; n <= 4; ++n) {
        const QString path = inFolder(RECIPEDIR, memoFile(n));
        if (FileToRead(path)) {
            const DecodedText memo = ReadDecodedTextFile(path, ReadLimit::Text);
            memoLines[n - 1] = SplitLines(memo.text);
            // A file that is not UTF-8 (one saved by another editor as
            // CP932, or bytes that decode as nothing) keeps its bytes until
            // its block is edited.
            if (memo.encoding != TextEncoding::Utf8)
                memoBytes[n - 1] = memo.bytes;
        }
    }

    if (picture) {
        values.fitPhoto(*picture);
        // Kept so that a save writes the file back as it was, not re-encoded.
        values.PHOTOFILEBYTES = photoBytes;
    } else {
        // Never the previous recipe's picture: a save would store it here.
        values.clearPhoto();
        // The placeholder stands in for a photo file that is kept, if any.
        if (!photoProblem.isEmpty())
            values.PHOTOFILEBYTES = photoBytes;
    }
    values.PHOTONOTSHOWN = !picture && !photoProblem.isEmpty();
    values.OBSOLETEPHOTOFILES.clear();
    values.DISHNAME = values.CURTITLE;
    values.KEYWORD = values.CURKEYWORD;
    for (int n = 1; n <= 4; ++n) {
        values.text(n).LINES = memoLines[n - 1];
        values.text(n).FILEBYTES = memoBytes[n - 1];
    }
    m_editor.showRecipe(values);
    m_editor.setChanged(true);
    if (values.PHOTONOTSHOWN)
        tellPhotoNotShown(photoName, photoPath, photoProblem, photoBytes);
    return true;
}

void RecipeStore::DEFAULTRECIPE()
{
    Recipe p = m_editor.recipe();
    const ThemeColours theme = themeColours(CURDEFAULTTHEME);

    p.CURRECIPEDIR.clear();
    p.CURTITLE.clear();
    p.CURKEYWORD.clear();
    p.CURIMAGEFILENAME.clear();
    p.DATENEW.clear();
    p.DATERENEW.clear();
    p.OBSOLETEPHOTOFILES.clear();

    p.dishNameFont.NAME = QStringLiteral("メイリオ");
    p.dishNameFont.HEIGHT = -27;
    p.DISHNAME = QStringLiteral("新しい料理");
    p.KEYWORD.clear();

    const int PW = Recipe::PAGEWIDTH;
    const TRect photo = p.photoBox;
    const int IMAGESIZE = p.IMAGESIZE;
    struct Heading {
        const char *cap;
        qint32 style;
        TRect box;
    };
    const Heading headings[5] = {
        {"名前", 0, {5, 0, PW - 5, 20}},
        {"特徴など", 1, {photo.LEFT + photo.width() + 5, photo.TOP, PW - 5, photo.TOP + 19}},
        {"作り方", 1, {photo.LEFT + photo.width() + 5, 180, PW - 5, 199}},
        {"材料", 0, {photo.LEFT, photo.TOP + IMAGESIZE + 5, photo.LEFT + IMAGESIZE, photo.TOP + IMAGESIZE + 24}},
        {"備考", 0, {5, 640, PW - 5, 659}},
    };
    for (int n = 0; n < 5; ++n) {
        MySectionBox &s = p.SECTIONSET[static_cast<size_t>(n)];
        s.CAP = QString::fromUtf8(headings[n].cap);
        s.STYLE = headings[n].style;
        s.IMAGEID = -1;
        s.BOX = headings[n].box;
    }

    for (int n = 1; n <= 4; ++n) {
        p.text(n).LINES.clear();
        p.text(n).FILEBYTES.clear();
    }
    FontSpec &textFont = p.text(1).FONT;
    textFont.HEIGHT = -15;
    textFont.BOLD = false;
    textFont.ITALIC = false;
    for (int n = 2; n <= 4; ++n)
        p.text(n).FONT = textFont;

    p.clearPhoto();

    p.dishNameFont.COLOR = theme.NAME;
    for (int n = 1; n <= 4; ++n) {
        MySectionBox &s = p.SECTIONSET[static_cast<size_t>(n)];
        s.COLOR = CURDEFAULTTHEME == COLOURFULTHEME ? colourfulHeading(n) : theme.SECTION;
        s.FONT.COLOR = Colours::clBlack;
    }
    p.SECTIONSET[0].COLOR = theme.BACKGROUND;
    for (int n = 1; n <= 4; ++n) {
        p.text(n).COLOR = theme.BACKGROUND;
        p.text(n).FONT.COLOR = Colours::clBlack;
    }

    m_editor.showRecipe(p);
    m_editor.setChanged(false);
}

QString RecipeStore::newRecipeFolder(Recipe &recipe)
{
    // The ID is the digits of the date and time (with the installation's
    // tag in a batch). When that folder is taken (two first saves within one
    // second) the next second is tried, so the ID stays digits only, of the
    // same length, in time order.
    QDateTime when = m_desktop.now();
    const QString tag = m_batchIds ? installationTag(m_folders.DATA_FOLDER) : QString();
    for (;;) {
        const QString text = dateText(when);
        const QString id = digitsOf(text) + tag;
        const QString path = m_folders.DATA_FOLDER + id;
        if (QDir().mkdir(path)) {
            recipe.DATENEW = text;
            return id;
        }
        if (!QFileInfo::exists(path))
            throw FileError(QStringLiteral("フォルダを作れません: %1").arg(path));
        when = when.addSecs(1);
    }
}

bool RecipeStore::photoToEncode(const Recipe &recipe, const QString &name)
{
    if (recipe.photoBox.width() < 1 || recipe.photoBox.height() < 1)
        return false; // no photo is written
    if (recipe.PHOTONOTSHOWN)
        return false; // its file is kept as it is
    const QByteArray &loaded = recipe.PHOTOFILEBYTES;
    return loaded.isEmpty() || !bytesMatchName(loaded, name);
}

QImage RecipeStore::photoThumbnail(const Recipe &recipe)
{
    const int w = recipe.photoBox.width();
    const int h = recipe.photoBox.height();
    if (w < 1 || h < 1)
        return QImage();
    const QImage picture = recipe.photo();

    // The thumbnail takes the box's proportions, its longer side 48.
    int tw, th;
    if (h >= w) {
        th = kThumbnailEdge;
        tw = static_cast<int>(double(kThumbnailEdge) * w / h);
    } else {
        tw = kThumbnailEdge;
        th = static_cast<int>(double(kThumbnailEdge) * h / w);
    }
    // A very long, thin photo still gets a thumbnail of at least one pixel.
    tw = qMax(tw, 1);
    th = qMax(th, 1);
    // A large photo is first brought down to four times the thumbnail by
    // picking pixels, and only that is smoothed: smoothing the whole photo
    // would copy all of it to 32 bits first.
    QImage source = picture;
    const int pw = qMin(picture.width(), 4 * tw);
    const int ph = qMin(picture.height(), 4 * th);
    if (pw < picture.width() || ph < picture.height())
        source = picture.scaled(pw, ph, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return source.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void RecipeStore::writePhoto(const Recipe &recipe, const QString &folder, std::future<QByteArray> &encoded)
{
    if (recipe.photoBox.width() < 1 || recipe.photoBox.height() < 1)
        return;
    const QString &name = recipe.CURIMAGEFILENAME;
    const QString path = folder + name;
    const QByteArray &loaded = recipe.PHOTOFILEBYTES;
    if (recipe.PHOTONOTSHOWN) {
        // The placeholder is never written over the photo it stands in for.
        // The file stays untouched where it is; an imported recipe takes
        // the bytes that were read; a file that could not be read is left.
        if (!loaded.isEmpty() && !fileHolds(path, loaded))
            AtomicWrite(path, loaded);
    } else if (!photoToEncode(recipe, name))
        AtomicWrite(path, loaded); // unchanged since it was loaded
    else if (encoded.valid())
        AtomicWrite(path, encoded.get());
    else
        AtomicWrite(path, isBmpName(name) ? EncodeBmp(recipe.photo()) : EncodeJpeg(recipe.photo()));
}

void RecipeStore::removeObsoletePhotos(Recipe &recipe, const QString &folder)
{
    QStringList kept;
    for (const QString &name : std::as_const(recipe.OBSOLETEPHOTOFILES)) {
        if (photoFileName(name) != name || name.compare(recipe.CURIMAGEFILENAME, Qt::CaseInsensitive) == 0)
            continue; // never a path, the recipe's own files or the photo in use
        const QString path = folder + name;
        if (!QFile::remove(path) && QFileInfo::exists(path))
            kept << name; // tried again at the next save
    }
    recipe.OBSOLETEPHOTOFILES = kept;
}

bool RecipeStore::SAVERECIPE(bool MESSAGEON)
{
    return saveRecipe(MESSAGEON) == SaveOutcome::Saved;
}

RecipeStore::SaveOutcome RecipeStore::saveIfWanted()
{
    return saveRecipe(true);
}

namespace {

// Hands the recipe's stored state to the editor when it goes out of scope:
// what a save did is recorded even when a later step fails.
class StoredStateGuard {
public:
    StoredStateGuard(RecipeEditor &editor, const Recipe &recipe) : m_editor(editor), m_recipe(recipe) {}
    ~StoredStateGuard() { m_editor.takeStored(m_recipe); }
    StoredStateGuard(const StoredStateGuard &) = delete;
    StoredStateGuard &operator=(const StoredStateGuard &) = delete;

private:
    RecipeEditor &m_editor;
    const Recipe &m_recipe;
};

} // namespace

RecipeStore::SaveOutcome RecipeStore::saveRecipe(bool ask)
{
    if (!m_editor.isChanged())
        return SaveOutcome::Unchanged;
    if (ask) {
        const MessageResult answer = m_dialogs.message(
            MessageKind::Confirmation, QStringLiteral("表示されているレシピは変更されています\n\r変更を保存しますか？"),
            MessageButtons::YesNo);
        if (answer == MessageResult::No)
            return SaveOutcome::Discarded;
    }
    Recipe p = m_editor.recipe();
    const StoredStateGuard record(m_editor, p);
    p.CURTITLE = TrimBlanks(p.DISHNAME);
    if (p.CURTITLE.isEmpty()) {
        m_dialogs.message(MessageKind::Warning, QStringLiteral("料理の名前を入力して下さい"), MessageButtons::Ok);
        return SaveOutcome::Refused;
    }
    p.CURKEYWORD = TrimBlanks(p.KEYWORD);
    p.DATERENEW = dateText(m_desktop.now());

    // Only a plain name of a JPEG or BMP file is written.
    QString photoName = photoFileName(p.CURIMAGEFILENAME.isEmpty() ? kDefaultPhoto : p.CURIMAGEFILENAME);
    if (!isJpegName(photoName) && !isBmpName(photoName))
        photoName = kDefaultPhoto;
    // A photo to be encoded is encoded on another thread while the index
    // and the folder are written; the files are still written in order.
    std::future<QByteArray> encoded;
    if (photoToEncode(p, photoName)) {
        encoded =
            std::async(std::launch::async | std::launch::deferred, [picture = p.photo(), bmp = isBmpName(photoName)] {
                return bmp ? EncodeBmp(picture) : EncodeJpeg(picture);
            });
    }

    // A folder name that is not a plain name inside the data folder is not
    // ours to write into: the recipe is stored as a new one.
    if (p.CURRECIPEDIR.isEmpty() || !isPlainName(p.CURRECIPEDIR)) {
        p.CURRECIPEDIR = newRecipeFolder(p);
        m_index.SAVEINDEX(p.CURRECIPEDIR, p.CURTITLE, p.CURKEYWORD);
    } else {
        m_index.RENEWINDEX(p.CURRECIPEDIR, p.CURTITLE, p.CURKEYWORD);
    }

    const QString folder = m_folders.DATA_FOLDER + p.CURRECIPEDIR + QLatin1Char('/');
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        throw FileError(QStringLiteral("フォルダを作れません: %1").arg(folder));

    if (p.DATENEW.isEmpty())
        p.DATENEW = p.DATERENEW;
    p.CURIMAGEFILENAME = photoName;

    // A backup reading the folder meanwhile waits, so that it takes the
    // files of one save.
    const RecipeFolderLock lock(folder, RecipeFolderLock::Mode::Exclusive);
    // The photo, its thumbnail, the settings file and the four memos reach
    // the disk in that order. The files after the photo are written to their
    // temporaries and synced first, while the photo may still be encoding;
    // each then takes its place after the one before it. One that cannot be
    // written stops the save where it stands in that order: the files before
    // it are still put in place, as a save writing them one by one would.
    std::vector<StagedWrite> after;
    after.reserve(6);
    std::exception_ptr failed;
    try {
        if (const QImage thumbnail = photoThumbnail(p); !thumbnail.isNull())
            after.emplace_back(folder + kThumbnail, EncodeBmp(thumbnail));
        after.emplace_back(folder + kSettingsFile, m_settings.iniFileBytes(p));
        for (int n = 1; n <= 4; ++n) {
            const RecipeText &text = p.text(n);
            after.emplace_back(folder + memoFile(n),
                               text.FILEBYTES.isEmpty() ? EncodeTextLines(text.LINES) : text.FILEBYTES);
        }
    } catch (...) {
        failed = std::current_exception();
    }
    writePhoto(p, folder, encoded);
    for (StagedWrite &file : after)
        file.commit();
    if (failed)
        std::rethrow_exception(failed);

    m_editor.setChanged(false);
    removeObsoletePhotos(p, folder);
    return SaveOutcome::Saved;
}

void RecipeStore::saveCopy(const QString &FOLDER)
{
    Recipe p = m_editor.recipe();
    p.CURTITLE = TrimBlanks(p.DISHNAME);
    p.CURKEYWORD = TrimBlanks(p.KEYWORD);
    QString photoName = photoFileName(p.CURIMAGEFILENAME.isEmpty() ? kDefaultPhoto : p.CURIMAGEFILENAME);
    if (!isJpegName(photoName) && !isBmpName(photoName))
        photoName = kDefaultPhoto;
    p.CURIMAGEFILENAME = photoName;
    const QString folder = FOLDER.endsWith(QLatin1Char('/')) ? FOLDER : FOLDER + QLatin1Char('/');
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw FileError(QStringLiteral("フォルダを作れません: %1").arg(folder));
    std::future<QByteArray> encodedHere;
    writePhoto(p, folder, encodedHere);
    if (const QImage thumbnail = photoThumbnail(p); !thumbnail.isNull())
        AtomicWrite(folder + kThumbnail, EncodeBmp(thumbnail));
    for (int n = 1; n <= 4; ++n) {
        const RecipeText &text = p.text(n);
        AtomicWrite(folder + memoFile(n), text.FILEBYTES.isEmpty() ? EncodeTextLines(text.LINES) : text.FILEBYTES);
    }
    // Last: a copy cut short has no settings file and is no recipe.
    AtomicWrite(folder + kSettingsFile, m_settings.iniFileBytes(p));
}

bool RecipeStore::DELETERECIPE()
{
    const Recipe p = m_editor.recipe();
    // Only a plain folder name inside the data folder is ever deleted.
    if (!isPlainName(p.CURRECIPEDIR))
        return false;
    const QString folder = m_folders.DATA_FOLDER + p.CURRECIPEDIR;
    if (!QFileInfo(folder).isDir())
        return false;
    const MessageResult answer =
        m_dialogs.message(MessageKind::Confirmation, QStringLiteral("表示中のレシピを削除します。 よろしいですか？"),
                          MessageButtons::YesNo);
    if (answer != MessageResult::Yes)
        return false;
    // What cannot be removed stays and shows up again in the rebuilt index.
    removeRecipeFolder(folder);
    m_index.RESETINDEXFILE(m_folders.INDEXFILENAME);
    m_editor.setChanged(false);
    return true;
}
