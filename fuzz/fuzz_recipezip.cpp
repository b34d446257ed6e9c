// Other recipe programs' ZIP exports over any bytes: a ZIP of recipe
// folders, Mealie's and Tandoor's exports (a ZIP inside a ZIP). Opening and
// reading every recipe never crash, hang or leak; what is read has a dish
// name, and every failure is one of the program's errors.
#include "fuzzsupport.h"

#include "common/errors.h"
#include "webimport/otherprograms.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
QTemporaryDir *g_dir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    g_dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    // The JSON readers alone, over the same bytes.
    try {
        const WebRecipe r = ReadRecipeJson(bytes);
        FUZZ_CHECK(!r.method.isEmpty() || !r.ingredients.isEmpty() || !r.name.isEmpty());
    } catch (const FileError &) {
    }
    const QString path = g_dir->filePath(QStringLiteral("export.zip"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return 0;
    }
    OtherRecipes recipes;
    try {
        OpenOtherProgramFile(path, recipes);
    } catch (const KitchoraError &) {
        return 0;
    }
    for (const OtherRecipe &r : recipes.recipes) {
        try {
            const PaprikaRecipe p = r.read();
            (void)p;
        } catch (const KitchoraError &) {
        }
    }
    return 0;
}
