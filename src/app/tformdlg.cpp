/*
 * Builds the start-up agreement dialog, whose terms are one painted picture with two buttons under
 * it. AgreementPicture paints the text once onto a fixed 600×420 image, and the constructor puts
 * that image in a label above the buttons. FormShow sets DLGCANCEL back to true and fixes the
 * layout. It runs in the constructor and again before each show, so a dialog shown again starts
 * out as declined. Only agreeButtonClick sets DLGCANCEL to false, just before accept; declining or
 * closing any other way leaves it true.
 */
#include "tformdlg.h"

#include "common/font.h"
#include "common/icons.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Every text in the picture takes its font from here: the height is passed negated, with the
// weight as chosen.
QFont PictureFont(int pixelHeight, bool bold)
{
    FontSpec font;
    font.HEIGHT = -pixelHeight;
    font.BOLD = bold;
    return ToQFont(font);
}

// Draws a wrapped paragraph from the top of `box` and returns the y below it.
int Paragraph(QPainter &p, const QRect &box, const QString &text)
{
    // Measuring with the same flags as the draw gives the real wrapped extent. QRect's bottom is
    // inclusive, so with top 102 and 36 px of text the bottom is 137 and 138 is returned.
    const QRect used = p.boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return used.bottom() + 1;
}

} // namespace

QImage AgreementPicture()
{
    // The contents of a new QImage are not set, so it is filled white before anything is drawn.
    QImage img(600, 420, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // A warm band with the program's icon and the welcome line.
    const QColor band(250, 236, 210);
    const QColor brown(120, 70, 30);
    p.fillRect(QRect(0, 0, 600, 84), band);
    // The band covers rows 0–83, and this 3 px rule covers 84–86; the body starts at 102.
    p.fillRect(QRect(0, 84, 600, 3), QColor(214, 106, 60));
    p.drawImage(QPoint(24, 14), Icons::appIcon(56));
    p.setPen(brown);
    p.setFont(PictureFont(24, true));
    p.drawText(QRect(96, 14, 490, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("キッチョラへようこそ"));
    p.setFont(PictureFont(14, false));
    p.drawText(QRect(96, 50, 490, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("あなたの台所のための、手書き感覚のレシピノートです。"));

    const int left = 28;
    // Equal 28 px margins leave 544 px for each heading and paragraph.
    const int width = 600 - 2 * left;
    int y = 102;
    // The lambda also sets the pen and font for the paragraph after it. Paragraph draws with
    // whatever is set, so each paragraph must follow a heading.
    auto heading = [&](const QString &text) {
        p.setPen(brown);
        p.setFont(PictureFont(15, true));
        p.drawText(QRect(left, y, width, 22), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += 24;
        p.setPen(QColor(40, 40, 40));
        p.setFont(PictureFont(13, false));
    };

    heading(QStringLiteral("はじめにお読みください"));
    // A 10 px gap is added below each paragraph that has another section after it.
    y = Paragraph(p, QRect(left, y, width, 80),
                  QStringLiteral("キッチョラの利用を始める前に、次の使用条件をご確認ください。"
                                 "「同意する」を押すと、この条件を承諾したものとみなします。")) +
        10;

    heading(QStringLiteral("著作権について"));
    y = Paragraph(
            p, QRect(left, y, width, 80),
            QStringLiteral("このプログラムと付属のヘルプ、アイコン、画像の著作権は、キッチョラの開発者にあります。"
                           "個人の料理の記録のために、自由にお使いいただけます。"
                           "あなたが書いたレシピと写真は、あなた自身のものです。")) +
        10;

    heading(QStringLiteral("免責事項"));
    y = Paragraph(
        p, QRect(left, y, width, 100),
        QStringLiteral("このプログラムは現状のままで提供され、動作や結果について何の保証もありません。"
                       "使用によって生じた損害（レシピや写真の消失を含みます）について、開発者は責任を負いません。"
                       "大切なレシピは、ときどきファイルに保存して控えを取っておいてください。"));

    p.setPen(QColor(214, 106, 60));
    // The footer has a fixed place, not one taken from y. Its text row, 398–417, still ends inside
    // the 420 px image.
    p.drawLine(left, 396, 600 - left, 396);
    p.setPen(QColor(110, 110, 110));
    p.setFont(PictureFont(12, false));
    p.drawText(QRect(left, 398, width, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("同意いただける場合は「同意する」を押してください。"));
    return img;
}

TFormDlg::TFormDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("キッチョラ"));
    setWindowIcon(QIcon(QPixmap::fromImage(Icons::appIcon(32))));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    // The white window background matches the picture, so the margins around it do not show.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    agreementImage = new QLabel(this);
    agreementImage->setObjectName(QStringLiteral("agreementImage"));
    agreementImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    agreementImage->setPixmap(QPixmap::fromImage(AgreementPicture()));

    agreeButton = new QPushButton(QStringLiteral("同意する"), this);
    agreeButton->setObjectName(QStringLiteral("agreeButton"));
    declineButton = new QPushButton(QStringLiteral("同意しない"), this);
    declineButton->setObjectName(QStringLiteral("declineButton"));
    // Enter must not agree by accident.
    agreeButton->setAutoDefault(false);
    declineButton->setAutoDefault(false);
    connect(agreeButton, &QPushButton::clicked, this, &TFormDlg::agreeButtonClick);
    connect(declineButton, &QPushButton::clicked, this, &TFormDlg::declineButtonClick);
    // Called here as well, so the label and buttons have their geometry before the dialog is first
    // shown.
    FormShow();
}

void TFormDlg::FormShow()
{
    DLGCANCEL = true;
    // The 20 px on either side of the 600 px picture make up the 640 px width. The buttons sit 10
    // px below the picture, which ends at 420.
    setFixedSize(640, 480);
    agreementImage->setGeometry(20, 0, 600, 420);
    agreeButton->setGeometry(340, 430, 120, 24);
    declineButton->setGeometry(480, 430, 120, 24);
}

void TFormDlg::showEvent(QShowEvent *event)
{
    // Runs before the base handler, so every showing starts with DLGCANCEL true and the layout
    // restored.
    FormShow();
    QDialog::showEvent(event);
}

void TFormDlg::agreeButtonClick()
{
    DLGCANCEL = false;
    accept();
}

void TFormDlg::declineButtonClick()
{
    DLGCANCEL = true;
    reject();
}
