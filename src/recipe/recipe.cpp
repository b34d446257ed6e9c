#include "recipe.h"

#include "common/canvas.h"
#include "common/picture.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

QString Recipe::idCaption(const QString &ID, const QString &DATE)
{
    return QStringLiteral("ID:") + ID + QStringLiteral("  更新日:") + DATE;
}

void Recipe::takeNamesAndDates(const Recipe &other)
{
    CURTITLE = other.CURTITLE;
    CURKEYWORD = other.CURKEYWORD;
    CURIMAGEFILENAME = other.CURIMAGEFILENAME;
    DATENEW = other.DATENEW;
    DATERENEW = other.DATERENEW;
}

void Recipe::takeSettings(const Recipe &other)
{
    takeNamesAndDates(other);
    dishNameFont = other.dishNameFont;
    SECTIONSET = other.SECTIONSET;
    for (int n = 1; n <= 4; ++n) {
        text(n).FONT = other.text(n).FONT;
        text(n).COLOR = other.text(n).COLOR;
    }
}

void Recipe::takeStored(const Recipe &other)
{
    CURRECIPEDIR = other.CURRECIPEDIR;
    takeNamesAndDates(other);
    OBSOLETEPHOTOFILES = other.OBSOLETEPHOTOFILES;
}

void Recipe::takePhoto(const Recipe &other)
{
    IMAGESIZE = other.IMAGESIZE;
    PHOTO = other.PHOTO;
    photoBox.RIGHT = photoBox.LEFT + other.photoBox.width();
    photoBox.BOTTOM = photoBox.TOP + other.photoBox.height();
    CURIMAGEFILENAME = other.CURIMAGEFILENAME;
    PHOTOFILEBYTES = other.PHOTOFILEBYTES;
    PHOTONOTSHOWN = other.PHOTONOTSHOWN;
}

void Recipe::fitPhoto(const QImage &picture)
{
    const qint64 W = picture.width();
    const qint64 H = picture.height();
    const qint64 edge = IMAGESIZE;
    const int w = static_cast<int>(W >= H ? edge : edge * W / H);
    const int h = static_cast<int>(W >= H ? edge * H / W : edge);
    PHOTO = picture;
    photoBox.RIGHT = photoBox.LEFT + w;
    photoBox.BOTTOM = photoBox.TOP + h;
    PHOTOFILEBYTES.clear();
    PHOTONOTSHOWN = false;
}

void Recipe::clearPhoto()
{
    IMAGESIZE = 340;
    photoBox.RIGHT = photoBox.LEFT + 340;
    photoBox.BOTTOM = photoBox.TOP + 340;
    PHOTO = QImage(); // photo() draws the placeholder
    PHOTOFILEBYTES.clear();
    PHOTONOTSHOWN = false;
}

namespace RecipeLayout {

int lineHeight(const FontSpec &font, const QString &)
{
    return QFontMetrics(ToQFont(font)).height();
}

int textWidth(const FontSpec &font, const QString &text)
{
    return QFontMetrics(ToQFont(font)).horizontalAdvance(text);
}

TRect RESIZERECIPE(std::array<MySectionBox *, 5> SECTIONSET, TRect &photoBox, qint32 IMAGESIZE,
                   const FontSpec &dishNameFont, const QString &dishName)
{
    const int W = Recipe::PAGEWIDTH;
    MySectionBox &s0 = *SECTIONSET[0];
    MySectionBox &s1 = *SECTIONSET[1];
    MySectionBox &s2 = *SECTIONSET[2];
    MySectionBox &s3 = *SECTIONSET[3];
    MySectionBox &s4 = *SECTIONSET[4];

    TRect &h0 = s0.BOX;
    h0 = TRect::bounds(5, 0, W - 10, 20);

    FontSpec nameFont = dishNameFont;
    nameFont.BOLD = s0.FONT.BOLD;
    nameFont.ITALIC = s0.FONT.ITALIC;
    const TRect dishNameBox = TRect::bounds(0, lineHeight(s0.FONT, s0.CAP), W - 10, lineHeight(nameFont, dishName));
    h0.BOTTOM = h0.TOP + dishNameBox.BOTTOM;

    const int photoW = photoBox.width();
    const int photoH = photoBox.height();
    photoBox = TRect::bounds(5, h0.height() + 5, photoW, photoH);

    const int rightLeft = 5 + IMAGESIZE + 5;
    TRect &h1 = s1.BOX;
    h1 = TRect::bounds(rightLeft, photoBox.TOP, W - rightLeft - 5, lineHeight(s1.FONT, s1.CAP));

    // A divider read from a file may hold any 32-bit value; far off the sheet
    // it is held at a distance where the sums below stay numbers.
    constexpr int kFar = 1 << 24;
    TRect &h2 = s2.BOX;
    int top2 = qBound(-kFar, h2.TOP, kFar);
    if (top2 - h1.BOTTOM < 60)
        top2 = h1.BOTTOM + 60;
    h2 = TRect::bounds(rightLeft, top2, W - rightLeft - 5, lineHeight(s2.FONT, s2.CAP));

    TRect &h4 = s4.BOX;
    int top4 = qBound(-kFar, h4.TOP, kFar);
    if (top4 - h2.BOTTOM < 60)
        top4 = h2.BOTTOM + 60;

    TRect &h3 = s3.BOX;
    int top3 = qBound(-kFar, h3.TOP, kFar);
    if (photoBox.BOTTOM + 5 > top3)
        top3 = photoBox.BOTTOM + 5;
    h3 = TRect::bounds(photoBox.LEFT, top3, IMAGESIZE, lineHeight(s3.FONT, s3.CAP));

    if (top4 - h3.BOTTOM < 60)
        top4 = h3.BOTTOM + 60;
    h4 = TRect::bounds(5, top4, W - 10, lineHeight(s4.FONT, s4.CAP));
    return dishNameBox;
}

int textBlockHeight(const FontSpec &font, const QStringList &lines, int width)
{
    // A text block is a plain-text editor: its document keeps a 4-pixel
    // margin on every side and wraps at word boundaries, or anywhere where a
    // word is wider than the line (Japanese has no spaces); the caret takes
    // a pixel of the width. The editor scrolls unless the lines leave a
    // pixel free below the margins.
    constexpr int kMargin = 4;
    const qreal lineWidth = qMax(1, width - 2 * kMargin - 1);
    const QFont qfont = ToQFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal height = 0;
    for (const QString &paragraph : lines.isEmpty() ? QStringList{QString()} : lines) {
        QTextLayout layout(paragraph, qfont);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            height += line.height();
        }
        layout.endLayout();
    }
    return int(std::ceil(height)) + 2 * kMargin + 1;
}

void fitDividersToTexts(Recipe &recipe)
{
    // The page as it would be laid out now: the heading heights, heading 1
    // and the photo box follow from the fonts and the photo, not from the
    // dividers.
    std::array<MySectionBox, 5> sections = recipe.SECTIONSET;
    TRect photo = recipe.photoBox;
    RESIZERECIPE({&sections[0], &sections[1], &sections[2], &sections[3], &sections[4]}, photo, recipe.IMAGESIZE,
                 recipe.dishNameFont, recipe.DISHNAME);
    const TRect &h1 = sections[1].BOX;
    const int heading2 = sections[2].BOX.height();
    const int heading3 = sections[3].BOX.height();
    const int heading4 = sections[4].BOX.height();
    auto needs = [&](int n) {
        return textBlockHeight(recipe.text(n).FONT, recipe.text(n).LINES, sections[size_t(n)].BOX.width());
    };
    // A block's text fits when block top + need <= the next heading's TOP
    // - 2, the block's top being 2 below its own heading.
    const int lowest2 = h1.BOTTOM + 60;
    const int lowest3 = photo.BOTTOM + 5;
    int top2 = sections[2].BOX.TOP;
    int top3 = sections[3].BOX.TOP;
    int top4 = sections[4].BOX.TOP;

    // The features push divider 2 down as far as it may go.
    const int features = h1.BOTTOM + 4 + needs(1);
    if (features > top2)
        top2 = qMax(top2, qMin(features, kHighestDivider2));

    // Where the method and the ingredients would end.
    const int method = needs(2);
    const int ingredients = needs(3);
    auto rightEnd = [&] { return top2 + heading2 + 4 + method; };
    auto leftEnd = [&] { return top3 + heading3 + 4 + ingredients; };
    // The lowest divider 4 that still leaves the notes their room.
    const int notesTop = Recipe::PAGEHEIGHT - 6 - heading4 - needs(4);

    if (qMax(rightEnd(), leftEnd()) > top4) {
        // A column scrolls: first the room its own upper block leaves, then
        // divider 4 down, as far as the notes keep theirs.
        if (rightEnd() > top4)
            top2 = qMin(top2, std::max({lowest2, features, top2 - (rightEnd() - top4)}));
        if (leftEnd() > top4)
            top3 = qMin(top3, qMax(lowest3, top3 - (leftEnd() - top4)));
        const int room = qBound(kLowestDivider4, notesTop, kHighestDivider4);
        top4 = qMax(top4, qMin(qMax(rightEnd(), leftEnd()), room));
    } else if (notesTop < top4) {
        // The notes scroll: divider 4 up, as far as the columns keep theirs.
        top4 = qMin(top4, std::max({kLowestDivider4, notesTop, rightEnd(), leftEnd()}));
    }

    // What the layout would make of the stored value stays stored as it is.
    const int tops[3] = {top2, top3, top4};
    for (int n = 2; n <= 4; ++n) {
        const int top = tops[n - 2];
        if (top == sections[size_t(n)].BOX.TOP)
            continue;
        TRect &box = recipe.SECTIONSET[size_t(n)].BOX;
        box.BOTTOM += top - box.TOP;
        box.TOP = top;
    }
}

std::array<TRect, 4> textBlockBoxes(std::array<const MySectionBox *, 5> SECTIONSET)
{
    const int tops[5] = {0, SECTIONSET[1]->BOX.BOTTOM + 2, SECTIONSET[2]->BOX.BOTTOM + 2, SECTIONSET[3]->BOX.BOTTOM + 2,
                         SECTIONSET[4]->BOX.BOTTOM + 2};
    const int bottoms[5] = {0, SECTIONSET[2]->BOX.TOP - 2, SECTIONSET[4]->BOX.TOP - 2, SECTIONSET[4]->BOX.TOP - 2,
                            Recipe::PAGEHEIGHT - 4};
    std::array<TRect, 4> boxes;
    for (int n = 1; n <= 4; ++n) {
        const TRect &h = SECTIONSET[static_cast<size_t>(n)]->BOX;
        boxes[static_cast<size_t>(n - 1)] = TRect{h.LEFT, tops[n], h.RIGHT, qMax(tops[n], bottoms[n])};
    }
    return boxes;
}

QString keywordLabel()
{
    return QStringLiteral("検索キー:");
}

TitleTexts titleTexts(const MySectionBox &heading0, const QString &idCaption)
{
    // Measured on a picture, as the heading is painted.
    QImage probe = NewPicture(1, 1);
    Canvas c(&probe);
    c.setFont(heading0.FONT);
    TitleTexts t;
    int CLEFT = c.textWidth(heading0.CAP) + 45;
    t.keywordLabelX = CLEFT;
    CLEFT += c.textWidth(keywordLabel()) + 5;
    t.idCaptionX = heading0.BOX.width() - c.textWidth(idCaption) - 5;
    // Between the label and the ID text; no room leaves an empty entry.
    t.keywordBox = TRect::bounds(CLEFT, 0, qMax(0, t.idCaptionX - CLEFT - 5), 20);
    return t;
}

} // namespace RecipeLayout

QImage Recipe::photo() const
{
    return PHOTO.isNull() ? PlaceholderPhoto(Colours::clBtnFace) : PHOTO;
}

QImage PlaceholderPhoto(TColor BOXCOLOR)
{
    QImage picture = NewPicture(340, 340);
    {
        Canvas c(&picture);
        c.fillRect(TRect::bounds(0, 0, picture.width(), picture.height()), BOXCOLOR);
        c.drawIcon(10, 10, Icon::Pot);
        FontSpec font;
        font.NAME = QStringLiteral("メイリオ");
        font.HEIGHT = -15;
        font.COLOR = Colours::clGray;
        c.setFont(font);
        c.textOut(35, 10, QStringLiteral("料理の画像"));
    }
    return picture;
}
