// The custom-drawn surfaces on a screen of another device pixel ratio. This
// program runs once for each ratio ctest gives it in QT_SCALE_FACTOR (1, 1.25,
// 1.5 and 2): the surfaces are painted with that many pixels per logical
// pixel, the layout stays in logical pixels, and exported pictures keep
// their size.
#include "navfixture.h"

#include <QFrame>
#include <QScrollBar>
#include <QtMath>
#include <cmath>

namespace {

qreal ExpectedRatio()
{
    bool ok = false;
    const qreal r = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? r : 1.0;
}

QSize DevicePixels(const QSize &logical, qreal ratio)
{
    return QSize(static_cast<int>(std::ceil(logical.width() * ratio - 0.001)),
                 static_cast<int>(std::ceil(logical.height() * ratio - 0.001)));
}

// How many device pixels of `colour` a column (vertical) or a row of device
// pixels holds between the logical coordinates from and to.
int Count(const QImage &img, bool vertical, qreal at, qreal from, qreal to, qreal ratio, const QColor &colour)
{
    int n = 0;
    const int fixed = qFloor(at * ratio);
    for (int i = qFloor(from * ratio); i < qCeil(to * ratio); ++i) {
        const QPoint p = vertical ? QPoint(fixed, i) : QPoint(i, fixed);
        if (img.rect().contains(p) && img.pixelColor(p) == colour)
            ++n;
    }
    return n;
}

struct HiDpi : ::testing::Test {
    Nav n;
    qreal ratio = ExpectedRatio();

    void SetUp() override
    {
        n.addRecipes(12);
        n.window.show();
        ASSERT_DOUBLE_EQ(n.window.devicePixelRatioF(), ratio) << "QT_SCALE_FACTOR did not reach the window";
    }

    // The picture a surface shows has the ratio and ratio times the pixels.
    void expectSharp(const PictureBox *box, const char *what)
    {
        const QImage &img = box->picture();
        ASSERT_FALSE(img.isNull()) << what;
        EXPECT_DOUBLE_EQ(img.devicePixelRatio(), ratio) << what;
        EXPECT_EQ(img.size(), DevicePixels(box->size(), ratio)) << what;
    }
};

} // namespace

TEST_F(HiDpi, EverySurfaceIsPaintedAtTheScreensRatio)
{
    n.start(View::List);
    expectSharp(n.tabStrip, "tab strip with the search box");
    expectSharp(n.list.listImage, "recipe list");
    EXPECT_EQ(n.tabStrip->width(), TabBar::STRIPWIDTH) << "the layout stays in logical pixels";

    n.start(View::Page);
    n.page.DRAWRECIPE();
    expectSharp(n.tabStrip, "tab strip with the command strip");
    for (int h = 0; h < 5; ++h)
        expectSharp(n.page.sectionImage(h), "heading strip");
    const TRect theme = n.tabs.SWBOX.BOX[8];
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(theme));
    ASSERT_TRUE(n.chooser.isOpen());
    expectSharp(n.chooser.themeImage, "theme chooser");

    const QImage &icon = Icons::icon(Icon::Book, ratio);
    EXPECT_DOUBLE_EQ(icon.devicePixelRatio(), ratio);
    EXPECT_EQ(icon.size(), DevicePixels(QSize(Icons::Size, Icons::Size), ratio));
}

TEST_F(HiDpi, AOnePixelLineCoversTheRatiosPixels)
{
    n.start(View::List);
    const QImage &img = n.tabStrip->picture();
    const QColor grey(128, 128, 128);
    // The frame of the white area below the tabs: its top edge at y = 25,
    // its left edge at x = 0, one logical pixel each.
    const int top = Count(img, true, 300, TabBar::TABHEIGHT - 2, TabBar::TABHEIGHT + 3, ratio, grey);
    const int left = Count(img, false, 200, 0, 3, ratio, grey);
    if (ratio == 1.0 || ratio == 2.0) {
        EXPECT_EQ(top, qRound(ratio));
        EXPECT_EQ(left, qRound(ratio));
    } else {
        EXPECT_GE(top, 1);
        EXPECT_LE(top, 2);
        EXPECT_GE(left, 1);
        EXPECT_LE(left, 2);
    }

    // The hint box's frame the same.
    n.start(View::Page);
    const TRect help = n.tabs.SWBOX.BOX[0];
    n.tabs.tabStripMouseMove(centre(help));
    const TRect box = NavigationProbe::hintBox(n.tabs, 0, Nav::textWidth(TabBar::hintFont(), n.tabs.shownHint(0)),
                                               Nav::textHeight(TabBar::hintFont()));
    const QImage &hinted = n.tabStrip->picture();
    const int edge = Count(hinted, false, box.TOP + 5, box.LEFT - 2, box.LEFT + 1.5, ratio, grey);
    if (ratio == 1.0 || ratio == 2.0)
        EXPECT_EQ(edge, qRound(ratio));
    else
        EXPECT_GE(edge, 1);
    EXPECT_EQ(hinted.pixelColor(qCeil((box.LEFT + 1) * ratio), qFloor((box.TOP + 5) * ratio)),
              Nav::colour(Colours::clCream));
}

TEST_F(HiDpi, ExportedPicturesKeepTheirSize)
{
    n.start(View::Page);
    n.page.DRAWRECIPE();
    const QString file = n.tmp.file("page.bmp");
    n.output.RECIPETOBITMAP(file);
    const QImage saved(file);
    EXPECT_EQ(saved.size(), QSize(768, 1086));
}
