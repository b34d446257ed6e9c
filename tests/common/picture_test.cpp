#include "common/errors.h"
#include "common/picture.h"
#include "support/tempfolder.h"

#include <QPainter>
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

TEST(Jpeg, ExifOrientationTurnsThePictureUpright)
{
    // A 40 x 20 picture tagged "rotate 90 clockwise" (orientation 6).
    QByteArray jpeg = EncodeJpeg(sample(40, 20), 90);
    const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0, 0, 8,
                                  0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
    jpeg.insert(2, reinterpret_cast<const char *>(exif), sizeof exif);
    const QImage upright = DecodeJpeg(jpeg);
    EXPECT_EQ(upright.size(), QSize(20, 40));
    // The left (red) half of the stored picture is now at the top.
    EXPECT_GT(upright.pixelColor(10, 5).red(), 150);
    EXPECT_GT(upright.pixelColor(10, 35).blue(), 150);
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
    EXPECT_THROW(LoadBmp(tmp.file("junk.bmp")), PictureError);
}
