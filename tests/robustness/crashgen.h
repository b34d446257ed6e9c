#pragma once
// What generation G of a recipe holds, as the crash helper saves it and the
// crash test checks it: every file tells which generation wrote it.
#include <QImage>
#include <QString>
#include <QStringList>

namespace crashgen {

inline QString Title(qint64 g)
{
    return QStringLiteral("レシピ %1").arg(g);
}

// Text block n (1..4): its length changes with the generation, so that a
// torn file cannot pass for a whole one.
inline QStringList Memo(int n, qint64 g)
{
    return {QStringLiteral("memo%1 %2").arg(n).arg(g), QString(int(g % 997) + n * 300, QLatin1Char('x')),
            QStringLiteral("end %1").arg(g)};
}

// The photo's size names the generation.
inline QSize PhotoSize(qint64 g)
{
    return QSize(16 + int(g % 200), 16 + int((g / 200) % 200));
}

} // namespace crashgen
