#include "common/errors.h"
#include "common/picture.h"
#include "support/jpegfiles.h"
#include "support/tempfolder.h"

#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
QImage sample(int w, int h)
{
    QImage img = NewPicture(w, h);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, QColor(200, 40, 40));
    p.fillRect(w / 2, 0, w - w / 2, h, QColor(40, 40, 200));
    return img;
}

bool isProgressive(const QByteArray &jpeg)
{
    // SOF2 marks a progressive JPEG; a baseline one has SOF0.
    return jpeg.contains(QByteArray("\xFF\xC2", 2));
}

// Red on the left, blue on the right, as TwoToneJpeg and sample() make it.
void expectTwoTone(const QImage &picture)
{
    const QColor left = picture.pixelColor(picture.width() / 4, picture.height() / 2);
    const QColor right = picture.pixelColor(picture.width() * 3 / 4, picture.height() / 2);
    EXPECT_GT(left.red(), 150);
    EXPECT_LT(left.blue(), 90);
    EXPECT_GT(right.blue(), 150);
    EXPECT_LT(right.red(), 90);
}

// The message of the PictureError `decode` throws; empty when it throws none.
template <typename F> QString refusal(F decode)
{
    try {
        decode();
    } catch (const PictureError &e) {
        return e.message();
    }
    return QString();
}

// A text for the user: no words of the library's English (the format names
// aside).
bool withoutLibraryEnglish(QString text)
{
    text.remove(QStringLiteral("JPEG"));
    text.remove(QStringLiteral("BMP"));
    return !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}
} // namespace

TEST(Jpeg, WritesBaselineThatReadsBackAtItsSize)
{
    const QByteArray bytes = EncodeJpeg(sample(120, 80), 75);
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xC0", 2)));
    EXPECT_FALSE(isProgressive(bytes));
    const QImage back = DecodeJpeg(bytes);
    EXPECT_EQ(back.size(), QSize(120, 80));
    EXPECT_EQ(back.format(), QImage::Format_RGB888);
    const QColor left = back.pixelColor(10, 40);
    EXPECT_NEAR(left.red(), 200, 12);
    EXPECT_NEAR(left.blue(), 40, 12);
}

TEST(Jpeg, EveryPictureFormatGivesTheBytesOfItsColours)
{
    // Every pixel a different colour, its channels unlike one another, at an
    // odd width: a swapped channel or a misread row changes the bytes.
    QImage rgb(37, 23, QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            rgb.setPixelColor(x, y, QColor((x * 7) % 256, (y * 11) % 256, (x * y * 3 + 50) % 256));
    const QByteArray expected = EncodeJpeg(rgb, 75);
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBX8888}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(EncodeJpeg(rgb.convertToFormat(format), 75), expected);
    }
}

TEST(Jpeg, TruncatedOrCorruptFilesAreClearErrors)
{
    const QByteArray good = EncodeJpeg(sample(64, 64), 75);
    EXPECT_THROW(DecodeJpeg(good.left(good.size() / 2)), PictureError);
    EXPECT_THROW(DecodeJpeg(QByteArray()), PictureError);
    EXPECT_THROW(DecodeJpeg(QByteArray("not a jpeg at all")), PictureError);
    QByteArray corrupt = good;
    for (qsizetype i = corrupt.size() / 2; i < corrupt.size() - 2; ++i)
        corrupt[i] = char(0xFF);
    EXPECT_THROW(DecodeJpeg(corrupt), PictureError);
    TempFolder tmp;
    tmp.write("zero.jpg", "");
    EXPECT_THROW(LoadJpeg(tmp.file("zero.jpg")), PictureError);
    EXPECT_THROW(LoadJpeg(tmp.file("missing.jpg")), FileError);
}

TEST(Jpeg, DamageViewersShowIsDecodedAndAnIncompletePictureIsRefusedInJapanese)
{
    const QByteArray baseline = TwoToneJpeg(64, 48);
    const QByteArray progressive = TwoToneJpeg(64, 48, true);
    QByteArray endsAtTheEndMarker = baseline;
    // The picture data overwritten with fill bytes up to the end marker.
    for (qsizetype i = MarkerAt(baseline, 0xDA) + 16; i < baseline.size() - 2; ++i)
        endsAtTheEndMarker[i] = char(0xFF);
    struct Row {
        const char *why;
        QByteArray bytes;
        const char *refusal; // a phrase of the message; null: decoded whole
    };
    const Row rows[] = {
        {"junk bytes before the picture data", WithJunkBefore(baseline, 0xDA, "junk"), nullptr},
        {"junk bytes before a Huffman table", WithJunkBefore(baseline, 0xC4, QByteArray("\0\1\2", 3)), nullptr},
        {"junk bytes before a progressive scan", WithJunkBefore(progressive, 0xDA, "0123456789"), nullptr},
        {"no end marker", baseline.left(baseline.size() - 2), nullptr},
        {"progressive, no end marker", progressive.left(progressive.size() - 2), nullptr},
        {"cut in half", baseline.left(baseline.size() / 2), "画像のデータが途中で切れています。"},
        {"progressive, cut in half", progressive.left(progressive.size() / 2), "画像のデータが途中で切れています。"},
        {"cut before the picture data", baseline.left(MarkerAt(baseline, 0xDA)), "画像のデータが途中で切れています。"},
        {"picture data ending early at the end marker", endsAtTheEndMarker, "画像のデータが途中で切れています。"},
        {"a BMP file", EncodeBmp(sample(8, 8)), "JPEG形式の画像ではありません。"},
        {"an empty file", QByteArray(), "ファイルが空です。"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const QString message = refusal([&] {
            const QImage picture = DecodeJpeg(row.bytes);
            EXPECT_EQ(picture.size(), QSize(64, 48));
            expectTwoTone(picture);
        });
        if (!row.refusal) {
            EXPECT_EQ(message, QString());
            continue;
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(row.refusal))) << message.toStdString();
        EXPECT_TRUE(withoutLibraryEnglish(message)) << message.toStdString();
    }
}

TEST(Jpeg, ScaledDecodingKeepsTheEdgeAsked)
{
    struct Row {
        int w, h, minEdge;
        QSize decoded;
    };
    const Row rows[] = {
        {800, 600, 0, {800, 600}},   // whole, as asked
        {800, 600, 401, {800, 600}}, // half would be too small
        {800, 600, 400, {400, 300}}, //
        {800, 600, 101, {200, 150}}, //
        {800, 600, 100, {100, 75}},  // an eighth is the least
        {800, 600, 1, {100, 75}},    //
        {600, 800, 200, {150, 200}}, // the longer side counts, upright too
        {801, 601, 401, {401, 301}}, // libjpeg rounds the halves up
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << " edge " << row.minEdge);
        const QImage picture = DecodeJpeg(TwoToneJpeg(row.w, row.h), row.minEdge);
        EXPECT_EQ(picture.size(), row.decoded);
        expectTwoTone(picture);
    }
}

TEST(Jpeg, A108MegapixelPhotoOpensScaledAndWhatCannotBeUsedIsRefused)
{
    // 12000 x 9000: whole, it passes Qt's 128 MB picture limit.
    const QByteArray large = TwoToneJpeg(12000, 9000);
    const QImage picture = DecodeJpeg(large, 2400);
    EXPECT_EQ(picture.size(), QSize(3000, 2250));
    expectTwoTone(picture);
    EXPECT_EQ(refusal([&] { DecodeJpeg(large); }), QStringLiteral("画像が大きすぎます（12000 × 9000 ピクセル）。"));

    // A small file claiming 65500 x 65500 passes the limit even at an eighth.
    EXPECT_EQ(refusal([] { DecodeJpeg(WithClaimedSize(TwoToneJpeg(16, 16), 65500, 65500), 2400); }),
              QStringLiteral("画像が大きすぎます（65500 × 65500 ピクセル）。"));
    // A progressive one claiming 30000 x 30000 would be decoded at 3750 x
    // 3750, but its coefficients alone take 5 GB while it is read.
    EXPECT_EQ(refusal([] { DecodeJpeg(WithClaimedSize(TwoToneJpeg(16, 16, true), 30000, 30000), 2400); }),
              QStringLiteral("画像が大きすぎます（30000 × 30000 ピクセル）。"));
}

TEST(Jpeg, ExifOrientationTurnsThePictureUpright)
{
    // A 40 x 20 picture tagged "rotate 90 clockwise" (orientation 6).
    QByteArray jpeg = EncodeJpeg(sample(40, 20), 90);
    const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0, 0, 8,
                                  0,    1,    0x01, 0x12, 0,   3,   0,   0,   0, 1, 0,   6,   0, 0,    0, 0, 0, 0};
    jpeg.insert(2, reinterpret_cast<const char *>(exif), sizeof exif);
    const QImage upright = DecodeJpeg(jpeg);
    EXPECT_EQ(upright.size(), QSize(20, 40));
    // The left (red) half of the stored picture is now at the top.
    EXPECT_GT(upright.pixelColor(10, 5).red(), 150);
    EXPECT_GT(upright.pixelColor(10, 35).blue(), 150);
}

TEST(Jpeg, CmykPhotosAreDecodedInTheirColours)
{
    // Left: full cyan. Right: magenta and yellow with a quarter black, a
    // dark red. Inverted or not, the decoded colours must be these.
    const unsigned char cyan[4] = {255, 0, 0, 0};
    const unsigned char darkRed[4] = {0, 255, 255, 64};
    struct Row {
        const char *why;
        InkForm form;
    };
    const Row rows[] = {
        {"plain CMYK, no Adobe marker", InkForm::Plain},
        {"Adobe's inverted CMYK", InkForm::AdobeCmyk},
        {"Adobe's inverted YCCK", InkForm::AdobeYcck},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const QString message = refusal([&] {
            const QImage picture = DecodeJpeg(CmykJpeg(64, 48, row.form, cyan, darkRed));
            EXPECT_EQ(picture.size(), QSize(64, 48));
            EXPECT_EQ(picture.format(), QImage::Format_RGB888);
            const QColor left = picture.pixelColor(16, 24);
            const QColor right = picture.pixelColor(48, 24);
            EXPECT_NEAR(left.red(), 0, 8);
            EXPECT_NEAR(left.green(), 255, 8);
            EXPECT_NEAR(left.blue(), 255, 8);
            EXPECT_NEAR(right.red(), 191, 8);
            EXPECT_NEAR(right.green(), 0, 8);
            EXPECT_NEAR(right.blue(), 0, 8);
        });
        EXPECT_EQ(message, QString()) << message.toStdString();
    }
    // Scaled decoding takes the same path.
    const QImage scaled = DecodeJpeg(CmykJpeg(800, 600, InkForm::AdobeYcck, cyan, darkRed), 200);
    EXPECT_EQ(scaled.size(), QSize(200, 150));
    EXPECT_NEAR(scaled.pixelColor(150, 75).red(), 191, 8);
    EXPECT_NEAR(scaled.pixelColor(50, 75).red(), 0, 8);
}

TEST(Bmp, TwentyFourBitRoundTrip)
{
    TempFolder tmp;
    SaveBmp(sample(48, 36), tmp.file("t.bmp"));
    const QByteArray bytes = tmp.read("t.bmp");
    ASSERT_GE(bytes.size(), 30);
    EXPECT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24u); // bits per pixel
    const QImage back = LoadBmp(tmp.file("t.bmp"));
    EXPECT_EQ(back.size(), QSize(48, 36));
    EXPECT_EQ(back.pixelColor(5, 5), QColor(200, 40, 40));
    tmp.write("junk.bmp", "BMjunk");
    const QString message = refusal([&] { LoadBmp(tmp.file("junk.bmp")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("BMP形式の画像ではないか、データが壊れています。\n")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("junk.bmp")));
}
