#pragma once
// Things that are no regular file, put where the program expects one: a
// named pipe, a link to an endless device, a file far larger than its kind.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

inline void MakeFifo(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0) << path.toStdString();
}

// A link to /dev/zero, which reads without end.
inline void LinkToZero(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)) << path.toStdString();
}

// A file of `size` bytes that takes no room on the disk.
inline void MakeSparse(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_TRUE(f.resize(size));
}

// Keeps opening the named pipes for writing and closing them again, so that
// a reader that waits in its open for a writer is let go (it then reads an
// empty file) instead of hanging the test. A reader that never waits is not
// disturbed: at most it meets a writer that is gone at once.
class FifoRelease {
public:
    FifoRelease()
        : m_thread([this] {
              while (!m_stop) {
                  {
                      std::lock_guard<std::mutex> lock(m_mutex);
                      for (const QByteArray &path : m_paths) {
                          const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                          if (fd >= 0)
                              ::close(fd);
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~FifoRelease()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoRelease(const FifoRelease &) = delete;
    FifoRelease &operator=(const FifoRelease &) = delete;

    void watch(const QString &path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paths << QFile::encodeName(path);
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QList<QByteArray> m_paths;
    std::thread m_thread;
};
