#include "store/textsearch.h"

#include "common/errors.h"
#include "common/recipefiles.h"
#include "common/textfile.h"

QStringList StoredSearchLines(const QString &folder, const QString &title, const QString &keyword)
{
    QStringList lines{title, keyword};
    for (int n = 1; n <= 4; ++n) {
        const QString path = folder + QLatin1Char('/') + RecipeFiles::memo(n);
        try {
            if (FileToRead(path))
                lines << ReadTextLines(path);
        } catch (const KitchoraError &) {
            // What cannot be read cannot be found; the recipe still is by
            // what could.
        }
    }
    return lines;
}
