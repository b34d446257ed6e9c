#pragma once
// An advisory lock (flock) on a recipe folder itself, between processes and
// between threads: a save holds it alone while it writes the folder's files,
// a backup holds it shared while it reads them, so that the backup never
// takes some files from one save and some from the next.
#include <QString>

class RecipeFolderLock {
public:
    enum class Mode { Shared, Exclusive };
    // Waits for the lock. A folder that cannot be opened is not locked:
    // whoever then reads or writes it meets the failure themselves.
    RecipeFolderLock(const QString &folder, Mode mode);
    ~RecipeFolderLock();
    RecipeFolderLock(const RecipeFolderLock &) = delete;
    RecipeFolderLock &operator=(const RecipeFolderLock &) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
