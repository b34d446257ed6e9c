#pragma once
// Every file the program writes goes through here: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary
// file is renamed over the target. A crash or a full disk leaves the old file
// or the new one, never a torn one.
#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

// Throws FileError naming the file when it cannot be written.
void AtomicWrite(const QString &path, const QByteArray &data);

// For writers that stream into a device (QImage, a ZIP writer through a
// buffer): the callback writes into the temporary file and returns false to
// abandon the write, leaving the target untouched.
void AtomicWriteWith(const QString &path, const std::function<bool(QIODevice &)> &writer);
