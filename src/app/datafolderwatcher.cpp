#include "datafolderwatcher.h"

#include <QDir>
#include <QFileInfo>

DataFolderWatcher::DataFolderWatcher(const QString &dataFolder, const QString &indexFile, QObject *parent)
    : QObject(parent), m_data(QDir(dataFolder).absolutePath()), m_index(QFileInfo(indexFile).absoluteFilePath())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &DataFolderWatcher::settled);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DataFolderWatcher::noticed);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &DataFolderWatcher::noticed);
    if (QFileInfo(m_data).isDir())
        m_watcher.addPath(m_data);
    if (QFileInfo(m_index).isFile())
        m_watcher.addPath(m_index);
}

void DataFolderWatcher::noticed()
{
    m_settle.start();
}

void DataFolderWatcher::settled()
{
    // A file replaced by a rename (every write of the index is) drops out of
    // the watch; it is taken in again, as is a data folder made anew.
    if (!m_watcher.directories().contains(m_data) && QFileInfo(m_data).isDir())
        m_watcher.addPath(m_data);
    if (!m_watcher.files().contains(m_index) && QFileInfo(m_index).isFile())
        m_watcher.addPath(m_index);
    emit changed();
}
