#pragma once
// A page with the store around it, on a temporary installation folder, with
// scripted dialogs and a fixed clock.
#include "common/picture.h"
#include "common/textfile.h"
#include "page/recipepage.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"
#include "store/storewiring.h"
#include "support/fakedesktop.h"
#include "support/pagestate.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

// Folder of the hand-written fixtures beside this file.
inline QString FixturePath(const QString &relative)
{
    return QStringLiteral(KITCHORA_TEST_SOURCE_DIR "/fixtures/") + relative;
}

inline QByteArray FixtureBytes(const QString &relative)
{
    QFile f(FixturePath(relative));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    return f.readAll();
}

// A picture whose halves differ, so scaling and turning show.
inline QImage TwoTonePicture(int w, int h)
{
    QImage img = NewPicture(w, h);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, QColor(200, 30, 30));
    p.fillRect(w / 2, 0, w - w / 2, h, QColor(30, 30, 200));
    return img;
}

class StoreTest : public ::testing::Test {
protected:
    StoreTest()
    {
        window.resize(800, 1200);
        store.DEFAULTRECIPE();
    }

    QString data(const QString &relative = QString()) const { return tmp.folders.DATA_FOLDER + relative; }
    QStringList indexLines() const
    {
        return QFileInfo::exists(tmp.folders.INDEXFILENAME) ? ReadTextLines(tmp.folders.INDEXFILENAME) : QStringList();
    }
    // Every file below the data folder with its bytes, to see that nothing
    // was written.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(data(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            out.insert(path, f.readAll());
        }
        return out;
    }
    void writeJpeg(const QString &path, int w, int h) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        SaveJpeg(TwoTonePicture(w, h), path);
    }
    // Types a name and marks the recipe changed, as the user would.
    void edit(const QString &title)
    {
        page.dishNameEdit()->setText(title);
        page.setChanged(true);
    }
    // A first save of a recipe with this title; returns its ID.
    QString saveNew(const QString &title, const QString &keyword = QString())
    {
        store.DEFAULTRECIPE();
        edit(title);
        page.keywordEdit()->setText(keyword);
        EXPECT_TRUE(store.SAVERECIPE(false));
        return page.held().CURRECIPEDIR;
    }

    TempFolder tmp;
    FakeDesktop desktop;
    ScriptedDialogs dialogs;
    AppColours colours;
    QWidget window;
    RecipePage page{&window};
    StoreWiring wiring{page, tmp.folders, colours, dialogs, desktop};
    RecipeSettings &settings = wiring.settings;
    RecipeIndex &index = wiring.index;
    RecipeStore &store = wiring.store;
};
