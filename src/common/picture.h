#pragma once
// 24-bit pictures and their files. JPEG goes through libjpeg with every error
// turned into a PictureError; its warnings are not fatal, except that a
// picture whose data ends before it is complete is refused (never shown as a
// silently grey picture). BMP goes through QImage. A PictureError says in
// Japanese what is wrong with the file; the library's own text goes to the
// log.
#include <QByteArray>
#include <QImage>
#include <QString>

// A new 24-bit picture, filled with white.
QImage NewPicture(int width, int height);

// Decodes JPEG bytes into a 24-bit picture, turned upright by the EXIF
// orientation tag when there is one. With `minEdge` above 0, a large picture
// is decoded at 1/2, 1/4 or 1/8 of its size (libjpeg's scaled decoding, much
// quicker and smaller than the whole): the smallest of these whose longer
// side still has at least `minEdge` pixels. A picture that even so passes
// Qt's image allocation limit is refused as too large.
QImage DecodeJpeg(const QByteArray &bytes, int minEdge = 0);
// Encodes a picture as a baseline colour JPEG (libjpeg's defaults at
// `quality`). RGB888 and RGB32 pictures are read as they are; other formats
// are converted to RGB888 first. Both give the same bytes for the same colours.
QByteArray EncodeJpeg(const QImage &picture, int quality = 75);

QImage DecodeBmp(const QByteArray &bytes);
// A 24-bit BMP.
QByteArray EncodeBmp(const QImage &picture);

// File forms of the above. Loading throws FileError when the file cannot be
// read and PictureError when it cannot be decoded; saving goes through the
// atomic replace.
QImage LoadJpeg(const QString &path);
QImage LoadBmp(const QString &path);
void SaveJpeg(const QImage &picture, const QString &path, int quality = 75);
void SaveBmp(const QImage &picture, const QString &path);

// Reads a whole picture file (a regular file of at most ReadLimit::Picture
// bytes); throws FileError.
QByteArray ReadFileBytes(const QString &path);
