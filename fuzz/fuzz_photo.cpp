// A recipe's photo file from any bytes, as a recipe folder from anyone may
// hold it: opening the recipe shows the photo in a box of at most 340 pixels,
// or the placeholder and a single notice; the picture kept is within Qt's
// limit; and a save never changes a photo file that holds anything, while
// the thumbnail follows the box.
#include "fuzzsupport.h"

#include "common/errors.h"
#include "common/picture.h"
#include "common/recipefiles.h"
#include "robustness/storerig.h"

#include <QDir>
#include <QImageReader>

namespace {

const QString kId = QStringLiteral("20261213133045");

// Made before the first input, so that libFuzzer's leak check per input
// does not take it for a leak.
StoreRig &TheRig()
{
    static StoreRig *rig = new StoreRig(AppFolders::under(fuzz::Scratch()));
    return *rig;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    TheRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte names the photo a JPEG or a BMP; the rest is the file.
    const QString name = (data[0] & 1) ? QStringLiteral("photo.bmp") : QString(RecipeFiles::DefaultPhoto);
    const QByteArray photo = fuzz::Bytes(data + 1, size - 1);

    StoreRig &rig = TheRig();
    const QString folder = rig.folders.DATA_FOLDER + kId + QLatin1Char('/');
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile ini(folder + RecipeFiles::Settings);
    FUZZ_CHECK(ini.open(QIODevice::WriteOnly));
    ini.write(QByteArray("TITLE = 写真\r\nIMAGE = ") + name.toUtf8() + "\r\n");
    ini.close();
    QFile file(folder + name);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(photo) == photo.size());
    file.close();

    // Opened as the list opens a stored recipe, then edited and saved.
    rig.store.DEFAULTRECIPE();
    const int notices = rig.dialogs.notices;
    FUZZ_CHECK(rig.store.OPENRECIPE(folder));
    rig.shown.CURRECIPEDIR = kId;
    rig.held.setChanged(true);

    const TRect box = rig.shown.photoBox;
    FUZZ_CHECK(box.width() >= 0 && box.height() >= 0 && qMax(box.width(), box.height()) == 340);
    const QImage picture = rig.shown.photo();
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    FUZZ_CHECK(qint64(picture.width()) * picture.height() * 4 <= limit);
    // Told at most once, and only about a photo that is not shown.
    FUZZ_CHECK(rig.dialogs.notices - notices <= (rig.shown.PHOTONOTSHOWN ? 1 : 0));
    FUZZ_CHECK(!rig.shown.PHOTONOTSHOWN || rig.shown.PHOTOFILEBYTES == photo);

    FUZZ_CHECK(rig.store.SAVERECIPE(false));
    // An empty file holds no photo: the placeholder takes its place.
    if (!photo.isEmpty())
        FUZZ_CHECK(fileBytes(folder + name) == photo);
    const QByteArray thumbnail = fileBytes(folder + RecipeFiles::Thumbnail);
    if (box.width() >= 1 && box.height() >= 1) {
        const QImage small = DecodeBmp(thumbnail);
        FUZZ_CHECK(qMax(small.width(), small.height()) == 48);
    }
    return 0;
}
