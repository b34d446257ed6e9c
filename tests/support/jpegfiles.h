#pragma once
// JPEG files as they turn up on disks, for the tests of the photo paths: a
// large photo made with libjpeg row by row (two flat halves, quick to encode
// and a few megabytes), and damaged copies of a good file. Tests using this
// link JPEG::JPEG.
#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

// Encodes `height` copies of one row of `components` samples a pixel; `setup`
// sets what differs (quality, colour space, progression) after the defaults.
template <typename Setup>
QByteArray EncodeRows(int width, int height, int components, J_COLOR_SPACE inSpace, const std::vector<JSAMPLE> &row,
                      Setup setup)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = inSpace;
    jpeg_set_defaults(&cinfo);
    setup(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> line = row; // libjpeg takes rows it may not keep const
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = line.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// A colour JPEG of width x height pixels, baseline or progressive: red on the
// left half, blue on the right.
inline QByteArray TwoToneJpeg(int width, int height, bool progressive = false, int quality = 75)
{
    std::vector<JSAMPLE> row(size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        const bool left = x < width / 2;
        row[size_t(x) * 3] = left ? 200 : 30;
        row[size_t(x) * 3 + 1] = 30;
        row[size_t(x) * 3 + 2] = left ? 30 : 200;
    }
    return EncodeRows(width, height, 3, JCS_RGB, row, [&](jpeg_compress_struct &cinfo) {
        jpeg_set_quality(&cinfo, quality, TRUE);
        if (progressive)
            jpeg_simple_progression(&cinfo);
    });
}

// How a four-colour JPEG stores its inks.
enum class InkForm {
    Plain,     // CMYK, 255 = full ink, no Adobe marker
    AdobeCmyk, // CMYK with Adobe's marker, inverted: 0 = full ink
    AdobeYcck, // YCCK (compressed like YCbCr) with Adobe's marker, inverted
};

// A CMYK photo as print and Adobe software save it: the inks `left` on the
// left half and `right` on the right, each {C, M, Y, K} with 255 = full ink.
inline QByteArray CmykJpeg(int width, int height, InkForm form, const unsigned char (&left)[4],
                           const unsigned char (&right)[4])
{
    std::vector<JSAMPLE> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x)
        for (int i = 0; i < 4; ++i) {
            const unsigned char ink = x < width / 2 ? left[i] : right[i];
            row[size_t(x) * 4 + size_t(i)] = form == InkForm::Plain ? ink : JSAMPLE(255 - ink);
        }
    return EncodeRows(width, height, 4, JCS_CMYK, row, [&](jpeg_compress_struct &cinfo) {
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_set_colorspace(&cinfo, form == InkForm::AdobeYcck ? JCS_YCCK : JCS_CMYK);
        cinfo.write_Adobe_marker = form != InkForm::Plain;
    });
}

// Where the first marker `code` (0xFF `code`) starts after the start of
// image, or -1.
inline qsizetype MarkerAt(const QByteArray &jpeg, unsigned char code)
{
    return jpeg.indexOf(QByteArray("\xFF", 1) + char(code), 2);
}

// The file with `junk` between two of its markers, before marker `code`
// (0xDA: the start of the picture data). libjpeg warns about such bytes and
// skips them; every viewer shows the picture.
inline QByteArray WithJunkBefore(QByteArray jpeg, unsigned char code, const QByteArray &junk)
{
    const qsizetype at = MarkerAt(jpeg, code);
    if (at > 0)
        jpeg.insert(at, junk);
    return jpeg;
}

// The file with the size its frame header claims replaced (SOF0 or SOF2).
inline QByteArray WithClaimedSize(QByteArray jpeg, int width, int height)
{
    qsizetype sof = MarkerAt(jpeg, 0xC0);
    if (sof < 0)
        sof = MarkerAt(jpeg, 0xC2);
    if (sof < 0)
        return jpeg;
    // FF Cn, length (2), precision (1), height (2), width (2).
    jpeg[sof + 5] = char((height >> 8) & 0xFF);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char((width >> 8) & 0xFF);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}
