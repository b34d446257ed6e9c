// The page as a picture: the mapping, the bitmap and the JPEG drawn from a
// recipe held without widgets.
#include "output_rig.h"

#include "common/errors.h"

#include <QtEndian>

#include <limits>

// ------------------------------------------------------------------ mapping

TEST(PageMappingTest, PictureAndPrinterMappings)
{
    const PageMapping picture = PageMapping::forPicture();
    EXPECT_EQ(picture.mapRect(TRect{100, 200, 340, 500}), (TRect{105, 205, 345, 505}));
    EXPECT_EQ(picture.fontHeight(-15), -15);
    EXPECT_EQ(PageMapping::linePitch(-15), 22);
    EXPECT_EQ(PageMapping::linePitch(-14), 21);
    EXPECT_EQ(PageMapping::linePitch(-27), 40); // 40.5 cut toward zero
    EXPECT_EQ(PageMapping::linePitch(12), 18);

    // A printable area of 4800 x 6600 printer pixels over 778 x 1096 page pixels.
    const PageMapping printer = PageMapping::forPrinter(4800, 6600);
    EXPECT_EQ(printer.MARGINX, 10);
    EXPECT_EQ(printer.MARGINY, 10);
    // The page with its margins (778 x 1096) fills the area: its corners and
    // its centre land on the area's.
    EXPECT_EQ(printer.mapRect(TRect{-10, -10, 768, 1086}), (TRect{0, 0, 4800, 6600}));
    EXPECT_EQ(printer.mapX(379), 2400);
    EXPECT_EQ(printer.mapY(538), 3300);
    EXPECT_EQ(printer.mapX(100), 678);
    EXPECT_EQ(printer.mapY(200), 1264);
    EXPECT_EQ(printer.fontHeight(-15), -90); // -90.3, with the vertical factor only
    EXPECT_EQ(PageMapping::linePitch(printer.fontHeight(-15)), 135);
    // Each direction on its own: a tall, narrow area stretches the page to it.
    const PageMapping tall = PageMapping::forPrinter(1000, 3000);
    EXPECT_EQ(tall.mapRect(TRect{-10, -10, 768, 1086}), (TRect{0, 0, 1000, 3000}));
    EXPECT_EQ(tall.mapX(379), 500);
    EXPECT_EQ(tall.mapY(538), 1500);

    // Stored heights beyond what the page shows print as the largest it shows.
    EXPECT_EQ(printer.fontHeight(-24000), -6021); // -1000 x 6.02
    EXPECT_EQ(printer.fontHeight(std::numeric_limits<qint32>::min()), -6021);
    EXPECT_EQ(printer.fontHeight(std::numeric_limits<qint32>::max()), 12043); // a cell of 2000
    EXPECT_EQ(PageMapping::linePitch(printer.fontHeight(std::numeric_limits<qint32>::min())), 9031);
}

// ------------------------------------------------------------------ picture

TEST_F(OutputTest, BitmapIs768By1086In24Bits)
{
    tmp.write("page.bmp", "an older file");
    output.RECIPETOBITMAP(tmp.file("page.bmp"));
    const QByteArray bmp = tmp.read("page.bmp");
    ASSERT_GE(bmp.size(), 54);
    EXPECT_TRUE(bmp.startsWith("BM"));
    auto le32 = [&](int at) { return qFromLittleEndian<qint32>(bmp.constData() + at); };
    EXPECT_EQ(le32(18), 768);
    EXPECT_EQ(qAbs(le32(22)), 1086);
    EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 24);
    EXPECT_EQ(LoadBmp(tmp.file("page.bmp")).size(), QSize(768, 1086));

    // An empty name writes nothing and is not an error.
    EXPECT_NO_THROW(output.RECIPETOBITMAP(QString()));
    EXPECT_NO_THROW(output.RECIPETOJPG(QString()));
    // A folder that does not exist is the file system's error.
    EXPECT_THROW(output.RECIPETOBITMAP(tmp.file("no/such/page.bmp")), FileError);
}

TEST_F(OutputTest, EveryFillLandsFivePixelsRightAndDownOfItsPagePlace)
{
    output.RECIPETOBITMAP(tmp.file("page.bmp"));
    const QImage img = LoadBmp(tmp.file("page.bmp"));
    std::vector<Element> all = elements();
    all.push_back({"photo", kPhoto, Colours::RGB(kPhotoColour.red(), kPhotoColour.green(), kPhotoColour.blue())});
    for (const Element &e : all) {
        SCOPED_TRACE(e.name);
        const QColor fill = colourOf(e.fill);
        // Bottom corners, clear of the texts, which start at the top left.
        const int l = e.box.LEFT + 5, r = e.box.RIGHT + 5 - 1, b = e.box.BOTTOM + 5 - 1;
        EXPECT_EQ(img.pixelColor(l, b), fill);
        EXPECT_EQ(img.pixelColor(r, b), fill);
        EXPECT_NE(img.pixelColor(l - 1, b), fill);
        EXPECT_NE(img.pixelColor(r + 1, b), fill);
        EXPECT_NE(img.pixelColor(l, b + 1), fill);
    }
    // The margin stays white.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(767, 1085), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(4, 500), QColor(Qt::white));
}

TEST_F(OutputTest, TextBlockLinesStandOneAndAHalfFontHeightsApart)
{
    const struct {
        qint32 height;
        int pitch;
    } cases[] = {{-15, 22}, {-14, 21}, {-27, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        recipe.text(2).FONT.HEIGHT = c.height;
        recipe.text(2).LINES = QStringList(8, kSquares);
        const QImage img = output.pagePicture();
        const TRect b = kBlocks[1];
        const std::vector<int> starts = inkBandStarts(img, b.LEFT + 5, b.RIGHT + 5, b.TOP + 5, b.BOTTOM + 5);
        ASSERT_EQ(starts.size(), 8u);
        EXPECT_EQ(gaps(starts), std::vector<int>(7, c.pitch));
        EXPECT_LT(starts[0] - (b.TOP + 5), c.pitch) << "the first line starts at the block's top";
    }
}

TEST_F(OutputTest, TextIsNotClippedToItsBlockAndLaterFillsCoverIt)
{
    // Block 3 (340 wide) holds a line of 40 squares, about 600 pixels.
    recipe.text(3).LINES = {QString(40, QChar(0x25A0))};
    // Block 1 holds more lines than fit above heading 2.
    recipe.text(1).LINES = QStringList(30, kSquares);
    const QImage img = output.pagePicture();

    const TRect b3 = kBlocks[2];
    const int beyond = b3.RIGHT + 5 + 100; // inside block 2, drawn before block 3
    EXPECT_FALSE(inkBandStarts(img, beyond, beyond + 50, b3.TOP + 5, b3.TOP + 5 + 22).empty())
        << "the long line runs on past its block's right edge";

    // Heading 2, drawn after block 1, covers the lines that fall on it.
    const TRect h2 = kHeadings[1];
    const int captionEnd = h2.LEFT + 5 + 80;
    for (int y = h2.TOP + 5; y < h2.BOTTOM + 5; ++y)
        for (int x = captionEnd; x < h2.RIGHT + 5; x += 7)
            ASSERT_EQ(img.pixelColor(x, y), colourOf(kHeadingFills[1])) << x << "," << y;
    // Below heading 2, block 2's fill covers them too: under block 2's own
    // two lines and above block 3's long line, no ink.
    EXPECT_TRUE(
        inkBandStarts(img, kBlocks[1].LEFT + 5, kBlocks[1].LEFT + 100, kBlocks[1].TOP + 5 + 60, kHeadings[2].TOP + 5)
            .empty());
    // An empty block shows only its fill.
    const TRect b4 = kBlocks[3];
    for (int y = b4.TOP + 5; y < b4.BOTTOM + 5; y += 3)
        for (int x = b4.LEFT + 5; x < b4.RIGHT + 5; x += 3)
            ASSERT_EQ(img.pixelColor(x, y), colourOf(kBlockFills[3])) << x << "," << y;
}

TEST_F(OutputTest, PhotoComesAfterTheTitleInThePictureAndFirstInPrint)
{
    // A photo box overlapping the title area shows which was drawn last.
    recipe.photoBox = TRect::bounds(5, 20, 340, 340);
    auto draw = [&](PhotoOrder order) {
        QImage img = NewPicture(768, 1086);
        Canvas canvas(&img);
        DRAWRECIPEPAGE(canvas, held.recipe(), PageMapping::forPicture(), order);
        return img.pixelColor(100, 5 + 40);
    };
    EXPECT_EQ(draw(PhotoOrder::AfterTitle), kPhotoColour);
    EXPECT_EQ(draw(PhotoOrder::First), colourOf(kTitleFill));
}

TEST_F(OutputTest, JpegIsBaselineReadableAndTheSameDrawing)
{
    recipe.text(2).LINES = QStringList(5, kSquares);
    output.RECIPETOBITMAP(tmp.file("page.bmp"));
    output.RECIPETOJPG(tmp.file("page.jpg"));
    const QByteArray jpeg = tmp.read("page.jpg");
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    EXPECT_TRUE(jpeg.contains(QByteArray("\xFF\xC0", 2))) << "baseline frame";
    EXPECT_FALSE(jpeg.contains(QByteArray("\xFF\xC2", 2))) << "not progressive";

    const QImage fromJpeg = DecodeJpeg(jpeg);
    const QImage fromBmp = LoadBmp(tmp.file("page.bmp"));
    ASSERT_EQ(fromJpeg.size(), fromBmp.size());
    qint64 total = 0;
    for (int y = 0; y < fromBmp.height(); ++y)
        for (int x = 0; x < fromBmp.width(); ++x)
            total += distance(fromBmp.pixelColor(x, y), fromJpeg.pixelColor(x, y));
    EXPECT_LT(double(total) / (fromBmp.width() * fromBmp.height()), 4.0);
    // Inside the fills the colours agree within what JPEG changes in them.
    for (const Element &e : elements()) {
        const QPoint p(e.box.RIGHT + 5 - 6, e.box.BOTTOM + 5 - 6);
        EXPECT_LE(distance(fromBmp.pixelColor(p), fromJpeg.pixelColor(p)), 36) << e.name;
    }
}
