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
    setFocusPolicy(Qt::ClickFocus);
}

void PageLineEdit::applyLook()
{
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
    if (!m_edited)
        return m_loaded;
    QStringList out;
    const QTextDocument *doc = document();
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
    m_edited = false;
}

RecipePage::RecipePage(QWidget *parent) : QObject(parent)
{
    pagePanel = new QWidget(parent);
    pagePanel->setObjectName(QStringLiteral("pagePanel"));
    pagePanel->setAutoFillBackground(true);
    QPalette white = pagePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    pagePanel->setPalette(white);
    pagePanel->resize(PAGEWIDTH, PAGEHEIGHT);
    pagePanel->hide();

    pageBackground = new PictureBox(pagePanel);
    pageBackground->setGeometry(0, 0, PAGEWIDTH, PAGEHEIGHT);

    auto strip = [this](const char *name) {
        auto *w = new QWidget(pagePanel);
        w->setObjectName(QLatin1String(name));
        auto *img = new PictureBox(w);
        return std::make_pair(w, img);
    };
    std::tie(secPanel0, SectionImage0) = strip("secPanel0");
    std::tie(secPanel1, SectionImage1) = strip("secPanel1");
    std::tie(secPanel2, SectionImage2) = strip("secPanel2");
    std::tie(secPanel3, SectionImage3) = strip("secPanel3");
    std::tie(secPanel4, SectionImage4) = strip("secPanel4");

    focusSink = new QLineEdit(pagePanel);
    focusSink->setGeometry(0, 0, 1, 1);
    focusSink->lower();

    dishNameEdit = new PageLineEdit(secPanel0);
    dishNameEdit->setObjectName(QStringLiteral("dishNameEdit"));
    keywordEdit = new PageLineEdit(secPanel0);
    keywordEdit->setObjectName(QStringLiteral("keywordEdit"));
    keywordEdit->setFixedHeight(20);

    featuresMemo = new PageMemo(pagePanel);
    methodMemo = new PageMemo(pagePanel);
    ingredientsMemo = new PageMemo(pagePanel);
    notesMemo = new PageMemo(pagePanel);
    featuresMemo->setObjectName(QStringLiteral("featuresMemo"));
    methodMemo->setObjectName(QStringLiteral("methodMemo"));
    ingredientsMemo->setObjectName(QStringLiteral("ingredientsMemo"));
    notesMemo->setObjectName(QStringLiteral("notesMemo"));

    photoImage = new PictureBox(pagePanel);
    photoImage->setObjectName(QStringLiteral("photoImage"));
    photoImage->setStretch(true);
    photoImage->setCursor(Qt::PointingHandCursor);

    TotalLabel = new QLabel(QStringLiteral("@合計"), secPanel3);
    TotalLabel->setObjectName(QStringLiteral("TotalLabel"));
    TotalLabel->setCursor(Qt::PointingHandCursor);
    TotalLabel->setToolTip(QStringLiteral("材料@単価の合計を計算します"));
    TotalLabel->setAutoFillBackground(true);
    FontSpec labelFont;
    labelFont.HEIGHT = -13;
    TotalLabel->setFont(ToQFont(labelFont));
    TotalLabel->adjustSize();

    // Typing marks the recipe changed, whatever its title.
    auto changed = [this] {
        setChanged(true);
        emit textEdited();
    };
    connect(dishNameEdit, &QLineEdit::textChanged, this, changed);
    connect(keywordEdit, &QLineEdit::textChanged, this, changed);
    for (PageMemo *m : {featuresMemo, methodMemo, ingredientsMemo, notesMemo})
        connect(m, &QPlainTextEdit::textChanged, this, changed);

    // Tab goes through the entries in reading order: dish name, keyword,
    // then the four text blocks as they read on the sheet. The hidden entry
    // that holds the focus while the setting tool is on is left out.
    focusSink->setFocusPolicy(Qt::NoFocus);
    QWidget *order[] = {dishNameEdit, keywordEdit, featuresMemo, methodMemo, ingredientsMemo, notesMemo};
    for (QWidget *w : order)
        w->setFocusPolicy(Qt::StrongFocus);
    for (PageMemo *m : {featuresMemo, methodMemo, ingredientsMemo, notesMemo})
        m->setTabChangesFocus(true);
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

RecipePage::~RecipePage() = default;

void RecipePage::setChanged(bool changed)
{
    if (changed == m_changed)
        return;
    m_changed = changed;
    emit changedChanged(changed);
}

MySectionBox &RecipePage::section(int n)
{
    return m_recipe.SECTIONSET[static_cast<size_t>(qBound(0, n, 4))];
}

const MySectionBox &RecipePage::section(int n) const
{
    return const_cast<RecipePage *>(this)->section(n);
}

QWidget *RecipePage::sectionPanel(int n) const
{
    QWidget *const panels[5] = {secPanel0, secPanel1, secPanel2, secPanel3, secPanel4};
    return (n >= 0 && n < 5) ? panels[n] : nullptr;
}

PictureBox *RecipePage::sectionImage(int n) const
{
    PictureBox *const images[5] = {SectionImage0, SectionImage1, SectionImage2, SectionImage3, SectionImage4};
    return (n >= 0 && n < 5) ? images[n] : nullptr;
}

PageMemo *RecipePage::memo(int n) const
{
    PageMemo *const memos[4] = {featuresMemo, methodMemo, ingredientsMemo, notesMemo};
    return (n >= 1 && n <= 4) ? memos[n - 1] : nullptr;
}

const QImage &RecipePage::photo() const
{
    return photoImage->picture();
}

void RecipePage::setPhoto(const QImage &picture)
{
    m_recipe.PHOTO = picture;
    photoImage->setPicture(picture);
}

QImage RecipePage::headingPicture(int n) const
{
    const PictureBox *img = sectionImage(n);
    return img ? img->picture() : QImage();
}

TRect &RecipePage::memoBox(int n)
{
    return m_recipe.textBoxes[static_cast<size_t>(qBound(1, n, 4) - 1)];
}

void RecipePage::setPhotoBoxSize(int width, int height)
{
    photoBox.RIGHT = photoBox.LEFT + width;
    photoBox.BOTTOM = photoBox.TOP + height;
    photoImage->setGeometry(photoBox.toQRect());
}

QString RecipePage::idCaption() const
{
    return Recipe::idCaption(CURRECIPEDIR, DATERENEW);
}

void RecipePage::RESIZERECIPE()
{
    dishNameBox = RecipeLayout::RESIZERECIPE({&SECTIONSET0, &SECTIONSET1, &SECTIONSET2, &SECTIONSET3, &SECTIONSET4},
                                             photoBox, IMAGESIZE, dishNameEdit->FONT, dishNameEdit->text());
    placeWidgets();
}

void RecipePage::INITIALIZEIMAGE(TColor BOXCOLOR)
{
    IMAGESIZE = 340;
    setPhotoBoxSize(340, 340);
    setPhoto(PlaceholderPhoto(BOXCOLOR));
    // The box no longer shows the picture of a loaded file.
    PHOTOFILEBYTES.clear();
    PHOTONOTSHOWN = false;
}

QImage RecipePage::paintHeading(int n) const
{
    const MySectionBox &s = section(n);
    QImage picture = NewSurface(SurfaceRatio(sectionImage(n)), qMax(1, s.BOX.width()), qMax(1, s.BOX.height()));
    Canvas c(&picture);
    c.fillRect(TRect::bounds(0, 0, s.BOX.width(), s.BOX.height()), s.COLOR);
    c.setFont(s.FONT);
    c.textOut(5, 0, s.CAP);
    return picture;
}

QImage RecipePage::paintHeading0()
{
    const QString CAP = idCaption();
    const RecipeLayout::TitleTexts at = RecipeLayout::titleTexts(SECTIONSET0, CAP);
    keywordLabelX = at.keywordLabelX;
    idCaptionX = at.idCaptionX;
    keywordBox = at.keywordBox;
    QImage picture = paintHeading(0);
    Canvas c(&picture);
    c.setFont(SECTIONSET0.FONT);
    c.textOut(at.keywordLabelX, 0, RecipeLayout::keywordLabel());
    c.textOut(at.idCaptionX, 0, CAP);
    return picture;
}

void RecipePage::placeTotalLabel(int margin)
{
    TotalLabel->adjustSize();
    const QSize size = TotalLabel->size();
    totalLabelBox = TRect::bounds(SECTIONSET3.BOX.width() - size.width() - margin, 0, size.width(), size.height());
    TotalLabel->setGeometry(totalLabelBox.toQRect());
}

void RecipePage::placeWidgets()
{
    for (int n = 0; n < 5; ++n) {
        const TRect &box = section(n).BOX;
        sectionPanel(n)->setGeometry(box.toQRect());
        sectionImage(n)->setGeometry(0, 0, box.width(), box.height());
    }
    dishNameEdit->setGeometry(dishNameBox.toQRect());
    keywordEdit->setGeometry(keywordBox.toQRect());
    photoImage->setGeometry(photoBox.toQRect());
    for (int n = 1; n <= 4; ++n)
        memo(n)->setGeometry(memoBox(n).toQRect());
}

void RecipePage::DRAWRECIPE()
{
    RESIZERECIPE();

    dishNameEdit->COLOR = SECTIONSET0.COLOR;
    keywordEdit->COLOR = SECTIONSET0.COLOR;
    keywordEdit->FONT = SECTIONSET0.FONT;
    dishNameEdit->applyLook();
    keywordEdit->applyLook();

    SectionImage0->setPicture(paintHeading0());
    keywordEdit->setGeometry(keywordBox.toQRect());

    for (int n = 1; n <= 3; ++n)
        sectionImage(n)->setPicture(paintHeading(n));

    QPalette p = TotalLabel->palette();
    p.setColor(QPalette::Window, ResolveColour(SECTIONSET3.COLOR));
    TotalLabel->setPalette(p);
    placeTotalLabel(5);
    TotalLabel->raise();

    SectionImage4->setPicture(paintHeading(4));

    const std::array<TRect, 4> boxes =
        RecipeLayout::textBlockBoxes({&SECTIONSET0, &SECTIONSET1, &SECTIONSET2, &SECTIONSET3, &SECTIONSET4});
    for (int n = 1; n <= 4; ++n) {
        memoBox(n) = boxes[static_cast<size_t>(n - 1)];
        memo(n)->setGeometry(memoBox(n).toQRect());
        memo(n)->applyLook();
    }

    pagePanel->show();
    emit pageShown();
}

Recipe RecipePage::recipe() const
{
    Recipe r = m_recipe;
    r.DISHNAME = dishNameEdit->text();
    r.KEYWORD = keywordEdit->text();
    r.EDIT1FONT = dishNameEdit->FONT;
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

void RecipePage::loadLooks()
{
    dishNameEdit->FONT = m_recipe.EDIT1FONT;
    dishNameEdit->applyLook();
    for (int n = 1; n <= 4; ++n) {
        PageMemo *m = memo(n);
        m->FONT = m_recipe.text(n).FONT;
        m->COLOR = m_recipe.text(n).COLOR;
        m->applyLook();
    }
}

void RecipePage::showSettings(const Recipe &v)
{
    m_recipe.takeSettings(v);
    loadLooks();
}

void RecipePage::takeStored(const Recipe &r)
{
    m_recipe.takeStored(r);
}

void RecipePage::showPhoto(const Recipe &r)
{
    m_recipe.takePhoto(r);
    setPhoto(r.photo());
    photoImage->setGeometry(photoBox.toQRect());
}

void RecipePage::showRecipe(const Recipe &r)
{
    // The layout of the last drawing stays until the next DRAWRECIPE.
    const TRect laidOutPhoto = photoBox;
    const TRect laidOutName = dishNameBox;
    const std::array<TRect, 4> laidOutTexts = m_recipe.textBoxes;
    m_recipe = r;
    photoBox = TRect::bounds(laidOutPhoto.LEFT, laidOutPhoto.TOP, r.photoBox.width(), r.photoBox.height());
    dishNameBox = laidOutName;
    m_recipe.textBoxes = laidOutTexts;
    setPhoto(r.photo());
    photoImage->setGeometry(photoBox.toQRect());

    loadLooks();
    dishNameEdit->COLOR = SECTIONSET0.COLOR;
    keywordEdit->COLOR = SECTIONSET0.COLOR;
    dishNameEdit->applyLook();
    keywordEdit->applyLook();
    dishNameEdit->setText(r.DISHNAME);
    keywordEdit->setText(r.KEYWORD);
    TotalLabel->setText(QStringLiteral("@合計"));
    TotalLabel->adjustSize();
    QPalette label = TotalLabel->palette();
    label.setColor(QPalette::Window, ResolveColour(SECTIONSET3.COLOR));
    TotalLabel->setPalette(label);
    for (int n = 1; n <= 4; ++n)
        memo(n)->setLines(r.text(n).LINES, r.text(n).FILEBYTES);
    // Every text reads from its beginning: setText leaves the cursor at the
    // end, which scrolls a name wider than its entry to its last words, and
    // a block keeps the scroll position of the recipe shown before.
    dishNameEdit->setCursorPosition(0);
    keywordEdit->setCursorPosition(0);
    for (int n = 1; n <= 4; ++n) {
        memo(n)->moveCursor(QTextCursor::Start);
        memo(n)->verticalScrollBar()->setValue(0);
    }
}
