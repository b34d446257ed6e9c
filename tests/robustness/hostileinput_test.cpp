// Values at the edges of their type, as a settings file from elsewhere may
// hold them: each case here once overflowed a sum (found by the fuzz targets
// under fuzz/).
#include "storerig.h"

#include "app/startupsettings.h"
#include "common/font.h"
#include "common/textfile.h"
#include "support/tempfolder.h"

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
        rig.page.DRAWRECIPE();
        const RecipePage &p = rig.page;
        for (int n = 0; n < 5; ++n)
            EXPECT_GT(p.section(n).BOX.BOTTOM, p.section(n).BOX.TOP) << "heading " << n;
        EXPECT_GE(p.SECTIONSET2.BOX.TOP, p.SECTIONSET1.BOX.BOTTOM + 60);
        EXPECT_GE(p.SECTIONSET3.BOX.TOP, p.photoBox.BOTTOM + 5);
        EXPECT_GE(p.SECTIONSET4.BOX.TOP, p.SECTIONSET2.BOX.BOTTOM + 60);
        EXPECT_GE(p.SECTIONSET4.BOX.TOP, p.SECTIONSET3.BOX.BOTTOM + 60);
        for (int n = 1; n <= 4; ++n)
            EXPECT_GE(rig.page.memoBox(n).height(), 0) << "block " << n;
    }
}

} // namespace
