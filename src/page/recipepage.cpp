#include "recipepage.h"

#include "common/canvas.h"
#include "common/picture.h"

#include <QFontMetrics>
#include <QPalette>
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
        DATACHANGED = 1;
        emit textEdited();
    };
    connect(dishNameEdit, &QLineEdit::textChanged, this, changed);
    connect(keywordEdit, &QLineEdit::textChanged, this, changed);
    for (PageMemo *m : {featuresMemo, methodMemo, ingredientsMemo, notesMemo})
        connect(m, &QPlainTextEdit::textChanged, this, changed);
}

RecipePage::~RecipePage() = default;

MySectionBox &RecipePage::section(int n)
{
    switch (n) {
    case 0:
        return SECTIONSET0;
    case 1:
        return SECTIONSET1;
    case 2:
        return SECTIONSET2;
    case 3:
        return SECTIONSET3;
    default:
        return SECTIONSET4;
    }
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
    photoImage->setPicture(picture);
}

int RecipePage::lineHeight(const FontSpec &font, const QString &)
{
    return QFontMetrics(ToQFont(font)).height();
}

int RecipePage::textWidth(const FontSpec &font, const QString &text)
{
    return QFontMetrics(ToQFont(font)).horizontalAdvance(text);
}

QImage RecipePage::headingPicture(int n) const
{
    const PictureBox *img = sectionImage(n);
    return img ? img->picture() : QImage();
}

TRect &RecipePage::memoBox(int n)
{
    return m_memoBoxes[qBound(1, n, 4) - 1];
}

void RecipePage::setPhotoBoxSize(int width, int height)
{
    photoBox.RIGHT = photoBox.LEFT + width;
    photoBox.BOTTOM = photoBox.TOP + height;
    photoImage->setGeometry(photoBox.toQRect());
}

QString RecipePage::idCaption() const
{
    return QStringLiteral("ID:") + CURRECIPEDIR + QStringLiteral("  更新日:") + DATERENEW;
}

void RecipePage::RESIZERECIPE()
{
    const int W = PAGEWIDTH;
    TRect &h0 = SECTIONSET0.BOX;
    h0 = TRect::bounds(5, 0, W - 10, 20);

    // The dish name sits below heading 0's caption line; its line is measured
    // in its own typeface and height with heading 0's bold and italic.
    FontSpec nameFont = dishNameEdit->FONT;
    nameFont.BOLD = SECTIONSET0.FONT.BOLD;
    nameFont.ITALIC = SECTIONSET0.FONT.ITALIC;
    dishNameBox = TRect::bounds(0, lineHeight(SECTIONSET0.FONT, SECTIONSET0.CAP), W - 10,
                                lineHeight(nameFont, dishNameEdit->text()));
    h0.BOTTOM = h0.TOP + dishNameBox.BOTTOM;

    const int photoW = photoBox.width();
    const int photoH = photoBox.height();
    photoBox = TRect::bounds(5, h0.height() + 5, photoW, photoH);

    const int rightLeft = 5 + IMAGESIZE + 5;
    TRect &h1 = SECTIONSET1.BOX;
    h1 = TRect::bounds(rightLeft, photoBox.TOP, W - rightLeft - 5, lineHeight(SECTIONSET1.FONT, SECTIONSET1.CAP));

    // A divider read from a file may hold any 32-bit value; far off the sheet
    // it is held at a distance where the sums below stay numbers.
    constexpr int kFar = 1 << 24;
    TRect &h2 = SECTIONSET2.BOX;
    int top2 = qBound(-kFar, h2.TOP, kFar);
    if (top2 - h1.BOTTOM < 60)
        top2 = h1.BOTTOM + 60;
    h2 = TRect::bounds(rightLeft, top2, W - rightLeft - 5, lineHeight(SECTIONSET2.FONT, SECTIONSET2.CAP));

    TRect &h4 = SECTIONSET4.BOX;
    int top4 = qBound(-kFar, h4.TOP, kFar);
    if (top4 - h2.BOTTOM < 60)
        top4 = h2.BOTTOM + 60;

    TRect &h3 = SECTIONSET3.BOX;
    int top3 = qBound(-kFar, h3.TOP, kFar);
    if (photoBox.BOTTOM + 5 > top3)
        top3 = photoBox.BOTTOM + 5;
    h3 = TRect::bounds(photoBox.LEFT, top3, IMAGESIZE, lineHeight(SECTIONSET3.FONT, SECTIONSET3.CAP));

    if (top4 - h3.BOTTOM < 60)
        top4 = h3.BOTTOM + 60;
    h4 = TRect::bounds(5, top4, W - 10, lineHeight(SECTIONSET4.FONT, SECTIONSET4.CAP));

    placeWidgets();
}

void RecipePage::INITIALIZEIMAGE(TColor BOXCOLOR)
{
    IMAGESIZE = 340;
    setPhotoBoxSize(340, 340);
    QImage picture = NewPicture(photoBox.width(), photoBox.height());
    {
        Canvas c(&picture);
        c.fillRect(TRect::bounds(0, 0, picture.width(), picture.height()), BOXCOLOR);
        c.drawIcon(10, 10, 0);
        FontSpec font;
        font.NAME = QStringLiteral("メイリオ");
        font.HEIGHT = -15;
        font.COLOR = Colours::clGray;
        c.setFont(font);
        c.textOut(35, 10, QStringLiteral("料理の画像"));
    }
    setPhoto(picture);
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
    const int w = SECTIONSET0.BOX.width();
    QImage picture = paintHeading(0);
    Canvas c(&picture);
    c.setFont(SECTIONSET0.FONT);
    int CLEFT = c.textWidth(SECTIONSET0.CAP) + 45;
    keywordLabelX = CLEFT;
    const QString label = QStringLiteral("検索キー:");
    c.textOut(CLEFT, 0, label);
    CLEFT += c.textWidth(label) + 5;
    const QString CAP = idCaption();
    const int X = w - c.textWidth(CAP) - 5;
    c.textOut(X, 0, CAP);
    idCaptionX = X;
    // Between the label and the ID text; no room leaves an empty entry.
    keywordBox = TRect::bounds(CLEFT, 0, qMax(0, X - CLEFT - 5), 20);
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

    // Each block runs from 2 below its heading to 2 above the next heading
    // in its column; the notes end 4 above the bottom of the sheet.
    const int tops[5] = {0, SECTIONSET1.BOX.BOTTOM + 2, SECTIONSET2.BOX.BOTTOM + 2, SECTIONSET3.BOX.BOTTOM + 2,
                         SECTIONSET4.BOX.BOTTOM + 2};
    const int bottoms[5] = {0, SECTIONSET2.BOX.TOP - 2, SECTIONSET4.BOX.TOP - 2, SECTIONSET4.BOX.TOP - 2,
                            PAGEHEIGHT - 4};
    for (int n = 1; n <= 4; ++n) {
        const TRect &h = section(n).BOX;
        // Fonts too large for the sheet leave a block of no height.
        memoBox(n) = TRect{h.LEFT, tops[n], h.RIGHT, qMax(tops[n], bottoms[n])};
        memo(n)->setGeometry(memoBox(n).toQRect());
        memo(n)->applyLook();
    }

    if (listPanel)
        listPanel->hide();
    pagePanel->show();
}
