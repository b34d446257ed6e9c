#pragma once
// The index rebuild on a worker thread, so that the window's thread never
// waits for the recipe folders to be listed. The result is taken in on the
// thread that started it, through its event loop.
//
// A save, delete or import made while a rebuild runs is never undone by it:
// a rebuild that began before such a change may have read a settings file
// just before the save wrote it, so its result is not taken and the rebuild
// runs again (cheaply: only what changed is read).
#include "common/appstate.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class RecipeIndex;

class BackgroundRebuild {
public:
    BackgroundRebuild(RecipeIndex &index, const AppFolders &folders);
    // Waits for a rebuild that runs; its result is dropped.
    ~BackgroundRebuild();
    BackgroundRebuild(const BackgroundRebuild &) = delete;
    BackgroundRebuild &operator=(const BackgroundRebuild &) = delete;

    // Starts a rebuild and returns at once. Asked for while one runs, one
    // more runs when that one has ended.
    void start();
    bool running() const { return m_running; }
    // Runs the event loop's deliveries of this object until no rebuild runs
    // (for the close of the window, and for tests).
    void waitUntilDone();

    // Called on the starting thread when a rebuild's result has been taken
    // into the index (RecipeIndex::lastRebuild, UNREADABLE).
    std::function<void()> finished;
    // Called there with the message of a rebuild that failed.
    std::function<void(const QString &message)> failed;

private:
    struct Outcome;
    void launch();
    void done(const std::shared_ptr<Outcome> &outcome);

    RecipeIndex &m_index;
    const AppFolders &m_folders;
    QObject m_context; // delivers the results on the starting thread
    std::thread m_thread;
    bool m_running = false;
    bool m_again = false;
    // The text index is refreshed on a thread of its own after each
    // rebuild, so that the list never waits for it (its first build reads
    // every memo file); the close stops it.
    void refreshText();
    std::thread m_textThread;
    std::shared_ptr<std::atomic<bool>> m_textBusy = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> m_stopText{false};
    quint64 m_startChanges = 0;
};
