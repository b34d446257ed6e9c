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
                          "キッチョラのバックアップ(*.zip)、他のレシピソフトのファイル"
                          "(*.mmf, *.mm, *.txt, *.paprikarecipes, *.paprikarecipe, *.json, *.zip)です\n"
                          "写真(*.jpg)は、レシピの写真の上に落として下さい");
}

} // namespace

FileIntake::FileIntake(QWidget *window, WindowWiring &wiring, PageEditor &pageEditor, const AppFolders &appFolders,
                       ScratchFolder &scratchFolder, Dialogs &dialogs, Desktop &desktop)
    : webImport(wiring, dialogs), restore(wiring, appFolders, scratchFolder, dialogs, desktop),
      otherPrograms(wiring, appFolders, dialogs, desktop), m_window(window), page(&wiring.page), store(&wiring.store),
      index(&wiring.index), tabs(&wiring.tabs), editor(&pageEditor), scratch(scratchFolder), m_dialogs(dialogs),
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
        const std::optional<WebImport> got = webImport.fetchWebRecipe(web);
        if (!got)
            return false;
        webImport.showWebRecipe(*got, redrawTabs);
        return true;
    }
    if (otherPrograms.importOtherProgram(FILENAME))
        return true;
    if (restore.restoreBackup(FILENAME))
        return true;
    std::function<void()> beforeDraw;
    if (redrawTabs)
        beforeDraw = [this] { tabs->DRAWTAB(); };
    return !ImportRecipeArchive(FILENAME, scratch.path(), *store, *page, m_desktop, beforeDraw).isEmpty();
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
        if (tabs->view() != View::Page) {
            tabs->setView(View::Page);
            tabs->DESIGNTAB();
            tabs->DRAWTAB();
            return true;
        }
        return tabs->leavePage();
    };

    // A web page: read first, so that a page without a recipe, a cancel or
    // an error leaves the window as it was.
    if (const QUrl web = WebSource(DROPUPFILENAME); !web.isEmpty()) {
        const std::optional<WebImport> got = webImport.fetchWebRecipe(web);
        if (!got || !settlePage())
            return;
        webImport.showWebRecipe(*got, true);
        return;
    }
    // Another program's recipes go into the notebook, the page left as it is.
    if (otherPrograms.importOtherProgram(DROPUPFILENAME))
        return;
    if (restore.restoreBackup(DROPUPFILENAME))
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
        const QRect photo(page->photoImage()->mapToGlobal(QPoint(0, 0)), page->photoImage()->size());
        if (photo.contains(m_desktop.cursorPos()))
            editor->replacePhoto(DROPUPFILENAME, false);
        return;
    }
    m_dialogs.message(MessageKind::Information, UnsupportedDropMessage(), MessageButtons::Ok);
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
