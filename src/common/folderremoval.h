#pragma once
// Deleting files and folders without ever following a link: a link is
// removed as a link, so nothing outside the folder being deleted is touched.
#include <QString>

// Removes what is at PATH: a file or a link by itself, a folder with
// everything in it. True when nothing is left there (also when nothing was).
bool RemoveTree(const QString &path);
