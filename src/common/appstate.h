#pragma once
// State the application shell owns and the other areas read: where the data
// lives and the window and list colours. The shell holds one of each and
// hands references to the areas that need them.
#include "colour.h"

#include <QDir>
#include <QString>

struct AppFolders {
    QString APP_PATH;      // ends with a separator
    QString DATA_FOLDER;   // APP_PATH + "DATA" + separator
    QString TEMP_FOLDER;   // APP_PATH + "TEMP", no trailing separator
    QString INDEXFILENAME; // DATA_FOLDER + "VeDividi.idx"

    // The layout under one base folder.
    static AppFolders under(const QString &base)
    {
        AppFolders f;
        f.APP_PATH = QDir(base).absolutePath() + QLatin1Char('/');
        f.DATA_FOLDER = f.APP_PATH + QStringLiteral("DATA/");
        f.TEMP_FOLDER = f.APP_PATH + QStringLiteral("TEMP");
        f.INDEXFILENAME = f.DATA_FOLDER + QStringLiteral("VeDividi.idx");
        return f;
    }
};

struct AppColours {
    TColor BACKCOLOR = Colours::clWindow;
    TColor MENUCOLOR = Colours::clWindow;
    TColor MOVECOLOR = Colours::clInactiveCaption;
    TColor SELECTCOLOR = Colours::clMoneyGreen;
};
