#pragma once
// The navigation surfaces with their real collaborators: the page, the store
// with its index and archive, the output, over a temporary installation
// folder, scripted dialogs and a fake desktop. What the strip asks of the
// window, outside navigation, is recorded.
#include "common/appstate.h"
#include "common/canvas.h"
#include "common/icons.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/themechooser.h"
#include "navigation/windowwiring.h"
#include "output/pageoutput.h"
#include "page/recipepage.h"
#include "store/recipearchive.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"
#include "support/fakedesktop.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "widgets/picturebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

// What the window gives its wiring, made before the wiring.
struct NavParts {
    TempFolder tmp;
    ScriptedDialogs dialogs;
    FakeDesktop desktop;
    AppColours colours;
    QWidget window;
    // The window's visible content area, never shown.
    QWidget viewArea;
    PictureBox *tabStrip = new PictureBox(&window);
    QLineEdit *searchEdit = new QLineEdit(&window);
    QLabel *savedNotice = new QLabel(&window);
    QTimer photoBoxTimer;
    QTimer noticeTimer;

    NavParts() { viewArea.resize(800, 1080); }

    // What the strip asked of the window.
    QList<bool> toolSwitches;
    bool toolOn = false;
    QStringList imported;
    int helpOpened = 0;
};

struct Nav : NavParts, WindowWiring {
    Nav()
        : WindowWiring(&window, {tabStrip, searchEdit, savedNotice, &noticeTimer, &viewArea}, &photoBoxTimer,
                       tmp.folders, colours, dialogs, desktop)
    {
        // A tinted window, so that an unframed button is told from a white one.
        colours.BACKCOLOR = Colours::RGB(250, 235, 215);
        window.resize(viewArea.size());
        savedNotice->hide();
        searchEdit->hide();
        follow(tabs);
    }

    // Records what a strip asks of the window.
    void follow(TabBar &strip)
    {
        QObject::connect(&strip, &TabBar::toolSwitchRequested, &strip, [this](bool on) {
            toolSwitches << on;
            toolOn = on;
            tabs.setToolOn(on);
            tabs.DRAWTAB();
        });
        QObject::connect(&strip, &TabBar::importRequested, &strip, [this](const QString &path) { imported << path; });
        QObject::connect(&strip, &TabBar::helpRequested, &strip, [this] { ++helpOpened; });
    }

    // The window as it starts: the list view laid out, drawn and filled.
    void start(View view = View::List)
    {
        tabs.setView(view);
        tabs.DESIGNTAB();
        tabs.DRAWTAB();
        store.DEFAULTRECIPE();
        index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
        if (view == View::List) {
            index.OPENINDEX(index.RECIPEMENU.SEARCHTEXT);
            list.DESIGNMENU();
            list.DRAWMENU2();
        }
    }

    // A stored recipe: its folder with settings, first memo line and,
    // when thumbColour is valid, a 48 x 48 thumbnail of that colour.
    QString addRecipe(const QString &id, const QString &title, const QString &memo = QString(),
                      QColor thumbColour = QColor(), const QString &keyword = QString())
    {
        const QString folder = tmp.folders.DATA_FOLDER + id + QLatin1Char('/');
        tmp.write(QStringLiteral("DATA/%1/Memo1.txt").arg(id), EncodeTextLines({QString(), memo}));
        WriteTextLines(folder + QStringLiteral("VeDividi.ini"),
                       {QStringLiteral("TITLE    = ") + title, QStringLiteral("KEYWORD  = ") + keyword});
        if (thumbColour.isValid()) {
            QImage thumb = NewPicture(48, 48);
            thumb.fill(thumbColour);
            SaveBmp(thumb, folder + QStringLiteral("Thumbnail.bmp"));
        }
        return folder;
    }

    // Names "料理01".."料理NN" with ids "202601010001".., sorted in that order;
    // no thumbnails.
    void addRecipes(int count)
    {
        for (int i = 1; i <= count; ++i)
            addRecipe(QStringLiteral("20260101%1").arg(i, 4, 10, QLatin1Char('0')),
                      QStringLiteral("料理%1").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("説明%1 のための少し長めの一行目です").arg(i));
    }

    // Client size giving a list panel of this height.
    void listPanelHeight(int h) { viewArea.resize(800, h + 50); }

    static QColor at(const QImage &img, int x, int y) { return img.pixelColor(x, y); }
    static QColor colour(TColor c) { return ResolveColour(c).toRgb(); }
    static QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
    const QImage &stripPicture() const { return tabStrip->picture(); }

    // The measuring surface of a font, as the surfaces measure.
    static int textWidth(const FontSpec &font, const QString &text)
    {
        QImage probe = NewPicture(1, 1);
        Canvas c(&probe);
        c.setFont(font);
        return c.textWidth(text);
    }
    static int textHeight(const FontSpec &font)
    {
        QImage probe = NewPicture(1, 1);
        Canvas c(&probe);
        c.setFont(font);
        return c.textHeight(QStringLiteral("あ"));
    }
};

// What the tests read of the surfaces' private rules: the hint of a strip
// item and where its box stands, and the row a point of the list hits.
struct NavigationProbe {
    static QString hintText(const TabBar &tabs, qint32 item) { return tabs.hintText(item); }
    static TRect hintBox(const TabBar &tabs, qint32 item, qint32 textWidth, qint32 textHeight)
    {
        return tabs.hintBox(item, textWidth, textHeight);
    }
    static qint32 rowAt(const RecipeList &list, const TPoint &p) { return list.rowAt(p); }
};

// The darkest grey level among the pixels of a rectangle: text drawn on a
// light ground is never darker than its own colour.
inline int darkest(const QImage &img, const TRect &r)
{
    int d = 255;
    for (int y = r.TOP; y < r.BOTTOM; ++y)
        for (int x = r.LEFT; x < r.RIGHT; ++x)
            d = qMin(d, qGray(img.pixel(x, y)));
    return d;
}

inline TPoint centre(const TRect &r)
{
    return {(r.LEFT + r.RIGHT) / 2, (r.TOP + r.BOTTOM) / 2};
}
