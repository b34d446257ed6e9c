#pragma once
// Whole recipes between their folders and the page: open, new, save, delete,
// the photo loaders and the list's subtitle line.
#include "common/appstate.h"

#include <QDateTime>
#include <QString>

class Desktop;
class Dialogs;
class RecipeIndex;
class RecipePage;
class RecipeSettings;

class RecipeStore {
public:
    RecipeStore(RecipePage &page, RecipeSettings &settings, RecipeIndex &index, const AppFolders &folders,
                Dialogs &dialogs, Desktop &desktop)
        : m_page(page), m_settings(settings), m_index(index), m_folders(folders), m_dialogs(dialogs),
          m_desktop(desktop)
    {
    }

    qint32 CURDEFAULTTHEMA = 0;

    bool OPENRECIPE(const QString &RECIPEDIR);
    void OPENIMAGEJPG(const QString &FILENAME);
    void OPENIMAGEBMP(const QString &FILENAME);
    static QString OPENRECIPECAP(const QString &FILENAME);
    void DEFAULTRECIPE();
    bool SAVERECIPE(bool MESSAGEON);
    bool DELETERECIPE();

    // The date and time as the recipe stores it ("2026/12/13 13:30:45").
    static QString dateText(const QDateTime &when);

private:
    RecipePage &m_page;
    RecipeSettings &m_settings;
    RecipeIndex &m_index;
    const AppFolders &m_folders;
    Dialogs &m_dialogs;
    Desktop &m_desktop;
};
