// The web page reader over any bytes: it never crashes, hangs or leaks, and
// what it gives holds to its promises: clean single lines in the blocks,
// photo addresses of http and https only, a recipe value without an ID.
#include "fuzzsupport.h"

#include "webimport/webrecipe.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    // A page on the web, and the same page saved to a file.
    for (const QUrl &address : {QUrl(QStringLiteral("https://recipes.example.jp/r/1")),
                                QUrl::fromLocalFile(QStringLiteral("/tmp/page.html"))}) {
        const std::optional<WebRecipe> r = ReadWebRecipe(bytes, address);
        if (!r)
            continue;
        for (const QStringList *block : {&r->feature, &r->method, &r->ingredients, &r->notes})
            for (const QString &line : *block)
                FUZZ_CHECK(fuzz::CleanLine(line));
        FUZZ_CHECK(!r->name.contains(QLatin1Char('\n')));
        for (const QUrl &image : r->images) {
            const QString scheme = image.scheme();
            FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"));
            FUZZ_CHECK(!image.host().isEmpty());
        }
        Recipe base;
        base.CURRECIPEDIR = QStringLiteral("1");
        const Recipe value = WebRecipeToRecipe(*r, WebPhoto{}, base);
        FUZZ_CHECK(value.CURRECIPEDIR.isEmpty());
        FUZZ_CHECK(value.text(3).LINES == r->ingredients);
    }
    // The text cleaner alone, on the bytes as a JSON string would carry them.
    for (const QString &line : CleanHtmlText(QString::fromUtf8(bytes)))
        FUZZ_CHECK(fuzz::CleanLine(line));
    (void)DurationText(QString::fromUtf8(bytes.left(64)));
    return 0;
}
