// The page on a printer: one stretched page, and nothing for a cancelled
// print dialog.
#include "output_rig.h"

#include "support/scripteddialogs.h"
#include "widgets/pageprinter.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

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
class PrintTest : public OutputTest {
protected:
    ScriptedDialogs dialogs;
    PagePrinter pagePrinter{held, dialogs};
};
} // namespace

TEST_F(PrintTest, PrintsOneStretchedPageOntoThePrinter)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed; the printed PDF cannot be rendered";

    // Block 3 at page (100, 200), with three lines in a -15 font.
    recipe.textBoxes[2] = TRect::bounds(100, 200, 340, 300);
    recipe.text(3).LINES = QStringList(3, kSquares);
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

TEST_F(PrintTest, ACancelledPrintDialogPrintsNothing)
{
    const QString pdf = tmp.file("print.pdf");
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf);
    dialogs.answerPrint(false);
    pagePrinter.PRINTRECIPE(printer);
    EXPECT_EQ(dialogs.asked.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}
