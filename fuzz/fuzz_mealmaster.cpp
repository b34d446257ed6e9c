// The MealMaster reader over any bytes: it never crashes, hangs or leaks,
// and every recipe it gives has a dish name and clean single lines.
#include "fuzzsupport.h"

#include "common/errors.h"
#include "webimport/mealmaster.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    LooksLikeMealMaster(bytes);
    try {
        const MealMasterRead read = ReadMealMaster(bytes);
        for (const WebRecipe &r : read.recipes) {
            FUZZ_CHECK(fuzz::CleanLine(r.name));
            FUZZ_CHECK(!r.method.isEmpty());
            for (const QStringList *block : {&r.feature, &r.method, &r.ingredients, &r.notes})
                for (const QString &line : *block)
                    FUZZ_CHECK(fuzz::CleanLine(line));
        }
    } catch (const FileError &) {
    }
    return 0;
}
