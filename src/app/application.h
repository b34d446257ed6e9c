#pragma once
// The application object and its error boundary: an error that escapes an
// event handler ends that user action, is shown in an error box, and the
// program goes on.
#include <QApplication>
#include <functional>

class Dialogs;

class KitchoraApplication : public QApplication {
    Q_OBJECT
public:
    KitchoraApplication(int &argc, char **argv);

    // Where the error box goes; without one, errors go to standard error.
    void setDialogs(Dialogs *dialogs) { m_dialogs = dialogs; }

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error that ended a user action.
    void reportError(const QString &message);

private:
    Dialogs *m_dialogs = nullptr;
    bool m_reporting = false;
};
