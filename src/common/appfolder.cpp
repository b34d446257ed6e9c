#include "appfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

bool CanWriteIn(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // Permission bits do not tell the whole story (read-only mounts, ACLs):
    // try a real file.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kitchora-XXXXXX")));
    return probe.open();
}

QString ChooseAppFolder(const QString &executableFolder, const QString &userDataFolder)
{
    if (CanWriteIn(executableFolder))
        return QDir(executableFolder).absolutePath();
    if (CanWriteIn(userDataFolder))
        return QDir(userDataFolder).absolutePath();
    return QString();
}

bool EmptyFolder(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return false;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        bool removed;
        if (entry.isDir() && !entry.isSymLink())
            removed = QDir(entry.absoluteFilePath()).removeRecursively();
        else
            removed = QFile::remove(entry.absoluteFilePath());
        if (!removed)
            return false;
    }
    return true;
}
