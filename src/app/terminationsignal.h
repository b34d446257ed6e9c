#pragma once
// SIGTERM (a logout, a shutdown, the session's service manager stopping the
// program) turned into a Qt signal on the window's thread. The handler only
// writes one byte into a socket pair, which is all a signal handler may do
// safely; a QSocketNotifier reads it in the event loop and emits received().
#include <QObject>

class QSocketNotifier;

class TerminationSignal : public QObject {
    Q_OBJECT
public:
    // Installs the handler; one such object at a time.
    explicit TerminationSignal(QObject *parent = nullptr);
    // Puts the default action back.
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal &) = delete;
    TerminationSignal &operator=(const TerminationSignal &) = delete;

    // Whether the handler is in place (a socket pair could be made).
    bool installed() const { return m_notifier != nullptr; }

signals:
    void received();

private:
    void readSignal();
    QSocketNotifier *m_notifier = nullptr;
};
