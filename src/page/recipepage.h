#pragma once
// The recipe page: the controls that show one recipe, its layout and its
// drawing. The page holds the shown recipe as a Recipe value and binds its
// widgets to it: showRecipe loads the value into the widgets, recipe() reads
// what the user edited back from them, and the changed mark says whether
// that differs from what is stored. The store hands it recipes and takes the
// shown one back through the RecipeEditor seam.
#include "common/colour.h"
#include "common/font.h"
#include "common/geometry.h"
#include "recipe/recipe.h"
#include "recipe/recipeeditor.h"
#include "widgets/picturebox.h"

#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

// A single-line entry of the page with its own font and background colour.
class PageLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PageLineEdit(QWidget *parent = nullptr);
    FontSpec FONT;
    TColor COLOR = Colours::clWhite;
    // Shows FONT and COLOR.
    void applyLook();
};

// A text block of the page with its own font and background colour.
class PageMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PageMemo(QWidget *parent = nullptr);
    FontSpec FONT;
    TColor COLOR = Colours::clWhite;
    void applyLook();
    // The block's lines (paragraphs), character for character: until the user
    // edits the block, the lines it was given; after that, the paragraphs'
    // own text (not toPlainText(), which turns U+00A0 into a blank and U+2028
    // into a line break).
    QStringList lines() const;
    // Shows `lines`. `fileBytes` are the bytes of the file they were read
    // from when a save is to write that file back as it was for as long as
    // the block stays unedited; empty when the lines are to be written.
    void setLines(const QStringList &lines, const QByteArray &fileBytes = QByteArray());
    // The file bytes given to setLines while the block is unedited; empty
    // once it was edited.
    const QByteArray &untouchedFileBytes() const { return m_fileBytes; }

private:
    QStringList m_loaded;
    QByteArray m_fileBytes;
    bool m_edited = true; // true: lines() reads the document
};

class RecipePage : public QObject, public RecipeEditor {
    Q_OBJECT

    // The shown recipe. The widgets hold what the user edits (the dish name,
    // the keyword, the four texts and the entries' fonts and colours);
    // everything else of the recipe lives here. Declared first: the names
    // below refer into it.
    Recipe m_recipe;

public:
    static constexpr int PAGEWIDTH = Recipe::PAGEWIDTH;
    static constexpr int PAGEHEIGHT = Recipe::PAGEHEIGHT;

    // Builds the page controls inside `parent` (the main window's content).
    explicit RecipePage(QWidget *parent = nullptr);
    ~RecipePage() override;

    // Controls. pagePanel is the page; everything else lies on it.
    QWidget *pagePanel = nullptr;
    PictureBox *pageBackground = nullptr; // the page's background, filling pagePanel
    QWidget *secPanel0 = nullptr;
    QWidget *secPanel1 = nullptr;
    QWidget *secPanel2 = nullptr;
    QWidget *secPanel3 = nullptr;
    QWidget *secPanel4 = nullptr;
    PictureBox *SectionImage0 = nullptr;
    PictureBox *SectionImage1 = nullptr;
    PictureBox *SectionImage2 = nullptr;
    PictureBox *SectionImage3 = nullptr;
    PictureBox *SectionImage4 = nullptr;
    PageLineEdit *dishNameEdit = nullptr; // dish name
    QLineEdit *focusSink = nullptr;       // hidden, takes the focus while the setting tool is on
    PageLineEdit *keywordEdit = nullptr;  // keyword
    PageMemo *featuresMemo = nullptr;
    PageMemo *methodMemo = nullptr;
    PageMemo *ingredientsMemo = nullptr;
    PageMemo *notesMemo = nullptr;
    PictureBox *photoImage = nullptr; // the photo, stretched to its box
    QLabel *TotalLabel = nullptr;

    // Heading state, index 0..4.
    MySectionBox &SECTIONSET0 = m_recipe.SECTIONSET[0];
    MySectionBox &SECTIONSET1 = m_recipe.SECTIONSET[1];
    MySectionBox &SECTIONSET2 = m_recipe.SECTIONSET[2];
    MySectionBox &SECTIONSET3 = m_recipe.SECTIONSET[3];
    MySectionBox &SECTIONSET4 = m_recipe.SECTIONSET[4];
    MySectionBox &section(int n);
    const MySectionBox &section(int n) const;
    QWidget *sectionPanel(int n) const;
    PictureBox *sectionImage(int n) const;
    PageMemo *memo(int n) const; // 1..4

    // The shown recipe's parts, by the names the rest of the program uses.
    QString &CURRECIPEDIR = m_recipe.CURRECIPEDIR; // folder name (ID); empty until the first save
    QString &CURTITLE = m_recipe.CURTITLE;
    QString &CURKEYWORD = m_recipe.CURKEYWORD;
    QString &CURIMAGEFILENAME = m_recipe.CURIMAGEFILENAME; // photo file name inside the folder, no path
    QString &DATENEW = m_recipe.DATENEW;
    QString &DATERENEW = m_recipe.DATERENEW;

    qint32 &IMAGESIZE = m_recipe.IMAGESIZE;
    qint32 &SPLITY2 = m_recipe.SPLITY2;
    qint32 &SPLITY3 = m_recipe.SPLITY3;
    qint32 &SPLITY4 = m_recipe.SPLITY4;

    // The bytes of the photo file as it was loaded, while the picture in the
    // photo box is still that file's picture; empty once it changed. A save
    // writes these bytes back unchanged instead of encoding the picture again.
    QByteArray &PHOTOFILEBYTES = m_recipe.PHOTOFILEBYTES;
    // The recipe's photo file could not be shown: the box shows the
    // placeholder in its place, PHOTOFILEBYTES hold the file as it was read
    // (empty when it could not be read), and a save keeps that file as it is.
    // Cleared with the placeholder of a new or deleted photo and by a photo
    // that is shown.
    bool &PHOTONOTSHOWN = m_recipe.PHOTONOTSHOWN;
    // Photo files of the stored recipe that a replaced or deleted photo left
    // behind; removed by the next successful save, kept when it is declined.
    QStringList &OBSOLETEPHOTOFILES = m_recipe.OBSOLETEPHOTOFILES;

    // The photo's picture (what photoImage shows) and its box.
    const QImage &photo() const;
    void setPhoto(const QImage &picture);
    // Sizes the photo box (the loaders fit it to the picture's proportions);
    // its position is the layout's.
    void setPhotoBoxSize(int width, int height);

    // Geometry the layout and the drawing compute. The widgets are placed
    // from these; the output reads them to draw the page elsewhere.
    TRect &photoBox = m_recipe.photoBox;       // photoImage, page coordinates
    TRect &dishNameBox = m_recipe.dishNameBox; // dishNameEdit, inside heading 0's strip
    TRect keywordBox;                          // keywordEdit, inside heading 0's strip
    TRect totalLabelBox;                       // TotalLabel, inside heading 3's strip
    TRect &memoBox(int n);                     // the four text blocks (n = 1..4), page coordinates
    // Where DRAWRECIPE put the heading 0 texts, inside its strip.
    int keywordLabelX = 0; // "検索キー:"
    int idCaptionX = 0;    // idCaption()
    // "ID:" + recipe ID + "  更新日:" + update date, as heading 0 shows it.
    QString idCaption() const;
    // Margin of TotalLabel from the right end of heading 3: the drawing's 5,
    // or 2 after a total was shown.
    void placeTotalLabel(int margin);

    // Layout of the headings, dishNameEdit and the photo box's position.
    void RESIZERECIPE();
    // The no-photo placeholder in a 340 x 340 box.
    void INITIALIZEIMAGE(TColor BOXCOLOR);
    // Lays out and paints the whole page, places the entries and blocks,
    // hides the list and shows the page.
    void DRAWRECIPE() override;

    // RecipeEditor: the shown recipe as a value, and values onto the page.
    Recipe recipe() const override;
    void showRecipe(const Recipe &recipe) override;
    void showSettings(const Recipe &recipe) override;
    void takeStored(const Recipe &recipe) override;
    void showPhoto(const Recipe &recipe) override;
    // The changed mark; changedChanged follows every change of it.
    bool isChanged() const override { return m_changed; }
    void setChanged(bool changed) override;

    // The painted picture of heading n (0..4), as DRAWRECIPE hands it over.
    QImage headingPicture(int n) const;

private:
    // The heading's picture: its colour with the caption at (5, 0).
    QImage paintHeading(int n) const;
    QImage paintHeading0();
    void placeWidgets();
    // The recipe's fonts and colours onto the dish name entry and the blocks.
    void loadLooks();

    bool m_changed = false;

signals:
    // Text typed into the dish name, the keyword or a block.
    void textEdited();
    // DRAWRECIPE has shown the page; whatever stood in its place hides.
    void pageShown();
    // The changed mark went from !changed to changed.
    void changedChanged(bool changed);
};
