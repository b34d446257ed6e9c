#pragma once
// The recipe index "VeDividi.idx": one line per recipe (title, ID, keyword),
// rebuilt from the recipe folders, kept current by the saves, and searched
// into the list model.
#include "common/appstate.h"
#include "common/geometry.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Desktop;

using MyTextArray = QStringList;

// The recipe list model: the search fills the data fields, the list lays out
// and draws from them.
struct VeDividiMenu {
    QVector<TRect> BOX;
    QStringList NAME;
    QStringList COMENT;
    QStringList RECIPEDIR;
    QVector<qint32> ROWDATA;
    QStringList KEYWORD;
    qint32 COUNT = 0;
    qint32 TOPROW = 0;
    qint32 BOTTOMROW = 0;
    qint32 SARCHTYPE = 0; // 0 = part of the name, 1 = keyword
    QString SARCHTEXT;
    qint32 SELINDEX = -1;
    qint32 MOVINDEX = -1;
};

// Splits LINE at every comma into TEXTS; returns the number of fields.
qint32 SPLITCSV(const QString &LINE, MyTextArray &TEXTS);

class RecipeIndex {
public:
    RecipeIndex(const AppFolders &folders, Desktop &desktop) : m_folders(folders), m_desktop(desktop) {}

    VeDividiMenu RECIPEMENU;

    void SAVEINDEX(const QString &FOLDERNAME, const QString &ONTITLE, const QString &KEYWORD);
    void RENEWINDEX(const QString &FOLDERNAME, const QString &ONTITLE, const QString &KEYWORD);
    qint32 OPENINDEX(const QString &KEYWORD);
    void RESETINDEXFILE(const QString &INDEXFILENAME);

private:
    const AppFolders &m_folders;
    Desktop &m_desktop;
};
