// Values at the edges of their type, as a settings file from elsewhere may
// hold them: each case here once overflowed a sum (found by the fuzz targets
// under fuzz/).
#include "storerig.h"

#include "app/startupsettings.h"
#include "common/errors.h"
#include "common/font.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "support/tempfolder.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();

TEST(HostileInput, StartupPositionNearTheLargestIntegerKeepsTheWindowWhole)
{
    TempFolder tmp;
    FakeDesktop desktop;
    for (const qint32 v : {kMax, kMax - 100, kMax - 900}) {
        SCOPED_TRACE(v);
        const QString path = tmp.file(QStringLiteral("StartUp.ini"));
        WriteTextLines(path, {QStringLiteral("WIN_LEFT = %1").arg(v), QStringLiteral("WIN_TOP = %1").arg(v),
                              QStringLiteral("WIN_WIDTH = 900"), QStringLiteral("WIN_HEIGHT = 800")});
        AppColours colours;
        StartupSettings settings(colours, desktop);
        settings.OPENSTARTUPFILE(path);
        const QRect b = settings.BOUNDS;
        EXPECT_EQ(b.width(), 900);
        EXPECT_EQ(b.height(), 800);
        // Far off the desktop, as stored, but a rectangle all the same.
        EXPECT_GT(b.left(), kMax - 2000);
        EXPECT_GT(b.right(), b.left());
        EXPECT_GT(b.bottom(), b.top());

        settings.SAVESTARTUPFILE(path);
        StartupSettings again(colours, desktop);
        again.OPENSTARTUPFILE(path);
        EXPECT_EQ(again.BOUNDS, b);
    }
}

TEST(HostileInput, SmallestFontHeightGivesTheLargestFontNotTheDefault)
{
    FontSpec font;
    font.HEIGHT = -1000;
    const int large = ToQFont(font).pixelSize();
    font.HEIGHT = kMin;
    EXPECT_GE(ToQFont(font).pixelSize(), large);
}

// Dividers read from a recipe file at the ends of the integer range still
// give headings in their order, each below the one above, and text blocks of
// no negative height.
TEST(HostileInput, DividersAtTheEndsOfTheRangeLayOutInOrder)
{
    struct Case {
        const char *name;
        qint32 top2, top3, top4;
    };
    const Case cases[] = {
        {"all largest", kMax, kMax, kMax},
        {"all smallest", kMin, kMin, kMin},
        {"largest less a line", kMax - 7, kMax - 7, kMax - 7},
        {"smallest notes under largest method", kMax, 300, kMin},
    };
    TempFolder tmp;
    StoreRig rig(tmp.folders);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.file(QStringLiteral("VeDividi.ini"));
        WriteTextLines(path, {QStringLiteral("SECTION2_TOP = %1").arg(c.top2),
                              QStringLiteral("SECTION3_TOP = %1").arg(c.top3),
                              QStringLiteral("SECTION4_TOP = %1").arg(c.top4)});
        ASSERT_TRUE(rig.settings.OPENINIFILE(path));
        rig.held.DRAWRECIPE();
        const std::array<MySectionBox, 5> &s = rig.shown.SECTIONSET;
        for (size_t n = 0; n < 5; ++n)
            EXPECT_GT(s[n].BOX.BOTTOM, s[n].BOX.TOP) << "heading " << n;
        EXPECT_GE(s[2].BOX.TOP, s[1].BOX.BOTTOM + 60);
        EXPECT_GE(s[3].BOX.TOP, rig.shown.photoBox.BOTTOM + 5);
        EXPECT_GE(s[4].BOX.TOP, s[2].BOX.BOTTOM + 60);
        EXPECT_GE(s[4].BOX.TOP, s[3].BOX.BOTTOM + 60);
        for (int n = 1; n <= 4; ++n)
            EXPECT_GE(rig.shown.textBoxes[size_t(n - 1)].height(), 0) << "block " << n;
    }
}

// A JPEG of a few hundred bytes whose header claims 60000 x 60000 pixels.
QByteArray HugeClaim(bool progressive)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(NewPicture(16, 16)));
    const qsizetype sof = jpeg.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
    EXPECT_GT(sof, 0);
    for (const int at : {5, 7}) {
        jpeg[sof + at] = char(60000 >> 8);
        jpeg[sof + at + 1] = char(60000 & 0xFF);
    }
    return jpeg;
}

// Refused before the picture is made: neither gigabytes of memory nor, for
// a progressive file, many seconds of decoding.
TEST(HostileInput, JpegClaimingAHugeSizeIsRefusedUpFront)
{
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        try {
            DecodeJpeg(HugeClaim(progressive));
            ADD_FAILURE() << "decoded";
        } catch (const PictureError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("60000 × 60000"))) << e.message().toStdString();
        }
    }
    // A recipe with such a photo opens with the placeholder.
    TempFolder tmp;
    StoreRig rig(tmp.folders);
    tmp.write(QStringLiteral("DATA/1/image.jpg"), HugeClaim(true));
    ASSERT_TRUE(rig.store.OPENRECIPE(tmp.folders.DATA_FOLDER + QStringLiteral("1")));
    EXPECT_EQ(rig.shown.photoBox.width(), 340);
    EXPECT_EQ(rig.shown.photoBox.height(), 340);
}

} // namespace
