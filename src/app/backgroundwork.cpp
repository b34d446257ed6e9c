/*
 * Runs a job on a worker thread while the calling thread keeps its events flowing in a local event
 * loop, and rethrows any exception the job threw. From inside the job, ask queues a question to
 * this object's thread and blocks until it is answered. The two threads share m_mutex, m_abandoned
 * and m_answered. ImportShowingProgress waits on a web import the same way.
 */
#include "backgroundwork.h"

#include "common/dialogs.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

void WorkerJob::run(const std::function<void()> &job)
{
    // Captured by reference: it is read only after the worker has finished or been waited on.
    std::exception_ptr failed;
    const std::unique_ptr<QThread> worker(QThread::create([&job, &failed] {
        try {
            job();
        } catch (...) {
            failed = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    // The loop also ends when the program quits: the job is told to stop
    // at its next question, and is waited for.
    if (!worker->isFinished()) {
        {
            const std::lock_guard lock(m_mutex);
            // Set under the lock, so a blocked ask wakes with false and a still-queued question
            // skips show.
            m_abandoned = true;
        }
        m_answered.notify_all();
        worker->wait();
    }
    if (failed)
        std::rethrow_exception(failed);
}

bool WorkerJob::ask(const std::function<bool()> &show)
{
    struct Answer {
        bool given = false;
        bool value = false;
    };
    // Shared, so the answer outlives ask when the queued call runs after ask has returned.
    const auto answer = std::make_shared<Answer>();
    const auto deliver = [this, answer, &show] {
        {
            const std::lock_guard lock(m_mutex);
            if (m_abandoned)
                return; // the worker asks no longer; SHOW may be gone
        }
        const bool value = show();
        {
            const std::lock_guard lock(m_mutex);
            answer->value = value;
            answer->given = true;
        }
        m_answered.notify_all();
    };
    QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
    std::unique_lock lock(m_mutex);
    // The predicate guards against spurious wakeups; an abandoned job gets false.
    m_answered.wait(lock, [&] { return answer->given || m_abandoned; });
    return answer->given && answer->value;
}

std::optional<WebImport> ImportShowingProgress(const QUrl &address, const WebFetchLimits &limits,
                                               ProgressDialog &progress)
{
    WebPageImport reading(limits);
    QEventLoop loop;
    QObject::connect(&reading, &WebPageImport::finished, &loop, &QEventLoop::quit);
    reading.start(address, [&progress](qint64 done, qint64 total) { return progress.update(done, total); });
    if (!reading.done())
        loop.exec();
    // Left early when the program quits: the import ends with it.
    if (!reading.done())
        return std::nullopt;
    // Reached only once the import is done, so the result is complete.
    return reading.result();
}
