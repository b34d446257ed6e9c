#include "atomicfile.h"

#include "errors.h"

#include <QSaveFile>

namespace {
[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw FileError(QStringLiteral("ファイルを書き込めません: %1\n%2").arg(path, why));
}
} // namespace

void AtomicWriteWith(const QString &path, const std::function<bool(QIODevice &)> &writer)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    if (!writer(file)) {
        file.cancelWriting();
        fail(path, file.errorString());
    }
    if (!file.commit())
        fail(path, file.errorString());
}

void AtomicWrite(const QString &path, const QByteArray &data)
{
    AtomicWriteWith(path, [&data](QIODevice &device) { return device.write(data) == data.size(); });
}
