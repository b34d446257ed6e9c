// A ".kch" archive from any bytes, as another user may send one: it unpacks
// below TEMP or is refused with an ArchiveError or FileError, never writes
// outside TEMP, and names a folder that is there; that folder then opens
// onto the page (or is refused with one of the program's errors) and the
// page draws, as the import does.
#include "fuzzsupport.h"

#include "common/errors.h"
#include "store/recipearchive.h"
#include "robustness/storerig.h"
#include "support/fakedesktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// Every path below `folder`, links not followed.
QStringList listing(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// The page the import opens onto, made before the first input so that
// libFuzzer's leak check per input does not take it for a leak.
StoreRig &TheRig()
{
    static StoreRig *rig = new StoreRig(AppFolders::under(fuzz::Scratch()));
    return *rig;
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
    const QString base = fuzz::Scratch();
    const AppFolders folders = AppFolders::under(base);
    QDir(folders.TEMP_FOLDER).removeRecursively();
    QDir().mkpath(folders.TEMP_FOLDER);
    QDir().mkpath(folders.DATA_FOLDER);
    const QString archive = fuzz::WriteInput(QStringLiteral("import.kch"), data, size);
    const QStringList outside = listing(base);

    FakeDesktop desktop;
    RecipeArchive recipes(folders, desktop);
    QString folder;
    try {
        folder = recipes.OPENRECIPEZIPFILE(archive);
        FUZZ_CHECK(desktop.eventPasses == 1);
        if (!folder.isEmpty())
            FUZZ_CHECK(QFileInfo(folders.TEMP_FOLDER + QLatin1Char('/') + folder).isDir());
    } catch (const ArchiveError &) {
    } catch (const FileError &) {
    }

    if (!folder.isEmpty()) {
        StoreRig *rig = &TheRig();
        rig->store.DEFAULTRECIPE();
        try {
            if (rig->store.OPENRECIPE(folders.TEMP_FOLDER + QLatin1Char('/') + folder))
                rig->page.DRAWRECIPE();
        } catch (const KitchoraError &) {
        }
    }

    // Nothing but TEMP's content changed.
    QStringList after = listing(base);
    after.erase(std::remove_if(after.begin(), after.end(),
                               [&](const QString &p) { return p.startsWith(folders.TEMP_FOLDER + QLatin1Char('/')); }),
                after.end());
    FUZZ_CHECK(after == outside);
    return 0;
}
