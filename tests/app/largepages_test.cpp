// The start with glibc's malloc on huge pages: the program runs with them
// when the kernel offers them, the programs it starts see the environment
// as the user had it, and a user's own GLIBC_TUNABLES are left alone.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <string>

namespace {

// Whether this machine offers huge pages on request and has a C library
// that can use them for malloc (glibc 2.35 or later).
bool HugePagesOffered()
{
    QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!enabled.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = enabled.readAll();
#if defined(__GLIBC__)
    const bool glibc = __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35);
#else
    const bool glibc = false;
#endif
    return glibc && (line.contains("[always]") || line.contains("[madvise]"));
}

// What the helper printed, its lines joined by "|".
std::string RunHelper(const QProcessEnvironment &env)
{
    QProcess helper;
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(KITCHORA_RUNHELPER), {QStringLiteral("largepages")});
    EXPECT_TRUE(helper.waitForFinished(20000));
    EXPECT_EQ(helper.exitCode(), 0);
    return QString::fromUtf8(helper.readAllStandardOutput())
        .trimmed()
        .replace(QLatin1Char('\n'), QLatin1Char('|'))
        .toStdString();
}

} // namespace

TEST(LargePages, TheProgramRunsOnHugePagesAndItsChildrenSeeTheUsersEnvironment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GLIBC_TUNABLES"));
    env.remove(QStringLiteral("KITCHORA_LARGE_PAGES"));
    // Started twice (the second time on huge pages); running, the
    // environment is the user's again.
    EXPECT_EQ(RunHelper(env),
              HugePagesOffered() ? "start|start|running - - glibc.malloc.hugetlb=1" : "start|running - - -");
}

TEST(LargePages, TheUsersOwnTunablesAreLeftAlone)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.check=0"));
    env.remove(QStringLiteral("KITCHORA_LARGE_PAGES"));
    EXPECT_EQ(RunHelper(env), "start|running glibc.malloc.check=0 - glibc.malloc.check=0");
}
