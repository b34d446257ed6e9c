// The readers of other recipe programs' JSON over any bytes: a Paprika
// entry (gzip-compressed or plain) and a schema.org recipe file never
// crash, hang or leak, and a recipe they give has a dish name on one line.
#include "fuzzsupport.h"

#include "common/errors.h"
#include "webimport/paprika.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    try {
        const PaprikaRecipe p = ReadPaprikaRecipe(bytes);
        FUZZ_CHECK(!p.recipe.name.isEmpty());
        FUZZ_CHECK(!p.recipe.name.contains(QLatin1Char('\n')));
        FUZZ_CHECK(!p.recipe.method.isEmpty());
    } catch (const FileError &) {
    }
    if (const std::optional<WebRecipe> r = ReadSchemaRecipe(bytes))
        FUZZ_CHECK(!r->method.isEmpty());
    return 0;
}
