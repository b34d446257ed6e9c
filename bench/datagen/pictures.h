#pragma once
// Pictures for the generated recipes and for the JPEG floors of the
// benchmarks: a photo-like test picture, a plain libjpeg encoder and a 24-bit
// BMP written byte by byte.
#include <QByteArray>
#include <QImage>
#include <QtGlobal>

namespace datagen {

// One step of the generator's random stream (splitmix64).
quint64 Mix(quint64 x);

// A 24-bit (RGB888) picture that compresses like a photo: smooth light
// gradients, a plate with food-coloured blobs on it and fine grain. The same
// seed gives the same picture.
QImage PhotoPicture(int width, int height, quint64 seed);

// Baseline colour JPEG of an RGB888 picture with libjpeg's own defaults and
// nothing else around them: the floor the program's JPEG writers are
// compared with.
QByteArray EncodeJpegLibjpeg(const QImage &rgb888, int quality = 75);

// An uncompressed 24-bit BMP: file header, BITMAPINFOHEADER, bottom-up BGR
// rows padded to four bytes.
QByteArray EncodeBmp24(const QImage &picture);

// The picture shrunk to width x height by averaging the source pixels that
// fall into each target pixel.
QImage ShrinkPicture(const QImage &picture, int width, int height);

} // namespace datagen
