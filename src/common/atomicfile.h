#pragma once
// Every file the program writes goes through here: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary
// file is renamed over the target. A crash or a full disk leaves the old file
// or the new one, never a torn one.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QSaveFile;

// Throws FileError naming the file when it cannot be written.
void AtomicWrite(const QString &path, const QByteArray &data);

// For writers that stream into a device (QImage, a ZIP writer through a
// buffer): the callback writes into the temporary file and returns false to
// abandon the write, leaving the target untouched.
void AtomicWriteWith(const QString &path, const std::function<bool(QIODevice &)> &writer);

// The two halves of AtomicWrite, for a run of files that must reach the disk
// in a set order while the bytes of an earlier one are still being made: the
// later ones are written to their temporaries and synced meanwhile, and each
// takes its place only when committed, after the ones before it. The
// constructor writes and syncs the temporary (FileError when it cannot);
// commit() renames it over the target and syncs the folder. One destroyed
// without a commit leaves the target untouched and no temporary behind.
class StagedWrite {
public:
    StagedWrite(const QString &path, const QByteArray &data);
    StagedWrite(const QString &path, const std::function<bool(QIODevice &)> &writer);
    StagedWrite(StagedWrite &&) noexcept;
    StagedWrite &operator=(StagedWrite &&) noexcept;
    ~StagedWrite();

    void commit();

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
};
