// kitchora-startup DIR: starts the program's main window on the installation
// folder DIR (holding DATA) as the program does, without a display unless
// QT_QPA_PLATFORM names one, and stops once the first painted recipe list is
// whole: the rebuild behind it taken in, every row held. Prints one line:
//
//   painted_ns=<CLOCK_MONOTONIC when the list was painted> whole_ns=<when it was whole>
//   peak_rss_kb=<VmHWM then> recipes=<COUNT>
//
// kitchora-bench starts it as a process and takes the time from its own
// clock reading just before the start, so the figure covers loading the
// program as well.
#include "benchsupport.h"
#include "common/qtdesktop.h"
#include "navigation/recipelist.h"
#include "store/backgroundrebuild.h"
#include "store/recipeindex.h"
#include "widgets/picturebox.h"

#include "app/application.h"
#include "app/tformdlg.h"
#include "app/tformmain.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

long long MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The peak resident size of this process so far, in kB.
long long PeakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Notes the first paint of the list picture.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget *widget) { widget->installEventFilter(this); }
    long long at = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool result = QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Paint && at == 0)
            at = MonotonicNs();
        return result;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kitchora-startup DIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KitchoraApplication app(argc, argv);
    bench::YesDialogs dialogs;
    QtDesktop desktop;

    LaunchPlace place;
    place.appFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    place.executable = QCoreApplication::applicationFilePath();

    TFormMain window(dialogs, desktop, place);
    // The agreement is accepted and the shortcut offer declined, as a user
    // who has used the program before would have done.
    dialogs.onModal = [&window](QDialog &dialog) {
        if (&dialog == window.agreement())
            window.agreement()->DLGCANCEL = false;
    };
    FirstPaint painted(window.recipeList()->listImage);
    // The list from the last run's index, the rebuild behind it.
    window.FormCreate();
    window.show();
    window.raise();
    window.activateWindow();

    // The list is whole once it was painted, no rebuild runs and every row
    // is held.
    long long whole = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const VeDividiMenu &menu = window.recipeIndex()->RECIPEMENU;
        if (painted.at != 0 && !window.backgroundRebuild()->running() && menu.NAME.size() >= menu.COUNT) {
            whole = MonotonicNs();
            app.quit();
        }
    });
    poll.start(1);
    // Without a whole list in twenty seconds something is wrong.
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();
    const long long peak = PeakRssKb();
    const int count = window.recipeIndex()->RECIPEMENU.COUNT;
    window.close();

    if (whole == 0 || !dialogs.errors.isEmpty()) {
        std::fprintf(stderr, "kitchora-startup: the list was not painted whole%s%s\n",
                     dialogs.errors.isEmpty() ? "" : ": ", qPrintable(dialogs.errors.join(QLatin1Char(' '))));
        return 1;
    }
    std::printf("painted_ns=%lld whole_ns=%lld peak_rss_kb=%lld recipes=%d\n", painted.at, whole, peak, count);
    return 0;
}
