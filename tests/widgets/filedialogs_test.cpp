// The open, save and picture dialogs as the user meets them: a real Qt file
// dialog, its file-type list chosen with the keyboard and its buttons pressed.
// What comes back is what the program acts on: the path and the position of
// the chosen file type.
#include "common/errors.h"
#include "support/modaldriver.h"
#include "widgets/qtdialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Each file type is written as a caption, a bar, then its pattern, with the pairs joined by
// further bars, so this string gives three types; the bitmap caption uses an ideographic space
// (U+3000) rather than an ASCII one.
const QString kExportFilter = QStringLiteral(
    "キッチョラファイル (*.kch)|*.kch|ビットマップファイル\u3000(*.bmp)|*.bmp|JPGファイル (*.jpg)|*.jpg");
const QString kOpenFilter = QStringLiteral("キッチョラファイル (*.kch)|*.kch");
const QString kPictureFilter = QStringLiteral("JPGファイル (*jpg)|*.jpg|ビットマップ (*.bmp)|*.bmp");

// A home folder of our own with Documents and Pictures, so that the dialogs'
// start folders are known.
class FileDialogs : public ::testing::Test {
protected:
    // The fixture is rebuilt for each test, so every test starts with an empty home, no folder
    // remembered by the dialogs, and a driver with nothing queued.
    FileDialogs()
    {
        EXPECT_TRUE(home.isValid());
        // HOME and XDG_CONFIG_HOME both point into the temporary folder, so the dialogs' start
        // folders and any settings the platform writes stay inside it.
        keep("HOME", home.path());
        keep("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")));
        QDir(home.path()).mkpath(QStringLiteral("Documents"));
        QDir(home.path()).mkpath(QStringLiteral("Pictures"));
        QDir(home.path()).mkpath(QStringLiteral("elsewhere"));
    }
    // Environment variables are put back only in the destructor body, and the body runs before the
    // temporary home is deleted; a variable that was unset beforehand is unset again rather than
    // left empty.
    ~FileDialogs() override
    {
        for (const Saved &s : saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

    QString documents() const { return home.filePath(QStringLiteral("Documents")); }
    QString pictures() const { return home.filePath(QStringLiteral("Pictures")); }
    QString elsewhere() const { return home.filePath(QStringLiteral("elsewhere")); }
    // Every touched file holds exactly one byte, so a size of 1 later shows the file was never
    // overwritten.
    void touch(const QString &path) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    // What the dialog showed when it opened.
    struct Shown {
        QString folder;
        // The value -1 is left in place when no dialog appeared to fill it in.
        int filterRow = -1;
        QString fileName;
        QStringList filters;
    };

    // Queues the user's part: note what the dialog shows, choose file-type
    // row `row` (-1: leave it), type `typed` (empty: leave the name; before
    // choosing the row when `typeFirst`), then press the accept button.
    void answer(Shown *shown, int row, const QString &typed = QString(), bool typeFirst = false)
    {
        // The lambda copies its arguments but writes through `shown`, so the Shown must outlive
        // the dialog call that follows.
        driver.when<QFileDialog>([=](QFileDialog *d) {
            auto *combo = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(combo && name);
            shown->folder = QDir(d->directory()).absolutePath();
            shown->filterRow = combo->currentIndex();
            shown->fileName = name->text();
            for (int i = 0; i < combo->count(); ++i)
                shown->filters << combo->itemText(i);
            // With `typeFirst`, the name is typed before the type changes, so the test checks what
            // a type change does to a name already typed; otherwise the name is typed after it.
            if (typeFirst)
                name->setText(typed);
            if (row >= 0)
                ModalDriver::chooseRow(combo, row);
            if (!typed.isEmpty() && !typeFirst)
                name->setText(typed);
            // An open dialog takes a typed name once its folder listing under
            // the new file type has caught up; a person never types that fast.
            for (int i = 0; i < 400 && !acceptEnabled(d); ++i) {
                QThread::msleep(5);
                QCoreApplication::processEvents();
                const QString now = name->text();
                name->clear();
                name->setText(now);
            }
            // If the button never turned on, it is pressed anyway, and the check on the returned
            // value reports the failure.
            ModalDriver::press(d, QDialogButtonBox::AcceptRole);
        });
    }

    // Returns false when the button box has no accept-role button, so the wait loop keeps trying
    // until it runs out.
    static bool acceptEnabled(QFileDialog *d)
    {
        auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        for (QAbstractButton *b : box->buttons()) {
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                return b->isEnabled();
        }
        return false;
    }

    struct Saved {
        // Only the pointer is stored, so `name` must outlive the fixture; every caller here passes
        // a string literal.
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    // The old state is recorded before the variable is overwritten, so the destructor can restore
    // the exact earlier value or unset it.
    void keep(const char *name, const QString &value)
    {
        saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value.toUtf8());
    }

    QTemporaryDir home;
    std::vector<Saved> saved;
    ModalDriver driver;
    QtDialogs dialogs;
};

} // namespace

TEST_F(FileDialogs, ExportDialogReturnsTheChosenTypeAndGivesTheNameItsExtension)
{
    struct Row {
        const char *why;
        int preselected; // the index the program asks for
        int row;         // the file-type row the user picks, -1 to leave it
        const char *proposed;
        const char *shown; // the name the dialog proposes
        const char *typed; // empty: the proposed name is accepted
        bool typeFirst;
        // The expected filter index is 1-based like `preselected`: picking row 1, the bitmap type,
        // returns 2.
        int index;
        const char *file;
    } rows[] = {
        {"archive, proposed name accepted", 1, -1, "茶碗蒸し", "茶碗蒸し.kch", "", false, 1, "茶碗蒸し.kch"},
        {"bitmap, whose caption holds an ideographic space", 1, 1, "茶碗蒸し", "茶碗蒸し.kch", "", false, 2,
         "茶碗蒸し.bmp"},
        {"JPEG", 1, 2, "茶碗蒸し", "茶碗蒸し.kch", "", false, 3, "茶碗蒸し.jpg"},
        {"bitmap remembered from last time, kept", 2, -1, "茶碗蒸し", "茶碗蒸し.bmp", "", false, 2, "茶碗蒸し.bmp"},
        {"JPEG remembered, then the archive chosen", 3, 0, "茶碗蒸し", "茶碗蒸し.jpg", "", false, 1, "茶碗蒸し.kch"},
        {"an index out of range starts at the first type", 7, -1, "茶碗蒸し", "茶碗蒸し.kch", "", false, 1,
         "茶碗蒸し.kch"},
        {"a dot inside the proposed name is no extension", 1, 1, "No.1カレー", "No.1カレー.kch", "", false, 2,
         "No.1カレー.bmp"},
        {"a slash in the dish name names no folder", 1, -1, "和風/洋風", "和風／洋風.kch", "", false, 1,
         "和風／洋風.kch"},
        {"a typed name without extension gets the type's", 1, 1, "茶碗蒸し", "茶碗蒸し.kch", "煮物", false, 2,
         "煮物.bmp"},
        {"a typed dotted name survives a change of type", 1, 1, "茶碗蒸し", "茶碗蒸し.kch", "Ver.2", true, 2,
         "Ver.2.bmp"},
        {"a typed extension of the list is kept", 1, 2, "茶碗蒸し", "茶碗蒸し.kch", "page.JPG", false, 3, "page.JPG"},
        {"another type's extension chooses that type", 1, 1, "茶碗蒸し", "茶碗蒸し.kch", "page.jpg", false, 3,
         "page.jpg"},
        {"a typed bitmap name with the archive type left", 1, -1, "茶碗蒸し", "茶碗蒸し.kch", "page.BMP", false, 2,
         "page.BMP"},
        {"a typed archive name with the bitmap type remembered", 2, -1, "茶碗蒸し", "茶碗蒸し.bmp", "page.kch", false,
         1, "page.kch"},
    };
    // The same QtDialogs object is used for every row; each row's file lands in Documents, so the
    // folder it remembers stays the same. In the "JPEG remembered, then the archive chosen" row,
    // preselected 3 starts on row 2, the proposed name gets .jpg, and choosing row 0 gives index 1
    // and a .kch file.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        Shown shown;
        answer(&shown, r.row, QString::fromUtf8(r.typed), r.typeFirst);
        const auto choice = dialogs.saveFile(kExportFilter, r.preselected, QString::fromUtf8(r.proposed));
        ASSERT_TRUE(choice.has_value());
        const int expectedStart = (r.preselected >= 1 && r.preselected <= 3) ? r.preselected - 1 : 0;
        EXPECT_EQ(shown.filterRow, expectedStart);
        EXPECT_EQ(shown.fileName, QString::fromUtf8(r.shown));
        EXPECT_EQ(choice->filterIndex, r.index);
        // The expectation shows the name's extension following the type, a dot inside a name not
        // counting as an extension, a typed name with a listed extension keeping its case and
        // choosing that extension's type, and an ASCII slash in the proposed name becoming a
        // fullwidth solidus.
        EXPECT_EQ(QFileInfo(choice->path).fileName(), QString::fromUtf8(r.file));
        EXPECT_EQ(QFileInfo(choice->path).absolutePath(), documents());
    }
}

TEST_F(FileDialogs, ExtensionIsAddedBeforeTheQuestionAboutReplacingAFile)
{
    // The file the export would really write exists: the user is asked about
    // that file, and "no" leaves it alone.
    touch(documents() + QStringLiteral("/茶碗蒸し.bmp"));
    bool asked = false;
    // The message-box answer is queued inside the file-dialog handler, before accept is pressed,
    // so it is ready when the question about replacing appears.
    driver.when<QFileDialog>([&](QFileDialog *d) {
        driver.when<QMessageBox>([&](QMessageBox *box) {
            asked = true;
            EXPECT_TRUE(box->text().contains(QStringLiteral("茶碗蒸し.bmp")));
            box->button(QMessageBox::No)->click();
        });
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
        EXPECT_TRUE(d->isVisible()) << "a refused replacement keeps the dialog open";
        ModalDriver::press(d, QDialogButtonBox::RejectRole);
    });
    // Index 2 makes the proposed name 茶碗蒸し.bmp; that is the file touched above, so the question is
    // about it and not about a name without an extension.
    EXPECT_FALSE(dialogs.saveFile(kExportFilter, 2, QStringLiteral("茶碗蒸し")).has_value());
    EXPECT_TRUE(asked);
    // The size is still the one byte from touch, so the "no" answer left the file untouched.
    EXPECT_EQ(QFileInfo(documents() + QStringLiteral("/茶碗蒸し.bmp")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(documents() + QStringLiteral("/茶碗蒸し")));
}

TEST_F(FileDialogs, OpenAndPictureDialogsReturnTheChosenType)
{
    touch(pictures() + QStringLiteral("/dish.bmp"));
    touch(pictures() + QStringLiteral("/dish.jpg"));
    touch(documents() + QStringLiteral("/煮物.kch"));
    struct Row {
        const char *why;
        bool picture;
        int row;
        const char *typed;
        int index;
    } rows[] = {
        {"photo as JPEG", true, 0, "dish.jpg", 1},
        {"photo as bitmap", true, 1, "dish.bmp", 2},
        {"archive", false, 0, "煮物.kch", 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        // A fresh QtDialogs for each row means no folder is remembered, so each dialog opens at
        // its default: Pictures for pictures and Documents for the open dialog.
        QtDialogs fresh;
        Shown shown;
        answer(&shown, r.row, QString::fromUtf8(r.typed));
        const QString filter = r.picture ? kPictureFilter : kOpenFilter;
        const auto choice = r.picture ? fresh.openPicture(filter, 1) : fresh.openFile(filter, 1);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->filterIndex, r.index);
        // The typed name is relative, so the returned path is the start folder joined with it.
        EXPECT_EQ(choice->path, (r.picture ? pictures() : documents()) + QLatin1Char('/') + QString::fromUtf8(r.typed));
        EXPECT_EQ(shown.folder, r.picture ? pictures() : documents());
    }
}

TEST_F(FileDialogs, DialogsStartWhereTheUserLastChoseAFile)
{
    Shown first, second, third;
    touch(elsewhere() + QStringLiteral("/dish.jpg"));
    // Typing a full path chooses a file in a folder other than the one the dialog started in.
    answer(&first, -1, elsewhere() + QStringLiteral("/dish.jpg"));
    ASSERT_TRUE(dialogs.openPicture(kPictureFilter, 1).has_value());
    EXPECT_EQ(first.folder, pictures());

    answer(&second, -1);
    const auto exported = dialogs.saveFile(kExportFilter, 1, QStringLiteral("煮物"));
    ASSERT_TRUE(exported.has_value());
    // The save dialog starts in the folder of the file picked in the picture dialog, so the
    // remembered folder is shared across dialog kinds.
    EXPECT_EQ(second.folder, elsewhere());
    EXPECT_EQ(exported->path, elsewhere() + QStringLiteral("/煮物.kch"));

    // A cancelled dialog is no folder the user used.
    driver.when<QFileDialog>([](QFileDialog *d) {
        d->setDirectory(QDir::rootPath());
        ModalDriver::press(d, QDialogButtonBox::RejectRole);
    });
    EXPECT_FALSE(dialogs.openFile(kOpenFilter, 1).has_value());
    touch(elsewhere() + QStringLiteral("/煮物.kch"));
    answer(&third, -1, QStringLiteral("煮物.kch"));
    ASSERT_TRUE(dialogs.openFile(kOpenFilter, 1).has_value());
    EXPECT_EQ(third.folder, elsewhere());
}

TEST_F(FileDialogs, WithoutItsDocumentsFolderTheDialogStartsAtHomeNotInTheProgramFolder)
{
    // With Documents gone, the start folder falls back to home itself and the exported file is
    // placed there.
    QDir(documents()).removeRecursively();
    Shown shown;
    answer(&shown, -1);
    const auto choice = dialogs.saveFile(kExportFilter, 1, QStringLiteral("煮物"));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(shown.folder, QDir(home.path()).absolutePath());
    EXPECT_EQ(choice->path, QDir(home.path()).filePath(QStringLiteral("煮物.kch")));
}

TEST(FileFilterLookup, FindsTheShownTypeByPositionOrNormalisedTextAndRefusesAnUnknownOne)
{
    // QtNameFilters turns the bar-separated filter into one caption per type; `shown` then gives
    // the bitmap caption with an ASCII space, as a dialog might show it.
    const QStringList given = QtNameFilters(kExportFilter);
    QStringList shown = given;
    shown[1] = QStringLiteral("ビットマップファイル (*.bmp)");
    // The call takes the captions on screen, the captions given and the selected caption, and
    // returns a 1-based index. Here the caption is found at position 1 of `shown`, giving 2.
    EXPECT_EQ(NameFilterIndex(shown, given, shown[1]), 2);
    // With no shown list, the extra leading and doubled spaces still match the given bitmap
    // caption, so whitespace differences do not matter.
    EXPECT_EQ(NameFilterIndex(QStringList(), given, QStringLiteral(" ビットマップファイル  (*.bmp)")), 2);
    EXPECT_EQ(NameFilterIndex(shown, given, given[2]), 3);
    // A caption found in neither list throws KitchoraError instead of returning an index.
    EXPECT_THROW(NameFilterIndex(shown, given, QStringLiteral("すべてのファイル (*)")), KitchoraError);
}
