#include "derivedfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DerivedFileFor(const QString &indexFile, const QString &suffix)
{
    const QFileInfo index(indexFile);
    // The same data folder reached by another path (a link) is the same
    // key, so the window and the tool take the same lock.
    QString folder = QFileInfo(index.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = index.absolutePath();
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!root.isEmpty()) {
        const QString key = QString::fromLatin1(
            QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex().left(24));
        const QString place = root + QStringLiteral("/kitchora/") + key;
        if (QDir().mkpath(place))
            return place + QLatin1Char('/') + index.fileName() + suffix;
    }
    return indexFile + suffix;
}
