#pragma once
// What a file handed to the program is taken for, by the extension of its
// name, whatever its case: the window's start argument, drop and open
// command, and kitchora-tool, all by this one rule.
#include <QString>

enum class FileKind {
    RecipeFile, // ".kch", one recipe
    WebPage,    // ".html", ".htm", a saved web page
    Photo,      // ".jpg"
    Other,      // anything else; a backup is told by its content, not its name
};

FileKind FileKindOf(const QString &path);
