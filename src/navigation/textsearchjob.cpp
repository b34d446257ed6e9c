/*
 * Runs the index's prepare() on one worker thread at a time. The worker posts done() through
 * m_context to the thread that made the job; done() joins the worker, then either relaunches or
 * calls ready.
 */
#include "textsearchjob.h"

#include "common/errors.h"
#include "store/textindex.h"

TextSearchJob::TextSearchJob(std::shared_ptr<TextIndex> index) : m_index(std::move(index)) {}

TextSearchJob::~TextSearchJob()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TextSearchJob::start()
{
    if (m_running) {
        // Any number of starts while one runs fold into a single rerun, which done() launches.
        m_again = true;
        return;
    }
    launch();
}

void TextSearchJob::launch()
{
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_again = false;
    m_thread = std::thread([this, index = m_index] {
        try {
            index->prepare();
        } catch (const KitchoraError &) {
            // The search itself meets it again and says so.
        }
        QMetaObject::invokeMethod(
            &m_context, [this] { done(); }, Qt::QueuedConnection);
    });
}

void TextSearchJob::done()
{
    m_thread.join();
    m_running = false;
    if (m_again) {
        launch();
        return;
    }
    if (ready)
        ready();
}
