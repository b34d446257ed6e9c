#pragma once
// The part of a search of the text that may take long (the text index's
// first build, or its refresh after a restore) run on a worker thread, so
// that the window stays responsive; the list then searches the prepared
// index on the window's thread.
#include <QObject>

#include <functional>
#include <memory>
#include <thread>

class TextIndex;

class TextSearchJob {
public:
    explicit TextSearchJob(std::shared_ptr<TextIndex> index);
    // Waits for a preparation that runs; `ready` is not called for it.
    ~TextSearchJob();
    TextSearchJob(const TextSearchJob &) = delete;
    TextSearchJob &operator=(const TextSearchJob &) = delete;

    // Prepares the index and calls `ready` on this thread when it is.
    // Asked for while one runs, `ready` follows the one that runs after it.
    void start();
    bool running() const { return m_running; }

    std::function<void()> ready;

private:
    void launch();
    void done();

    std::shared_ptr<TextIndex> m_index;
    QObject m_context; // delivers the end on the starting thread
    std::thread m_thread;
    bool m_running = false;
    bool m_again = false;
};
