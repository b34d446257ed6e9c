/*
 * Draws synthetic food photos and encodes them through libjpeg and a hand-written BMP writer.
 * PhotoPicture paints a lit wooden table with a plate and twelve soft coloured blobs, every value
 * coming from Mix, so one seed gives the same pixels on every platform. EncodeJpegLibjpeg
 * compresses an RGB888 picture into memory, turning libjpeg's longjmp errors into exceptions.
 * EncodeBmp24 writes a 24-bit bottom-up BMP, and ShrinkPicture makes thumbnails by averaging boxes
 * of source pixels.
 */
#include "pictures.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace datagen {

// splitmix64: small, fast and the same on every platform.
quint64 Mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

namespace {

quint8 Clamp(double v)
{
    // Out-of-range values saturate, e.g. -3 gives 0 and 300 gives 255; fractions are cut toward
    // zero.
    return static_cast<quint8>(v < 0 ? 0 : v > 255 ? 255 : v);
}

struct Blob {
    double x, y, r;
    double red, green, blue;
};

} // namespace

QImage PhotoPicture(int width, int height, quint64 seed)
{
    QImage picture(width, height, QImage::Format_RGB888);
    quint64 s = Mix(seed);
    auto next = [&s] { return (s = Mix(s)); };
    // The top 53 bits of the next value scaled into [0, 1).
    auto unit = [&next] { return static_cast<double>(next() >> 11) / 9007199254740992.0; };

    // The plate centre lies 45 to 55 percent across each side.
    const double cx = width * (0.45 + 0.1 * unit());
    const double cy = height * (0.45 + 0.1 * unit());
    // The plate radius is 0.42 of the shorter side, e.g. 107.1 for 340x255.
    const double plate = std::min(width, height) * 0.42;
    const double tableR = 150 + 60 * unit(), tableG = 110 + 50 * unit(), tableB = 70 + 40 * unit();

    std::vector<Blob> blobs(12);
    for (Blob &b : blobs) {
        // A random angle over a full turn (6.2832 radians) and a distance up to 0.6 of the plate
        // radius place each blob centre on the plate.
        const double angle = unit() * 6.2832;
        const double dist = unit() * plate * 0.6;
        b = {cx + std::cos(angle) * dist, cy + std::sin(angle) * dist, plate * (0.12 + 0.2 * unit()),
             120 + 130 * unit(),          40 + 160 * unit(),           20 + 90 * unit()};
    }

    for (int y = 0; y < height; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Light falls from 1.1 at the top-left corner toward 0.75 at the bottom-right.
            const double light = 0.75 + 0.35 * (1.0 - static_cast<double>(x + y) / (width + height));
            double r = tableR * light, g = tableG * light, b = tableB * light;
            // Wood grain of the table.
            const double grain = 12 * std::sin(y * 0.09 + 3 * std::sin(x * 0.013));
            r += grain;
            g += grain * 0.8;
            b += grain * 0.5;
            const double dx = x - cx, dy = y - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Inside the plate the table colour is replaced; the outer tenth of the radius is
            // dimmed to 0.9 to draw a rim.
            if (d < plate) {
                const double rim = d > plate * 0.9 ? 0.9 : 1.0;
                r = 245 * rim * light;
                g = 243 * rim * light;
                b = 238 * rim * light;
                for (const Blob &blob : blobs) {
                    const double bx = x - blob.x, by = y - blob.y;
                    // Gaussian weight: 1 at the blob centre and about 0.37 one blob radius away;
                    // blobs blend in list order, so later ones cover earlier ones.
                    const double w = std::exp(-(bx * bx + by * by) / (blob.r * blob.r));
                    r = r * (1 - w) + blob.red * light * w;
                    g = g * (1 - w) + blob.green * light * w;
                    b = b * (1 - w) + blob.blue * light * w;
                }
            }
            // Noise from -8 to 7, the same for all three channels; it draws from the same stream,
            // one value per pixel in row order.
            const double noise = static_cast<double>(static_cast<int>(next() & 15) - 8);
            row[3 * x] = Clamp(r + noise);
            row[3 * x + 1] = Clamp(g + noise);
            row[3 * x + 2] = Clamp(b + noise);
        }
    }
    return picture;
}

namespace {
// Extends libjpeg's error manager with a jump target and a message buffer; EscapeJpegError casts
// cinfo->err back to this type, so cinfo.err must point at a JpegErrorTrap.
struct JpegErrorTrap : jpeg_error_mgr {
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg is C: an error leaves it through longjmp, never an exception.
void EscapeJpegError(j_common_ptr cinfo)
{
    auto *trap = static_cast<JpegErrorTrap *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->message);
    std::longjmp(trap->escape, 1);
}

} // namespace

QByteArray EncodeJpegLibjpeg(const QImage &rgb888, int quality)
{
    // Only RGB888 is taken, because its rows are passed to libjpeg directly as packed RGB with
    // three components.
    if (rgb888.format() != QImage::Format_RGB888 || rgb888.isNull())
        throw std::invalid_argument("EncodeJpegLibjpeg takes an RGB888 picture");
    jpeg_compress_struct cinfo;
    JpegErrorTrap trap;
    cinfo.err = jpeg_std_error(&trap);
    trap.error_exit = EscapeJpegError;
    // jpeg_mem_dest allocates the output buffer and reports its size through these two; the buffer
    // is freed with free on both the error path and the normal path.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // setjmp returns nonzero only when EscapeJpegError jumps back; the compressor is then
    // destroyed and the buffer freed before throwing.
    if (setjmp(trap.escape)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        throw std::runtime_error(std::string("libjpeg: ") + trap.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(rgb888.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb888.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // const_cast because libjpeg's row type is not const.
        JSAMPROW row = const_cast<JSAMPROW>(rgb888.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied into the QByteArray before the libjpeg buffer is freed.
    QByteArray out(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

QByteArray EncodeBmp24(const QImage &source)
{
    const QImage picture = source.convertToFormat(QImage::Format_RGB888);
    const int w = picture.width(), h = picture.height();
    // BMP rows are padded to a multiple of 4 bytes: a 48-pixel row is 144 bytes with no padding, a
    // 5-pixel row 15 bytes rounded up to 16.
    const int stride = (3 * w + 3) / 4 * 4;
    const quint32 imageSize = static_cast<quint32>(stride * h);
    // A 14-byte file header and a 40-byte info header come before the pixels.
    const quint32 fileSize = 14 + 40 + imageSize;
    QByteArray out;
    out.reserve(static_cast<qsizetype>(fileSize));
    // Header fields are little-endian; u32 writes the low 16 bits first.
    auto u16 = [&out](quint32 v) {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&u16](quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.append("BM", 2);
    u32(fileSize);
    u32(0);       // reserved
    u32(14 + 40); // pixel data offset
    u32(40);      // BITMAPINFOHEADER
    u32(static_cast<quint32>(w));
    u32(static_cast<quint32>(h)); // positive: bottom-up rows
    u16(1);                       // planes
    u16(24);                      // bits per pixel
    u32(0);                       // BI_RGB
    u32(imageSize);
    u32(3780); // 96 dpi
    u32(3780);
    u32(0);
    u32(0);
    // Rows go from the bottom up, as the positive height declares, and each pixel as blue, green,
    // red.
    for (int y = h - 1; y >= 0; --y) {
        const uchar *row = picture.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            out.append(static_cast<char>(row[3 * x + 2]));
            out.append(static_cast<char>(row[3 * x + 1]));
            out.append(static_cast<char>(row[3 * x]));
        }
        for (int pad = 3 * w; pad < stride; ++pad)
            out.append('\0');
    }
    return out;
}

QImage ShrinkPicture(const QImage &source, int width, int height)
{
    const QImage picture = source.convertToFormat(QImage::Format_RGB888);
    QImage out(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        const int y0 = y * picture.height() / height;
        // Box edges come from integer division, e.g. shrinking 340 to 48 gives column 0 the source
        // columns 0 to 6; the max keeps at least one source row or column, so n is never zero.
        const int y1 = std::max(y0 + 1, (y + 1) * picture.height() / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * picture.width() / width;
            const int x1 = std::max(x0 + 1, (x + 1) * picture.width() / width);
            quint64 sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uchar *row = picture.constScanLine(sy);
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += row[3 * sx + c];
            }
            const quint64 n = static_cast<quint64>((y1 - y0) * (x1 - x0));
            uchar *dst = out.scanLine(y) + 3 * x;
            for (int c = 0; c < 3; ++c)
                dst[c] = static_cast<uchar>(sum[c] / n);
        }
    }
    return out;
}

} // namespace datagen
