#include "font.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Font engines give unsound metrics above some size (DejaVu Sans from about
// 17,700 pixels): no scale draws larger than this.
constexpr qint64 kLargestPixelSize = 16000;

int lineHeight(QFont &font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).height();
}

// The largest pixel size (1 at least, `cell` and `most` at most) whose line
// is at most `cell` pixels high. The line height grows in step with the pixel
// size, give or take the rounding of its parts: measured once at a large size
// it gives the answer to within a pixel or two, and a few measurements settle
// it.
int pixelSizeForCell(QFont font, qint64 cell, qint64 most)
{
    constexpr int reference = 1000;
    font.setPixelSize(reference);
    const double perPixel = QFontMetricsF(font).height() / reference;
    // A character is never taller than its cell.
    most = qMax<qint64>(1, qMin(cell, most));
    qint64 px = perPixel > 0 ? qint64(double(cell) / perPixel) : most;
    px = std::clamp<qint64>(px, 1, most);
    for (int step = 0; step < 16 && px > 1 && lineHeight(font, int(px)) > cell; ++step)
        --px;
    for (int step = 0; step < 16 && px < most && lineHeight(font, int(px) + 1) <= cell; ++step)
        ++px;
    return int(px);
}

} // namespace

qint32 ScaledFontHeight(qint32 height, double scale)
{
    // A cell twice the largest character holds it in every sane font.
    const qint64 drawn = std::clamp<qint64>(height, -kMaxFontPixels, 2 * kMaxFontPixels);
    const double scaled = double(drawn) * scale;
    if (std::isnan(scaled))
        return 0;
    return static_cast<qint32>(std::clamp(scaled, -1e9, 1e9));
}

QFont ToQFont(const FontSpec &font, double scale)
{
    QFont f(font.NAME.isEmpty() ? QFont().family() : font.NAME);
    f.setBold(font.BOLD);
    f.setItalic(font.ITALIC);
    const qint64 height = ScaledFontHeight(font.HEIGHT, scale);
    const qint64 most =
        std::clamp<qint64>(static_cast<qint64>(std::clamp(kMaxFontPixels * scale, 1.0, 1e9)), 1, kLargestPixelSize);
    if (height < 0) {
        // The character height.
        f.setPixelSize(int(qMin(-height, most)));
    } else if (height > 0) {
        // A cell height: the character height whose line is this tall.
        f.setPixelSize(pixelSizeForCell(f, height, most));
    } else {
        f.setPixelSize(15);
    }
    return f;
}

void InstallFontSubstitutions()
{
    QFont::insertSubstitutions(
        QStringLiteral("メイリオ"),
        {QStringLiteral("Meiryo"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAexGothic")});
}
