#include "appfolder.h"

#include "errors.h"
#include "folderremoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open descriptor of a folder itself (not of a link to one).
int OpenFolder(const QString &folder)
{
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether the descriptor and the path name the same file.
bool SameFile(int fd, const QString &path)
{
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes the exclusive lock on the descriptor; false when another open
// descriptor (another process) holds it.
bool TryLock(int fd)
{
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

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
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir() && !entry.isSymLink()) {
            // A folder in use by a running process is its scratch folder.
            const int fd = OpenFolder(path);
            if (fd >= 0 && !TryLock(fd)) {
                ::close(fd);
                continue;
            }
            // Removed while holding its lock, so no process takes it
            // meanwhile; a folder that turned into a link loses the link.
            const bool removed = RemoveTree(path);
            if (fd >= 0)
                ::close(fd);
            if (!removed)
                return false;
        } else if (!QFile::remove(path)) {
            return false;
        }
    }
    return true;
}

ScratchFolder::~ScratchFolder()
{
    remove();
}

void ScratchFolder::setParent(const QString &parent)
{
    if (parent == m_parent)
        return;
    remove();
    m_parent = parent;
}

QString ScratchFolder::path()
{
    if (m_fd >= 0)
        return m_path;
    const QString parent = QDir(m_parent).absolutePath();
    if (m_parent.isEmpty() || !QDir().mkpath(parent))
        throw FileError(
            QStringLiteral("作業用のフォルダ「%1」を作成できません。").arg(QDir::toNativeSeparators(parent)));
    // Another process emptying the parent may take the new folder away
    // before it is locked; then a new one is made.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray name = QFile::encodeName(parent + QStringLiteral("/kitchora-XXXXXX"));
        if (!::mkdtemp(name.data()))
            break;
        const QString made = QFile::decodeName(name);
        const int fd = OpenFolder(made);
        if (fd < 0)
            continue;
        if (TryLock(fd) && SameFile(fd, made)) {
            m_fd = fd;
            m_path = made;
            return m_path;
        }
        ::close(fd);
    }
    throw FileError(
        QStringLiteral("作業用のフォルダを「%1」の中に作成できません。").arg(QDir::toNativeSeparators(parent)));
}

void ScratchFolder::remove()
{
    if (m_fd < 0)
        return;
    // Removed while still locked; a link inside is removed, not followed.
    if (SameFile(m_fd, m_path))
        RemoveTree(m_path);
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
