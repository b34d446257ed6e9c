#pragma once
// What each index writer of the parallel-writers test writes.
#include <QString>

namespace indexwriting {

inline QString Id(int writer, int i)
{
    return QStringLiteral("%1%2").arg(writer + 1).arg(i, 5, 10, QLatin1Char('0'));
}

// Version 0 at the first save, 1 after the renewal.
inline QString Title(int writer, int i, int version)
{
    return QStringLiteral("料理 %1-%2 v%3").arg(writer).arg(i).arg(version);
}

// After adding line i, the writer renews line i - 1 when this holds.
inline bool RenewsPrevious(int i)
{
    return i % 3 == 2;
}

// The version line j ends with, of `count` lines.
inline int FinalVersion(int j, int count)
{
    return j + 1 < count && RenewsPrevious(j + 1) ? 1 : 0;
}

} // namespace indexwriting
