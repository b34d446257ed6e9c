#include "restoreflow.h"

#include "backgroundwork.h"

#include "common/appfolder.h"
#include "common/desktop.h"
#include "common/dialogs.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/windowwiring.h"
#include "page/recipepage.h"
#include "store/recipebackup.h"
#include "store/recipeindex.h"

#include <QDir>
#include <exception>
#include <optional>

namespace {

QString RestoreStageText(RestoreStage stage)
{
    switch (stage) {
    case RestoreStage::Reading:
        return QStringLiteral("バックアップの目次を読んでいます...");
    case RestoreStage::Unpacking:
        return QStringLiteral("バックアップのファイルを展開しています...");
    case RestoreStage::Adding:
        return QStringLiteral("バックアップからレシピを追加しています...");
    case RestoreStage::Removing:
        return QStringLiteral("中止しています。追加しなかったレシピの展開したファイルを削除しています...");
    }
    return QString();
}

} // namespace

RestoreFlow::RestoreFlow(WindowWiring &wiring, const AppFolders &appFolders, ScratchFolder &scratchFolder,
                         Dialogs &dialogs, Desktop &desktop)
    : page(&wiring.page), index(&wiring.index), tabs(&wiring.tabs), list(&wiring.list), folders(appFolders),
      scratch(scratchFolder), m_dialogs(dialogs), m_desktop(desktop)
{
}

bool RestoreFlow::restoreBackup(const QString &FILENAME)
{
    if (!RecipeBackup::isBackup(FILENAME))
        return false;
    const QString question =
        QStringLiteral("バックアップ「%1」のレシピを追加しますか？\n"
                       "今あるレシピは書き換えません。同じ ID で内容の違うレシピは新しい ID で追加します。")
            .arg(QDir::toNativeSeparators(FILENAME));
    if (m_dialogs.message(MessageKind::Confirmation, question, MessageButtons::YesNo) != MessageResult::Yes)
        return true;
    RestoreSummary done;
    RecipeBackup backup(folders, m_desktop);
    std::exception_ptr failed;
    {
        const std::unique_ptr<ProgressDialog> progress =
            m_dialogs.progress(QStringLiteral("バックアップからレシピを追加しています..."));
        // The archive's table of contents, which takes seconds for a large
        // one, is read on the worker too: the window's event loop runs
        // meanwhile, so the question goes and the progress shows at once.
        // Each stage says what it does; once a stop is removing what was
        // unpacked, there is nothing left to cancel. The restore runs on a
        // worker; each step is shown here before it goes on.
        std::optional<RestoreStage> shown;
        WorkerJob worker;
        const auto told = [&](RestoreStage stage, qint64 step, qint64 steps) {
            return worker.ask([&] {
                if (stage != shown) {
                    shown = stage;
                    progress->setText(RestoreStageText(stage), stage != RestoreStage::Removing);
                }
                return progress->update(step, steps);
            });
        };
        const QString scratchParent = scratch.parent().isEmpty() ? folders.TEMP_FOLDER : scratch.parent();
        try {
            worker.run([&] { backup.restoreFolders(FILENAME, scratchParent, done, told); });
        } catch (...) {
            failed = std::current_exception();
        }
    }
    // The index is rebuilt for the recipes added before an error, too.
    backup.rebuildIndexAfter(done, *index);
    if (failed)
        std::rethrow_exception(failed);
    // An index that could not be written may not be readable either: the
    // list stays as it is, and the report says why.
    if (done.indexError.isEmpty() && tabs->view() == View::List) {
        list->refresh();
    } else if (done.indexError.isEmpty() && done.added + done.renamed > 0 && !page->isChanged()) {
        // Opened from the page's strip: the list shows what came in, as a
        // click on its tab does; a page with changes stays where it is.
        tabs->commands().click(Command::ShowList);
    }
    QString report = QStringLiteral("%1 件のレシピを追加しました (新しい ID で追加 %2 件、同じ内容のため省略 %3 件)。")
                         .arg(done.added + done.renamed)
                         .arg(done.renamed)
                         .arg(done.skipped);
    if (done.cancelled)
        report = QStringLiteral("中止しました。それまでに追加したレシピは残っています。\n") + report;
    if (!done.refused.isEmpty())
        report += QStringLiteral("\nレシピのフォルダにできない名前のため取り込みませんでした: %1")
                      .arg(done.refused.join(QStringLiteral(", ")));
    if (!done.indexError.isEmpty())
        report +=
            QStringLiteral("\n一覧を作り直せませんでした。追加したレシピは、次に一覧を作り直すときに表示されます。\n") +
            done.indexError;
    m_dialogs.message(done.indexError.isEmpty() ? MessageKind::Information : MessageKind::Warning, report,
                      MessageButtons::Ok);
    return true;
}
