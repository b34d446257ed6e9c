#include "picture.h"

#include "atomicfile.h"
#include "errors.h"
#include "textfile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace {

// What went wrong with a picture file, as the user is told it.
enum class Problem { Damaged, NotJpeg, Truncated, TooLarge };

QString problemText(Problem problem, quint32 width = 0, quint32 height = 0)
{
    switch (problem) {
    case Problem::NotJpeg:
        return QStringLiteral("JPEG形式の画像ではありません。");
    case Problem::Truncated:
        return QStringLiteral("画像のデータが途中で切れています。");
    case Problem::TooLarge:
        if (width > 0 && height > 0)
            return QStringLiteral("画像が大きすぎます（%1 × %2 ピクセル）。").arg(width).arg(height);
        return QStringLiteral("画像が大きすぎます。");
    case Problem::Damaged:
        break;
    }
    return QStringLiteral("画像のデータが壊れています。");
}

// libjpeg reports errors through a callback that must not return; we leave
// it with longjmp back into the function that started the work, carrying the
// library's own message, and throw from there (never across C frames).
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
    Problem problem = Problem::Damaged;
    // The data ran out: libjpeg read past the end of the file.
    bool endOfFile = false;
};

void onError(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    if (err->pub.msg_code == JERR_NO_SOI)
        err->problem = Problem::NotJpeg;
    else if (err->pub.msg_code == JERR_NO_BACKING_STORE || err->pub.msg_code == JERR_OUT_OF_MEMORY)
        err->problem = Problem::TooLarge;
    else if (err->endOfFile)
        err->problem = Problem::Truncated;
    longjmp(err->escape, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    // Trace messages (level >= 0) are ignored. Warnings (level -1) are what
    // every viewer tolerates: stray bytes between markers, a stretch of
    // corrupt data the decoder resynchronises after, a missing end marker.
    // libjpeg goes on as it does. One warning is fatal: the picture data
    // ending at the end marker, or at the end of the file (libjpeg then
    // supplies an end marker itself), before the picture is complete. libjpeg
    // would pad the rest with grey; a photo that is not all there is refused.
    if (level >= 0)
        return;
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    ++err->pub.num_warnings;
    if (err->pub.msg_code == JWRN_JPEG_EOF)
        err->endOfFile = true;
    if (cinfo->is_decompressor && err->pub.msg_code == JWRN_HIT_MARKER &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker == JPEG_EOI) {
        (*cinfo->err->format_message)(cinfo, err->message);
        err->problem = Problem::Truncated;
        longjmp(err->escape, 1);
    }
}

void setupErrors(ErrorManager &err, jpeg_common_struct *cinfo)
{
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    err.message[0] = 0;
}

// libjpeg's own words go to the log; the user reads ours.
void logDetail(const char *what, const char *detail)
{
    qWarning("%s: %s", what, detail);
}

// EXIF orientation (1..8) from an APP1 marker, or 1.
int exifOrientation(jpeg_decompress_struct &cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 14)
            continue;
        const unsigned char *d = m->data;
        if (std::memcmp(d, "Exif\0\0", 6) != 0)
            continue;
        const unsigned char *tiff = d + 6;
        const size_t len = m->data_length - 6;
        bool little;
        if (tiff[0] == 'I' && tiff[1] == 'I')
            little = true;
        else if (tiff[0] == 'M' && tiff[1] == 'M')
            little = false;
        else
            continue;
        auto u16 = [&](size_t o) -> unsigned {
            return little ? (tiff[o] | (tiff[o + 1] << 8)) : ((tiff[o] << 8) | tiff[o + 1]);
        };
        auto u32 = [&](size_t o) -> size_t {
            return little ? (size_t(tiff[o]) | (size_t(tiff[o + 1]) << 8) | (size_t(tiff[o + 2]) << 16) |
                             (size_t(tiff[o + 3]) << 24))
                          : ((size_t(tiff[o]) << 24) | (size_t(tiff[o + 1]) << 16) | (size_t(tiff[o + 2]) << 8) |
                             size_t(tiff[o + 3]));
        };
        const size_t ifd = u32(4);
        if (ifd + 2 > len)
            continue;
        const unsigned count = u16(ifd);
        for (unsigned i = 0; i < count; ++i) {
            const size_t e = ifd + 2 + size_t(i) * 12;
            if (e + 12 > len)
                break;
            if (u16(e) == 0x0112) {
                const unsigned v = u16(e + 8);
                return (v >= 1 && v <= 8) ? int(v) : 1;
            }
        }
    }
    return 1;
}

QImage orient(const QImage &img, int orientation)
{
    QTransform t;
    switch (orientation) {
    case 2:
        return img.mirrored(true, false);
    case 3:
        t.rotate(180);
        break;
    case 4:
        return img.mirrored(false, true);
    case 5:
        t.rotate(90);
        return img.transformed(t).mirrored(true, false);
    case 6:
        t.rotate(90);
        break;
    case 7:
        t.rotate(270);
        return img.transformed(t).mirrored(true, false);
    case 8:
        t.rotate(270);
        break;
    default:
        return img;
    }
    return img.transformed(t);
}

// The denominator of libjpeg's scaled decoding (1, 2, 4 or 8) that gives the
// smallest picture whose longer side still has `minEdge` pixels.
unsigned scaleFor(quint32 width, quint32 height, int minEdge)
{
    if (minEdge <= 0)
        return 1;
    const quint64 longer = qMax(width, height);
    unsigned denom = 1;
    while (denom < 8 && (longer + 2 * denom - 1) / (2 * denom) >= quint64(minEdge))
        denom *= 2;
    return denom;
}

// One row of CMYK samples as RGB. Adobe's software stores the inks inverted
// (0 = full ink) and marks its files with its APP14 marker; other writers
// store them as they are (255 = full ink).
void cmykToRgb(const JSAMPLE *inks, uchar *rgb, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, inks += 4, rgb += 3) {
        // What each ink leaves of the paper's white, 255 = none.
        unsigned c = inks[0], m = inks[1], y = inks[2], k = inks[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgb[0] = uchar((c * k + 127) / 255);
        rgb[1] = uchar((m * k + 127) / 255);
        rgb[2] = uchar((y * k + 127) / 255);
    }
}

// The most memory libjpeg may take for its own work. A progressive file keeps
// every coefficient of the picture while it is read, two bytes per sample at
// full size whatever the scale (324 MB for 108 megapixels at 4:2:0); a file
// that needs more is refused as too large rather than taking gigabytes.
constexpr long kDecoderMemory = 512L * 1024 * 1024;

QImage decodeJpegOrThrow(const QByteArray &bytes, int minEdge)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    setupErrors(err, reinterpret_cast<jpeg_common_struct *>(&cinfo));
    // Everything the jump can skip over lives outside this frame's locals that
    // need destructors: the picture is built in a heap object released below.
    std::unique_ptr<QImage> out(new QImage);
    // One row of a CMYK picture, before it becomes RGB.
    std::unique_ptr<std::vector<JSAMPLE>> inks(new std::vector<JSAMPLE>);
    int orientation = 1;
    if (setjmp(err.escape)) {
        const std::string message = err.message;
        const Problem problem = err.problem;
        const quint32 width = cinfo.image_width;
        const quint32 height = cinfo.image_height;
        jpeg_destroy_decompress(&cinfo);
        logDetail("JPEG", message.c_str());
        throw PictureError(problemText(problem, width, height));
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kDecoderMemory;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = scaleFor(cinfo.image_width, cinfo.image_height, minEdge);
    // Print and Adobe software save photos in CMYK, or in YCCK, its
    // compressed form. libjpeg gives those only as CMYK; we turn that into
    // RGB row by row.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&cinfo);
    // A few hundred bytes can claim 65500 x 65500 pixels: the picture alone
    // would take gigabytes. A picture that even at its decoded size passes
    // the limit Qt sets for the pictures it reads (BMP included) is refused
    // up front.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limit > 0 && qint64(cinfo.output_width) * qint64(cinfo.output_height) * 3 > limit) {
        std::snprintf(err.message, sizeof err.message, "picture too large (%u x %u)", cinfo.image_width,
                      cinfo.image_height);
        err.problem = Problem::TooLarge;
        longjmp(err.escape, 1);
    }
    orientation = exifOrientation(cinfo);
    jpeg_start_decompress(&cinfo);
    *out = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), QImage::Format_RGB888);
    if (out->isNull()) {
        std::strcpy(err.message, "picture too large");
        err.problem = Problem::TooLarge;
        longjmp(err.escape, 1);
    }
    if (cmyk) {
        inks->resize(size_t(cinfo.output_width) * 4);
        const bool inverted = cinfo.saw_Adobe_marker;
        while (cinfo.output_scanline < cinfo.output_height) {
            uchar *rgb = out->scanLine(static_cast<int>(cinfo.output_scanline));
            JSAMPROW row = inks->data();
            jpeg_read_scanlines(&cinfo, &row, 1);
            cmykToRgb(inks->data(), rgb, cinfo.output_width, inverted);
        }
    } else {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = out->scanLine(static_cast<int>(cinfo.output_scanline));
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return orient(*out, orientation);
}

} // namespace

QImage NewPicture(int width, int height)
{
    QImage img(qMax(width, 0), qMax(height, 0), QImage::Format_RGB888);
    img.fill(Qt::white);
    return img;
}

QImage DecodeJpeg(const QByteArray &bytes, int minEdge)
{
    if (bytes.isEmpty())
        throw PictureError(QStringLiteral("ファイルが空です。"));
    return decodeJpegOrThrow(bytes, minEdge);
}

namespace {

// libjpeg reads a 32-bit opaque picture as it lies in memory, so it needs no
// copy in 24 bits first; anything else is brought to RGB888.
J_COLOR_SPACE directColourSpace(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
        return JCS_RGB;
    case QImage::Format_RGB32:
        // 0xffRRGGBB in a native 32-bit word.
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    default:
        return JCS_UNKNOWN;
    }
}

} // namespace

QByteArray EncodeJpeg(const QImage &picture, int quality)
{
    J_COLOR_SPACE space = directColourSpace(picture.format());
    const QImage rgb = space != JCS_UNKNOWN ? picture : picture.convertToFormat(QImage::Format_RGB888);
    if (space == JCS_UNKNOWN)
        space = JCS_RGB;
    if (rgb.isNull() || rgb.width() == 0 || rgb.height() == 0)
        throw PictureError(QStringLiteral("空の画像はJPEGに保存できません"));
    jpeg_compress_struct cinfo;
    ErrorManager err;
    setupErrors(err, reinterpret_cast<jpeg_common_struct *>(&cinfo));
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.escape)) {
        const std::string message = err.message;
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        logDetail("JPEG", message.c_str());
        throw PictureError(QStringLiteral("JPEG画像を作れませんでした。メモリが足りないかもしれません。"));
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = space == JCS_RGB ? 3 : 4;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uchar *>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return out;
}

QImage DecodeBmp(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        throw PictureError(QStringLiteral("ファイルが空です。"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    QImage img;
    if (!reader.read(&img) || img.isNull()) {
        logDetail("BMP", reader.errorString().toLocal8Bit().constData());
        // Qt refuses what passes its allocation limit before reading it.
        const QSize size = reader.size();
        const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        if (size.isValid() && limit > 0 && qint64(size.width()) * size.height() * 4 > limit)
            throw PictureError(problemText(Problem::TooLarge, quint32(size.width()), quint32(size.height())));
        throw PictureError(QStringLiteral("BMP形式の画像ではないか、データが壊れています。"));
    }
    return img.convertToFormat(QImage::Format_RGB888);
}

QByteArray EncodeBmp(const QImage &picture)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        throw PictureError(QStringLiteral("BMP画像を書けません"));
    return out;
}

QByteArray ReadFileBytes(const QString &path)
{
    return ReadRegularFile(path, ReadLimit::Picture);
}

QImage LoadJpeg(const QString &path)
{
    try {
        return DecodeJpeg(ReadFileBytes(path));
    } catch (const PictureError &e) {
        throw PictureError(QStringLiteral("%1\n%2").arg(e.message(), path));
    }
}

QImage LoadBmp(const QString &path)
{
    try {
        return DecodeBmp(ReadFileBytes(path));
    } catch (const PictureError &e) {
        throw PictureError(QStringLiteral("%1\n%2").arg(e.message(), path));
    }
}

void SaveJpeg(const QImage &picture, const QString &path, int quality)
{
    AtomicWrite(path, EncodeJpeg(picture, quality));
}

void SaveBmp(const QImage &picture, const QString &path)
{
    AtomicWrite(path, EncodeBmp(picture));
}
