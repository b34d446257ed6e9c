// The JPEG loader from any bytes: a 24-bit picture, or a PictureError. Decoded
// whole and at the reduced size a photo is opened at, the two agree: what
// decodes whole decodes reduced, at the size libjpeg's scaling gives.
#include "fuzzsupport.h"

#include "common/errors.h"
#include "common/picture.h"

#include <optional>

namespace {

// The edge the photo box needs (IMAGESIZE): small enough that the fuzzer's
// pictures are reduced too.
constexpr int kEdge = 340;

std::optional<QImage> decode(const QByteArray &bytes, int minEdge)
{
    try {
        const QImage picture = DecodeJpeg(bytes, minEdge);
        FUZZ_CHECK(!picture.isNull() && picture.width() > 0 && picture.height() > 0);
        FUZZ_CHECK(picture.format() == QImage::Format_RGB888);
        return picture;
    } catch (const PictureError &e) {
        FUZZ_CHECK(!e.message().isEmpty());
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const std::optional<QImage> whole = decode(bytes, 0);
    const std::optional<QImage> reduced = decode(bytes, kEdge);
    if (!whole)
        return 0;
    FUZZ_CHECK(reduced.has_value());
    // 1/2, 1/4 or 1/8: the smallest that keeps the longer side at kEdge.
    const qint64 longer = qMax(whole->width(), whole->height());
    qint64 d = 1;
    while (d < 8 && (longer + 2 * d - 1) / (2 * d) >= kEdge)
        d *= 2;
    FUZZ_CHECK(reduced->width() == (whole->width() + d - 1) / d);
    FUZZ_CHECK(reduced->height() == (whole->height() + d - 1) / d);
    return 0;
}
