// The program entry: the application, the real
// dialogs and desktop, and the main window.
#include "application.h"
#include "common/appfolder.h"
#include "terminationsignal.h"
#include "tformmain.h"

#include "common/errors.h"
#include "common/qtdesktop.h"
#include "widgets/qtdialogs.h"

#include <QLibraryInfo>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTranslator>

int main(int argc, char **argv)
{
    KitchoraApplication app(argc, argv);
    // The standard dialogs (colour, font, files, print, message buttons)
    // speak Japanese like the rest of the program.
    QTranslator qtJapanese;
    if (qtJapanese.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtJapanese);
    QtDialogs dialogs;
    QtDesktop desktop;

    // A portable copy keeps its data beside itself; an installed one, whose
    // folder cannot be written, in the user's data folder.
    const QString folder = ChooseAppFolder(QCoreApplication::applicationDirPath(),
                                           QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (folder.isEmpty()) {
        dialogs.message(MessageKind::Error,
                        QStringLiteral("レシピを保存するフォルダを作成できないため、キッチョラを起動できません。\n"
                                       "キッチョラのフォルダ（%1）か、ホームフォルダに書き込めるか確かめてください。")
                            .arg(QCoreApplication::applicationDirPath()),
                        MessageButtons::Ok);
        return 1;
    }

    LaunchPlace place;
    place.appFolder = folder;
    place.executable = QCoreApplication::applicationFilePath();
    place.arguments = QCoreApplication::arguments().mid(1);

    TFormMain window(dialogs, desktop, place);
    // A logout or shutdown ends the window as a close that cannot ask: the
    // page with changes is kept for the next start and the settings are
    // written. A SIGTERM that comes during the start waits in its socket
    // until the start's first event loop takes it.
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, &window, [&window] {
        window.closeWithoutAsking();
        QCoreApplication::exit(0);
    });
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.keepForSessionEnd(); });
#endif
    // Until the window is shown, messages stand on their own: a refused
    // second start shows its warning with no window behind it.
    bool shown = false;
    try {
        shown = window.startWindow();
    } catch (const KitchoraError &e) {
        dialogs.message(MessageKind::Error, e.message(), MessageButtons::Ok);
        return 1;
    }
    if (!shown || window.closedWithoutAsking())
        return 0;
    dialogs.setParentWidget(&window);
    const int result = app.exec();
    dialogs.setParentWidget(nullptr);
    return result;
}
