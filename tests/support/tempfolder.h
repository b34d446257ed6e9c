#pragma once
// A temporary installation folder with the program's layout: DATA and TEMP
// beside where the executable would be.
#include "common/appstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TempFolder {
public:
    TempFolder()
    {
        EXPECT_TRUE(m_dir.isValid());
        folders = AppFolders::under(m_dir.path());
        QDir().mkpath(folders.DATA_FOLDER);
        QDir().mkpath(folders.TEMP_FOLDER);
    }
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

    // Writes a file below the folder, creating its parent folders.
    void write(const QString &relative, const QByteArray &bytes) const
    {
        const QString p = file(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
        f.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile f(file(relative));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    AppFolders folders;

private:
    QTemporaryDir m_dir;
};
