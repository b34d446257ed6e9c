#pragma once
// The run-lock: "Kitchora.run" beside DATA, with an advisory lock (flock)
// held on it for the whole run. The lock goes with the process, so a run
// that ended abnormally leaves at most the file, never the lock: the next
// start takes it and runs.
#include <QString>

class RunLock {
public:
    RunLock() = default;
    ~RunLock();
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

    // Opens the file, creating it when missing, and takes the lock in the
    // same step, so of two starts at the same moment only one gets it. True
    // when this run holds the lock now; false when a running copy holds it
    // (the file is left as it was). Throws FileError when the file cannot be
    // opened.
    bool take(const QString &FILENAME);
    bool held() const { return m_fd >= 0; }
    // Lets the lock go (the file stays).
    void release();

private:
    int m_fd = -1;
};
