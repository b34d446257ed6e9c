#pragma once
// Where the files the index derives for this computer alone are kept: its
// cache of settings files, its sort order and first rows, the lock between
// the window and kitchora-tool. They live in the user's cache folder, in a
// folder of their own for each data folder, so that a sync tool that keeps
// the data folder on two computers never carries one computer's files to
// the other. Where no cache folder can be made they stay beside the index.
#include <QString>

// The path of the derived file SUFFIX (".cache", ".order", ".lock") of the
// index INDEXFILE: "<cache>/kitchora/<key of the data folder>/VeDividi.idx.cache".
QString DerivedFileFor(const QString &indexFile, const QString &suffix);
