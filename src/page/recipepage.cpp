/*
 * Builds the recipe page and moves a Recipe value between its widgets and its own copy. The
 * constructor makes the page panel with five heading strips and their pictures, the dish name and
 * keyword entries, four text blocks, the photo and the total label, and ties typing to the changed
 * mark. showRecipe loads a value into the widgets but keeps the boxes of the last layout;
 * DRAWRECIPE then lays out the page, paints the headings, places the label and blocks and emits
 * pageShown. recipe() reads the widgets back over a copy of the held value. PageMemo keeps its
 * loaded lines and file bytes until its first edit, so an untouched block returns exactly what it
 * was given.
 */
#include "recipepage.h"

#include "common/canvas.h"
#include "common/picture.h"

#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

PageLineEdit::PageLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    // The RecipePage constructor later raises both entries to StrongFocus so that Tab can reach
    // them; this is the policy of an entry used elsewhere.
    setFocusPolicy(Qt::ClickFocus);
}

void PageLineEdit::applyLook()
{
    // COLOR is the background (Base) and FONT.COLOR the text; changing FONT or COLOR shows nothing
    // until applyLook runs again.
    setFont(ToQFont(FONT));
    QPalette p = palette();
    p.setColor(QPalette::Base, ResolveColour(COLOR));
    p.setColor(QPalette::Text, ResolveColour(FONT.COLOR));
    setPalette(p);
}

PageMemo::PageMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    setFocusPolicy(Qt::ClickFocus);
    // Every change of the text, including the one setPlainText makes inside setLines, drops the
    // loaded lines and file bytes and makes lines() read the document; setLines puts them back
    // afterwards.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        m_edited = true;
        m_loaded.clear();
        m_fileBytes.clear();
    });
}

void PageMemo::applyLook()
{
    setFont(ToQFont(FONT));
    QPalette p = palette();
    p.setColor(QPalette::Base, ResolveColour(COLOR));
    p.setColor(QPalette::Text, ResolveColour(FONT.COLOR));
    setPalette(p);
}

QStringList PageMemo::lines() const
{
    // Unedited: the given list as it was, so an empty list stays empty and no line is split or
    // merged.
    if (!m_edited)
        return m_loaded;
    QStringList out;
    const QTextDocument *doc = document();
    // An empty document gives no lines rather than one empty line; otherwise each paragraph is one
    // entry, e.g. "a", an empty paragraph and "b" give three entries with "" in the middle.
    if (doc->isEmpty())
        return out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        out << block.text();
    return out;
}

void PageMemo::setLines(const QStringList &lines, const QByteArray &fileBytes)
{
    setPlainText(lines.join(QLatin1Char('\n')));
    // After the change signal of setPlainText, which counts as an edit.
    m_loaded = lines;
    m_fileBytes = fileBytes;
    // Cleared last, so lines() returns m_loaded until the next textChanged.
    m_edited = false;
}

RecipePage::RecipePage(QWidget *parent) : QObject(parent)
{
    // The panel belongs to `parent`, not to this object, and stays hidden until DRAWRECIPE shows
    // it.
    m_pagePanel = new QWidget(parent);
    m_pagePanel->setObjectName(QStringLiteral("pagePanel"));
    m_pagePanel->setAutoFillBackground(true);
    QPalette white = m_pagePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_pagePanel->setPalette(white);
    m_pagePanel->resize(PAGEWIDTH, PAGEHEIGHT);
    m_pagePanel->hide();

    m_pageBackground = new PictureBox(m_pagePanel);
    m_pageBackground->setGeometry(0, 0, PAGEWIDTH, PAGEHEIGHT);

    // Index n is heading n, 0..4, the same numbering section(), sectionPanel() and sectionImage()
    // use.
    const QString stripNames[5] = {QStringLiteral("dishNameHeading"), QStringLiteral("featuresHeading"),
                                   QStringLiteral("methodHeading"), QStringLiteral("ingredientsHeading"),
                                   QStringLiteral("notesHeading")};
    for (size_t n = 0; n < 5; ++n) {
        m_sectionPanels[n] = new QWidget(m_pagePanel);
        m_sectionPanels[n]->setObjectName(stripNames[n]);
        // Each picture is a child of its strip; placeWidgets sizes it to fill the strip from (0,
        // 0).
        m_sectionImages[n] = new PictureBox(m_sectionPanels[n]);
    }

    m_focusSink = new QLineEdit(m_pagePanel);
    m_focusSink->setGeometry(0, 0, 1, 1);
    // One pixel in the corner and lowered below its siblings, so the background covers it; its
    // NoFocus policy below keeps Tab from stopping on it.
    m_focusSink->lower();

    // Both entries are children of heading 0's strip, so their boxes are in the strip's
    // coordinates.
    m_dishNameEdit = new PageLineEdit(sectionPanel(0));
    m_dishNameEdit->setObjectName(QStringLiteral("dishNameEdit"));
    m_keywordEdit = new PageLineEdit(sectionPanel(0));
    m_keywordEdit->setObjectName(QStringLiteral("keywordEdit"));
    // A fixed height bounds setGeometry, so the entry stays 20 pixels tall whatever height
    // keywordBox gives it.
    m_keywordEdit->setFixedHeight(20);

    // The blocks lie directly on the page panel: memoBox holds page coordinates.
    m_featuresMemo = new PageMemo(m_pagePanel);
    m_methodMemo = new PageMemo(m_pagePanel);
    m_ingredientsMemo = new PageMemo(m_pagePanel);
    m_notesMemo = new PageMemo(m_pagePanel);
    m_featuresMemo->setObjectName(QStringLiteral("featuresMemo"));
    m_methodMemo->setObjectName(QStringLiteral("methodMemo"));
    m_ingredientsMemo->setObjectName(QStringLiteral("ingredientsMemo"));
    m_notesMemo->setObjectName(QStringLiteral("notesMemo"));

    m_photoImage = new PictureBox(m_pagePanel);
    m_photoImage->setObjectName(QStringLiteral("photoImage"));
    m_photoImage->setStretch(true);
    m_photoImage->setCursor(Qt::PointingHandCursor);

    // On heading 3's strip; placeTotalLabel right-aligns it there and showRecipe resets its text.
    m_totalLabel = new QLabel(QStringLiteral("@合計"), sectionPanel(3));
    m_totalLabel->setObjectName(QStringLiteral("totalLabel"));
    m_totalLabel->setCursor(Qt::PointingHandCursor);
    m_totalLabel->setToolTip(QStringLiteral("材料@単価の合計を計算します"));
    m_totalLabel->setAutoFillBackground(true);
    FontSpec labelFont;
    labelFont.HEIGHT = -13;
    m_totalLabel->setFont(ToQFont(labelFont));
    // Sized now so that it has a size before its first placement.
    m_totalLabel->adjustSize();

    // Typing marks the recipe changed, whatever its title.
    auto changed = [this] {
        // setChanged signals only on a real change, textEdited on every change; showRecipe's
        // setText and setLines fire these too, so loading a recipe can set the mark.
        setChanged(true);
        emit textEdited();
    };
    connect(m_dishNameEdit, &QLineEdit::textChanged, this, changed);
    connect(m_keywordEdit, &QLineEdit::textChanged, this, changed);
    for (PageMemo *m : {m_featuresMemo, m_methodMemo, m_ingredientsMemo, m_notesMemo})
        connect(m, &QPlainTextEdit::textChanged, this, changed);

    // Tab goes through the entries in reading order: dish name, keyword,
    // then the four text blocks as they read on the sheet. The hidden entry
    // that holds the focus while the setting tool is on is left out.
    m_focusSink->setFocusPolicy(Qt::NoFocus);
    // Tab follows this array; StrongFocus replaces the ClickFocus the entry and block constructors
    // set.
    QWidget *order[] = {m_dishNameEdit, m_keywordEdit, m_featuresMemo, m_methodMemo, m_ingredientsMemo, m_notesMemo};
    for (QWidget *w : order)
        w->setFocusPolicy(Qt::StrongFocus);
    // Inside a block Tab moves on instead of typing a tab character, overriding PageMemo's own
    // setting.
    for (PageMemo *m : {m_featuresMemo, m_methodMemo, m_ingredientsMemo, m_notesMemo})
        m->setTabChangesFocus(true);
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

RecipePage::~RecipePage() = default;

void RecipePage::setChanged(bool changed)
{
    // Setting the same value again emits nothing, so changedChanged marks transitions only.
    if (changed == m_changed)
        return;
    m_changed = changed;
    emit changedChanged(changed);
}

MySectionBox &RecipePage::section(int n)
{
    // n is clamped: section(-1) is heading 0 and section(7) heading 4, never out of range, unlike
    // sectionPanel which returns nullptr.
    return m_recipe.SECTIONSET[static_cast<size_t>(qBound(0, n, 4))];
}

const MySectionBox &RecipePage::section(int n) const
{
    // The const overload reuses the other one; it only reads.
    return const_cast<RecipePage *>(this)->section(n);
}

QWidget *RecipePage::sectionPanel(int n) const
{
    // Out of range gives nullptr; placeWidgets and DRAWRECIPE call it with 0..4 only and
    // dereference the result.
    return (n >= 0 && n < 5) ? m_sectionPanels[static_cast<size_t>(n)] : nullptr;
}

PictureBox *RecipePage::sectionImage(int n) const
{
    return (n >= 0 && n < 5) ? m_sectionImages[static_cast<size_t>(n)] : nullptr;
}

PageMemo *RecipePage::memo(int n) const
{
    PageMemo *const memos[4] = {m_featuresMemo, m_methodMemo, m_ingredientsMemo, m_notesMemo};
    // 1-based: memo(1) is the features block, memo(4) the notes; 0 or 5 gives nullptr.
    return (n >= 1 && n <= 4) ? memos[n - 1] : nullptr;
}

void RecipePage::setRecipeId(const QString &id)
{
    // Only the ID changes; heading 0 shows it from the next DRAWRECIPE, which paints idCaption().
    m_recipe.CURRECIPEDIR = id;
}

const QImage &RecipePage::photo() const
{
    return m_photoImage->picture();
}

void RecipePage::setPhoto(const QImage &picture)
{
    m_recipe.PHOTO = picture;
    // The held recipe and the picture box keep the same picture, which photo() reads back.
    m_photoImage->setPicture(picture);
}

QImage RecipePage::headingPicture(int n) const
{
    const PictureBox *img = sectionImage(n);
    // A null image for n outside 0..4.
    return img ? img->picture() : QImage();
}

TRect &RecipePage::memoBox(int n)
{
    // Clamped like section(): memoBox(0) is block 1's box, memoBox(9) block 4's.
    return m_recipe.textBoxes[static_cast<size_t>(qBound(1, n, 4) - 1)];
}

void RecipePage::setPhotoBoxSize(int width, int height)
{
    // The top-left corner stays; a box at (10, 20) sized 300 x 225 ends at (310, 245), and the
    // widget moves at once.
    m_recipe.photoBox.RIGHT = m_recipe.photoBox.LEFT + width;
    m_recipe.photoBox.BOTTOM = m_recipe.photoBox.TOP + height;
    m_photoImage->setGeometry(m_recipe.photoBox.toQRect());
}

QString RecipePage::idCaption() const
{
    return Recipe::idCaption(m_recipe.CURRECIPEDIR, m_recipe.DATERENEW);
}

void RecipePage::RESIZERECIPE()
{
    // The layout takes all five headings by pointer, the photo box, the image size and the dish
    // name's font and text, and returns the dish name's box.
    m_recipe.dishNameBox =
        RecipeLayout::RESIZERECIPE({&m_recipe.SECTIONSET[0], &m_recipe.SECTIONSET[1], &m_recipe.SECTIONSET[2],
                                    &m_recipe.SECTIONSET[3], &m_recipe.SECTIONSET[4]},
                                   m_recipe.photoBox, m_recipe.IMAGESIZE, m_dishNameEdit->FONT, m_dishNameEdit->text());
    // Places every widget from the new boxes; keywordBox is still the one from the previous
    // heading 0 painting.
    placeWidgets();
}

void RecipePage::INITIALIZEIMAGE(TColor BOXCOLOR)
{
    // The image size and the box are both set to 340, so the placeholder fills a square box.
    m_recipe.IMAGESIZE = 340;
    setPhotoBoxSize(340, 340);
    setPhoto(PlaceholderPhoto(BOXCOLOR));
    // The box no longer shows the picture of a loaded file.
    m_recipe.PHOTOFILEBYTES.clear();
    m_recipe.PHOTONOTSHOWN = false;
}

QImage RecipePage::paintHeading(int n) const
{
    const MySectionBox &s = section(n);
    // At least 1 x 1, so a heading with an empty box still gets a picture to paint on.
    QImage picture = NewSurface(SurfaceRatio(sectionImage(n)), qMax(1, s.BOX.width()), qMax(1, s.BOX.height()));
    Canvas c(&picture);
    c.fillRect(TRect::bounds(0, 0, s.BOX.width(), s.BOX.height()), s.COLOR);
    c.setFont(s.FONT);
    c.textOut(5, 0, s.CAP);
    return picture;
}

// Computes where heading 0's texts go and keeps those positions for keywordBox(), keywordLabelX()
// and idCaptionX(); DRAWRECIPE places the keyword entry from them afterwards.
QImage RecipePage::paintHeading0()
{
    const QString CAP = idCaption();
    const RecipeLayout::TitleTexts at = RecipeLayout::titleTexts(m_recipe.SECTIONSET[0], CAP);
    m_keywordLabelX = at.keywordLabelX;
    m_idCaptionX = at.idCaptionX;
    m_keywordBox = at.keywordBox;
    QImage picture = paintHeading(0);
    Canvas c(&picture);
    c.setFont(m_recipe.SECTIONSET[0].FONT);
    c.textOut(at.keywordLabelX, 0, RecipeLayout::keywordLabel());
    c.textOut(at.idCaptionX, 0, CAP);
    return picture;
}

void RecipePage::placeTotalLabel(int margin)
{
    // Sized to the current text first, which is longer while a total is shown.
    m_totalLabel->adjustSize();
    const QSize size = m_totalLabel->size();
    // Right-aligned on the strip: a strip 600 wide, a label 60 wide and margin 5 give x = 535, y =
    // 0.
    m_totalLabelBox =
        TRect::bounds(m_recipe.SECTIONSET[3].BOX.width() - size.width() - margin, 0, size.width(), size.height());
    m_totalLabel->setGeometry(m_totalLabelBox.toQRect());
}

void RecipePage::placeWidgets()
{
    // Strips from the heading boxes, each picture filling its strip, then the entries, the photo
    // and the blocks from the stored boxes.
    for (int n = 0; n < 5; ++n) {
        const TRect &box = section(n).BOX;
        sectionPanel(n)->setGeometry(box.toQRect());
        sectionImage(n)->setGeometry(0, 0, box.width(), box.height());
    }
    m_dishNameEdit->setGeometry(m_recipe.dishNameBox.toQRect());
    m_keywordEdit->setGeometry(m_keywordBox.toQRect());
    m_photoImage->setGeometry(m_recipe.photoBox.toQRect());
    for (int n = 1; n <= 4; ++n)
        memo(n)->setGeometry(memoBox(n).toQRect());
}

void RecipePage::DRAWRECIPE()
{
    // Layout first: the heading boxes must exist before the headings are painted and the blocks
    // placed.
    RESIZERECIPE();

    // Both entries take heading 0's colour, and the keyword entry also its font; the dish name
    // keeps its own font.
    m_dishNameEdit->COLOR = m_recipe.SECTIONSET[0].COLOR;
    m_keywordEdit->COLOR = m_recipe.SECTIONSET[0].COLOR;
    m_keywordEdit->FONT = m_recipe.SECTIONSET[0].FONT;
    m_dishNameEdit->applyLook();
    m_keywordEdit->applyLook();

    sectionImage(0)->setPicture(paintHeading0());
    // Placed again because the placeWidgets call inside RESIZERECIPE used the keywordBox of the
    // previous painting.
    m_keywordEdit->setGeometry(m_keywordBox.toQRect());

    for (int n = 1; n <= 3; ++n)
        sectionImage(n)->setPicture(paintHeading(n));

    QPalette p = m_totalLabel->palette();
    p.setColor(QPalette::Window, ResolveColour(m_recipe.SECTIONSET[3].COLOR));
    m_totalLabel->setPalette(p);
    // Background from heading 3's colour; raised so it stays above heading 3's picture on the same
    // strip.
    placeTotalLabel(5);
    m_totalLabel->raise();

    sectionImage(4)->setPicture(paintHeading(4));

    // The block boxes follow from the heading boxes; they are stored in the recipe and the blocks
    // moved and restyled to match.
    const std::array<TRect, 4> boxes =
        RecipeLayout::textBlockBoxes({&m_recipe.SECTIONSET[0], &m_recipe.SECTIONSET[1], &m_recipe.SECTIONSET[2],
                                      &m_recipe.SECTIONSET[3], &m_recipe.SECTIONSET[4]});
    for (int n = 1; n <= 4; ++n) {
        memoBox(n) = boxes[static_cast<size_t>(n - 1)];
        memo(n)->setGeometry(memoBox(n).toQRect());
        memo(n)->applyLook();
    }

    m_pagePanel->show();
    // PriceTotal listens for this to give the total label its hover or plain colours again.
    emit pageShown();
}

Recipe RecipePage::recipe() const
{
    // The held value with the widgets' contents over it; a block edited since loading gives empty
    // FILEBYTES, so its lines are written.
    Recipe r = m_recipe;
    r.DISHNAME = m_dishNameEdit->text();
    r.KEYWORD = m_keywordEdit->text();
    r.dishNameFont = m_dishNameEdit->FONT;
    for (int n = 1; n <= 4; ++n) {
        const PageMemo *m = memo(n);
        RecipeText &t = r.text(n);
        t.LINES = m->lines();
        t.FILEBYTES = m->untouchedFileBytes();
        t.FONT = m->FONT;
        t.COLOR = m->COLOR;
    }
    return r;
}

// Fonts and colours from the recipe onto the dish name entry and the four blocks; the entries'
// background comes from heading 0 instead, set by showRecipe and DRAWRECIPE.
void RecipePage::loadLooks()
{
    m_dishNameEdit->FONT = m_recipe.dishNameFont;
    m_dishNameEdit->applyLook();
    for (int n = 1; n <= 4; ++n) {
        PageMemo *m = memo(n);
        m->FONT = m_recipe.text(n).FONT;
        m->COLOR = m_recipe.text(n).COLOR;
        m->applyLook();
    }
}

void RecipePage::showSettings(const Recipe &v)
{
    // Takes the recipe's settings into the held value, then shows the fonts and colours.
    m_recipe.takeSettings(v);
    loadLooks();
}

void RecipePage::takeStored(const Recipe &r)
{
    // Only the held value changes; no widget is touched.
    m_recipe.takeStored(r);
}

void RecipePage::showPhoto(const Recipe &r)
{
    // Takes the photo into the held value and shows it in the box the held value now has.
    m_recipe.takePhoto(r);
    setPhoto(r.photo());
    m_photoImage->setGeometry(m_recipe.photoBox.toQRect());
}

void RecipePage::showRecipe(const Recipe &r)
{
    // The layout of the last drawing stays until the next DRAWRECIPE.
    const TRect laidOutPhoto = m_recipe.photoBox;
    // Saved before the assignment below replaces the whole value.
    const TRect laidOutName = m_recipe.dishNameBox;
    const std::array<TRect, 4> laidOutTexts = m_recipe.textBoxes;
    m_recipe = r;
    // The photo keeps its laid-out position with the new recipe's size: laid out at (10, 20) and
    // sized 300 x 225 gives (10, 20)–(310, 245).
    m_recipe.photoBox = TRect::bounds(laidOutPhoto.LEFT, laidOutPhoto.TOP, r.photoBox.width(), r.photoBox.height());
    m_recipe.dishNameBox = laidOutName;
    m_recipe.textBoxes = laidOutTexts;
    setPhoto(r.photo());
    m_photoImage->setGeometry(m_recipe.photoBox.toQRect());

    loadLooks();
    m_dishNameEdit->COLOR = m_recipe.SECTIONSET[0].COLOR;
    m_keywordEdit->COLOR = m_recipe.SECTIONSET[0].COLOR;
    m_dishNameEdit->applyLook();
    m_keywordEdit->applyLook();
    m_dishNameEdit->setText(r.DISHNAME);
    m_keywordEdit->setText(r.KEYWORD);
    // A shown total goes; the label gets its plain text and heading 3's colour, and pointer
    // colours wait for the next pageShown.
    m_totalLabel->setText(QStringLiteral("@合計"));
    m_totalLabel->adjustSize();
    QPalette label = m_totalLabel->palette();
    label.setColor(QPalette::Window, ResolveColour(m_recipe.SECTIONSET[3].COLOR));
    m_totalLabel->setPalette(label);
    // Each block gets its lines and file bytes; setLines leaves it unedited, so recipe() returns
    // them unchanged until the user types.
    for (int n = 1; n <= 4; ++n)
        memo(n)->setLines(r.text(n).LINES, r.text(n).FILEBYTES);
    // Every text reads from its beginning: setText leaves the cursor at the
    // end, which scrolls a name wider than its entry to its last words, and
    // a block keeps the scroll position of the recipe shown before.
    m_dishNameEdit->setCursorPosition(0);
    m_keywordEdit->setCursorPosition(0);
    for (int n = 1; n <= 4; ++n) {
        memo(n)->moveCursor(QTextCursor::Start);
        memo(n)->verticalScrollBar()->setValue(0);
    }
}
