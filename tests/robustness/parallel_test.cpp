// Several processes changing one index at once, as the window and
// kitchora-tool may: every line each of them wrote is there at the end.
#include "indexwriting.h"

#include "common/textfile.h"
#include "store/recipeindex.h"
#include "support/tempfolder.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Four copies of the KITCHORA_INDEXWRITER program start at once on one DATA folder, each adding
// forty lines and renewing some, with their output passed through to the test's own.
TEST(ParallelWriters, NoIndexLineIsLostWhenProcessesWriteAtOnce)
{
    TempFolder tmp;
    constexpr int kWriters = 4;
    constexpr int kCount = 40;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->setProcessChannelMode(QProcess::ForwardedChannels);
        writers.back()->start(QStringLiteral(KITCHORA_INDEXWRITER),
                              {tmp.folders.DATA_FOLDER, QString::number(w), QString::number(kCount)});
    }
    // Each writer gets five minutes and must end normally with code 0 before the index is read.
    for (auto &p : writers) {
        ASSERT_TRUE(p->waitForFinished(300000));
        ASSERT_EQ(p->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(p->exitCode(), 0);
    }

    // The expected lines come from the same indexwriting rules. Both lists are sorted because the
    // writers interleave in any order, so a lost, doubled or stale line shows in the size or the
    // content.
    QStringList expected;
    for (int w = 0; w < kWriters; ++w)
        for (int j = 0; j < kCount; ++j)
            expected << INDEXLINE(indexwriting::Title(w, j, indexwriting::FinalVersion(j, kCount)),
                                  indexwriting::Id(w, j), QStringLiteral("k"));
    QStringList lines = ReadTextLines(tmp.folders.INDEXFILENAME);
    lines.sort();
    expected.sort();
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines, expected);
}

} // namespace
