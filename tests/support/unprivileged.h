#pragma once
// Running a program as a user without privileges, for files that cannot be
// read: root reads every file whatever its permissions say. When the tests
// run as root, the program is started as "nobody" and the folders it works
// in are handed to that user; when they run as anyone else, nothing changes.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class Unprivileged {
public:
    Unprivileged()
    {
        if (::geteuid() != 0)
            return;
        const passwd *user = ::getpwnam("nobody");
        if (!user) {
            m_refused = QStringLiteral("the tests run as root and there is no user \"nobody\"");
            return;
        }
        m_uid = user->pw_uid;
        m_gid = user->pw_gid;
        m_drop = true;
        // Whether this process may become that user at all (it may not in
        // some containers).
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(dropTo(m_uid, m_gid) ? 0 : 1);
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            m_refused = QStringLiteral("the tests run as root and cannot become \"nobody\"");
    }

    // Why permission cases cannot run here; empty when they can.
    const QString &refused() const { return m_refused; }

    // Hands everything below `folder`, the folder included, to the user the
    // program will run as. Links are handed over, never followed.
    void handOver(const QString &folder) const
    {
        if (!m_drop)
            return;
        own(folder);
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            own(it.next());
    }

    // A path from which that user can run `program`. The build folder may lie
    // where only root can enter (a clone under /root): the program is then
    // copied into a folder of its own that everyone can reach. The program
    // must not need files beside it.
    QString reachable(const QString &program) const
    {
        if (!m_drop)
            return program;
        if (!m_bin) {
            m_bin = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kitchora-bin-XXXXXX"));
            if (!m_bin->isValid() || !QFile::setPermissions(m_bin->path(), kReachable)) {
                m_refused = QStringLiteral("cannot make a folder \"nobody\" can reach in %1").arg(QDir::tempPath());
                return program;
            }
        }
        const QString copy = m_bin->filePath(QFileInfo(program).fileName());
        if (!QFileInfo::exists(copy) && (!QFile::copy(program, copy) || !QFile::setPermissions(copy, kReachable)))
            m_refused = QStringLiteral("cannot copy %1 where \"nobody\" can run it").arg(program);
        return copy;
    }

    // The process will start as that user.
    void apply(QProcess &process) const
    {
        if (!m_drop)
            return;
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        process.setChildProcessModifier([uid, gid] {
            if (!dropTo(uid, gid))
                ::_exit(126);
        });
    }

private:
    static bool dropTo(uid_t uid, gid_t gid)
    {
        return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 && ::geteuid() == uid;
    }
    void own(const QString &path) const
    {
        if (::lchown(QFile::encodeName(path).constData(), m_uid, m_gid) != 0)
            m_refused = QStringLiteral("cannot hand %1 to \"nobody\"").arg(path);
    }

    static constexpr QFileDevice::Permissions kReachable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

    bool m_drop = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    mutable QString m_refused;
    mutable std::unique_ptr<QTemporaryDir> m_bin;
};
