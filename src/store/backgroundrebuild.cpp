#include "backgroundrebuild.h"

#include "indexrebuild.h"
#include "recipeindex.h"
#include "textindex.h"

#include "common/errors.h"

#include <QCoreApplication>

#include <chrono>

struct BackgroundRebuild::Outcome {
    IndexRebuild result;
    QString error;
    bool failed = false;
    std::shared_ptr<RecipeIndex::WholeList> list; // read behind the first rows
};

BackgroundRebuild::BackgroundRebuild(RecipeIndex &index, const AppFolders &folders) : m_index(index), m_folders(folders)
{
}

BackgroundRebuild::~BackgroundRebuild()
{
    m_stopText = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_textThread.joinable())
        m_textThread.join();
}

void BackgroundRebuild::refreshText()
{
    // One refresh at a time; one asked for while another runs is left to
    // the search, which brings the index up itself.
    if (m_textBusy->load())
        return;
    if (m_textThread.joinable())
        m_textThread.join();
    m_textBusy->store(true);
    m_textThread = std::thread([text = m_index.textIndex(), busy = m_textBusy, stop = &m_stopText] {
        try {
            text->refresh(stop);
        } catch (const KitchoraError &) {
            // What cannot be read is left out of the search, as its own read would.
        }
        busy->store(false);
    });
}

void BackgroundRebuild::start()
{
    if (m_running) {
        m_again = true;
        return;
    }
    launch();
}

void BackgroundRebuild::launch()
{
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_again = false;
    m_startChanges = m_index.changes();
    m_thread =
        std::thread([this, data = m_folders.DATA_FOLDER, file = m_folders.INDEXFILENAME, cache = m_index.rebuildCache(),
                     settle = m_index.settleTime(), readList = m_index.wholeListJob()] {
            auto outcome = std::make_shared<Outcome>();
            try {
                outcome->result = RebuildIndexFile(data, file, *cache, {.settleNs = settle, .yields = true});
                // The list shows only its first rows (the start): the whole list
                // is read here too, from the index as the rebuild left it, so
                // that the window's thread need not. A failure is left to the
                // window's next read of the index, which says so.
                // An index that could not be written is not what the list shows.
                if (readList && !outcome->result.abandoned && !outcome->result.noFolders &&
                    outcome->result.writeError.isEmpty()) {
                    try {
                        outcome->list = readList();
                    } catch (const KitchoraError &) {
                    }
                }
            } catch (const KitchoraError &e) {
                outcome->failed = true;
                outcome->error = e.message();
            } catch (const std::exception &e) {
                outcome->failed = true;
                outcome->error = QString::fromLocal8Bit(e.what());
            }
            QMetaObject::invokeMethod(
                &m_context, [this, outcome] { done(outcome); }, Qt::QueuedConnection);
        });
}

void BackgroundRebuild::done(const std::shared_ptr<Outcome> &outcome)
{
    m_thread.join();
    m_running = false;
    // A change since it began may have been read half-made, or it gave way
    // to one: again.
    if (m_again || m_index.changes() != m_startChanges || (!outcome->failed && outcome->result.abandoned)) {
        launch();
        return;
    }
    if (outcome->failed) {
        if (failed)
            failed(outcome->error);
        return;
    }
    m_index.takeRebuild(outcome->result);
    if (outcome->list)
        m_index.takeWholeList(outcome->list);
    refreshText();
    if (finished)
        finished();
}

void BackgroundRebuild::waitUntilDone()
{
    while (m_running) {
        QCoreApplication::sendPostedEvents(&m_context);
        if (m_running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
