// The open command with the real open dialog: everything the command can
// open is listed from the moment the dialog shows, a backup of the whole
// notebook and other recipe programs' files included, and the recipe file
// type, or the other programs' files, can still be chosen alone.
#include "realdialogstrip.h"

#include "support/modaldriver.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QThread>

namespace {

// The names the dialog's list shows, once its listing of the folder has
// come in (it is read on a thread of its own).
QStringList ListedNames(QFileDialog *d, qsizetype atLeast)
{
    auto *list = d->findChild<QListView *>(QStringLiteral("listView"));
    EXPECT_TRUE(list);
    if (!list)
        return {};
    QStringList names;
    for (int i = 0; i < 400; ++i) {
        names.clear();
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row)
            names << list->model()->index(row, 0, root).data().toString();
        if (names.size() >= atLeast)
            break;
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    names.sort();
    return names;
}

} // namespace

TEST(OpenDialog, ABackupAndOtherProgramsFilesAreListedFromTheStartBesideRecipesAndPages)
{
    Nav n;
    n.start(View::Page);
    RealDialogStrip command(n, View::Page);
    TabBar &tabs = command.tabs;

    const QString folder = n.tmp.file(QStringLiteral("files"));
    QDir().mkpath(folder);
    for (const char *name : {"notebook.zip", "煮物.kch", "curry.html", "memo.doc", "box.mmf", "my.paprikarecipes",
                             "recipe.json", "old.txt"}) {
        QFile f(folder + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    ModalDriver driver;
    QStringList shown, kchOnly, otherOnly, filters;
    int row = -1;
    driver.when<QFileDialog>([&](QFileDialog *d) {
        auto *combo = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *list = d->findChild<QListView *>(QStringLiteral("listView"));
        if (!combo || !list) {
            ADD_FAILURE() << "no file type list or file list";
            ModalDriver::press(d, QDialogButtonBox::RejectRole);
            return;
        }
        row = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i)
            filters << combo->itemText(i);
        d->setDirectory(folder);
        shown = ListedNames(d, 7);

        // The recipe files alone, then every kind again.
        ModalDriver::chooseRow(combo, 1);
        for (int i = 0; i < 400 && ListedNames(d, 0).size() != 1; ++i) {
            QThread::msleep(5);
            QCoreApplication::processEvents();
        }
        kchOnly = ListedNames(d, 0);
        // Other programs' files alone.
        ModalDriver::chooseRow(combo, combo->count() - 1);
        for (int i = 0; i < 400 && ListedNames(d, 0).size() != 5; ++i) {
            QThread::msleep(5);
            QCoreApplication::processEvents();
        }
        otherOnly = ListedNames(d, 0);
        ModalDriver::chooseRow(combo, 0);
        ListedNames(d, 7);

        // The backup picked in the list, as with the mouse.
        const QModelIndexList found = list->model()->match(list->model()->index(0, 0, list->rootIndex()),
                                                           Qt::DisplayRole, QStringLiteral("notebook.zip"));
        if (found.size() != 1) {
            ADD_FAILURE() << "the backup is not in the list";
            ModalDriver::press(d, QDialogButtonBox::RejectRole);
            return;
        }
        list->scrollTo(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
    });
    tabs.tabStripMouseUp(Qt::LeftButton, centre(tabs.commandBox(PageCommand::OpenFile)));

    EXPECT_EQ(row, 0);
    EXPECT_EQ(filters.value(0), QStringLiteral("開けるファイル (*.kch *.zip *.html *.htm *.mmf *.mm *.txt "
                                               "*.paprikarecipes *.paprikarecipe *.json)"));
    EXPECT_TRUE(filters.contains(QStringLiteral("キッチョラファイル (*.kch)"))) << filters.join(u'|').toStdString();
    EXPECT_TRUE(filters.contains(QStringLiteral("バックアップ (*.zip)"))) << filters.join(u'|').toStdString();
    EXPECT_EQ(
        filters.value(filters.size() - 1),
        QStringLiteral("他のレシピソフトのファイル (*.mmf *.mm *.txt *.paprikarecipes *.paprikarecipe *.json *.zip)"));
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("box.mmf"), QStringLiteral("curry.html"), QStringLiteral("my.paprikarecipes"),
                           QStringLiteral("notebook.zip"), QStringLiteral("old.txt"), QStringLiteral("recipe.json"),
                           QStringLiteral("煮物.kch")}));
    EXPECT_EQ(kchOnly, QStringList{QStringLiteral("煮物.kch")});
    EXPECT_EQ(otherOnly,
              (QStringList{QStringLiteral("box.mmf"), QStringLiteral("my.paprikarecipes"),
                           QStringLiteral("notebook.zip"), QStringLiteral("old.txt"), QStringLiteral("recipe.json")}));
    EXPECT_EQ(n.imported, QStringList{folder + QStringLiteral("/notebook.zip")});
}
