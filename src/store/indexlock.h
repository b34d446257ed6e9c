#pragma once
#include "derivedfiles.h"

#include <QFile>
#include <QString>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

// The index is read, changed and written back by the window and by
// kitchora-tool, which may run at the same time: each change holds an
// exclusive lock on "VeDividi.idx.lock" (kept with the index's other
// derived files, derivedfiles.h) from before it
// reads until it has written, so no change is lost to another. The lock file
// stays (removing it while another process waits on it would let a third
// take a lock of its own). Where it cannot be made the change goes on
// unlocked and its write reports what failed.
class IndexLock {
public:
    explicit IndexLock(const QString &index)
    {
#ifdef Q_OS_UNIX
        const QByteArray path = QFile::encodeName(DerivedFileFor(index, QStringLiteral(".lock")));
        do {
            m_fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
#else
        Q_UNUSED(index);
#endif
    }
    ~IndexLock()
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
#endif
    }
    IndexLock(const IndexLock &) = delete;
    IndexLock &operator=(const IndexLock &) = delete;

private:
    int m_fd = -1;
};
