#include "filekind.h"

FileKind FileKindOf(const QString &path)
{
    // The text after the last "." of the file's own name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return FileKind::Other;
    const QString ext = path.mid(dot + 1).toLower();
    if (ext == QLatin1String("kch"))
        return FileKind::RecipeFile;
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        return FileKind::WebPage;
    if (ext == QLatin1String("jpg"))
        return FileKind::Photo;
    return FileKind::Other;
}
