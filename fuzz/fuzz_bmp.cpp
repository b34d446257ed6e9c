// The BMP loader from any bytes: a 24-bit picture, or a PictureError.
#include "fuzzsupport.h"

#include "common/errors.h"
#include "common/picture.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const QImage picture = DecodeBmp(fuzz::Bytes(data, size));
        FUZZ_CHECK(!picture.isNull() && picture.width() > 0 && picture.height() > 0);
        FUZZ_CHECK(picture.format() == QImage::Format_RGB888);
        // What was read can be written as the thumbnail is.
        FUZZ_CHECK(!EncodeBmp(picture.scaled(48, 48)).isEmpty());
    } catch (const PictureError &) {
    }
    return 0;
}
