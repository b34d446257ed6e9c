// Writes the seed inputs of the fuzz targets from the program's own writers:
// makeseeds <source folder>, which fills <source>/fuzz/seeds/<target>/.
#include "indexfilesrecipes.h"

#include "common/picture.h"
#include "common/textfile.h"
#include "store/recipearchive.h"
#include "store/recipeindex.h"
#include "support/fakedesktop.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

namespace {

void put(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage sample(int w, int h)
{
    QImage img = NewPicture(w, h);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, QColor(200, 30, 30));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 30, 200));
    return img;
}

QByteArray qtImage(const QImage &img, const char *format, bool progressive = false)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(img);
    return out;
}

// A JPEG with an EXIF block saying "turn 90 degrees", inserted after SOI.
QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                   // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8); // 0x0112, SHORT, 1
    tiff += char(orientation);
    tiff += QByteArray("\0\0\0\0\0\0", 6); // value pad, next IFD
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray seg("\xFF\xE1", 2);
    const int len = int(app1.size()) + 2;
    seg += char(len >> 8);
    seg += char(len & 0xFF);
    seg += app1;
    return jpeg.left(2) + seg + jpeg.mid(2);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeseeds <source folder>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString seeds = source + QStringLiteral("/fuzz/seeds/");

    // StartUp.ini: as written, and with comments, odd spacing and other forms.
    put(seeds + "startup", "written.ini",
        EncodeTextLines({"WIN_LEFT = 10", "WIN_TOP = 20", "WIN_WIDTH = 900", "WIN_HEIGHT = 1000", "ICONDLGVISIBLE = -1",
                         "APPMODE = 1", "BACKCOLOR = clWindow", "MENUCOLOR = clWindow", "SELECTCOLOR = clMoneyGreen",
                         "MOVECOLOR = clInactiveCaption"}));
    put(seeds + "startup", "forms.ini",
        QByteArray("# comment\nWIN_LEFT=-5 # left\r\nwin_top = 3\rWIN_WIDTH = 799.9\nWIN_HEIGHT = 5e3\n"
                   "ICONDLGVISIBLE = FALSE\nAPPMODE = $1\nBACKCOLOR = $00ffffff\nMENUCOLOR = 16777215\n"
                   "BACKCOLOR = clActiveHighlightedText\n"));

    // VeDividi.ini: the store's hand-written fixtures.
    const QString fixtures = source + QStringLiteral("/tests/store/fixtures/");
    put(seeds + "recipesettings", "settings90.ini", fileBytes(fixtures + "settings90.ini"));
    put(seeds + "recipesettings", "handmade.ini", fileBytes(fixtures + "handmade/VeDividi.ini"));
    put(seeds + "recipesettings", "short.ini",
        QByteArray("TITLE = カレー #2\r\nKEYWORD=夕食\nSECTION2_TOP = 300 # moved\nFONTBOLD0 = True\n"
                   "MEMO3_COLOR = clskyblue\nSECTION0_CAP = a=b\n"));

    // VeDividi.idx: plain and quoted lines, a short one, duplicates.
    put(seeds + "index", "plain.idx",
        QByteArray("\x01カレー,20261213133045,夕食\r\n肉じゃが,20261213133046,和食\r\n"
                   "カレー,20261213133045,夕食\r\n短い行\r\n\"鮭, 焼き\",20261213133047,\"\"\"魚\"\"\"\r\n"
                   "カレー\r\n20261213133045\r\n夕食\r\n"));
    put(seeds + "index", "search.idx", QByteArray(1, '\0') + QByteArray("a,1,k\nA,2,k\nab,3,\nb,4,k,extra\n"));

    // The files kept beside the index: the sort order with the list's first
    // rows, and the rebuild's cache, as the program writes them for the
    // three recipes the target keeps (a first byte chooses the file).
    {
        QTemporaryDir kept;
        const AppFolders at = AppFolders::under(kept.path());
        fuzz::WriteIndexFilesRecipes(at.DATA_FOLDER);
        FakeDesktop desktop;
        RecipeIndex index(at, desktop);
        index.setSettleTime(0);
        index.RESETINDEXFILE(at.INDEXFILENAME);
        index.OPENINDEX(QString());
        put(seeds + "indexfiles", "order", QByteArray(1, '\0') + fileBytes(at.INDEXFILENAME + ".order"));
        put(seeds + "indexfiles", "cache", QByteArray(1, '\1') + fileBytes(at.INDEXFILENAME + ".cache"));
    }

    // Archives exported by the program from a small recipe.
    QTemporaryDir dir;
    const AppFolders folders = AppFolders::under(dir.path());
    const QString recipe = folders.DATA_FOLDER + QStringLiteral("20261213133045/");
    QDir().mkpath(recipe + QStringLiteral("sub"));
    put(recipe, "VeDividi.ini", fileBytes(fixtures + "handmade/VeDividi.ini"));
    put(recipe, "Memo1.txt", EncodeTextLines({"特徴", "二行目"}));
    put(recipe, "Memo3.txt", EncodeTextLines({"卵 @30", "牛乳 @150"}));
    put(recipe, "image.jpg", EncodeJpeg(sample(8, 6)));
    put(recipe, "Thumbnail.bmp", EncodeBmp(sample(4, 3)));
    put(recipe + "sub", "extra.txt", QByteArray("extra"));
    QDir().mkpath(seeds + "archive");
    FakeDesktop desktop;
    RecipeArchive archive(folders, desktop);
    archive.SAVERECIPEZIPFILE(QStringLiteral("20261213133045"), seeds + "archive/recipe.kch");
    QDir(recipe).removeRecursively();
    QDir().mkpath(recipe);
    put(recipe, "Memo2.txt", QByteArray(200, 'x'));
    archive.SAVERECIPEZIPFILE(QStringLiteral("20261213133045"), seeds + "archive/deflated.kch");

    // JPEG: baseline, progressive, grey, odd sizes, turned by EXIF.
    put(seeds + "jpeg", "baseline.jpg", EncodeJpeg(sample(16, 16)));
    put(seeds + "jpeg", "odd.jpg", EncodeJpeg(sample(3, 5), 30));
    put(seeds + "jpeg", "progressive.jpg", qtImage(sample(17, 9), "jpeg", true));
    put(seeds + "jpeg", "grey.jpg", qtImage(sample(8, 8).convertToFormat(QImage::Format_Grayscale8), "jpeg"));
    put(seeds + "jpeg", "exif6.jpg", withOrientation(EncodeJpeg(sample(6, 4)), 6));

    // Damage every viewer shows (stray bytes between markers, no end
    // marker), a picture cut short, and one large enough to be decoded at a
    // reduced size: 800 x 600 of flat colour at a low quality.
    const QByteArray baseline = EncodeJpeg(sample(16, 16));
    const qsizetype sos = baseline.indexOf(QByteArray("\xFF\xDA", 2));
    put(seeds + "jpeg", "junk.jpg", baseline.left(sos) + QByteArray("junk") + baseline.mid(sos));
    put(seeds + "jpeg", "noend.jpg", baseline.left(baseline.size() - 2));
    put(seeds + "jpeg", "cut.jpg", baseline.left(baseline.size() * 2 / 3));
    put(seeds + "jpeg", "large.jpg", EncodeJpeg(sample(800, 600), 10));

    // A recipe's photo: the first byte names it a JPEG (even) or a BMP (odd).
    put(seeds + "photo", "jpeg.bin", QByteArray(1, '\0') + baseline);
    put(seeds + "photo", "junk.bin", QByteArray(1, '\0') + fileBytes(seeds + "jpeg/junk.jpg"));
    put(seeds + "photo", "large.bin", QByteArray(1, '\0') + fileBytes(seeds + "jpeg/large.jpg"));
    put(seeds + "photo", "exif6.bin", QByteArray(1, '\0') + withOrientation(EncodeJpeg(sample(6, 4)), 6));
    put(seeds + "photo", "bmp.bin", QByteArray(1, '\1') + EncodeBmp(sample(5, 3)));
    put(seeds + "photo", "bmpasjpeg.bin", QByteArray(1, '\0') + EncodeBmp(sample(5, 3)));

    // A font: height (4 bytes, little endian), style, scale, then a family by
    // its place (0 is "メイリオ") or 0xF0 and a name.
    const auto fontSeed = [](qint32 height, char style, char scale, const QByteArray &family) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((quint32(height) >> (8 * i)) & 0xFF);
        return out + style + scale + family;
    };
    put(seeds + "font", "dishname.bin", fontSeed(-27, 1, 0, QByteArray(1, '\0')));
    put(seeds + "font", "cell.bin", fontSeed(12, 0, 0, QByteArray(1, '\0')));
    put(seeds + "font", "printed.bin", fontSeed(-15, 2, char(200), QByteArray(1, '\3')));
    put(seeds + "font", "huge.bin", fontSeed(24000, 3, char(255), QByteArray(1, '\0')));
    put(seeds + "font", "smallest.bin", fontSeed(std::numeric_limits<qint32>::min(), 0, 0, QByteArray()));
    put(seeds + "font", "unknown.bin", fontSeed(40, 0, 0, QByteArray("\xF0No Such Family")));

    // BMP: 24-bit as the program writes it, palette and 1-bit ones, 32-bit.
    put(seeds + "bmp", "rgb24.bmp", EncodeBmp(sample(5, 3)));
    put(seeds + "bmp", "indexed8.bmp", qtImage(sample(6, 4).convertToFormat(QImage::Format_Indexed8), "bmp"));
    put(seeds + "bmp", "mono.bmp", qtImage(sample(9, 2).convertToFormat(QImage::Format_Mono), "bmp"));
    put(seeds + "bmp", "argb32.bmp", qtImage(sample(3, 3).convertToFormat(QImage::Format_ARGB32), "bmp"));

    // Ingredient lines, UTF-8 (first byte even) and UTF-16 (first byte odd).
    put(seeds + "pricetotal", "table.txt",
        QByteArray(1, '\0') +
            QByteArray("卵 2個 @30円\n牛乳 200ml ＠１５０円\n豚肉 @ 350円\n砂糖 @1,200\nバター @3.5\n@120@30\n@@120\n"
                       "@0030\n材料A @\n80円\n"));
    const QString wide = QStringLiteral("材料 ＠１２３\n@\n45 @99999999999999999999999");
    put(seeds + "pricetotal", "utf16.txt",
        QByteArray("\x01", 1) + QByteArray(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2));
    return 0;
}
