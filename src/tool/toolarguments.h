#pragma once
// The command line of kitchora-tool.
#include "store/recipeindex.h"

#include <QString>
#include <QStringList>

struct ToolArguments {
    bool help = false;
    QString command;                              // "list", "export", "export-all", "import", "total",
                                                  // "check", "backup", "restore", "plan" or "shop"
    QStringList operands;                         // what follows the command, options taken out
    QString dataFolder;                           // --data DIR; empty: the window program's folder
    SearchType searchType = SearchType::NamePart; // list: --name or --keyword
    QString searchText;                           // list: the text searched for; empty lists all
    bool searchInside = false;                    // list --text: searchText's words inside the recipes
    QString from, to;                             // plan show, shop: --from DATE, --to DATE
    QString times;                                // plan add: --times N
    QString as; // export, export-all: --as schema|mealmaster, another program's format
    // Set when the command line cannot be run; a one-line reason.
    QString error;
};

// Reads the arguments after the program name. Options may stand before or
// after the command, as "--data DIR" or "--data=DIR"; "--" ends the options.
ToolArguments ParseToolArguments(const QStringList &arguments);

// The --help text.
QString ToolUsage();
