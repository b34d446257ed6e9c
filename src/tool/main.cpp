// kitchora-tool: the recipe notebook from the command line. It needs no
// display: Qt runs offscreen unless the environment names a platform.
#include "kitchoratool.h"
#include "toolarguments.h"
#include "tooldialogs.h"

#include "common/appfolder.h"
#include "common/errors.h"
#include "common/font.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdio>
#include <memory>
#include <new>

namespace {

enum ExitStatus { Success = 0, Failure = 1, UsageError = 2 };

void Print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// What the command prints on standard output, gathered and written in large
// pieces: a listing of many recipes is not one write per line.
QByteArray &PendingOutput()
{
    static QByteArray pending;
    return pending;
}

void FlushOutput()
{
    QByteArray &pending = PendingOutput();
    if (pending.isEmpty())
        return;
    std::fwrite(pending.constData(), 1, size_t(pending.size()), stdout);
    std::fflush(stdout);
    pending.clear();
}

void PrintLine(const QString &line)
{
    QByteArray &pending = PendingOutput();
    pending += line.toUtf8();
    pending += '\n';
    if (pending.size() >= 64 * 1024)
        FlushOutput();
}

int Fail(const QString &message, int status = Failure)
{
    // What was printed before the failure comes first.
    FlushOutput();
    Print(stderr, QStringLiteral("kitchora-tool: %1\n").arg(OneLine(message)));
    return status;
}

// Qt's own warnings (fonts, the offscreen platform) would mix with the
// one-line error a script reads from standard error.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        Print(stderr, message + QLatin1Char('\n'));
}

// The data folder the window program uses: DATA in the folder it chooses
// beside the executable or in the user's data folder, created when missing
// as the window does at start-up.
AppFolders WindowDataFolders()
{
    const QString folder = ChooseAppFolder(QCoreApplication::applicationDirPath(),
                                           QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (folder.isEmpty())
        throw FileError(
            QStringLiteral("レシピを保存するフォルダがありません (%1 にもホームフォルダにも書き込めません)。")
                .arg(QCoreApplication::applicationDirPath()));
    AppFolders f = AppFolders::under(folder);
    if (!QDir().mkpath(f.DATA_FOLDER))
        throw FileError(QStringLiteral("フォルダ「%1」を作成できません。").arg(f.DATA_FOLDER));
    return f;
}

int Run(const ToolArguments &args)
{
    const AppFolders folders =
        args.dataFolder.isEmpty() ? WindowDataFolders() : KitchoraTool::foldersForData(args.dataFolder);
    KitchoraTool tool(folders, PrintLine);

    const QString &command = args.command;
    const QStringList &ops = args.operands;
    if (command == QLatin1String("list")) {
        tool.list(args.searchType, args.searchText, args.searchInside);
        FlushOutput();
        for (const QString &warning : std::as_const(tool.warnings))
            Print(stderr, QStringLiteral("kitchora-tool: %1\n").arg(OneLine(warning)));
    } else if (command == QLatin1String("export") || command == QLatin1String("export-all")) {
        if (args.as.isEmpty()) {
            tool.exportRecipe(ops.at(0), ops.at(1));
        } else {
            const bool all = command == QLatin1String("export-all");
            tool.exportOther(all ? QString() : ops.at(0), args.as, ops.at(all ? 0 : 1),
                             [](qsizetype done, qsizetype total) {
                if (total >= 1000 && done > 0 && done % 1000 == 0)
                    Print(stderr, QStringLiteral("kitchora-tool: %1 / %2\n").arg(done).arg(total));
            });
            FlushOutput();
            for (const QString &warning : std::as_const(tool.warnings))
                Print(stderr, QStringLiteral("kitchora-tool: %1\n").arg(OneLine(warning)));
        }
    } else if (command == QLatin1String("import")) {
        // A line every thousand recipes when a file holds many.
        tool.importArchives(ops, [](qsizetype done, qsizetype total) {
            if (total >= 1000 && done > 0 && done % 1000 == 0)
                Print(stderr, QStringLiteral("kitchora-tool: %1 / %2\n").arg(done).arg(total));
        });
        FlushOutput();
        for (const QString &warning : std::as_const(tool.warnings))
            Print(stderr, QStringLiteral("kitchora-tool: %1\n").arg(OneLine(warning)));
    } else if (command == QLatin1String("total")) {
        tool.total(ops.at(0));
    } else if (command == QLatin1String("plan") || command == QLatin1String("shop")) {
        const QString sub = command == QLatin1String("shop") ? QString() : ops.at(0);
        if (sub == QLatin1String("add") && ops.size() == 4)
            tool.planAdd(ops.at(1), ops.at(2), ops.at(3), args.times);
        else if (sub == QLatin1String("remove") && ops.size() == 4 && args.times.isEmpty())
            tool.planRemove(ops.at(1), ops.at(2), ops.at(3));
        else if (sub == QLatin1String("show") && ops.size() == 1 && args.times.isEmpty())
            tool.planShow(args.from, args.to);
        else if (command == QLatin1String("shop"))
            tool.shop(args.from, args.to);
        else
            return Fail(QStringLiteral("使い方: kitchora-tool plan add DATE MEAL ID [--times N] | plan remove DATE "
                                       "MEAL ID | plan show [--from DATE] [--to DATE]"));
        FlushOutput();
        for (const QString &warning : std::as_const(tool.warnings))
            Print(stderr, QStringLiteral("kitchora-tool: %1\n").arg(OneLine(warning)));
    } else if (command == QLatin1String("backup")) {
        // Progress for large collections, a line every thousand recipes.
        tool.backup(ops.at(0), [](qint64 done, qint64 total) {
            if (total >= 1000 && (done % 1000 == 0 || done == total))
                Print(stderr, QStringLiteral("kitchora-tool: %1 / %2\n").arg(done).arg(total));
            return true;
        });
    } else if (command == QLatin1String("restore")) {
        tool.restore(ops.at(0));
        FlushOutput();
        for (const QString &warning : std::as_const(tool.warnings))
            Print(stderr, QStringLiteral("kitchora-tool: %1\n").arg(OneLine(warning)));
    } else if (command == QLatin1String("check")) {
        const int bad = tool.check();
        if (bad > 0)
            return Fail(QStringLiteral("%1 件のレシピに問題があります。").arg(bad));
    }
    return Success;
}

} // namespace

int main(int argc, char **argv)
{
    // The arguments are read before Qt sees any: a file named like one of
    // Qt's own options stays a file name.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const ToolArguments args = ParseToolArguments(arguments);
    if (args.help) {
        Print(stdout, ToolUsage());
        return Success;
    }
    if (!args.error.isEmpty())
        return Fail(args.error, UsageError);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    // Only export and import lay out or draw a page, which takes Qt Gui and
    // its fonts; list, total and check read files and need neither.
    int qtArgc = 1;
    const bool draws = args.command == QLatin1String("export") || args.command == QLatin1String("import");
    std::unique_ptr<QCoreApplication> app;
    if (draws)
        app = std::make_unique<QGuiApplication>(qtArgc, argv);
    else
        app = std::make_unique<QCoreApplication>(qtArgc, argv);
    // The same name as the window program, for the same user data folder.
    QCoreApplication::setApplicationName(QStringLiteral("Kitchora"));
    if (draws)
        InstallFontSubstitutions();

    try {
        const int status = Run(args);
        FlushOutput();
        return status;
    } catch (const KitchoraError &e) {
        return Fail(e.message());
    } catch (const std::bad_alloc &) {
        return Fail(QStringLiteral("メモリが足りません。"));
    } catch (const std::exception &e) {
        return Fail(QString::fromLocal8Bit(e.what()));
    }
}
