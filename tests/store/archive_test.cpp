/*
 * Tests exporting a recipe folder to a ZIP archive and importing one back into the scratch folder.
 * The written bytes are checked against the ZIP format by hand, not through the code under test.
 * Archives come from three sources: the export itself, minizip's writer for entries other programs
 * would produce, and storedZip for hand-built or oversized entries. Installation gives each test a
 * private folder tree with an archive object, and StoreInstallation adds a page and a store so an
 * import can be followed into the editor and a later save. The fsync and fdatasync definitions
 * above the namespace let a test count disk syncs.
 */
#include "common/errors.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "page/recipepage.h"
#include "store/recipearchive.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"
#include "store/storewiring.h"
#include "support/fakedesktop.h"
#include "support/hostilefiles.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "support/zipfiles.h"

#include <QDirIterator>
#include <QImage>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QWidget>

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <atomic>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

// Every sync to the disk this process asks for, counted, then done.
std::atomic<int> gSyncs{0};
// Defining fsync and fdatasync in the test program puts them in place of the C library's for every
// caller in the process, the code under test included. Going through syscall reaches the kernel
// directly instead of calling back into these functions.
extern "C" int fsync(int fd)
{
    ++gSyncs;
    return int(::syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd)
{
    ++gSyncs;
    return int(::syscall(SYS_fdatasync, fd));
}

namespace {

// The recipe folder name used throughout. Export names each entry with it and a backslash in
// front, so an entry's own path starts at kId.size() + 1.
const QString kId = QStringLiteral("20261213133045");

// ------------------------------------------------------------------ reading a ZIP by hand

quint16 le16(const QByteArray &b, qsizetype at)
{
    // ZIP fields are little-endian: bytes 0x50 0x4B give 0x4B50. Each char is cast to quint8
    // first, so a byte of 0x80 or more is not sign-extended into the high bits.
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}
quint32 le32(const QByteArray &b, qsizetype at)
{
    // Two 16-bit halves, the low one first: bytes 50 4B 05 06 give 0x06054B50.
    return quint32(le16(b, at)) | (quint32(le16(b, at + 2)) << 16);
}

// One central directory record, keeping the fields the tests check. localAgrees says whether the
// matching local header repeats them.
struct CentralEntry {
    quint16 madeBy = 0, needed = 0, flags = 0, method = 0;
    quint32 crc = 0, packedSize = 0, size = 0;
    quint16 extraLength = 0, commentLength = 0;
    quint32 externalAttributes = 0;
    QByteArray name;
    bool localAgrees = false;
};

struct Listing {
    std::vector<CentralEntry> entries;
    // Starts at 0xFFFF, so a file with no end record cannot pass a check that the archive comment
    // is empty.
    quint16 archiveCommentLength = 0xFFFF;
};

// Reads the end record and the central directory, and compares every local
// header with its central record.
Listing readCentralDirectory(const QByteArray &zip)
{
    Listing out;
    // The end record sits at the tail and has 22 fixed bytes, so the search runs from the back.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size()) {
        ADD_FAILURE() << "no end of central directory";
        return out;
    }
    // Offset 10 holds the total entry count and offset 8 the count on this disk. A single-file
    // archive must have the two equal.
    const quint16 count = le16(zip, end + 10);
    EXPECT_EQ(le16(zip, end + 8), count) << "entries on this disk";
    out.archiveCommentLength = le16(zip, end + 20);
    // Offset 16 holds the central directory's start and offset 12 its size. Their sum must land
    // exactly on the end record, so nothing lies between them.
    qsizetype at = qsizetype(le32(zip, end + 16));
    EXPECT_EQ(at + qsizetype(le32(zip, end + 12)), end) << "central directory size";
    for (int i = 0; i < count; ++i) {
        // Each central record starts with this signature and has 46 fixed bytes before its name,
        // extra field and comment.
        EXPECT_EQ(le32(zip, at), 0x02014B50u);
        CentralEntry e;
        e.madeBy = le16(zip, at + 4);
        e.needed = le16(zip, at + 6);
        e.flags = le16(zip, at + 8);
        e.method = le16(zip, at + 10);
        e.crc = le32(zip, at + 16);
        e.packedSize = le32(zip, at + 20);
        e.size = le32(zip, at + 24);
        const quint16 nameLength = le16(zip, at + 28);
        e.extraLength = le16(zip, at + 30);
        e.commentLength = le16(zip, at + 32);
        e.externalAttributes = le32(zip, at + 38);
        // Where this entry's local header starts, counted from the start of the file.
        const qsizetype local = qsizetype(le32(zip, at + 42));
        e.name = zip.mid(at + 46, nameLength);
        // The local header repeats version needed, flags, method, CRC and both sizes at fixed
        // offsets, and its name follows 30 fixed bytes. Its extra field length, at offset 28, must
        // be zero.
        e.localAgrees = le32(zip, local) == 0x04034B50u && le16(zip, local + 4) == e.needed &&
                        le16(zip, local + 6) == e.flags && le16(zip, local + 8) == e.method &&
                        le32(zip, local + 14) == e.crc && le32(zip, local + 18) == e.packedSize &&
                        le32(zip, local + 22) == e.size && le16(zip, local + 28) == 0 &&
                        zip.mid(local + 30, le16(zip, local + 26)) == e.name;
        out.entries.push_back(e);
        // Steps over the fixed part and the three variable-length fields to reach the next record.
        at += 46 + nameLength + e.extraLength + e.commentLength;
    }
    return out;
}

// ------------------------------------------------------------------ writing test archives

// A deflated archive made by minizip's own writer.
void minizipArchive(const QString &path, const std::vector<RawEntry> &entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const RawEntry &e : entries) {
        zip_fileinfo info{};
        // Raw is 0, so minizip deflates the data itself, with a negative window size for the raw
        // deflate stream ZIP stores. 20 is passed as version made by, and e.flags as the base of
        // the general-purpose flags, so a case can set the UTF-8 name bit 0x0800.
        ASSERT_EQ(zipOpenNewFileInZip4(zf, e.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 20,
                                       e.flags),
                  ZIP_OK);
        // An empty entry is opened and closed with no write in between.
        if (!e.data.isEmpty()) {
            ASSERT_EQ(zipWriteInFileInZip(zf, e.data.constData(), unsigned(e.data.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    // A failing ASSERT only returns from this helper; the calling test goes on and fails at its
    // own checks.
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

// ------------------------------------------------------------------ recipes on disk

QByteArray noisyJpeg()
{
    // Random opaque pixels from a fixed seed give the same hard-to-compress photo on every run.
    QImage img = NewPicture(240, 180);
    QRandomGenerator rng(7);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, rng.generate() | 0xFF000000u);
    return EncodeJpeg(img, 75);
}

QByteArray crlfText(const QStringList &lines)
{
    // Every line, the last one included, ends in CR LF: {"a", "b"} gives "a\r\nb\r\n".
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// A stored recipe as the store leaves it, plus an extra file and a sub-folder.
void writeRecipe(const TempFolder &tmp, const QString &id)
{
    const QString dir = QStringLiteral("DATA/") + id + QLatin1Char('/');
    QStringList ini{"TITLE=肉じゃが", "KEYWORD=煮物", "IMAGEFILE=image.jpg"};
    // A font name, height and colour for each of the five sections, 0 to 4.
    for (int n = 0; n <= 4; ++n)
        ini << QStringLiteral("SECTION%1FONTNAME=メイリオ").arg(n) << QStringLiteral("SECTION%1FONTHEIGHT=-15").arg(n)
            << QStringLiteral("SECTION%1COLOR=clWhite").arg(n);
    tmp.write(dir + "VeDividi.ini", crlfText(ini));
    // Four memo files of twenty similar lines each, which deflate to well below their size.
    for (int n = 1; n <= 4; ++n) {
        QStringList lines;
        for (int i = 0; i < 20; ++i)
            lines << QStringLiteral("%1行目 じゃがいもを煮る %2").arg(i).arg(n);
        tmp.write(dir + QStringLiteral("Memo%1.txt").arg(n), crlfText(lines));
    }
    tmp.write(dir + "image.jpg", noisyJpeg());
    QImage thumb = NewPicture(48, 48);
    thumb.fill(QColor(200, 120, 40));
    tmp.write(dir + "Thumbnail.bmp", EncodeBmp(thumb));
    // Files the store itself does not write, so a test can see the export carry whatever lies in
    // the folder, a sub-folder included.
    tmp.write(dir + "notes.dat", "extra file carried along\r\n");
    tmp.write(dir + "sub/deep.txt", "a file in a sub-folder\r\n");
}

// Every file below `root`, relative path to bytes.
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> out;
    // Hidden files count too and sub-folders are walked. Keys are relative paths with slashes,
    // kept sorted by QMap, so two trees compare directly.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        out.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return out;
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are listed as well, so leftover links or pipes show up too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives empty bytes, not an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are built in declaration order, so tmp and desktop exist before archive is given them.
struct Installation {
    TempFolder tmp;
    FakeDesktop desktop;
    RecipeArchive archive{tmp.folders, desktop};
};

// An installation with its page and store, for the whole way from a saved
// recipe to an imported one.
struct StoreInstallation : Installation {
    StoreInstallation()
    {
        // The page's window gets the full page size before the default recipe is put in.
        window.resize(RecipePage::PAGEWIDTH, RecipePage::PAGEHEIGHT);
        store.DEFAULTRECIPE();
    }
    // The import every caller runs, into TEMP.
    bool import(const QString &archivePath)
    {
        // A non-empty result from ImportRecipeArchive counts as success. Any exception it throws
        // reaches the test, which some cases below rely on.
        return !ImportRecipeArchive(archivePath, tmp.folders.TEMP_FOLDER, store, page, desktop).isEmpty();
    }
    QStringList recipeFolders() const
    {
        // Only the folders directly below DATA, one for each saved recipe.
        return QDir(tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    ScriptedDialogs dialogs;
    AppColours colours;
    QWidget window;
    RecipePage page{&window};
    // Declared after page, because the wiring is built from it.
    StoreWiring wiring{page, tmp.folders, colours, dialogs, desktop};
    RecipeSettings &settings = wiring.settings;
    RecipeIndex &index = wiring.index;
    RecipeStore &store = wiring.store;
};

} // namespace

// ------------------------------------------------------------------ export

TEST(ArchiveExport, EntriesAndCentralDirectoryFollowTheFormat)
{
    Installation a;
    writeRecipe(a.tmp, kId);
    // A photo deflate cannot shrink. (The JPEGs libjpeg writes still deflate a
    // little smaller, so they are deflated: the rule looks at the bytes, not
    // at the extension.)
    QByteArray compressed(40000, Qt::Uninitialized);
    // 40000 random bytes from a fixed seed: fillRange writes 40000 / 4 = 10000 32-bit words.
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(compressed.data()), compressed.size() / 4);
    a.tmp.write(QStringLiteral("DATA/%1/image.jpg").arg(kId), compressed);
    // A zero-length file, to check how an empty entry is stored.
    a.tmp.write(QStringLiteral("DATA/%1/empty.txt").arg(kId), "");
    const QString out = a.tmp.file("out.kch");
    a.archive.SAVERECIPEZIPFILE(kId, out);

    const Listing listing = readCentralDirectory(fileBytes(out));
    QStringList names;
    for (const CentralEntry &e : listing.entries)
        names << QString::fromLatin1(e.name);
    // Listing order, backslashes, no entries for folders.
    const QString p = kId + QLatin1Char('\\');
    // The expected order ignores letter case; a case-sensitive order would put Memo1.txt and
    // Thumbnail.bmp ahead of empty.txt. sub\deep.txt sits where the folder name sub sorts, and the
    // folder itself has no entry.
    EXPECT_EQ(names, QStringList({p + "empty.txt", p + "image.jpg", p + "Memo1.txt", p + "Memo2.txt", p + "Memo3.txt",
                                  p + "Memo4.txt", p + "notes.dat", p + "sub\\deep.txt", p + "Thumbnail.bmp",
                                  p + "VeDividi.ini"}));
    EXPECT_EQ(listing.archiveCommentLength, 0);

    for (const CentralEntry &e : listing.entries) {
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_TRUE(e.localAgrees);
        // No flag bits, extra fields or entry comments, and version made by equals version needed.
        EXPECT_EQ(e.flags, 0);
        EXPECT_EQ(e.extraLength, 0);
        EXPECT_EQ(e.commentLength, 0);
        EXPECT_EQ(e.madeBy, e.needed);
        // Drops the kId-and-backslash prefix (14 + 1 characters) and turns backslashes back into
        // slashes to find the source file.
        const QByteArray data = a.tmp.read(QStringLiteral("DATA/%1/").arg(kId) +
                                           QString::fromLatin1(e.name.mid(kId.size() + 1)).replace('\\', '/'));
        EXPECT_EQ(e.size, quint32(data.size()));
        // The CRC zlib computes from the source bytes must equal the one recorded in the
        // directory.
        EXPECT_EQ(e.crc, quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))));
        // Stored: the random photo, the empty file, and the two one-line
        // files, whose deflated form is no smaller than they are.
        const bool stored = e.name.endsWith("image.jpg") || e.name.endsWith("empty.txt") ||
                            e.name.endsWith("notes.dat") || e.name.endsWith("deep.txt");
        // Per the ZIP format, a stored entry needs version 1.0 (10) and a deflated one 2.0 (20). A
        // stored entry's packed size equals its size, while a deflated one's must be smaller.
        if (stored) {
            EXPECT_EQ(e.method, 0);
            EXPECT_EQ(e.needed, 10);
            EXPECT_EQ(e.packedSize, e.size);
        } else {
            EXPECT_EQ(e.method, 8);
            EXPECT_EQ(e.needed, 20);
            EXPECT_LT(e.packedSize, e.size);
        }
    }
}

TEST(ArchiveExport, ReplacesAnExistingFileAndWritesNothingWithoutFiles)
{
    Installation a;
    writeRecipe(a.tmp, kId);
    const QString out = a.tmp.file("out.kch");
    // A file already at the target path is replaced, not appended to: the result starts with a
    // local header signature.
    a.tmp.write("out.kch", "an older file of that name");
    a.archive.SAVERECIPEZIPFILE(kId, out);
    EXPECT_TRUE(fileBytes(out).startsWith("PK\x03\x04"));

    // A missing recipe folder, or one with no files, writes nothing and says nothing.
    EXPECT_NO_THROW(a.archive.SAVERECIPEZIPFILE(QStringLiteral("19990101000000"), a.tmp.file("missing.kch")));
    EXPECT_FALSE(QFileInfo::exists(a.tmp.file("missing.kch")));
    // A folder holding only an empty sub-folder has no files, so, like a missing folder, it yields
    // no archive.
    QDir().mkpath(a.tmp.folders.DATA_FOLDER + "20200101000000/emptysub");
    EXPECT_NO_THROW(a.archive.SAVERECIPEZIPFILE(QStringLiteral("20200101000000"), a.tmp.file("empty.kch")));
    EXPECT_FALSE(QFileInfo::exists(a.tmp.file("empty.kch")));
}

TEST(ArchiveExport, AFailedExportLeavesTheOldFileAndNoPart)
{
    Installation a;
    writeRecipe(a.tmp, kId);
    // A file larger than an import would take (it takes no room on the disk).
    {
        QFile big(a.tmp.folders.DATA_FOLDER + kId + "/zz.bin");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // resize makes a sparse file one byte past ReadLimit::Picture, so the bound is crossed
        // without filling the disk.
        ASSERT_TRUE(big.resize(ReadLimit::Picture + 1));
    }
    QDir().mkpath(a.tmp.file("out"));
    a.tmp.write("out/recipe.kch", "the previous export");

    try {
        a.archive.SAVERECIPEZIPFILE(kId, a.tmp.file("out/recipe.kch"));
        FAIL() << "no error for an unreadable file";
    } catch (const ArchiveError &e) {
        EXPECT_TRUE(e.message().startsWith("Zipfile could not be created\nReason: ")) << e.what();
        EXPECT_TRUE(e.message().contains("zz.bin")) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("大きすぎます"))) << e.what();
    }
    // After the failure the previous export keeps its bytes, and the folder holds nothing else, so
    // no partial or temporary file remains beside it.
    EXPECT_EQ(a.tmp.read("out/recipe.kch"), QByteArray("the previous export"));
    EXPECT_EQ(entriesOf(a.tmp.file("out")), QStringList{"recipe.kch"});

    // A target that cannot be created is a file error of its own.
    QFile::remove(a.tmp.folders.DATA_FOLDER + kId + "/zz.bin");
    // A target in a folder that does not exist throws FileError rather than ArchiveError.
    EXPECT_THROW(a.archive.SAVERECIPEZIPFILE(kId, a.tmp.file("no/such/folder/recipe.kch")), FileError);
}

// Only the recipe's own files travel: a link to a file or a folder outside
// (a password file, a photo library), a named pipe and an endless device are
// left out, and nothing waits on them or reads them.
TEST(ArchiveExport, CarriesOnlyTheRegularFilesOfTheRecipeFolder)
{
    Installation a;
    FifoRelease release;
    writeRecipe(a.tmp, kId);
    const QString folder = a.tmp.folders.DATA_FOLDER + kId + QLatin1Char('/');
    a.tmp.write("outside/secret.txt", "not the recipe's");
    // Two links lead out to a folder (one at the top, one in sub) and one to a single file.
    // LinkToZero and MakeFifo add a device link and a named pipe.
    ASSERT_TRUE(QFile::link(a.tmp.file("outside/secret.txt"), folder + "secret-link"));
    ASSERT_TRUE(QFile::link(a.tmp.file("outside"), folder + "folder-link"));
    ASSERT_TRUE(QFile::link(a.tmp.file("outside"), folder + "sub/deeper-link"));
    LinkToZero(folder + "zero");
    MakeFifo(folder + "pipe");
    release.watch(folder + "pipe");

    const QString out = a.tmp.file("out.kch");
    a.archive.SAVERECIPEZIPFILE(kId, out);
    QStringList names;
    for (const CentralEntry &e : readCentralDirectory(fileBytes(out)).entries)
        names << QString::fromLatin1(e.name);
    const QString p = kId + QLatin1Char('\\');
    // The same list as a plain recipe, minus empty.txt, which this test does not write. None of
    // the links, the device link or the pipe appear.
    EXPECT_EQ(names, QStringList({p + "image.jpg", p + "Memo1.txt", p + "Memo2.txt", p + "Memo3.txt", p + "Memo4.txt",
                                  p + "notes.dat", p + "sub\\deep.txt", p + "Thumbnail.bmp", p + "VeDividi.ini"}));
}

// ------------------------------------------------------------------ import

TEST(ArchiveImport, RoundTripIntoASecondInstallationKeepsEveryByte)
{
    Installation a, b;
    writeRecipe(a.tmp, kId);
    const QString out = a.tmp.file("recipe.kch");
    a.archive.SAVERECIPEZIPFILE(kId, out);

    // The import returns the recipe's folder name and unpacks below b's TEMP folder.
    EXPECT_EQ(b.archive.OPENRECIPEZIPFILE(out), kId);
    const auto original = filesBelow(a.tmp.folders.DATA_FOLDER + kId);
    const auto unpacked = filesBelow(b.tmp.folders.TEMP_FOLDER + "/" + kId);
    EXPECT_EQ(unpacked.keys(), original.keys());
    EXPECT_TRUE(unpacked == original) << "title, keyword, texts, photo and extra files come back byte for byte";
    EXPECT_EQ(entriesOf(b.tmp.folders.DATA_FOLDER), QStringList()) << "import touches only the scratch folder";
    EXPECT_EQ(b.desktop.eventPasses, 0) << "the window, not the import, handles the events meanwhile";

    // Importing it again overwrites what lies there.
    b.tmp.write("TEMP/" + kId + "/Memo1.txt", "changed");
    EXPECT_EQ(b.archive.OPENRECIPEZIPFILE(out), kId);
    EXPECT_EQ(b.tmp.read("TEMP/" + kId + "/Memo1.txt"), original.value("Memo1.txt"));
}

TEST(ArchiveImport, ASavedRecipeOpensInAnotherInstallationAndSavesUnderANewId)
{
    StoreInstallation a;
    a.page.dishNameEdit()->setText(QStringLiteral("肉じゃが"));
    a.page.keywordEdit()->setText(QStringLiteral("煮物"));
    a.page.methodMemo()->setLines({QStringLiteral("じゃがいもを切る"), QString(), QStringLiteral("弱火で20分煮る")});
    a.page.ingredientsMemo()->setLines({QStringLiteral("牛肉 200g @350")});
    a.page.section(2).COLOR = Colours::RGB(10, 120, 200);
    a.page.featuresMemo()->FONT.HEIGHT = -19;
    a.tmp.write("photo.jpg", noisyJpeg());
    // The photo enters through the store's JPEG opening, so the saved folder holds the store's own
    // photo file.
    a.store.OPENIMAGEJPG(a.tmp.file("photo.jpg"));
    a.page.setChanged(true);
    ASSERT_TRUE(a.store.SAVERECIPE(false));
    // After the save, CURRECIPEDIR names the recipe's folder below DATA and CURIMAGEFILENAME its
    // photo file.
    const QString id = a.page.held().CURRECIPEDIR;
    const QString photoName = a.page.held().CURIMAGEFILENAME;
    const QByteArray photo = a.tmp.read("DATA/" + id + "/" + photoName);
    ASSERT_FALSE(photo.isEmpty());
    a.archive.SAVERECIPEZIPFILE(id, a.tmp.file("recipe.kch"));

    StoreInstallation b;
    // b's clock is set three days after a's.
    b.desktop.clock = a.desktop.clock.addDays(3);
    ASSERT_TRUE(b.import(a.tmp.file("recipe.kch")));
    // a's page is drawn again before its section boxes are compared with those b got from the
    // import.
    a.page.DRAWRECIPE();
    EXPECT_EQ(b.page.dishNameEdit()->text(), QStringLiteral("肉じゃが"));
    EXPECT_EQ(b.page.keywordEdit()->text(), QStringLiteral("煮物"));
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(b.page.memo(n)->lines(), a.page.memo(n)->lines()) << n;
        EXPECT_EQ(b.page.memo(n)->FONT, a.page.memo(n)->FONT) << n;
    }
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(b.page.section(n).COLOR, a.page.section(n).COLOR) << n;
        EXPECT_EQ(b.page.section(n).BOX, a.page.section(n).BOX) << n;
    }
    // An imported recipe has no folder of its own yet and counts as changed, so it is kept only
    // once saved.
    EXPECT_EQ(b.page.held().CURRECIPEDIR, QString());
    EXPECT_TRUE(b.page.isChanged());

    // Saving it there gives it an ID of its own, with the same photo bytes.
    ASSERT_TRUE(b.store.SAVERECIPE(false));
    EXPECT_FALSE(b.page.held().CURRECIPEDIR.isEmpty());
    EXPECT_NE(b.page.held().CURRECIPEDIR, id);
    // b's DATA then holds that single folder.
    EXPECT_EQ(b.recipeFolders(), QStringList{b.page.held().CURRECIPEDIR});
    EXPECT_EQ(b.tmp.read("DATA/" + b.page.held().CURRECIPEDIR + "/" + b.page.held().CURIMAGEFILENAME), photo);

    // Imported back where it came from, it is saved beside the original,
    // which stays as it was.
    const auto before = filesBelow(a.tmp.folders.DATA_FOLDER + id);
    // a's clock moves on a minute before the same archive is imported back and saved.
    a.desktop.clock = a.desktop.clock.addSecs(60);
    ASSERT_TRUE(a.import(a.tmp.file("recipe.kch")));
    ASSERT_TRUE(a.store.SAVERECIPE(false));
    EXPECT_EQ(a.recipeFolders().size(), 2);
    EXPECT_NE(a.page.held().CURRECIPEDIR, id);
    // The original recipe's files are byte for byte as before the second save.
    EXPECT_TRUE(filesBelow(a.tmp.folders.DATA_FOLDER + id) == before);
}

TEST(ArchiveImport, ArchivesFromOtherWriters)
{
    struct Case {
        const char *why;
        std::vector<RawEntry> entries;
        QString expected;        // the folder name returned
        QStringList expectFiles; // below TEMP
        QStringList expectFolders;
    };
    // Encoded as UTF-8, so only the 0x0800 flag tells a reader the name is not in the legacy code
    // page.
    const QByteArray hangul = QStringLiteral("123/한국어.txt").toUtf8();
    // Top-level entries give an empty result and land directly in TEMP. Names ending in a
    // separator make folders, an empty one included. In the several-folders case b/x.txt is
    // written first, yet a is the expected result; both folders are unpacked.
    const std::vector<Case> cases = {
        {"slash separators",
         {{"123/VeDividi.ini", "TITLE=a\r\n"}, {"123/Memo1.txt", "text\r\n"}},
         "123",
         {"123/VeDividi.ini", "123/Memo1.txt"},
         {}},
        {"recipe files at the top level: no folder, empty result",
         {{"VeDividi.ini", "TITLE=a\r\n"}, {"Memo1.txt", "text\r\n"}},
         "",
         {"VeDividi.ini", "Memo1.txt"},
         {}},
        {"folder entries make folders",
         {{"123\\", ""}, {"123\\empty\\", ""}, {"123\\sub\\a.txt", "a"}},
         "123",
         {"123/sub/a.txt"},
         {"123/empty"}},
        {"several folders: the first in the listing is the recipe",
         {{"b/x.txt", "x"}, {"a/y.txt", "y"}},
         "a",
         {"a/y.txt", "b/x.txt"},
         {}},
        {"UTF-8 name flag", {{hangul, "k", 0x0800}}, "123", {"123/한국어.txt"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Installation b;
        const QString path = b.tmp.file("in.kch");
        minizipArchive(path, c.entries);
        EXPECT_EQ(b.archive.OPENRECIPEZIPFILE(path), c.expected);
        for (const QString &f : c.expectFiles)
            EXPECT_TRUE(QFileInfo(b.tmp.folders.TEMP_FOLDER + "/" + f).isFile()) << f.toStdString();
        for (const QString &d : c.expectFolders)
            EXPECT_TRUE(QFileInfo(b.tmp.folders.TEMP_FOLDER + "/" + d).isDir()) << d.toStdString();
    }
    // The content arrives inflated.
    Installation b;
    // 5000 identical bytes deflate to far fewer; the file read back must hold all 5000.
    minizipArchive(b.tmp.file("in.kch"), {{"9/Memo2.txt", QByteArray(5000, 'x')}});
    b.archive.OPENRECIPEZIPFILE(b.tmp.file("in.kch"));
    EXPECT_EQ(b.tmp.read("TEMP/9/Memo2.txt"), QByteArray(5000, 'x'));
}

TEST(ArchiveImport, TheImportOpensFilesAtTheTopLevelFromTheScratchFolderItself)
{
    StoreInstallation b;
    const QString path = b.tmp.file("top.kch");
    // The spaces around the equals sign in the TITLE line must not stop it being read.
    minizipArchive(path, {{"VeDividi.ini", QStringLiteral("TITLE    = 筑前煮\r\n").toUtf8()},
                          {"Memo2.txt", QStringLiteral("弱火で煮る\r\n").toUtf8()}});
    ASSERT_TRUE(b.import(path));
    EXPECT_EQ(b.page.dishNameEdit()->text(), QStringLiteral("筑前煮"));
    EXPECT_EQ(b.page.methodMemo()->lines(), QStringList{QStringLiteral("弱火で煮る")});
    EXPECT_TRUE(b.page.held().CURRECIPEDIR.isEmpty());
    EXPECT_TRUE(b.page.isChanged());

    // An archive without a single entry, or a file that is not there, is no
    // recipe: the page stays as it was.
    b.page.setChanged(false);
    // An end record with every count, size and offset zero and no comment: 4 signature bytes and
    // 18 zero bytes, the 22 bytes of an empty ZIP.
    b.tmp.write("empty.kch", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    EXPECT_THROW(b.import(b.tmp.file("empty.kch")), ArchiveError);
    // A missing archive throws through the import, whereas OPENRECIPEZIPFILE alone returns an
    // empty string for it (next test).
    EXPECT_THROW(b.import(b.tmp.file("missing.kch")), ArchiveError);
    EXPECT_EQ(b.page.dishNameEdit()->text(), QStringLiteral("筑前煮"));
    EXPECT_FALSE(b.page.isChanged());
}

TEST(ArchiveImport, AMissingFileGivesAnEmptyResult)
{
    Installation b;
    EXPECT_EQ(b.archive.OPENRECIPEZIPFILE(b.tmp.file("nothing.kch")), QString());
    EXPECT_EQ(entriesOf(b.tmp.folders.TEMP_FOLDER), QStringList());
    EXPECT_EQ(b.desktop.eventPasses, 0);
}

TEST(ArchiveImport, RefusesEntriesThatWouldLandOutsideTheScratchFolder)
{
    struct Case {
        const char *why;
        QByteArray name;
    };
    Installation b;
    // An absolute path into this test's own tree, in the file system's encoding.
    const QByteArray outside = QFile::encodeName(b.tmp.file("outside/evil.txt"));
    // One name part of 300 letters plus ".txt", 304 bytes in all.
    const QByteArray longPart = "D\\" + QByteArray(300, 'a') + ".txt";
    QByteArray longPath = "D";
    // Twenty parts of 230 letters after "D": 1 + 20 × 231 = 4621 bytes.
    for (int i = 0; i < 20; ++i)
        longPath += "\\" + QByteArray(230, char('a' + i));
    const std::vector<Case> cases = {
        {"parent folder", "../evil.txt"},
        {"parent folder inside the path, backslashes", "D\\..\\..\\evil.txt"},
        {"parent folder inside the path, slashes", "D/sub/../../../evil.txt"},
        {"absolute path", outside},
        {"absolute path, backslash", "\\evil.txt"},
        {"drive letter", "C:\\x"},
        {"drive letter without separator", "C:x"},
        {"a name part longer than a file name can be", longPart},
        {"a path longer than a path can be", longPath},
        {"a control character in the name", QByteArray("D\\a\x01z.txt")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = b.tmp.file("hostile.kch");
        // The good entry comes first and the hostile one second. An empty TEMP afterwards
        // therefore shows that every name is checked before anything is written.
        b.tmp.write("hostile.kch", storedZip({{"D\\VeDividi.ini", "TITLE=x\r\n"}, {c.name, "pwned"}}));
        try {
            b.archive.OPENRECIPEZIPFILE(path);
            ADD_FAILURE() << "archive accepted";
        } catch (const ArchiveError &e) {
            EXPECT_TRUE(e.message().contains("hostile.kch")) << e.what();
        }
        EXPECT_EQ(entriesOf(b.tmp.folders.TEMP_FOLDER), QStringList()) << "nothing extracted, not even the good entry";
        EXPECT_FALSE(QFileInfo::exists(b.tmp.file("evil.txt")));
        EXPECT_FALSE(QFileInfo::exists(b.tmp.file("outside/evil.txt")));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/evil.txt")));
    }
}

TEST(ArchiveImport, ALinkLeftInTheScratchFolderIsNotFollowed)
{
    Installation b;
    QDir().mkpath(b.tmp.file("elsewhere"));
    // TEMP/D is a link to elsewhere, and the entry D\Memo1.txt must not be written through it.
    ASSERT_TRUE(QFile::link(b.tmp.file("elsewhere"), b.tmp.folders.TEMP_FOLDER + "/D"));
    b.tmp.write("in.kch", storedZip({{"D\\Memo1.txt", "text"}}));
    EXPECT_THROW(b.archive.OPENRECIPEZIPFILE(b.tmp.file("in.kch")), ArchiveError);
    EXPECT_EQ(entriesOf(b.tmp.file("elsewhere")), QStringList());
}

TEST(ArchiveImport, UnreadableArchivesAreClearErrors)
{
    Installation a;
    writeRecipe(a.tmp, kId);
    a.archive.SAVERECIPEZIPFILE(kId, a.tmp.file("good.kch"));
    const QByteArray good = a.tmp.read("good.kch");

    // A stored entry whose bytes no longer match its CRC.
    QByteArray crcError = storedZip({{"D\\Memo1.txt", "first entry"}, {"D\\Memo2.txt", "0123456789"}});
    // Same length with one digit changed, so the recorded CRC no longer fits the bytes.
    crcError.replace("0123456789", "0123456780");

    // A deflated entry whose compressed bytes were damaged.
    const Listing listing = readCentralDirectory(good);
    QByteArray badDeflate = good;
    ASSERT_GT(listing.entries.size(), 2u);
    // The name's first occurrence is in Memo1.txt's local header, which precedes the central
    // directory. Adding the name's length, kId.size() + 10, points just past it, where the
    // compressed data starts because that header has no extra field.
    const qsizetype memo = good.indexOf(QByteArray(kId.toLatin1() + "\\Memo1.txt")) + kId.size() + 10;
    // Forty bytes, 20 to 59 into the deflate stream, are overwritten with 0xA5.
    for (qsizetype i = memo + 20; i < memo + 60; ++i)
        badDeflate[i] = char(0xA5);

    // Each case runs in a fresh installation. It must throw an ArchiveError naming the archive
    // file, and must not pass through the desktop's event loop.
    const struct {
        const char *why;
        QByteArray bytes;
    } cases[] = {
        {"not a ZIP at all", "TITLE=just some text\r\n"},
        {"an empty file", ""},
        {"cut in half", good.left(good.size() / 2)},
        {"the end record cut off", good.left(good.size() - 10)},
        {"CRC error", crcError},
        {"damaged deflate data", badDeflate},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Installation b;
        b.tmp.write("broken.kch", c.bytes);
        try {
            b.archive.OPENRECIPEZIPFILE(b.tmp.file("broken.kch"));
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError &e) {
            EXPECT_TRUE(e.message().contains("broken.kch")) << e.what();
        }
        EXPECT_EQ(b.desktop.eventPasses, 0);
    }

    // Something that is no regular file: refused without waiting on it.
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a link to /dev/zero");
        Installation b;
        FifoRelease release;
        const QString path = b.tmp.file("special.kch");
        if (pipe) {
            MakeFifo(path);
            release.watch(path);
        } else {
            LinkToZero(path);
        }
        try {
            b.archive.OPENRECIPEZIPFILE(path);
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("通常のファイルではありません"))) << e.what();
        }
    }

    // The entry that failed its check is not left behind.
    Installation b;
    b.tmp.write("broken.kch", crcError);
    EXPECT_THROW(b.archive.OPENRECIPEZIPFILE(b.tmp.file("broken.kch")), ArchiveError);
    EXPECT_FALSE(QFileInfo::exists(b.tmp.folders.TEMP_FOLDER + "/D/Memo2.txt"));
    // Memo1.txt, the good entry before the bad one, stays in TEMP/D. Only Memo2.txt, which failed
    // its CRC, is removed.
    EXPECT_EQ(entriesOf(b.tmp.folders.TEMP_FOLDER + "/D"), QStringList{"Memo1.txt"});
}

// A recipe archive holds a handful of files: one with many thousands of
// entries, or entries that unpack to more than any recipe holds, is refused
// from its table of contents, before anything is written.
TEST(ArchiveImport, ArchivesBeyondWhatARecipeHoldsAreRefusedBeforeWriting)
{
    // n empty entries named D\0.txt, D\1.txt and so on.
    auto many = [](int n) {
        std::vector<RawEntry> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back({QByteArray("D\\") + QByteArray::number(i) + ".txt", QByteArray()});
        return entries;
    };
    const qint64 MB = qint64(1) << 20;
    // A RawEntry's fourth field sets the size written into the headers, so a one-byte entry can
    // claim 160 MB + 1, or 0xFFFFFFFF, the most a 32-bit size field holds. In the last case 150 +
    // 75 = 225 MB: each entry is within the 160 MB bound, but together they exceed 224 MB.
    const struct {
        const char *why;
        std::vector<RawEntry> entries;
        const char *says;
    } cases[] = {
        {"one entry more than a thousand", many(1001), "項目が多すぎます"},
        {"65,535 empty entries", many(65535), "項目が多すぎます"},
        {"one entry over 160 MB",
         {{"D\\VeDividi.ini", "TITLE=t\r\n"}, {"D\\image.jpg", "x", 0, 160 * MB + 1}},
         "大きすぎる項目"},
        {"a 4 GB entry", {{"D\\Memo1.txt", "x", 0, 0xFFFFFFFFll}}, "大きすぎる項目"},
        {"entries within the bound that add up to more than 224 MB",
         {{"D\\a.bin", "x", 0, 150 * MB}, {"D\\b.bin", "x", 0, 75 * MB}},
         "合わせると"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Installation b;
        b.tmp.write("bomb.kch", storedZip(c.entries));
        try {
            b.archive.OPENRECIPEZIPFILE(b.tmp.file("bomb.kch"));
            ADD_FAILURE() << "unpacked";
        } catch (const ArchiveError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.what();
            EXPECT_TRUE(e.message().contains("bomb.kch")) << e.what();
        }
        // Nothing reaches TEMP, since the refusal comes from the directory alone.
        EXPECT_EQ(entriesOf(b.tmp.folders.TEMP_FOLDER), QStringList());
    }

    // Exactly a thousand entries, and a photo as large as a phone of over
    // 100 megapixels takes, are a recipe.
    Installation b;
    // Exactly a thousand entries are accepted, and all of them are unpacked.
    b.tmp.write("many.kch", storedZip(many(1000)));
    EXPECT_EQ(b.archive.OPENRECIPEZIPFILE(b.tmp.file("many.kch")), QStringLiteral("D"));
    EXPECT_EQ(entriesOf(b.tmp.folders.TEMP_FOLDER + "/D").size(), 1000);
    Installation a;
    writeRecipe(a.tmp, kId);
    // A 40 MB photo of one repeated byte goes out through an export and comes back through an
    // import at full size.
    a.tmp.write(QStringLiteral("DATA/%1/image.jpg").arg(kId), QByteArray(40 * MB, '\xA5'));
    a.archive.SAVERECIPEZIPFILE(kId, a.tmp.file("big.kch"));
    Installation c;
    EXPECT_EQ(c.archive.OPENRECIPEZIPFILE(a.tmp.file("big.kch")), kId);
    EXPECT_EQ(QFileInfo(c.tmp.folders.TEMP_FOLDER + "/" + kId + "/image.jpg").size(), 40 * MB);
}

// The scratch folder is emptied before every import: what is unpacked there
// is written without being synced to the disk, which only the save into
// DATA needs.
TEST(ArchiveImport, UnpacksWithoutSyncingToTheDisk)
{
    Installation a, b;
    writeRecipe(a.tmp, kId);
    a.archive.SAVERECIPEZIPFILE(kId, a.tmp.file("recipe.kch"));
    const int before = gSyncs;
    EXPECT_EQ(b.archive.OPENRECIPEZIPFILE(a.tmp.file("recipe.kch")), kId);
    EXPECT_EQ(filesBelow(b.tmp.folders.TEMP_FOLDER + "/" + kId), filesBelow(a.tmp.folders.DATA_FOLDER + kId));
    // The import itself adds no sync to the count taken before it.
    EXPECT_EQ(gSyncs - before, 0);
    // While a save into DATA does sync.
    a.archive.SAVERECIPEZIPFILE(kId, a.tmp.file("again.kch"));
    // The export that follows syncs at least once.
    EXPECT_GT(gSyncs - before, 0);
}

TEST(ArchiveNames, LegacyCodePageWhereItFitsElseUtf8)
{
    struct Case {
        const char *why;
        QString file;
        bool utf8;
    };
    const std::vector<Case> cases = {
        {"Japanese photo name in CP932", QStringLiteral("鶏の唐揚げ.jpg"), false},
        {"a CP932 character whose second byte is 0x5C", QStringLiteral("ソース表.txt"), false},
        {"Hangul has no place in CP932", QStringLiteral("한국어.txt"), true},
        {"an emoji has no place in CP932", QStringLiteral("おにぎり🍙.txt"), true},
        {"the yen sign would come back as a backslash", QStringLiteral("価格¥.txt"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Installation a, b;
        a.tmp.write(QStringLiteral("DATA/%1/%2").arg(kId, c.file), "content of " + c.file.toUtf8());
        a.archive.SAVERECIPEZIPFILE(kId, a.tmp.file("out.kch"));

        const Listing listing = readCentralDirectory(a.tmp.read("out.kch"));
        ASSERT_EQ(listing.entries.size(), 1u);
        const QString entry = kId + QLatin1Char('\\') + c.file;
        if (c.utf8) {
            // Bit 11 of the general-purpose flags, 0x0800, marks a UTF-8 name; without it the name
            // must be exactly the CP932 bytes.
            EXPECT_EQ(listing.entries[0].flags, 0x0800);
            EXPECT_EQ(listing.entries[0].name, entry.toUtf8());
        } else {
            EXPECT_EQ(listing.entries[0].flags, 0);
            QStringEncoder cp932("CP932");
            EXPECT_EQ(listing.entries[0].name, QByteArray(cp932(entry)));
        }

        EXPECT_EQ(b.archive.OPENRECIPEZIPFILE(a.tmp.file("out.kch")), kId);
        // Either way the import gives back a single file under the original name, with its
        // content.
        EXPECT_EQ(entriesOf(b.tmp.folders.TEMP_FOLDER + "/" + kId), QStringList{c.file});
        EXPECT_EQ(b.tmp.read("TEMP/" + kId + "/" + c.file), "content of " + c.file.toUtf8());
    }
    // The 0x5C byte really is inside the name, not only between ID and file.
    QStringEncoder cp932("CP932");
    // The CP932 form of ソ ends in the byte 0x5C, so a reader splitting on that byte would cut this
    // name in two.
    EXPECT_TRUE(QByteArray(cp932(QStringLiteral("ソ"))).endsWith('\\'));
}
