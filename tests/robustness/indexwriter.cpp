// The parallel-writers test's helper: one of several processes that change
// the same index at once, as the window and kitchora-tool do. It adds
// COUNT lines of its own with SAVEINDEX and replaces every third one's
// predecessor with RENEWINDEX; the test knows from the same rule which
// lines the index must hold when all are done.
//   indexwriter <data folder> <writer> <count>
#include "indexwriting.h"

#include "store/recipeindex.h"
#include "support/fakedesktop.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    AppFolders folders;
    folders.DATA_FOLDER = QString::fromLocal8Bit(argv[1]);
    if (!folders.DATA_FOLDER.endsWith(QLatin1Char('/')))
        folders.DATA_FOLDER += QLatin1Char('/');
    folders.INDEXFILENAME = folders.DATA_FOLDER + QStringLiteral("VeDividi.idx");
    const int writer = QByteArray(argv[2]).toInt();
    const int count = QByteArray(argv[3]).toInt();
    FakeDesktop desktop;
    RecipeIndex index(folders, desktop);
    for (int i = 0; i < count; ++i) {
        index.SAVEINDEX(indexwriting::Id(writer, i), indexwriting::Title(writer, i, 0), QStringLiteral("k"));
        if (indexwriting::RenewsPrevious(i))
            index.RENEWINDEX(indexwriting::Id(writer, i - 1), indexwriting::Title(writer, i - 1, 1),
                             QStringLiteral("k"));
    }
    return 0;
}
