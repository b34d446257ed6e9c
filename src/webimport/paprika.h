#pragma once
// Recipes exported by Paprika: a ".paprikarecipes" file is a ZIP archive of
// ".paprikarecipe" entries, each one recipe as a gzip-compressed JSON
// object. The archive is opened where the other archives are; here one
// entry's bytes become a recipe in the web import's shape, with its photo's
// bytes as they were stored.
#include "webimport/webrecipe.h"

#include <QByteArray>

namespace PaprikaLimit {
// One recipe's JSON once unpacked; its photo is inside it.
constexpr qint64 Recipe = qint64(40) << 20;
} // namespace PaprikaLimit

struct PaprikaRecipe {
    WebRecipe recipe;
    QByteArray photo; // the photo file's bytes; empty for none
};

// One ".paprikarecipe": gzip-compressed JSON, or the JSON itself. Throws
// FileError, in one line, for bytes that are not such a recipe or unpack
// past PaprikaLimit::Recipe.
PaprikaRecipe ReadPaprikaRecipe(const QByteArray &bytes);

// The bytes of a gzip stream, at most `limit` of them; throws FileError for
// a damaged stream and for one that unpacks to more.
QByteArray Gunzip(const QByteArray &bytes, qint64 limit);
