/*
 * Rebuilds the recipe index with RebuildIndexFile under an IndexClaim on the shared cache, takes
 * in a rebuild's result, and words the two user messages from what that result left. takeRebuild
 * serves both RESETINDEXFILE and rebuilds run elsewhere. Either way it updates UNREADABLE,
 * m_unwritten and m_writeError in the same way.
 */
#include "recipeindex.h"
#include "textindex.h"

#include "indexorder.h"

#include "common/desktop.h"

RecipeIndex::RecipeIndex(const AppFolders &folders, Desktop &desktop)
    : m_folders(folders), m_desktop(desktop), m_sortOrder(std::make_unique<SortOrder>()),
      m_cache(std::make_shared<IndexCache>()),
      m_text(std::make_shared<TextIndex>(folders.DATA_FOLDER, folders.INDEXFILENAME))
{
}

RecipeIndex::~RecipeIndex() = default;

void RecipeIndex::RESETINDEXFILE(const QString &INDEXFILENAME)
{
    BusyPointer busy(m_desktop);
    UNREADABLE.clear();
    // Only the object's own index file is matched here; a rebuild of another file leaves the
    // batch's waiting lines to be written.
    if (INDEXFILENAME == m_folders.INDEXFILENAME)
        m_waiting.clear(); // their folders are listed
    ++m_changes;
    // A restore or a delete: the memo files are looked at again.
    m_text->markAllStale();
    const IndexClaim claim(*m_cache);
    takeRebuild(RebuildIndexFile(m_folders.DATA_FOLDER, INDEXFILENAME, *m_cache,
                                 {.useCache = m_useCache, .settleNs = m_settleNs}));
}

void RecipeIndex::takeRebuild(const IndexRebuild &result)
{
    UNREADABLE.clear();
    for (const IndexRebuild::Unreadable &u : result.unreadable)
        UNREADABLE.push_back({u.folder, u.why});
    m_lastRebuild = result;
    if (!result.abandoned) {
        // The same lines as before keep their version, so that the list
        // made from them is not made again.
        if (result.writeError.isEmpty()) {
            m_unwritten.clear();
        } else if (!inMemory() || result.lines != m_unwritten) {
            m_unwritten = result.lines;
            ++m_unwrittenVersion;
        }
        m_writeError = result.writeError;
    }
    // With no folders left the list is emptied by setting COUNT to 0, while its other fields stay
    // as they were.
    if (result.noFolders)
        RECIPEMENU.COUNT = 0;
}

QString RecipeIndex::unwrittenMessage() const
{
    if (!inMemory())
        return QString();
    QString why = m_writeError;
    // Newlines become spaces, so the reason stays on the message's last line.
    why.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("レシピの索引を書き込めませんでした。レシピは読めるので、一覧はレシピのフォルダから作って表示"
                          "しています。\n"
                          "(%1)")
        .arg(why);
}

QString RecipeIndex::unreadableMessage() const
{
    if (UNREADABLE.isEmpty())
        return QString();
    QString text = QStringLiteral("設定ファイルを読めないレシピが %1 件あります。一覧には表示していません。")
                       .arg(UNREADABLE.size());
    constexpr qsizetype kNamed = 10;
    // Names at most the first ten. With 13 unreadable folders, ten lines follow and then "ほか 3 件".
    for (qsizetype i = 0; i < UNREADABLE.size() && i < kNamed; ++i) {
        QString why = UNREADABLE.at(i).why;
        why.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += QStringLiteral("\n%1: %2").arg(UNREADABLE.at(i).folder, why);
    }
    if (UNREADABLE.size() > kNamed)
        text += QStringLiteral("\nほか %1 件").arg(UNREADABLE.size() - kNamed);
    return text;
}
