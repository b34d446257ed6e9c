#pragma once
// One recipe as a value: everything its folder stores and the page shows of
// it, apart from any widget. The store reads a folder into a Recipe and
// writes one back, the output draws one, and the page's widgets show and
// edit one.
#include "common/colour.h"
#include "common/font.h"
#include "common/geometry.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

// The state of one heading: its box on the page, caption, font and fill.
struct MySectionBox {
    TRect BOX;
    QString CAP;
    FontSpec FONT;
    qint32 IMAGEID = -1;
    qint32 STYLE = 0;
    TColor COLOR = Colours::clWhite;
    friend bool operator==(const MySectionBox &, const MySectionBox &) = default;
};

// One of the four text blocks (features, method, ingredients, notes).
struct RecipeText {
    // The block's lines (paragraphs), character for character.
    QStringList LINES;
    // The bytes of the file the lines were read from, while a save is to
    // write that file back as it was (a block never edited since it was read
    // from a file that is not UTF-8); empty when the lines are written.
    QByteArray FILEBYTES;
    FontSpec FONT;
    TColor COLOR = Colours::clWhite;
    friend bool operator==(const RecipeText &, const RecipeText &) = default;
};

struct Recipe {
    static constexpr int PAGEWIDTH = 758;
    static constexpr int PAGEHEIGHT = 1076;

    QString CURRECIPEDIR;     // folder name (ID); empty until the first save
    QString CURTITLE;         // the dish name as stored
    QString CURKEYWORD;       // the keyword as stored
    QString CURIMAGEFILENAME; // photo file name inside the folder, no path
    QString DATENEW;
    QString DATERENEW;

    // The dish name and keyword as they stand in their entries now.
    QString DISHNAME;
    QString KEYWORD;
    FontSpec dishNameFont; // the dish name's font

    std::array<MySectionBox, 5> SECTIONSET; // headings 0..4
    std::array<RecipeText, 4> TEXTS;        // the blocks 1..4 at 0..3

    // The photo as the page shows it (null: the no-photo placeholder, see
    // photo()), and its box in page coordinates.
    QImage PHOTO;
    // The photo as shown, printed and saved: PHOTO, or the no-photo
    // placeholder while PHOTO is null. The placeholder is drawn only here, so
    // a recipe without a photo is read and totalled with no font at hand.
    QImage photo() const;
    TRect photoBox;
    // The bytes of the photo file while PHOTO is still that file's picture;
    // a save writes them back instead of encoding the picture again.
    QByteArray PHOTOFILEBYTES;
    // The photo file could not be shown: PHOTO is the placeholder and a save
    // keeps the file as it is (PHOTOFILEBYTES hold it as it was read).
    bool PHOTONOTSHOWN = false;
    // Photo files a replaced or deleted photo left behind in the folder.
    QStringList OBSOLETEPHOTOFILES;

    // Where the last drawing put the dish name (inside heading 0's strip)
    // and the four text blocks (page coordinates).
    TRect dishNameBox;
    std::array<TRect, 4> textBoxes;

    qint32 IMAGESIZE = 0;
    qint32 SPLITY2 = 0;
    qint32 SPLITY3 = 0;
    qint32 SPLITY4 = 0;

    // The settings-file part of `other`: stored names, dates, the dish
    // name's font, the headings and the texts' fonts and colours.
    void takeSettings(const Recipe &other);
    // What `other` records of its stored state: the ID, the stored title and
    // keyword, the photo's file name, the dates and the photo files left
    // behind.
    void takeStored(const Recipe &other);
    // `other`'s photo: its picture, box size, file name and bytes (the box
    // keeps its own position).
    void takePhoto(const Recipe &other);
    // Shows `picture` as the photo, its box fitted to the picture's
    // proportions with its longer edge IMAGESIZE; no file behind it yet.
    void fitPhoto(const QImage &picture);
    // The no-photo placeholder in a 340 x 340 box.
    void clearPhoto();

    RecipeText &text(int n) { return TEXTS[static_cast<size_t>(qBound(1, n, 4) - 1)]; }
    const RecipeText &text(int n) const { return TEXTS[static_cast<size_t>(qBound(1, n, 4) - 1)]; }

    // "ID:" + recipe ID + "  更新日:" + update date, as heading 0 shows it.
    QString idCaption() const { return idCaption(CURRECIPEDIR, DATERENEW); }
    static QString idCaption(const QString &ID, const QString &DATE);

private:
    // The stored title and keyword, the photo's file name and the dates:
    // what both the settings file and the stored state hold.
    void takeNamesAndDates(const Recipe &other);
};

// The page's layout, computed from a recipe's fonts, captions, stored
// heading positions and photo size; nothing here needs a widget.
namespace RecipeLayout {

// Height of one line of `text` in `font` (a sensible height for empty text).
int lineHeight(const FontSpec &font, const QString &text);
int textWidth(const FontSpec &font, const QString &text);

// Lays out the five headings in SECTIONSET and puts the photo box below the
// title area, its size kept. Returns the dish name's box inside heading 0's
// strip: below the caption line, measured in the dish name's typeface and
// height with heading 0's bold and italic.
TRect RESIZERECIPE(std::array<MySectionBox *, 5> SECTIONSET, TRect &photoBox, qint32 IMAGESIZE,
                   const FontSpec &dishNameFont, const QString &dishName);

// The bounds a drag leaves dividers 2, 3 and 4 in: the highest TOP of each
// and the lowest of divider 4 (the others' lowest follow the page above).
constexpr int kHighestDivider2 = 245;
constexpr int kHighestDivider3 = 435;
constexpr int kHighestDivider4 = 930;
constexpr int kLowestDivider4 = 555;

// The height a text block of `width` needs to show `lines` in `font`
// without a scroll bar, wrapped as the page's text blocks wrap them.
int textBlockHeight(const FontSpec &font, const QStringList &lines, int width);

// For a recipe brought in whole from elsewhere (a web page): moves the
// dividers of headings 2, 3 and 4 so that each text block holds its text,
// as far as the page and the bounds of a drag allow. A divider moves only
// where a block would scroll; the recipe's other values stay.
void fitDividersToTexts(Recipe &recipe);

// Each text block runs from 2 below its heading to 2 above the next heading
// in its column; the notes end 4 above the bottom of the sheet. Fonts too
// large for the sheet leave a block of no height.
std::array<TRect, 4> textBlockBoxes(std::array<const MySectionBox *, 5> SECTIONSET);

// Where heading 0's texts go: the keyword label after the caption, the
// ID caption at the right end, the keyword entry between them.
struct TitleTexts {
    int keywordLabelX = 0;
    int idCaptionX = 0;
    TRect keywordBox;
};
TitleTexts titleTexts(const MySectionBox &heading0, const QString &idCaption);

// The label drawn before the keyword entry.
QString keywordLabel();

} // namespace RecipeLayout

// The no-photo placeholder of the given fill in a 340 x 340 picture.
QImage PlaceholderPhoto(TColor BOXCOLOR);
