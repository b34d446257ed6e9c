/*
 * Recognises sync-tool files by their names alone. isSyncTemporary matches the names a file
 * carries while it is in transit or locked, and conflictOriginal strips a conflict-copy marker to
 * recover the name of the file it stands beside.
 */
#include "common/recipefiles.h"

#include <QRegularExpression>

namespace RecipeFiles {

bool isSyncTemporary(const QString &name)
{
    if (name.startsWith(QLatin1String(".syncthing.")) && name.endsWith(QLatin1String(".tmp")))
        return true;
    if (name.startsWith(QLatin1String("~syncthing~")))
        return true;
    if (name.startsWith(QLatin1String(".~lock.")))
        return true;
    // A hidden name ending in ".~" and hex digits, for example ".Memo1.txt.~1a2b". The pattern is
    // static, so it is compiled once.
    static const QRegularExpression download(QStringLiteral("^\\..+\\.~[0-9A-Fa-f]+$"));
    return name.startsWith(QLatin1Char('.')) && download.match(name).hasMatch();
}

QString conflictOriginal(const QString &name)
{
    // Both patterns below require "conflict", so this test rejects ordinary names without running
    // either.
    if (!name.contains(QLatin1String("conflict")))
        return QString(); // the quick answer for every other name
    static const QRegularExpression syncthing(
        QStringLiteral("^(.+)\\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7}(\\.[^.]*)?$"));
    static const QRegularExpression copy(
        QStringLiteral("^(.+?) \\([^()]*conflicted copy[^()]*[0-9]{4}-[0-9]{2}-[0-9]{2}[^()]*\\)(\\.[^.]*)?$"));
    for (const QRegularExpression *rule : {&syncthing, &copy}) {
        const QRegularExpressionMatch m = rule->match(name);
        if (m.hasMatch())
            return m.captured(1) + m.captured(2);
    }
    return QString();
}

} // namespace RecipeFiles
