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
#include <array>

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
    // everything else of the recipe lives here.
    Recipe m_recipe;

public:
    static constexpr int PAGEWIDTH = Recipe::PAGEWIDTH;
    static constexpr int PAGEHEIGHT = Recipe::PAGEHEIGHT;

    // Builds the page controls inside `parent` (the main window's content).
    explicit RecipePage(QWidget *parent = nullptr);
    ~RecipePage() override;

    // Controls. pagePanel is the page; everything else lies on it.
    QWidget *pagePanel() const { return m_pagePanel; }
    PictureBox *pageBackground() const { return m_pageBackground; } // filling pagePanel
    // The strip of heading n (0..4: the dish name's, the features', the
    // method's, the ingredients' and the notes') and the picture on it.
    QWidget *sectionPanel(int n) const;
    PictureBox *sectionImage(int n) const;
    PageLineEdit *dishNameEdit() const { return m_dishNameEdit; }
    PageLineEdit *keywordEdit() const { return m_keywordEdit; }
    // Hidden; takes the focus while the setting tool is on.
    QLineEdit *focusSink() const { return m_focusSink; }
    // The text blocks, n = 1..4: features, method, ingredients, notes.
    PageMemo *memo(int n) const;
    PageMemo *featuresMemo() const { return m_featuresMemo; }
    PageMemo *methodMemo() const { return m_methodMemo; }
    PageMemo *ingredientsMemo() const { return m_ingredientsMemo; }
    PageMemo *notesMemo() const { return m_notesMemo; }
    PictureBox *photoImage() const { return m_photoImage; } // the photo, stretched to its box
    // "@合計", on heading 3's strip.
    QLabel *totalLabel() const { return m_totalLabel; }

    // The shown recipe as the page holds it beside its widgets: the ID, the
    // stored names and dates, the photo and its file, the headings and the
    // layout. The dish name, the keyword, the texts and the entries' fonts
    // and colours are the widgets' own: recipe() reads them.
    const Recipe &held() const { return m_recipe; }
    // Heading n (0..4), to change its caption, font, colour or box.
    MySectionBox &section(int n);
    const MySectionBox &section(int n) const;
    // The folder name (ID) of the shown recipe, once it is known to be the
    // stored recipe of that folder.
    void setRecipeId(const QString &id);

    // The photo's picture (what photoImage shows) and its box.
    const QImage &photo() const;
    void setPhoto(const QImage &picture);
    // Sizes the photo box (the loaders fit it to the picture's proportions);
    // its position is the layout's.
    void setPhotoBoxSize(int width, int height);

    // Geometry the layout and the drawing compute. The widgets are placed
    // from these and from held()'s boxes; the output reads them to draw the
    // page elsewhere.
    const TRect &keywordBox() const { return m_keywordBox; }       // keywordEdit, inside heading 0's strip
    const TRect &totalLabelBox() const { return m_totalLabelBox; } // totalLabel, inside heading 3's strip
    TRect &memoBox(int n);                                         // the four text blocks (n = 1..4), page coordinates
    // Where DRAWRECIPE put the heading 0 texts, inside its strip.
    int keywordLabelX() const { return m_keywordLabelX; } // "検索キー:"
    int idCaptionX() const { return m_idCaptionX; }       // idCaption()
    // "ID:" + recipe ID + "  更新日:" + update date, as heading 0 shows it.
    QString idCaption() const;
    // Margin of totalLabel from the right end of heading 3: the drawing's 5,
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
    // The editor is the page's own: it moves the dividers and replaces the
    // photo of the held recipe.
    friend class PageEditor;

    QWidget *m_pagePanel = nullptr;
    PictureBox *m_pageBackground = nullptr;
    std::array<QWidget *, 5> m_sectionPanels{};
    std::array<PictureBox *, 5> m_sectionImages{};
    PageLineEdit *m_dishNameEdit = nullptr;
    QLineEdit *m_focusSink = nullptr;
    PageLineEdit *m_keywordEdit = nullptr;
    PageMemo *m_featuresMemo = nullptr;
    PageMemo *m_methodMemo = nullptr;
    PageMemo *m_ingredientsMemo = nullptr;
    PageMemo *m_notesMemo = nullptr;
    PictureBox *m_photoImage = nullptr;
    QLabel *m_totalLabel = nullptr;

    TRect m_keywordBox;
    TRect m_totalLabelBox;
    int m_keywordLabelX = 0;
    int m_idCaptionX = 0;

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
