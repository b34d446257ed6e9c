// The files kept with "VeDividi.idx" from any bytes: the sort order with
// the list's first rows ("VeDividi.idx.order") and the rebuild's cache
// ("VeDividi.idx.cache"). Their checksums, and the order file's note of the
// index it was made for, are made right first, so that what follows them is
// read. Neither may take the start or the rebuild off course: the first rows
// hold no more than the list, the whole list holds only recipes there are,
// and the rebuild writes what a rebuild without its cache writes.
#include "fuzzsupport.h"
#include "indexfilesrecipes.h"

#include "common/textfile.h"
#include "store/indexorder.h"
#include "store/indexrebuild.h"
#include "store/recipeindex.h"
#include "support/fakedesktop.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>
#include <zlib.h>

namespace {

const AppFolders &Folders()
{
    static const AppFolders folders = AppFolders::under(fuzz::Scratch());
    return folders;
}

// Three recipes, and the index a rebuild without a cache writes for them.
const QByteArray &ReferenceIndex()
{
    static const QByteArray index = [] {
        const AppFolders &folders = Folders();
        fuzz::WriteIndexFilesRecipes(folders.DATA_FOLDER);
        IndexCache cache;
        RebuildIndexFile(folders.DATA_FOLDER, folders.INDEXFILENAME, cache, {.useCache = false, .settleNs = 0});
        QFile f(folders.INDEXFILENAME);
        if (!f.open(QIODevice::ReadOnly))
            std::abort();
        return f.readAll();
    }();
    return index;
}

quint32 Crc(const QByteArray &bytes, qsizetype from, qsizetype size)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(bytes.constData() + from), z_size_t(size)));
}

void Put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The magic and, after it, the byte order mark both files start with.
void PutMagic(QByteArray &bytes, const std::array<char, 8> &magic)
{
    std::memcpy(bytes.data(), magic.data(), magic.size());
    Put32(bytes, 8, 0x01020304);
}

quint32 Get32(const QByteArray &bytes, qsizetype at)
{
    quint32 value;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// The order file's header: magic 0, endian 8, lines 12, index size 16,
// index checksum 24, ranks 32, ranks' checksum 36, locale 40, list count
// 72, head size 76, checksum of the count and the head 80; 88 bytes.
void MendOrder(QByteArray &bytes)
{
    if (bytes.size() < 88)
        return;
    PutMagic(bytes, {'K', 'C', 'H', 'I', 'D', 'X', 'O', 2});
    const QByteArray &index = ReferenceIndex();
    const quint64 size = quint64(index.size());
    const auto *data = reinterpret_cast<const Bytef *>(index.constData());
    const quint64 hash =
        (quint64(crc32_z(0, data, z_size_t(size))) << 32) | quint64(adler32_z(1, data, z_size_t(size)));
    std::memcpy(bytes.data() + 16, &size, sizeof size);
    std::memcpy(bytes.data() + 24, &hash, sizeof hash);
    QByteArray locale = QLocale(QLocale::Japanese, QLocale::Japan).bcp47Name().toLatin1();
    locale.resize(32, '\0');
    std::memcpy(bytes.data() + 40, locale.constData(), 32);
    const qsizetype ranks = qsizetype(std::min<quint64>(Get32(bytes, 12), quint64(bytes.size())) * 4);
    if (88 + ranks <= bytes.size()) {
        Put32(bytes, 36, Crc(bytes, 88, ranks));
        Put32(bytes, 76, quint32(bytes.size() - 88 - ranks));
        const quint32 count = Get32(bytes, 72); // the head's checksum covers the list's count
        const quint32 seed = quint32(crc32_z(0, reinterpret_cast<const Bytef *>(&count), sizeof count));
        Put32(bytes, 80,
              quint32(crc32_z(seed, reinterpret_cast<const Bytef *>(bytes.constData() + 88 + ranks),
                              z_size_t(bytes.size() - 88 - ranks))));
    }
}

// The cache file's header: magic 0, endian 8, count 12, body size 16, body
// checksum 24; 32 bytes.
void MendCache(QByteArray &bytes)
{
    if (bytes.size() < 32)
        return;
    PutMagic(bytes, {'K', 'C', 'H', 'I', 'D', 'X', 'C', 1});
    const quint64 body = quint64(bytes.size() - 32);
    std::memcpy(bytes.data() + 16, &body, sizeof body);
    Put32(bytes, 24, Crc(bytes, 32, bytes.size() - 32));
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    QLocale::setDefault(QLocale::c()); // the list's collation: the Japanese one
    ReferenceIndex();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const AppFolders &folders = Folders();
    const QByteArray &reference = ReferenceIndex();
    WriteFile(folders.INDEXFILENAME, reference);
    QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    FakeDesktop desktop;

    if (data[0] % 2 == 0) {
        MendOrder(bytes);
        WriteFile(OrderFileFor(folders.INDEXFILENAME), bytes);
        RecipeIndex index(folders, desktop);
        if (index.openFirstRows()) {
            const VeDividiMenu &menu = index.RECIPEMENU;
            FUZZ_CHECK(menu.COUNT >= 0 && menu.NAME.size() <= 128);
            FUZZ_CHECK(menu.NAME.size() == menu.RECIPEDIR.size() && menu.NAME.size() == menu.KEYWORD.size());
            FUZZ_CHECK(menu.COUNT == 0 || menu.NAME.size() <= menu.COUNT);
        }
        // The whole list holds only recipes there are, each once. (Ranks
        // under a right checksum are trusted: equal ones list one recipe.)
        const qint32 count = index.OPENINDEX(QString());
        FUZZ_CHECK(count >= 1 && count <= 3);
        QStringList dirs = index.RECIPEMENU.RECIPEDIR.mid(0, count);
        dirs.removeDuplicates();
        FUZZ_CHECK(dirs.size() == count);
        for (const QString &dir : dirs)
            FUZZ_CHECK(dir == QStringLiteral("100") || dir == QStringLiteral("101") || dir == QStringLiteral("102"));
    } else {
        MendCache(bytes);
        const QString cacheFile = IndexCache::fileFor(folders.INDEXFILENAME);
        WriteFile(cacheFile, bytes);
        IndexCache cache;
        RebuildIndexFile(folders.DATA_FOLDER, folders.INDEXFILENAME, cache, {.settleNs = 0});
        QFile f(folders.INDEXFILENAME);
        FUZZ_CHECK(f.open(QIODevice::ReadOnly) && f.readAll() == reference);
        // And again from the cache that rebuild kept.
        IndexCache again;
        RebuildIndexFile(folders.DATA_FOLDER, folders.INDEXFILENAME, again, {.settleNs = 0});
        QFile g(folders.INDEXFILENAME);
        FUZZ_CHECK(g.open(QIODevice::ReadOnly) && g.readAll() == reference);
    }
    return 0;
}
