#pragma once
// The application object. Errors are caught where a user's action starts
// (RunUserAction); one that escapes an event handler all the same is only
// logged here, as the last resort, and the program goes on.
#include <QApplication>

class KitchoraApplication : public QApplication {
    Q_OBJECT
public:
    KitchoraApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
