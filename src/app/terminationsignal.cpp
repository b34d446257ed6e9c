/*
 * The constructor makes a non-blocking socket pair, watches one end with a notifier and installs
 * OnTerminate for SIGTERM. The destructor puts the default action back before closing both ends,
 * so the handler is gone before its descriptor is. readSignal empties the socket, so several
 * pending signals give one received().
 */
#include "terminationsignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the handler, [1] read by the notifier.
int g_pair[2] = {-1, -1};

// errno is saved and put back because the write may change it under the code the signal
// interrupted.
extern "C" void OnTerminate(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full socket already holds a byte that says the same.
    [[maybe_unused]] const ssize_t n = ::write(g_pair[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent) : QObject(parent)
{
    // On failure m_notifier stays null and no handler is installed, so installed() reports false.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0)
        return;
    // The handler must never block on a full socket.
    ::fcntl(g_pair[0], F_SETFL, ::fcntl(g_pair[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(g_pair[1], F_SETFL, ::fcntl(g_pair[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::readSignal);

    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    if (!m_notifier)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
}

void TerminationSignal::readSignal()
{
    char bytes[16];
    bool got = false;
    // The read end is non-blocking, so the loop stops once the socket is empty.
    while (::read(g_pair[1], bytes, sizeof bytes) > 0)
        got = true;
    if (got)
        emit received();
}
