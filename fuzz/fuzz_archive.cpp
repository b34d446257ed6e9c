// A ".kch" archive from any bytes, as another user may send one, through the
// import every caller runs: it unpacks below TEMP or is refused with one of
// the program's errors, never writes outside TEMP, and the recipe it holds
// opens from inside TEMP onto the page, which draws.
#include "fuzzsupport.h"

#include "common/errors.h"
#include "robustness/storerig.h"
#include "store/recipearchive.h"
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

    // The import every caller runs: unpacked below TEMP, or refused with one
    // of the program's errors; what it opened lies in TEMP (or is TEMP, for
    // an archive with the recipe's files at its top level), and the page
    // draws.
    FakeDesktop desktop;
    StoreRig *rig = &TheRig();
    rig->store.DEFAULTRECIPE();
    try {
        const QString folder = ImportRecipeArchive(archive, folders.TEMP_FOLDER, rig->store, rig->held, desktop);
        // The store never turns the event loop.
        FUZZ_CHECK(desktop.eventPasses == 0);
        if (!folder.isEmpty()) {
            FUZZ_CHECK(folder == folders.TEMP_FOLDER || folder.startsWith(folders.TEMP_FOLDER + QLatin1Char('/')));
            FUZZ_CHECK(QFileInfo(folder).isDir());
        }
    } catch (const KitchoraError &) {
    }

    // Nothing but TEMP's content changed.
    QStringList after = listing(base);
    after.erase(std::remove_if(after.begin(), after.end(),
                               [&](const QString &p) { return p.startsWith(folders.TEMP_FOLDER + QLatin1Char('/')); }),
                after.end());
    FUZZ_CHECK(after == outside);
    return 0;
}
