/*
 * Runs both the import of another recipe program's file and the export of the notebook on a worker
 * thread through WorkerJob. Each shows a progress dialog, and its progress callback hops back to
 * the window's thread through worker.ask and passes on the answer of progress->update. After the
 * work, each composes a report that names at most kNamedInReport skipped items.
 */
#include "otherprogramsflow.h"

#include "backgroundwork.h"

#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/windowwiring.h"
#include "page/recipepage.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"
#include "webimport/otherexport.h"
#include "webimport/otherprograms.h"

#include <QFileInfo>

#include <exception>

namespace {

// The skipped recipes named in the report: the first few, and how many more.
constexpr qsizetype kNamedInReport = 10;

} // namespace

OtherProgramsFlow::OtherProgramsFlow(WindowWiring &wiring, const AppFolders &appFolders, Dialogs &dialogs,
                                     Desktop &desktop)
    : page(&wiring.page), store(&wiring.store), index(&wiring.index), tabs(&wiring.tabs), list(&wiring.list),
      folders(appFolders), m_dialogs(dialogs), m_desktop(desktop)
{
}

// False when the file is not another program's, so callers go on to try the other kinds.
bool OtherProgramsFlow::importOtherProgram(const QString &FILENAME)
{
    if (!IsOtherProgramFile(FILENAME))
        return false;
    OtherImportDone done;
    std::exception_ptr failed;
    {
        const std::unique_ptr<ProgressDialog> progress =
            m_dialogs.progress(QStringLiteral("他のレシピソフトのレシピを取り込んでいます..."));
        WorkerJob worker;
        // Read here on the window's thread; the job uses this local instead of reading the store.
        const qint32 theme = store->CURDEFAULTTHEME;
        try {
            worker.run([&] {
                OtherRecipes recipes;
                OpenOtherProgramFile(FILENAME, recipes);
                done = ImportOtherRecipes(recipes, folders, theme, m_desktop, [&](qsizetype step, qsizetype steps) {
                    return worker.ask([&] { return progress->update(step, steps); });
                });
            });
        } catch (...) {
            // The error is held back so that the list still shows any recipes saved before it; it
            // is rethrown once the view is updated.
            failed = std::current_exception();
        }
    }
    // The index holds the new recipes' lines; the list shows them, also
    // those saved before an error.
    if (tabs->view() == View::List)
        list->refresh();
    else if (!done.imported.isEmpty() && !page->isChanged())
        tabs->commands().click(Command::ShowList);
    if (failed)
        std::rethrow_exception(failed);

    // With 3 recipes imported and 14 warnings, the report names the first 10 warnings and ends
    // with "ほか 4 件".
    QString report = QStringLiteral("%1 件のレシピを取り込みました。").arg(done.imported.size());
    if (done.cancelled)
        report = QStringLiteral("中止しました。それまでに取り込んだレシピは残っています。\n") + report;
    if (!done.warnings.isEmpty()) {
        report += QStringLiteral("\n取り込めなかったレシピと写真 (%1 件):").arg(done.warnings.size());
        for (const QString &why : done.warnings.mid(0, kNamedInReport))
            report += QLatin1Char('\n') + why;
        if (done.warnings.size() > kNamedInReport)
            report += QStringLiteral("\nほか %1 件").arg(done.warnings.size() - kNamedInReport);
    }
    m_dialogs.message(done.warnings.isEmpty() ? MessageKind::Information : MessageKind::Warning, report,
                      MessageButtons::Ok);
    return true;
}

// Only a Meal-Master export gains a suffix, and only when it has none: "notes" becomes
// "notes.mmf", while "notes.txt" stays as it is.
void OtherProgramsFlow::exportNotebook(const QString &DEST, bool MEALMASTER)
{
    QString target = DEST;
    if (MEALMASTER && QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".mmf");
    // The ids are taken before the worker starts, so the export covers the recipes stored at this
    // moment.
    const QStringList ids = StoredRecipeIds(folders);
    ExportDone done;
    {
        const std::unique_ptr<ProgressDialog> progress =
            m_dialogs.progress(QStringLiteral("レシピを書き出しています..."));
        WorkerJob worker;
        const ExportProgress told = [&](qsizetype step, qsizetype steps) {
            return worker.ask([&] { return progress->update(step, steps); });
        };
        // An exception from the job leaves exportNotebook here, after the progress dialog is
        // destroyed during unwinding.
        worker.run([&] {
            done = MEALMASTER ? ExportMealMasterFile(folders, ids, target, told)
                              : ExportSchemaFolders(folders, ids, target, told);
        });
    }
    QString report = QStringLiteral("%1 件のレシピを書き出しました。\n%2").arg(done.written).arg(target);
    // A cancelled Meal-Master export writes no file, so its report replaces the count. Schema
    // folders already written stay, so the count is kept.
    if (done.cancelled)
        report = MEALMASTER ? QStringLiteral("中止しました。ファイルは書き出していません。")
                            : QStringLiteral("中止しました。それまでに書き出したレシピは残っています。\n") + report;
    if (!done.skipped.isEmpty()) {
        report += QStringLiteral("\n書き出せなかったレシピと写真 (%1 件):").arg(done.skipped.size());
        for (const QString &why : done.skipped.mid(0, kNamedInReport))
            report += QLatin1Char('\n') + why;
        if (done.skipped.size() > kNamedInReport)
            report += QStringLiteral("\nほか %1 件").arg(done.skipped.size() - kNamedInReport);
    }
    // A Warning whenever anything was skipped; otherwise an Information message.
    m_dialogs.message(done.skipped.isEmpty() ? MessageKind::Information : MessageKind::Warning, report,
                      MessageButtons::Ok);
}
