#pragma once
// The program's areas put together as the main window does, over one
// installation folder, with the real desktop and dialogs that answer every
// question with Yes. The list panel is 1040 pixels high (21 rows).
#include "benchsupport.h"
#include "common/appstate.h"
#include "common/qtdesktop.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/windowwiring.h"
#include "output/pageoutput.h"
#include "page/recipepage.h"
#include "store/recipearchive.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"
#include "widgets/picturebox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace bench {

// What the window gives its wiring, made before the wiring.
struct BenchWindowParts {
    static constexpr int LISTHEIGHT = 1040;

    explicit BenchWindowParts(const QString &appFolder) : folders(AppFolders::under(appFolder))
    {
        viewArea.resize(800, LISTHEIGHT + 50);
    }

    AppFolders folders;
    YesDialogs dialogs;
    QtDesktop desktop;
    AppColours colours;
    QWidget window;
    // The window's visible content area, never shown: the tab bar above the
    // list takes 50 pixels of its height.
    QWidget viewArea;
    PictureBox *tabStrip = new PictureBox(&window);
    QLineEdit *searchEdit = new QLineEdit(&window);
    QLabel *savedNotice = new QLabel(&window);
    QTimer photoBoxTimer;
    QTimer noticeTimer;
};

struct BenchWindow : BenchWindowParts, WindowWiring {
    explicit BenchWindow(const QString &appFolder)
        : BenchWindowParts(appFolder),
          WindowWiring(&window, {tabStrip, searchEdit, savedNotice, &noticeTimer, &viewArea}, &photoBoxTimer, folders,
                       colours, dialogs, desktop)
    {
        window.resize(viewArea.size());
        savedNotice->hide();
        tabs.setView(View::List);
        tabs.DESIGNTAB();
        tabs.DRAWTAB();
        store.DEFAULTRECIPE();
        window.show();
        // The window is painted only once the platform has exposed it.
        QCoreApplication::processEvents();
    }

    // What one activation of the window does in the list view: the index
    // rebuilt from the folders, read, laid out and drawn.
    void activate()
    {
        index.RESETINDEXFILE(folders.INDEXFILENAME);
        index.OPENINDEX(list.RECIPEMENU.SEARCHTEXT);
        list.DESIGNMENU();
        list.DRAWMENU2();
    }

    // Paint the list view or the page now, as the screen would show them.
    void paintList() { list.listPanel->repaint(); }
    void paintPage() { page.pagePanel()->repaint(); }

    PaintCounter listPaints{list.listPanel};
    PaintCounter pagePaints{page.pagePanel()};
};

} // namespace bench
