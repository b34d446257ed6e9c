#pragma once
// Small file systems a test mounts for itself: a tmpfs of a given size, or a
// folder bound read-only onto itself. Mounting needs root; without it the
// test is skipped with a message. Everything mounted is undone at the end.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

class Mounts {
public:
    Mounts() = default;
    Mounts(const Mounts &) = delete;
    Mounts &operator=(const Mounts &) = delete;
    ~Mounts()
    {
        for (auto it = m_points.crbegin(); it != m_points.crend(); ++it)
            ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
    }

    // Empty when mounting is possible here, else why not.
    static QString unavailable()
    {
        if (::geteuid() != 0)
            return QStringLiteral("needs root to mount a small file system (run the tests as root)");
        return QString();
    }

    // A tmpfs of `bytes` bytes over `path`, holding at most `inodes` files
    // and folders when that is given; empty on success, else the reason.
    QString tmpfs(const QString &path, qint64 bytes, qint64 inodes = 0)
    {
        QByteArray options = "size=" + QByteArray::number(bytes);
        if (inodes > 0)
            options += ",nr_inodes=" + QByteArray::number(inodes);
        return done(path, ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()));
    }

    // `path` bound onto itself read-only: root cannot write there either.
    QString readOnly(const QString &path)
    {
        const QByteArray p = QFile::encodeName(path);
        QString why = done(path, ::mount(p.constData(), p.constData(), nullptr, MS_BIND, nullptr));
        if (!why.isEmpty())
            return why;
        if (::mount(nullptr, p.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return QStringLiteral("remount read-only: ") + QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }

private:
    QString done(const QString &path, int result)
    {
        if (result != 0)
            return QStringLiteral("mount %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        m_points << path;
        return QString();
    }

    QStringList m_points;
};

// Skips the test when nothing can be mounted here.
#define REQUIRE_MOUNTS()                                                                                               \
    do {                                                                                                               \
        const QString why = Mounts::unavailable();                                                                     \
        if (!why.isEmpty())                                                                                            \
            GTEST_SKIP() << why.toStdString();                                                                         \
    } while (0)
#define ASSERT_MOUNTED(expr)                                                                                           \
    do {                                                                                                               \
        const QString why = (expr);                                                                                    \
        if (!why.isEmpty())                                                                                            \
            GTEST_SKIP() << "cannot mount here: " << why.toStdString();                                                \
    } while (0)
