#include "fileintake.h"

#include "common/appfolder.h"
#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/filekind.h"
#include "common/useraction.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/windowwiring.h"
#include "page/pageediting.h"
#include "page/recipepage.h"
#include "store/recipearchive.h"
#include "store/recipebackup.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QWidget>

namespace {

// A saved web page (".html", ".htm") or a web address, as the address the
// web import reads; empty for anything else.
QUrl WebSource(const QString &text)
{
    const QUrl web = WebAddressFromText(text);
    if (!web.isEmpty())
        return web;
    if (FileKindOf(text) == FileKind::WebPage)
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    return QUrl();
}

// What a drop of a file that does not open says: every kind that opens.
QString UnsupportedDropMessage()
{
    return QStringLiteral("開けるファイルは、キッチョラファイル(*.kch)、Webページ(*.html, *.htm)、"
                          "キッチョラのバックアップ(*.zip)です\n"
                          "写真(*.jpg)は、レシピの写真の上に落として下さい");
}

} // namespace

FileIntake::FileIntake(QWidget *window, WindowWiring &wiring, PageEditor &pageEditor, const AppFolders &appFolders,
                       ScratchFolder &scratchFolder, Dialogs &dialogs, Desktop &desktop)
    : m_window(window), page(&wiring.page), store(&wiring.store), index(&wiring.index), tabs(&wiring.tabs),
      list(&wiring.list), editor(&pageEditor), folders(appFolders), scratch(scratchFolder), m_dialogs(dialogs),
      m_desktop(desktop)
{
}

QString FileIntake::startArgument(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return QString();
    const QString file = arguments.first();
    if (FileKindOf(file) != FileKind::RecipeFile && WebSource(file).isEmpty())
        return QString();
    return file;
}

bool FileIntake::importArchive(const QString &FILENAME, bool redrawTabs)
{
    if (const QUrl web = WebSource(FILENAME); !web.isEmpty()) {
        const std::optional<WebImport> got = fetchWebRecipe(web);
        if (!got)
            return false;
        showWebRecipe(*got, redrawTabs);
        return true;
    }
    if (restoreBackup(FILENAME))
        return true;
    std::function<void()> beforeDraw;
    if (redrawTabs)
        beforeDraw = [this] { tabs->DRAWTAB(); };
    return !ImportRecipeArchive(FILENAME, scratch.path(), *store, *page, m_desktop, beforeDraw).isEmpty();
}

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

bool FileIntake::restoreBackup(const QString &FILENAME)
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
    {
        const std::unique_ptr<ProgressDialog> progress =
            m_dialogs.progress(QStringLiteral("バックアップからレシピを追加しています..."));
        // The question goes and the progress shows before the archive's
        // table of contents is read, which takes seconds for a large one.
        m_desktop.processEvents();
        // Each stage says what it does; once a stop is removing what was
        // unpacked, there is nothing left to cancel.
        std::optional<RestoreStage> shown;
        const auto told = [&](RestoreStage stage, qint64 step, qint64 steps) {
            if (stage != shown) {
                shown = stage;
                progress->setText(RestoreStageText(stage), stage != RestoreStage::Removing);
            }
            return progress->update(step, steps);
        };
        done =
            RecipeBackup(folders, m_desktop)
                .restore(FILENAME, scratch.parent().isEmpty() ? folders.TEMP_FOLDER : scratch.parent(), *index, told);
    }
    // An index that could not be written may not be readable either: the
    // list stays as it is, and the report says why.
    if (done.indexError.isEmpty() && tabs->SELECTTAB == View::List) {
        index->OPENINDEX(index->RECIPEMENU.SEARCHTEXT);
        list->DESIGNMENU();
        list->DRAWMENU2();
    } else if (done.indexError.isEmpty() && done.added + done.renamed > 0 && !page->DATACHANGED) {
        // Opened from the page's strip: the list shows what came in, as a
        // click on its tab does; a page with changes stays where it is.
        const TRect tab = tabs->MYTAB[ItemIndex(View::List)].BOX;
        tabs->tabStripMouseUp(Qt::LeftButton, {tab.LEFT + tab.width() / 2, tab.TOP + tab.height() / 2});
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

void FileIntake::FormDropFiles(const QStringList &FILENAMES)
{
    if (FILENAMES.isEmpty())
        return;
    DROPUPFILENAME = FILENAMES.first();
    const auto clear = qScopeGuard([this] { DROPUPFILENAME.clear(); });
    RunUserAction(m_dialogs, [this] { openDroppedFile(); });
}

void FileIntake::openDroppedFile()
{
    // The page or view the drop replaces; false when the user keeps the
    // changed page (a save refused for want of a dish name).
    auto settlePage = [this] {
        if (tabs->SELECTTAB == View::List) {
            tabs->SELECTTAB = View::Page;
            tabs->DESIGNTAB();
            tabs->DRAWTAB();
        } else if (page->DATACHANGED) {
            const RecipeStore::SaveOutcome saved = store->saveIfWanted();
            if (saved == RecipeStore::SaveOutcome::Refused)
                return false;
            if (saved == RecipeStore::SaveOutcome::Discarded) {
                store->DEFAULTRECIPE();
                tabs->DRAWTAB();
                page->DRAWRECIPE();
                index->RECIPEMENU.SELINDEX = -1;
            }
            page->DATACHANGED = false;
        }
        return true;
    };

    // A web page: read first, so that a page without a recipe, a cancel or
    // an error leaves the window as it was.
    if (const QUrl web = WebSource(DROPUPFILENAME); !web.isEmpty()) {
        const std::optional<WebImport> got = fetchWebRecipe(web);
        if (!got || !settlePage())
            return;
        showWebRecipe(*got, true);
        return;
    }
    if (restoreBackup(DROPUPFILENAME))
        return;
    const FileKind kind = FileKindOf(DROPUPFILENAME);

    if (kind == FileKind::RecipeFile) {
        if (!settlePage())
            return;
        m_desktop.processEvents();
        importArchive(DROPUPFILENAME, true);
        return;
    }
    if (kind == FileKind::Photo) {
        // Only over the photo, whichever view is shown; elsewhere ignored.
        const QRect photo(page->photoImage->mapToGlobal(QPoint(0, 0)), page->photoImage->size());
        if (photo.contains(m_desktop.cursorPos()))
            editor->replacePhoto(DROPUPFILENAME, false);
        return;
    }
    m_dialogs.message(MessageKind::Information, UnsupportedDropMessage(), MessageButtons::Ok);
}

std::optional<WebImport> FileIntake::fetchWebRecipe(const QUrl &address)
{
    WebImport got;
    {
        const std::unique_ptr<ProgressDialog> progress = m_dialogs.progress(
            QStringLiteral("Webページからレシピを読み込んでいます...\n") + address.toDisplayString());
        got = ImportWebPage(
            address, [&progress](qint64 done, qint64 total) { return progress->update(done, total); }, webLimits);
    }
    if (got.outcome == WebImport::Outcome::Cancelled)
        return std::nullopt;
    if (got.outcome == WebImport::Outcome::NoRecipe) {
        m_dialogs.message(MessageKind::Information, NoRecipeMessage(), MessageButtons::Ok);
        return std::nullopt;
    }
    return got;
}

void FileIntake::showWebRecipe(const WebImport &got, bool redrawTabs)
{
    // As an opened archive shows: a new recipe with unsaved changes, here
    // in the theme a new recipe takes.
    store->DEFAULTRECIPE();
    page->showRecipe(WebRecipeToRecipe(got.recipe, got.photo, page->recipe()));
    index->RECIPEMENU.SELINDEX = -1;
    if (redrawTabs)
        tabs->DRAWTAB();
    page->DRAWRECIPE();
    page->setChanged(true);
}

bool FileIntake::handleFileDrag(QWidget *target, QEvent *event)
{
    if (!target || target->window() != m_window)
        return false;
    auto *drag = static_cast<QDropEvent *>(event);
    const QMimeData *mime = drag->mimeData();
    if (!mime || (!mime->hasUrls() && !mime->hasFormat(QStringLiteral("text/x-moz-url"))))
        return false;
    QStringList files;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    // A link dragged from a browser: its address.
    if (files.isEmpty()) {
        QStringList links;
        for (const QUrl &url : mime->urls())
            links << url.toString();
        if (mime->hasFormat(QStringLiteral("text/x-moz-url"))) {
            // UTF-16: the address, a line break, the link's title.
            const QByteArray moz = mime->data(QStringLiteral("text/x-moz-url"));
            links << QString::fromUtf16(reinterpret_cast<const char16_t *>(moz.constData()), moz.size() / 2)
                         .section(QLatin1Char('\n'), 0, 0);
        }
        for (const QString &link : std::as_const(links))
            if (!WebAddressFromText(link).isEmpty()) {
                files << link;
                break;
            }
    }
    if (files.isEmpty())
        return false;
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (event->type() == QEvent::Drop) {
        // A web page is read after the drop has ended: the page it came
        // from is not kept waiting while it loads.
        if (!WebSource(files.first()).isEmpty())
            QMetaObject::invokeMethod(
                this, [this, files] { FormDropFiles(files); }, Qt::QueuedConnection);
        else
            FormDropFiles(files);
    }
    return true;
}
