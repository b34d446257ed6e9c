// kitchora-bench: the program's routines timed on generated recipe
// collections, each against a floor measured in the same run.
//
//   kitchora-bench --data=DIR [--data=DIR ...] [--table=FILE] [--label=TEXT]
//                  [--seed=N] [--iterations=N] [--no-check] [--display=:N] [--benchmark_...]
// --display names an X server (Xvfb) the start-up is also timed on.
//
// DIR is an installation folder holding DATA, as kitchora-datagen makes it.
// At the end the table of figures is printed (and written to FILE), headed by
// the date, the machine and TEXT.
#include "common/font.h"
#include "datagen/datagen.h"
#include "suite.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <thread>

namespace {

// The number of sub-folders of DATA: the recipes of the collection.
int CountRecipes(const QString &appFolder)
{
    const std::string data = (appFolder + QStringLiteral("/DATA")).toStdString();
    DIR *dir = ::opendir(data.c_str());
    if (!dir)
        return -1;
    int n = 0;
    while (const dirent *e = ::readdir(dir))
        if (e->d_type == DT_DIR && e->d_name[0] != '.')
            ++n;
    ::closedir(dir);
    return n;
}

// The 1-minute load average, as a note on how busy the machine was.
QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        return QString::fromLatin1(f.readAll().split(' ').value(0));
    return QStringLiteral("?");
}

QString CpuName()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    return QSysInfo::currentCpuArchitecture();
}

} // namespace

int main(int argc, char **argv)
{
    // Our own options first; the rest goes to Google Benchmark.
    std::vector<bench::DataSet> sets;
    QString tableFile;
    QString label;
    quint64 seed = datagen::kDefaultSeed;
    bool check = true;
    int iterations = 0;
    QString display;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--data=", 0) == 0)
            sets.push_back({QDir(QString::fromStdString(arg.substr(7))).absolutePath(), 0});
        else if (arg.rfind("--table=", 0) == 0)
            tableFile = QString::fromStdString(arg.substr(8));
        else if (arg.rfind("--label=", 0) == 0)
            label = QString::fromStdString(arg.substr(8));
        else if (arg.rfind("--seed=", 0) == 0)
            seed = std::stoull(arg.substr(7));
        else if (arg.rfind("--iterations=", 0) == 0)
            iterations = std::stoi(arg.substr(13));
        else if (arg.rfind("--display=", 0) == 0)
            display = QString::fromStdString(arg.substr(10));
        else if (arg == "--no-check")
            check = false;
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutions();

    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;
    if (sets.empty()) {
        std::fprintf(stderr,
                     "usage: kitchora-bench --data=DIR [--data=DIR ...] [--table=FILE] [--label=TEXT] [--seed=N] "
                     "[--iterations=N] [--no-check] [--benchmark_...]\n");
        return 2;
    }
    for (bench::DataSet &set : sets) {
        set.recipes = CountRecipes(set.appFolder);
        if (set.recipes < 21) {
            std::fprintf(stderr, "%s/DATA: needs at least 21 recipes (kitchora-datagen DIR N)\n",
                         qPrintable(set.appFolder));
            return 2;
        }
    }

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/kitchora-bench-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        return 1;
    }
    bench::Suite suite(sets, scratch.path(), seed, iterations);
    suite.setDisplay(display);
    if (check && !suite.checkData())
        return 1;
    suite.registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const QString header =
        QStringLiteral("kitchora-bench, %1, %2 (%3 hardware threads), Qt %4, load average %5 at the end; medians")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), CpuName())
            .arg(std::thread::hardware_concurrency())
            .arg(QString::fromLatin1(qVersion()), LoadAverage()) +
        (label.isEmpty() ? QString() : QStringLiteral("; ") + label);
    const QString table = suite.report().table(header);
    std::printf("\n%s", table.toUtf8().constData());
    if (!tableFile.isEmpty()) {
        QFile out(tableFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(table.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(tableFile));
            return 1;
        }
    }
    return 0;
}
