/*
 * Takes a flock on an opened folder descriptor and keeps it until the destructor closes that
 * descriptor; a failed open or lock leaves m_fd at -1.
 */
#include "recipefolderlock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

RecipeFolderLock::RecipeFolderLock(const QString &folder, Mode mode)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    int result;
    // A signal that interrupts the wait makes it wait again.
    do {
        result = ::flock(fd, mode == Mode::Exclusive ? LOCK_EX : LOCK_SH);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

RecipeFolderLock::~RecipeFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets the lock go
}
