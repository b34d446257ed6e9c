// The crash test's helper: saves recipes through RecipeStore::SAVERECIPE in an
// endless loop until it is killed. It writes a journal line to standard
// output before and after each save:
//   ready | begin <ID or new> <G> | saved <ID> <G>
// crashsaver <installation folder> <run number>
#include "crashgen.h"
#include "storerig.h"

#include "common/picture.h"

#include <QDir>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <unistd.h>

namespace {

void journal(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (::write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size())) != bytes.size())
        std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const AppFolders folders = AppFolders::under(QString::fromLocal8Bit(argv[1]));
    const qint64 run = QByteArray(argv[2]).toLongLong();
    StoreRig rig(folders);
    QRandomGenerator random{quint32(run)};
    journal(QStringLiteral("ready"));

    for (qint64 local = 0;; ++local) {
        const qint64 g = run * 100000 + local;
        rig.desktop.clock = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(g);
        const QStringList ids = QDir(folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QString id;
        if (ids.size() < 4 || random.bounded(20) == 0) {
            rig.store.DEFAULTRECIPE();
        } else {
            id = ids.at(random.bounded(int(ids.size())));
            rig.store.OPENRECIPE(folders.DATA_FOLDER + id);
            rig.shown.CURRECIPEDIR = id;
        }
        journal(QStringLiteral("begin %1 %2").arg(id.isEmpty() ? QStringLiteral("new") : id).arg(g));
        rig.shown.DISHNAME = crashgen::Title(g);
        for (int n = 1; n <= 4; ++n)
            rig.type(n, crashgen::Memo(n, g));
        const QSize size = crashgen::PhotoSize(g);
        QImage photo = NewPicture(size.width(), size.height());
        photo.fill(QColor(int(g % 256), 80, 160));
        rig.setPhotoBoxSize(340, 340 * size.height() / size.width());
        rig.showUnfiledPhoto(photo);
        rig.held.setChanged(true);
        if (!rig.store.SAVERECIPE(false))
            return 1;
        journal(QStringLiteral("saved %1 %2").arg(rig.shown.CURRECIPEDIR).arg(g));
    }
}
