#pragma once
// The recipe settings file "VeDividi.ini": read into a Recipe, written from one.
#include "common/appstate.h"
#include "common/font.h"
#include "recipe/recipe.h"
#include "recipe/recipeeditor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class RecipeSettings {
public:
    RecipeSettings(RecipeEditor &editor, AppColours &colours) : m_editor(editor), m_colours(colours) {}

    // Reads the file at FILENAME into the page and the recipe values.
    // False when the file does not exist (the title, keyword and photo name
    // are cleared all the same). Throws ConversionError naming the file and
    // the text for a value that cannot be read, and FileError when the file
    // cannot be read; the page is then left as it was.
    bool OPENINIFILE(const QString &FILENAME);
    // Writes the 90 lines of the shown recipe, or of `recipe`, through the
    // atomic replace.
    void SAVEINIFILE(const QString &FILENAME);
    void SAVEINIFILE(const QString &FILENAME, const Recipe &recipe);
    // The lines SAVEINIFILE writes.
    QStringList iniLines() const;
    // The bytes SAVEINIFILE(FILENAME, recipe) writes.
    QByteArray iniFileBytes(const Recipe &recipe) const;

    // The title, and the keyword into KEYWORD, of the file at FILENAME;
    // stops reading once both were seen. Touches nothing else.
    static QString GETTITLEONINIFILE(const QString &FILENAME, QString &KEYWORD);

    // What the page shows now, as the settings file would carry it: the
    // recipe's names, dates, fonts, colours and headings (not its texts or
    // photo). The reader fills a copy of this and the page takes it only
    // once the whole file was read, so a file that fails half-way leaves the
    // page as it was.
    Recipe current() const;
    // Puts the settings part of `values` onto the page.
    void apply(const Recipe &values);
    // Reads the file at FILENAME over `values`: keys the file leaves out keep
    // what `values` held. Same result and errors as OPENINIFILE.
    static bool readFile(const QString &FILENAME, Recipe &values);

    static QStringList iniLines(const Recipe &values, TColor BACKCOLOR);

private:
    RecipeEditor &m_editor;
    AppColours &m_colours;
};

// Reads the titles and keywords of many settings files under one folder, one
// file after another, each exactly as GETTITLEONINIFILE reads it. The folder
// is opened once and each file by its path under it; the read buffer is
// kept from one file to the next.
class IniTitleReader {
public:
    // FOLDER ends with a separator; an empty FOLDER takes paths as they are.
    explicit IniTitleReader(const QString &FOLDER = QString());
    ~IniTitleReader();
    IniTitleReader(const IniTitleReader &) = delete;
    IniTitleReader &operator=(const IniTitleReader &) = delete;

    // The title of the file at FOLDER + SUBPATH, and its keyword into
    // KEYWORD; both empty when there is no such file. FileError when the
    // file is there but cannot be read.
    QString title(const QString &SUBPATH, QString &KEYWORD);
#ifdef Q_OS_UNIX
    // What title() found at the path: the settings file as it was when it
    // was opened (before it was read), or that nothing was there.
    struct Opened {
        bool file = false;
        bool nothing = false;
        struct stat info {};
    };
    QString title(const QString &SUBPATH, QString &KEYWORD, Opened *opened);
    // The same texts as UTF-8 (what toUtf8() of the texts above gives), of
    // the file at a path under FOLDER given as the file system's bytes; the
    // file is named as text only when it cannot be read.
    QByteArray titleUtf8At(const QByteArray &subpath, QByteArray &keyword, Opened *opened);
#endif

private:
#ifdef Q_OS_UNIX
    template <typename Text> Text titleOf(const QByteArray &subpath, Text &keyword, Opened *opened);
#endif
    QString m_folder;
    int m_folderHandle = -1;
    QByteArray m_buffer;
};
