#pragma once
// Tells the window when the data folder changed behind it: a recipe folder
// that arrives or goes (a sync tool, a file manager, kitchora-tool), or an
// index another process or computer wrote. It watches the data folder and
// the index file only, not each recipe folder, so it costs nothing while
// nothing changes, whatever the size of the collection.
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

class DataFolderWatcher : public QObject {
    Q_OBJECT
public:
    DataFolderWatcher(const QString &dataFolder, const QString &indexFile, QObject *parent = nullptr);

    // How long a burst of changes (a sync writing many files) is let settle
    // before `changed` is emitted once.
    static constexpr int SettleMs = 300;

signals:
    void changed();

private:
    void noticed();
    void settled();

    QString m_data;
    QString m_index;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};
