/*
 * Gives a filled ShoppingSheet two forms: tab-separated text lines, and a drawing on a page
 * rectangle. The drawing picks one row height, the pitch, for the whole sheet from the number of
 * rows. It spreads the items over one to three columns and derives every font size, tick box and
 * gap from that pitch. Each cell's text is elided to its width, so nothing runs into the next
 * cell. The painter's state is saved before drawing and restored afterwards.
 */
#include "output/shoppingsheet.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

const QString kOpen = QStringLiteral("□");
const QString kDone = QStringLiteral("済");

// A short list is not blown up to fill the sheet: its lines stay at about
// 45 to a sheet. A long one goes down to about 90 lines a column before it
// takes another column.
constexpr int kLargestLines = 45;
// If the pitch would drop below the area's height divided by this number, the list takes one more
// column.
constexpr int kSmallestLines = 90;
constexpr int kMostColumns = 3;

void DrawCell(QPainter &painter, const QRect &cell, const QString &text, Qt::Alignment align)
{
    // Text wider than the cell ends in an ellipsis instead of being clipped mid-glyph or spilling
    // into the next cell.
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, cell.width());
    painter.drawText(cell, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

} // namespace

QStringList ShoppingSheetLines(const ShoppingSheet &sheet)
{
    // The heading is followed by an empty line, matching the gap row the drawing leaves.
    QStringList lines{sheet.heading, QString()};
    for (const ShoppingSheet::Item &item : sheet.items)
        lines << QStringList{item.checked ? kDone : kOpen, item.name, item.amount, item.price, item.dishes}.join(
            QLatin1Char('\t'));
    // The empty line before the totals appears only when there are totals, so a list without
    // totals ends on its last item.
    if (!sheet.totals.isEmpty())
        lines << QString();
    for (const ShoppingSheet::Total &t : sheet.totals)
        lines << t.caption + QLatin1Char('\t') + t.amount;
    return lines;
}

QList<QRect> DrawShoppingSheet(QPainter &painter, const QRect &page, const ShoppingSheet &sheet)
{
    // The margin is a twentieth of the page width, at least 1 pixel: an 800-pixel page gets 40 on
    // every side.
    const int margin = std::max(1, page.width() / 20);
    const QRect area = page.adjusted(margin, margin, -margin, -margin);
    const int items = int(sheet.items.size());
    const int totals = int(sheet.totals.size());

    // Heading and a gap, the items, a gap and the totals.
    const auto pitchFor = [&](int columns) {
        // Rows are heading, gap, the items of the longest column, and then a gap plus the totals
        // if there are any. Example: with 100 items, 8 totals and a 1000-pixel area, one column
        // gives 111 rows and a pitch of 9. That is below 1000 / 90 = 11, so two columns are tried:
        // 61 rows and a pitch of 16.
        const int rows = 2 + (items + columns - 1) / columns + (totals > 0 ? 1 + totals : 0);
        // The cap of height / 45 keeps a short list from getting huge lines: 3 items on a
        // 1000-pixel area get 22, not 100.
        return std::min(area.height() / kLargestLines, area.height() / std::max(rows, 1));
    };
    int columns = 1;
    // The search stops at three columns even if the pitch is still small. The lines then shrink
    // further instead.
    while (columns < kMostColumns && pitchFor(columns) < area.height() / kSmallestLines)
        ++columns;
    // Clamping to at least 1 keeps the pitch, and the font sizes taken from it, positive on tiny
    // pages.
    const int pitch = std::max(1, pitchFor(columns));
    // Items are filled column by column, so the last column may be shorter. With no items this is
    // still 1, which leaves one empty row before the totals.
    const int perColumn = std::max(1, (items + columns - 1) / columns);

    painter.save();
    painter.setPen(QPen(Qt::black));
    painter.setBrush(Qt::NoBrush);
    QFont font = painter.font();
    font.setBold(true);
    // The heading font is four fifths of the pitch and the items use thirteen twentieths, so text
    // fits inside its row.
    font.setPixelSize(std::max(1, pitch * 4 / 5));
    painter.setFont(font);
    DrawCell(painter, QRect(area.left(), area.top(), area.width(), pitch), sheet.heading, Qt::AlignLeft);
    font.setBold(false);
    font.setPixelSize(std::max(1, pitch * 13 / 20));
    painter.setFont(font);

    QList<QRect> placed;
    // Columns are one pitch apart, and the gutter's width is taken out of the area before it is
    // split into columns.
    const int gutter = columns > 1 ? pitch : 0;
    const int columnWidth = (area.width() - gutter * (columns - 1)) / columns;
    const int top = area.top() + 2 * pitch;
    for (int i = 0; i < items; ++i) {
        const ShoppingSheet::Item &item = sheet.items[i];
        // The column is i / perColumn and the row is i % perColumn. With 50 per column, item 57
        // goes in column 1, row 7.
        const int column = i / perColumn;
        const QRect line(area.left() + column * (columnWidth + gutter), top + (i % perColumn) * pitch, columnWidth,
                         pitch);
        placed << line;
        // The box to tick off, ticked when the item is bought.
        const int side = std::max(1, pitch * 3 / 5);
        const QRect box(line.left(), line.top() + (pitch - side) / 2, side, side);
        painter.drawRect(box);
        if (item.checked) {
            // The tick is drawn as two strokes: from the box's left middle down to its bottom
            // centre, then up to its top right.
            painter.drawLine(box.left(), box.center().y(), box.center().x(), box.bottom());
            painter.drawLine(box.center().x(), box.bottom(), box.right(), box.top());
        }
        const int x = box.right() + pitch / 2;
        const int rest = line.right() - x;
        // The space after the box is split into 38% for the name, 17% for the amount and 15% for
        // the price, with the dishes taking what remains. For a remainder of 400 that is 152, 68
        // and 60, leaving the dishes 120. Each of the first three cells gives up a quarter pitch
        // as a gap.
        const int nameWidth = rest * 38 / 100;
        const int amountWidth = rest * 17 / 100;
        const int priceWidth = rest * 15 / 100;
        const int space = std::max(1, pitch / 4);
        DrawCell(painter, QRect(x, line.top(), nameWidth - space, pitch), item.name, Qt::AlignLeft);
        DrawCell(painter, QRect(x + nameWidth, line.top(), amountWidth - space, pitch), item.amount, Qt::AlignRight);
        DrawCell(painter, QRect(x + nameWidth + amountWidth, line.top(), priceWidth - space, pitch), item.price,
                 Qt::AlignRight);
        const int dishesLeft = x + nameWidth + amountWidth + priceWidth;
        DrawCell(painter, QRect(dishesLeft, line.top(), line.right() - dishesLeft, pitch), item.dishes, Qt::AlignLeft);
    }

    // The totals start one gap row below the longest column, whichever column the last item fell
    // in.
    int y = top + perColumn * pitch + pitch;
    // Caption and amount each take half the area at most, or ten pitches on wide pages, so the
    // amounts stay close to their captions.
    const int captionWidth = std::min(area.width() / 2, pitch * 10);
    for (int t = 0; t < totals; ++t) {
        // Only the final total is bold. The font is set again for each total, so the bold setting
        // does not carry over.
        const bool last = t + 1 == totals;
        font.setBold(last);
        painter.setFont(font);
        DrawCell(painter, QRect(area.left(), y, captionWidth, pitch), sheet.totals[t].caption, Qt::AlignLeft);
        DrawCell(painter, QRect(area.left() + captionWidth, y, captionWidth, pitch), sheet.totals[t].amount,
                 Qt::AlignRight);
        y += pitch;
    }
    // This restores the pen, brush and font the caller had.
    painter.restore();
    return placed;
}
