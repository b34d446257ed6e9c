#include "common/canvas.h"
#include "common/errors.h"
#include "common/picture.h"
#include "output/pageoutput.h"
#include "output/pagerender.h"
#include "page/recipepage.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "widgets/pageprinter.h"

#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>

#include <vector>

namespace {

// A page with every element at a known place in a colour of its own, so that
// each fill can be told apart from its neighbours and from the white margin.
struct Element {
    const char *name;
    TRect box;
    TColor fill;
};

const TRect kTitle{5, 0, 753, 50};
const TRect kPhoto{5, 55, 345, 395};
const TRect kHeadings[4] = {{350, 55, 753, 77}, {350, 250, 753, 272}, {5, 400, 345, 422}, {5, 700, 753, 722}};
const TRect kBlocks[4] = {{350, 79, 753, 248}, {350, 274, 753, 698}, {5, 424, 345, 698}, {5, 724, 753, 1072}};
const TColor kTitleFill = Colours::RGB(200, 60, 60);
const QColor kPhotoColour(40, 160, 40);
const TColor kHeadingFills[4] = {Colours::RGB(230, 200, 120), Colours::RGB(120, 200, 230), Colours::RGB(200, 120, 230),
                                 Colours::RGB(150, 150, 150)};
const TColor kBlockFills[4] = {Colours::RGB(255, 250, 200), Colours::RGB(200, 250, 255), Colours::RGB(250, 210, 255),
                               Colours::RGB(225, 235, 225)};
const QString kSquares = QStringLiteral("■■■■");

class OutputTest : public ::testing::Test {
protected:
    OutputTest() : page(&window), output(page), pagePrinter(page, dialogs)
    {
        window.resize(RecipePage::PAGEWIDTH, RecipePage::PAGEHEIGHT);
        page.SECTIONSET0.BOX = kTitle;
        page.SECTIONSET0.COLOR = kTitleFill;
        page.dishNameBox = TRect::bounds(0, 22, 748, 28);
        page.dishNameEdit->FONT.HEIGHT = -20;
        page.dishNameEdit->FONT.COLOR = Colours::clWhite;
        page.dishNameEdit->setText(QStringLiteral("肉じゃが"));
        page.photoBox = kPhoto;
        QImage photo = NewPicture(200, 150); // stretched to its box
        photo.fill(kPhotoColour);
        page.setPhoto(photo);
        const char *caps[4] = {"特徴など", "作り方", "材料", "備考"};
        for (int n = 1; n <= 4; ++n) {
            MySectionBox &s = page.section(n);
            s.BOX = kHeadings[n - 1];
            s.COLOR = kHeadingFills[n - 1];
            s.CAP = QString::fromUtf8(caps[n - 1]);
            s.FONT = FontSpec();
            PageMemo *m = page.memo(n);
            page.memoBox(n) = kBlocks[n - 1];
            m->COLOR = kBlockFills[n - 1];
            m->FONT = FontSpec();
            m->setLines({QStringLiteral("一行目"), QStringLiteral("二行目")});
        }
        page.notesMemo->setLines({});
    }

    std::vector<Element> elements() const
    {
        std::vector<Element> out{{"title area", kTitle, kTitleFill}};
        const char *headings[4] = {"heading 1", "heading 2", "heading 3", "heading 4"};
        const char *blocks[4] = {"block 1", "block 2", "block 3", "block 4"};
        for (int n = 0; n < 4; ++n) {
            out.push_back({headings[n], kHeadings[n], kHeadingFills[n]});
            out.push_back({blocks[n], kBlocks[n], kBlockFills[n]});
        }
        return out;
    }

    QWidget window;
    RecipePage page;
    ScriptedDialogs dialogs;
    PageOutput output;
    PagePrinter pagePrinter;
    TempFolder tmp;
};

bool isInk(const QColor &c)
{
    return c.red() < 110 && c.green() < 110 && c.blue() < 110;
}

// The rows, from `top` down, where ink starts again after a row without any,
// looking across columns [left, right).
std::vector<int> inkBandStarts(const QImage &img, int left, int right, int top, int bottom)
{
    std::vector<int> starts;
    bool previous = false;
    for (int y = top; y < bottom; ++y) {
        bool ink = false;
        for (int x = left; x < right && !ink; ++x)
            ink = isInk(img.pixelColor(x, y));
        if (ink && !previous)
            starts.push_back(y);
        previous = ink;
    }
    return starts;
}

std::vector<int> gaps(const std::vector<int> &starts)
{
    std::vector<int> out;
    for (size_t i = 1; i < starts.size(); ++i)
        out.push_back(starts[i] - starts[i - 1]);
    return out;
}

int inkHeight(const QImage &img, int left, int right, int top, int bottom)
{
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (isInk(img.pixelColor(x, y))) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

QColor colourOf(TColor c)
{
    return ResolveColour(c);
}

// Sum of the channel differences.
int distance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

} // namespace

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
        page.methodMemo->FONT.HEIGHT = c.height;
        page.methodMemo->setLines(QStringList(8, kSquares));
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
    page.ingredientsMemo->setLines({QString(40, QChar(0x25A0))});
    // Block 1 holds more lines than fit above heading 2.
    page.featuresMemo->setLines(QStringList(30, kSquares));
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
    page.photoBox = TRect::bounds(5, 20, 340, 340);
    auto draw = [&](PhotoOrder order) {
        QImage img = NewPicture(768, 1086);
        Canvas canvas(&img);
        DRAWRECIPEPAGE(canvas, page.recipe(), PageMapping::forPicture(), order);
        return img.pixelColor(100, 5 + 40);
    };
    EXPECT_EQ(draw(PhotoOrder::AfterTitle), kPhotoColour);
    EXPECT_EQ(draw(PhotoOrder::First), colourOf(kTitleFill));
}

TEST_F(OutputTest, JpegIsBaselineReadableAndTheSameDrawing)
{
    page.methodMemo->setLines(QStringList(5, kSquares));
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

// ------------------------------------------------------------------ printing

namespace {
// A PDF printer whose printable area is 8 x 11 inches at 600 dpi: 4800 x 6600.
void setUpPdf(QPrinter &printer, const QString &file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QSizeF(8, 11), QPageSize::Inch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setFullPage(true);
}

// Renders a part of the PDF's first page at 600 dpi, so that its pixels are
// printer pixels.
QImage renderPdf(const QString &pdf, const QRect &area, const QString &outBase)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {"-r", "600", "-x", QString::number(area.x()), "-y", QString::number(area.y()),
                                         "-W", QString::number(area.width()), "-H", QString::number(area.height()),
                                         "-aa", "no", "-aaVector", "no", "-singlefile", "-png", pdf, outBase});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QImage(outBase + ".png");
}
} // namespace

TEST_F(OutputTest, PrintsOneStretchedPageOntoThePrinter)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed; the printed PDF cannot be rendered";

    // Block 3 at page (100, 200), with three lines in a -15 font.
    page.memoBox(3) = TRect::bounds(100, 200, 340, 300);
    page.ingredientsMemo->setLines(QStringList(3, kSquares));
    const QString pdf = tmp.file("print.pdf");
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf);
    ASSERT_EQ(printer.width(), 4800);
    ASSERT_EQ(printer.height(), 6600);

    dialogs.answerPrint(true);
    pagePrinter.PRINTRECIPE(printer);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].kind, "print");

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));

    // The block's fill starts at (678, 1264); left and above it lies the photo.
    const QRect area(600, 1200, 700, 500);
    const QImage img = renderPdf(pdf, area, tmp.file("print"));
    ASSERT_EQ(img.size(), area.size());
    auto at = [&](int x, int y) { return img.pixelColor(x - area.x(), y - area.y()); };
    // (The photo goes into the PDF as a picture and may come back a step off.)
    EXPECT_EQ(at(678, 1264 + 200), colourOf(kBlockFills[2])) << "left edge";
    EXPECT_LE(distance(at(677, 1264 + 200), kPhotoColour), 4);
    EXPECT_EQ(at(1200, 1264), colourOf(kBlockFills[2])) << "top edge";
    EXPECT_LE(distance(at(1200, 1263), kPhotoColour), 4);

    // Three lines 135 printer pixels apart, their squares about six times
    // as tall as in the picture.
    const std::vector<int> starts = inkBandStarts(img, 678 - area.x(), area.width(), 1264 - area.y(), area.height());
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(gaps(starts), std::vector<int>(2, 135));
    const int printed = inkHeight(img, 678 - area.x(), area.width(), starts[0], starts[1]);
    const QImage picture = output.pagePicture();
    const int onScreen = inkHeight(picture, 105, 400, 205, 205 + 22);
    ASSERT_GT(onScreen, 0);
    EXPECT_NEAR(double(printed) / onScreen, 6.02, 0.5) << printed << " vs " << onScreen;
}

TEST_F(OutputTest, ACancelledPrintDialogPrintsNothing)
{
    const QString pdf = tmp.file("print.pdf");
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf);
    dialogs.answerPrint(false);
    pagePrinter.PRINTRECIPE(printer);
    EXPECT_EQ(dialogs.asked.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}
