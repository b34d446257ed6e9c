// The command that saves the recipe to a file, with the real save dialog:
// the file type chosen in the dialog's list is the format written, the name
// gets that type's extension, and the type is offered again next time.
#include "realdialogstrip.h"

#include "support/modaldriver.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

TEST(ExportDialog, TheTypeChosenInTheRealDialogIsTheFormatWrittenAndOfferedAgain)
{
    Nav n;
    n.start(View::Page);
    n.page.dishNameEdit()->setText(QStringLiteral("茶碗蒸し"));
    n.page.setChanged(true);
    ASSERT_TRUE(n.store.SAVERECIPE(false));

    // The command strip as the window has it, answered by the real dialogs.
    RealDialogStrip command(n, View::Page);
    TabBar &tabs = command.tabs;

    const QString folder = n.tmp.file(QStringLiteral("out"));
    QDir().mkpath(folder);
    ModalDriver driver;
    struct Shown {
        int row = -1;
        QString name;
    };
    // Types the folder before the proposed name, picks row `row`, saves.
    auto exportAs = [&](int row, Shown *shown) {
        driver.when<QFileDialog>([=](QFileDialog *d) {
            auto *combo = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(combo && name);
            shown->row = combo->currentIndex();
            shown->name = name->text();
            name->setText(folder + QStringLiteral("/茶碗蒸し"));
            if (row >= 0)
                ModalDriver::chooseRow(combo, row);
            ModalDriver::press(d, QDialogButtonBox::AcceptRole);
        });
        tabs.tabStripMouseUp(Qt::LeftButton, centre(tabs.commandBox(PageCommand::SaveToFile)));
    };

    Shown first, second, third;
    exportAs(1, &first);
    EXPECT_EQ(first.row, 0);
    EXPECT_EQ(first.name, QStringLiteral("茶碗蒸し.kch"));
    const QString bmp = folder + QStringLiteral("/茶碗蒸し.bmp");
    ASSERT_TRUE(QFileInfo::exists(bmp));
    EXPECT_EQ(LoadBmp(bmp).size(), QSize(768, 1086));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/茶碗蒸し")));

    // The bitmap type is offered again; the JPEG one writes a JPEG.
    exportAs(2, &second);
    EXPECT_EQ(second.row, 1);
    EXPECT_EQ(second.name, QStringLiteral("茶碗蒸し.bmp"));
    EXPECT_EQ(LoadJpeg(folder + QStringLiteral("/茶碗蒸し.jpg")).size(), QSize(768, 1086));

    exportAs(0, &third);
    EXPECT_EQ(third.row, 2);
    const QString kch = folder + QStringLiteral("/茶碗蒸し.kch");
    QFile archive(kch);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_EQ(archive.read(4), QByteArray("PK\x03\x04", 4));
}

TEST(ExportDialog, ANameTypedWithAnotherTypesExtensionIsWrittenInThatFormat)
{
    Nav n;
    n.start(View::Page);
    n.page.dishNameEdit()->setText(QStringLiteral("茶碗蒸し"));
    n.page.setChanged(true);
    ASSERT_TRUE(n.store.SAVERECIPE(false));
    RealDialogStrip command(n, View::Page);
    const QString folder = n.tmp.file(QStringLiteral("out"));
    QDir().mkpath(folder);
    ModalDriver driver;
    // The type list left on the archive; the user types a bitmap's name.
    driver.when<QFileDialog>([=](QFileDialog *d) {
        auto *combo = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(combo && name);
        EXPECT_EQ(combo->currentIndex(), 0);
        name->setText(folder + QStringLiteral("/page.bmp"));
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
    });
    command.tabs.tabStripMouseUp(Qt::LeftButton, centre(command.tabs.commandBox(PageCommand::SaveToFile)));

    QFile written(folder + QStringLiteral("/page.bmp"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(2), QByteArray("BM"));
    EXPECT_EQ(LoadBmp(written.fileName()).size(), QSize(768, 1086));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/page.bmp.kch")));
}
