#include "font.h"

#include <QFontMetrics>
#include <QStringList>

#include <limits>

QFont ToQFont(const FontSpec &font)
{
    QFont f(font.NAME.isEmpty() ? QFont().family() : font.NAME);
    if (font.HEIGHT < 0) {
        // The smallest integer has no negative: the largest stands in.
        f.setPixelSize(font.HEIGHT == std::numeric_limits<qint32>::min() ? std::numeric_limits<int>::max()
                                                                         : -font.HEIGHT);
    } else if (font.HEIGHT > 0) {
        // A cell height: find the character height whose line is this tall.
        int px = font.HEIGHT;
        f.setPixelSize(px);
        while (px > 1 && QFontMetrics(f).height() > font.HEIGHT) {
            --px;
            f.setPixelSize(px);
        }
    } else {
        f.setPixelSize(15);
    }
    f.setBold(font.BOLD);
    f.setItalic(font.ITALIC);
    return f;
}

void InstallFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("メイリオ"),
                               {QStringLiteral("Meiryo"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("IPAexGothic")});
}
