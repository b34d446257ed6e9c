#pragma once
// The three recipes fuzz_indexfiles keeps in its data folder, and for which
// makeseeds writes that target's seeds: a title with a comma among them.
#include "common/textfile.h"

#include <QDir>
#include <QString>

namespace fuzz {

inline void WriteIndexFilesRecipes(const QString &dataFolder)
{
    const char *titles[] = {"肉じゃが", "鮭, 焼き", "Apple"};
    for (int i = 0; i < 3; ++i) {
        const QString folder = dataFolder + QString::number(100 + i);
        QDir().mkpath(folder);
        WriteTextLines(folder + QStringLiteral("/VeDividi.ini"),
                       {QStringLiteral("TITLE = ") + QString::fromUtf8(titles[i]), QStringLiteral("KEYWORD = k")});
    }
}

} // namespace fuzz
