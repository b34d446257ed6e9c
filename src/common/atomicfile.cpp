#include "atomicfile.h"

#include "errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw FileError(QStringLiteral("ファイルを書き込めません: %1\n%2").arg(path, why));
}
} // namespace

StagedWrite::StagedWrite(const QString &path, const QByteArray &data)
    : StagedWrite(path, [&data](QIODevice &device) { return device.write(data) == data.size(); })
{
}

StagedWrite::StagedWrite(const QString &path, const std::function<bool(QIODevice &)> &writer)
    : m_path(path), m_file(std::make_unique<QSaveFile>(path))
{
    QSaveFile &file = *m_file;
    // Unbuffered, so that a full disk fails the write that meets it: a write
    // still in the buffer fails only inside commit(), whose own flush does not
    // report it, and the empty or partial file would replace the target.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(path, file.errorString());
    const bool written = writer(file) && file.error() == QFileDevice::NoError;
    // A file system that allocates late reports a full disk only here.
    if (!written || ::fsync(file.handle()) != 0) {
        const QString why = written ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        fail(path, why);
    }
}

StagedWrite::StagedWrite(StagedWrite &&) noexcept = default;
StagedWrite &StagedWrite::operator=(StagedWrite &&) noexcept = default;

// An uncommitted QSaveFile removes its temporary when destroyed.
StagedWrite::~StagedWrite() = default;

void StagedWrite::commit()
{
    const std::unique_ptr<QSaveFile> file = std::move(m_file);
    if (!file)
        return;
    if (!file->commit())
        fail(m_path, file->errorString());
    // The rename is on the disk once its folder is: without this a power cut
    // just after a save could bring back the old file, or none.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void AtomicWriteWith(const QString &path, const std::function<bool(QIODevice &)> &writer)
{
    StagedWrite(path, writer).commit();
}

void AtomicWrite(const QString &path, const QByteArray &data)
{
    StagedWrite(path, data).commit();
}
