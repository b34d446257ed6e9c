#include "runlock.h"

#include "common/errors.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

RunLock::~RunLock()
{
    release();
}

bool RunLock::take(const QString &FILENAME)
{
    release();
    const QByteArray path = QFile::encodeName(FILENAME);
    // The run that closes removes the file while it still holds the lock; a
    // start that opened the old file just then gets a lock on a file that no
    // longer has the name, and tries again with the new one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Close-on-exec: a browser started for the help must not keep the
        // lock after this run ended.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            break;
        int result;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return false;
            throw FileError(QStringLiteral("「%1」をロックできません: %2")
                                .arg(QDir::toNativeSeparators(FILENAME), QString::fromLocal8Bit(std::strerror(error))));
        }
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    throw FileError(QStringLiteral("「%1」を開けません: %2")
                        .arg(QDir::toNativeSeparators(FILENAME), QString::fromLocal8Bit(std::strerror(errno))));
}

void RunLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}
