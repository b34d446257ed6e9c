#pragma once
// What generation G of a recipe holds, as the crash helper saves it and the
// crash test checks it: every file tells which generation wrote it.
#include "common/errors.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "store/recipesettings.h"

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

// The generation a file holds, or -1 when it is not a whole file of any.
inline qint64 GenerationOf(const QString &folder, const QString &file)
{
    const QString path = folder + file;
    try {
        if (file == QLatin1String("VeDividi.ini")) {
            if (ReadTextLines(path).size() != 90)
                return -1;
            QString keyword;
            const QString title = RecipeSettings::GETTITLEONINIFILE(path, keyword);
            bool ok = false;
            const qint64 g = title.section(QLatin1Char(' '), 1).toLongLong(&ok);
            return ok && title == crashgen::Title(g) ? g : -1;
        }
        if (file.startsWith(QLatin1String("Memo"))) {
            const int n = file.mid(4, 1).toInt();
            const QStringList lines = ReadTextLines(path);
            bool ok = false;
            const qint64 g = lines.value(0).section(QLatin1Char(' '), 1).toLongLong(&ok);
            return ok && lines == crashgen::Memo(n, g) ? g : -1;
        }
        if (file == QLatin1String("image.jpg")) {
            const QSize size = LoadJpeg(path).size();
            return qint64(size.width() - 16) + qint64(size.height() - 16) * 200; // modulo 40000
        }
        const QImage thumb = LoadBmp(path); // Thumbnail.bmp: whole, right size
        return qMax(thumb.width(), thumb.height()) == 48 ? 0 : -1;
    } catch (const KitchoraError &) {
        return -1;
    }
}

} // namespace crashgen
