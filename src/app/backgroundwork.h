#pragma once
// Long work started from the window goes on while the window handles its
// events: a restore on a worker thread, a web page's import on the event
// loop. Each shows its progress on a ProgressDialog of the window's, whose
// cancel stops it; the calls below return when the work has ended.
#include "webimport/webfetch.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class ProgressDialog;

class WorkerJob : public QObject {
public:
    // Runs JOB on a worker thread and returns once it has ended, the
    // calling thread's event loop running meanwhile; rethrows what JOB
    // threw. Should the program quit meanwhile, every later ask() answers
    // false and the worker is waited for.
    void run(const std::function<void()> &job);
    // For JOB, on its thread: runs SHOW on the thread that called run() and
    // waits for its answer; false, SHOW not run, once the program quits.
    bool ask(const std::function<bool()> &show);

private:
    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_abandoned = false;
};

// The recipe of the web page at ADDRESS, its progress shown on PROGRESS
// (whose cancel stops it); nullopt when the program quits meanwhile.
// Throws FileError as WebPageImport::result does.
std::optional<WebImport> ImportShowingProgress(const QUrl &address, const WebFetchLimits &limits,
                                               ProgressDialog &progress);
