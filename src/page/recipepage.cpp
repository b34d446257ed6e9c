#include "recipepage.h"

#include "common/canvas.h"
#include "common/picture.h"

#include <QFontMetrics>
#include <QPalette>
#include <QTextBlock>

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
    QStringList out;
    const QString text = toPlainText();
    if (text.isEmpty())
        return out;
    out = text.split(QLatin1Char('\n'));
    return out;
}

void PageMemo::setLines(const QStringList &lines)
{
    setPlainText(lines.join(QLatin1Char('\n')));
}

RecipePage::RecipePage(QWidget *parent) : QObject(parent)
{
    Panel1 = new QWidget(parent);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    Panel1->resize(PAGEWIDTH, PAGEHEIGHT);
    Panel1->hide();

    Image4 = new PictureBox(Panel1);
    Image4->setGeometry(0, 0, PAGEWIDTH, PAGEHEIGHT);

    auto strip = [this](const char *name) {
        auto *w = new QWidget(Panel1);
        w->setObjectName(QLatin1String(name));
        auto *img = new PictureBox(w);
        return std::make_pair(w, img);
    };
    std::tie(SecPanel0, SectionImage0) = strip("SecPanel0");
    std::tie(secPanel1, SectionImage1) = strip("secPanel1");
    std::tie(secPanel2, SectionImage2) = strip("secPanel2");
    std::tie(secPanel3, SectionImage3) = strip("secPanel3");
    std::tie(secPanel4, SectionImage4) = strip("secPanel4");

    Edit2 = new QLineEdit(Panel1);
    Edit2->setGeometry(0, 0, 1, 1);
    Edit2->lower();

    Edit1 = new PageLineEdit(SecPanel0);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit3 = new PageLineEdit(SecPanel0);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setFixedHeight(20);

    Memo1 = new PageMemo(Panel1);
    Memo2 = new PageMemo(Panel1);
    Memo3 = new PageMemo(Panel1);
    Memo4 = new PageMemo(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo4->setObjectName(QStringLiteral("Memo4"));

    Image1 = new PictureBox(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStretch(true);
    Image1->setCursor(Qt::PointingHandCursor);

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
    connect(Edit1, &QLineEdit::textChanged, this, changed);
    connect(Edit3, &QLineEdit::textChanged, this, changed);
    for (PageMemo *m : {Memo1, Memo2, Memo3, Memo4})
        connect(m, &QPlainTextEdit::textChanged, this, changed);
}

RecipePage::~RecipePage() = default;

MySectionBox &RecipePage::section(int n)
{
    switch (n) {
    case 0: return SECTIONSET0;
    case 1: return SECTIONSET1;
    case 2: return SECTIONSET2;
    case 3: return SECTIONSET3;
    default: return SECTIONSET4;
    }
}

QWidget *RecipePage::sectionPanel(int n) const
{
    QWidget *const panels[5] = {SecPanel0, secPanel1, secPanel2, secPanel3, secPanel4};
    return (n >= 0 && n < 5) ? panels[n] : nullptr;
}

PictureBox *RecipePage::sectionImage(int n) const
{
    PictureBox *const images[5] = {SectionImage0, SectionImage1, SectionImage2, SectionImage3, SectionImage4};
    return (n >= 0 && n < 5) ? images[n] : nullptr;
}

PageMemo *RecipePage::memo(int n) const
{
    PageMemo *const memos[4] = {Memo1, Memo2, Memo3, Memo4};
    return (n >= 1 && n <= 4) ? memos[n - 1] : nullptr;
}

const QImage &RecipePage::photo() const
{
    return Image1->picture();
}

void RecipePage::setPhoto(const QImage &picture)
{
    Image1->setPicture(picture);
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

// Layout, the placeholder and the drawing follow.
void RecipePage::RESIZERECIPE() {}
void RecipePage::INITIALIZEIMAGE(TColor) {}
void RecipePage::DRAWRECIPE() {}
