// The window moved between a screen of ratio 1 and one of ratio 2. This
// program runs on Qt's offscreen platform with the two screens of
// twoscreens.json (given as QT_QPA_PLATFORM=offscreen:configfile=...).
#include "shellfixture.h"

#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "page/recipepage.h"
#include "store/recipestore.h"
#include "widgets/picturebox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cmath>

namespace {

QScreen *ScreenOfRatio(qreal ratio)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->devicePixelRatio() == ratio)
            return s;
    return nullptr;
}

// How many device pixels of the column at logical x, between the logical
// rows from and to, have the colour: the width of a horizontal line there.
int LineWidth(const QImage &img, int x, int from, int to, const QColor &colour)
{
    const qreal r = img.devicePixelRatio();
    int n = 0;
    for (int y = int(from * r); y < int(std::ceil(to * r)); ++y)
        if (img.pixelColor(int(x * r), y) == colour)
            ++n;
    return n;
}

struct ScreenShell : Shell {
    TFormMain &f;
    ScreenShell()
        : f((tmp.write("StartUp.ini", "WIN_LEFT = 100\r\nWIN_TOP = 50\r\nWIN_WIDTH = 800\r\nWIN_HEIGHT = 900\r\n"
                                      "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n"),
             start()))
    {
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    }
    ~ScreenShell() { f.close(); }

    void showView(View view)
    {
        const TRect tab = f.tabBar()->MYTAB[ItemIndex(view)].BOX;
        f.tabBar()->tabStripMouseUp(Qt::LeftButton, {tab.LEFT + tab.width() / 2, tab.TOP + tab.height() / 2});
        ASSERT_EQ(f.tabBar()->view(), view);
    }

    // The window put on the screen as the window system does when the user
    // drags it there: a new screen for the native window, its geometry on it.
    void moveTo(QScreen *screen)
    {
        f.windowHandle()->setScreen(screen);
        f.move(screen->geometry().topLeft() + QPoint(100, 50));
        QCoreApplication::processEvents();
        ASSERT_EQ(f.screen(), screen);
        ASSERT_EQ(f.devicePixelRatioF(), screen->devicePixelRatio());
    }
};

// The picture the surface shows now has the ratio and ratio times the pixels.
void ExpectPaintedAt(const PictureBox *box, qreal ratio, const char *what)
{
    const QImage &img = box->picture();
    ASSERT_FALSE(img.isNull()) << what;
    EXPECT_DOUBLE_EQ(img.devicePixelRatio(), ratio) << what;
    EXPECT_EQ(img.size(), box->size() * ratio) << what;
}

} // namespace

TEST(ScreenMove, TheSurfacesArePaintedAnewAtTheNewScreensRatio)
{
    QScreen *plain = ScreenOfRatio(1);
    QScreen *dense = ScreenOfRatio(2);
    ASSERT_TRUE(plain && dense) << "run with QT_QPA_PLATFORM=offscreen:configfile=twoscreens.json";
    ScreenShell s;
    TFormMain &f = s.f;
    const QColor grey(128, 128, 128);

    // One recipe, so that the list has a row to paint.
    f.recipePage()->dishNameEdit()->setText(QStringLiteral("肉じゃが"));
    ASSERT_TRUE(f.recipeStore()->SAVERECIPE(false));
    s.showView(View::Page);
    s.showView(View::List);

    s.moveTo(plain);
    ExpectPaintedAt(f.tabStripBox(), 1, "tab strip on the plain screen");
    // The grey top edge of the white area below the tabs, one logical pixel.
    EXPECT_EQ(LineWidth(f.tabStripBox()->picture(), 300, TabBar::TABHEIGHT - 2, TabBar::TABHEIGHT + 3, grey), 1);

    s.moveTo(dense);
    ExpectPaintedAt(f.tabStripBox(), 2, "tab strip after the move to the dense screen");
    ExpectPaintedAt(f.recipeList()->listImage, 2, "recipe list after the move to the dense screen");
    EXPECT_EQ(LineWidth(f.tabStripBox()->picture(), 300, TabBar::TABHEIGHT - 2, TabBar::TABHEIGHT + 3, grey), 2);

    // The page view, shown on the dense screen, then moved back.
    s.showView(View::Page);
    ExpectPaintedAt(f.recipePage()->sectionImage(0), 2, "heading strip on the dense screen");
    s.moveTo(plain);
    ExpectPaintedAt(f.tabStripBox(), 1, "tab strip back on the plain screen");
    for (int h = 0; h < 5; ++h)
        ExpectPaintedAt(f.recipePage()->sectionImage(h), 1, "heading strip back on the plain screen");
}
