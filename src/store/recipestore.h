#pragma once
// Whole recipes between their folders and the place they are shown (a
// RecipeEditor, the page in the window): open, new, save, delete, the photo
// loaders and the list's subtitle line.
#include "common/appstate.h"
#include "common/colour.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSet>
#include <QString>

#include <future>

class Desktop;
class Dialogs;
class RecipeIndex;
class RecipeEditor;
struct Recipe;
class RecipeSettings;

// The three colours a theme gives a new page.
struct ThemeColours {
    TColor SECTION;    // fill of the headings
    TColor NAME;       // text of the dish name
    TColor BACKGROUND; // title area and the four text blocks
};

class RecipeStore {
public:
    RecipeStore(RecipeEditor &editor, RecipeSettings &settings, RecipeIndex &index, const AppFolders &folders,
                Dialogs &dialogs, Desktop &desktop)
        : m_editor(editor), m_settings(settings), m_index(index), m_folders(folders), m_dialogs(dialogs),
          m_desktop(desktop)
    {
    }

    qint32 CURDEFAULTTHEME = 0;

    // Loads the recipe folder at the full path RECIPEDIR into the page; false,
    // changing nothing, when there is no such folder. Everything is read
    // before the page takes any of it, so an error leaves the page as it was.
    // A photo that is missing or cannot be read shows the no-photo
    // placeholder. A photo file that is there but cannot be shown is kept
    // (PHOTONOTSHOWN): saves leave it as it is, and the user is told once.
    bool OPENRECIPE(const QString &RECIPEDIR);
    // Put a JPEG or BMP file into the photo box and size the box to it. A
    // large JPEG is decoded at a reduced size that still covers every size
    // the photo is drawn at; its file is stored as it is.
    // Throw PictureError / FileError for a file that cannot be read.
    void OPENIMAGEJPG(const QString &FILENAME);
    void OPENIMAGEBMP(const QString &FILENAME);
    // The first non-empty line of the text file FILENAME; empty when none
    // or when the file cannot be read.
    static QString OPENRECIPECAP(const QString &FILENAME);
    // The page becomes a new, empty recipe in the theme CURDEFAULTTHEME.
    void DEFAULTRECIPE();
    // Saves the shown recipe when it has changes; asks first when MESSAGEON.
    // True only when the recipe was written. A failure part-way raises the
    // error and leaves the changed mark as it was.
    bool SAVERECIPE(bool MESSAGEON);
    // What became of the shown recipe's changes before the page is replaced
    // or left.
    enum class SaveOutcome {
        Unchanged, // nothing to save; nothing was asked
        Saved,     // the user wanted it saved and it was written
        Discarded, // the user did not want it saved
        Refused,   // the user wanted it saved, but the dish name is blank
    };
    // Saves the shown recipe's changes if the user wants (SAVERECIPE with its
    // question). On Refused the caller stops and stays on the page, so the
    // edits are not thrown away behind the warning; otherwise it goes on.
    // A failure part-way raises the error as SAVERECIPE does.
    SaveOutcome saveIfWanted();
    // Writes the shown recipe's files as a save would into FOLDER (made
    // when missing), which lies outside the data folder: nothing is asked,
    // and the index, the changed flag and the stored recipe stay as they
    // are. For keeping a page with changes when the program must end
    // without asking; OPENRECIPE reads it back.
    void saveCopy(const QString &FOLDER);
    // Asks, then deletes the shown recipe's folder and rebuilds the index.
    // A recipe folder that is a link loses the link, never what it points to.
    bool DELETERECIPE();
    // Removes a recipe folder with everything in it, following no link:
    // a link, there or anywhere inside, is removed as a link. True when
    // nothing is left at PATH.
    static bool removeRecipeFolder(const QString &path);

    // The date and time as the recipe stores it ("2026/12/13 13:30:45").
    static QString dateText(const QDateTime &when);
    // Recipes saved many at once (an import of many recipes) get IDs this
    // installation alone makes: the date and time's digits and then four
    // digits of its own (installationTag). Two computers importing the same
    // file into one synced notebook in the same seconds then make different
    // folders. A recipe saved from the page keeps the plain ID.
    void setBatchIds(bool on) { m_batchIds = on; }
    // Four digits that tell this installation from another: taken from the
    // computer's own ID and the data folder DATA, the same at every run.
    static QString installationTag(const QString &DATA);
    // The palette row of a theme (rows outside 2..9 give row 0's colours).
    static ThemeColours themeColours(qint32 theme);
    // The theme whose headings each have a colour of their own.
    static constexpr qint32 COLOURFULTHEME = 1;
    // Fill of heading n (1..4) under COLOURFULTHEME.
    static TColor colourfulHeading(int n);

    // True for a plain name of an entry inside a folder: not empty, no path
    // separator, not "." or "..", no control character.
    static bool isPlainName(const QString &name);
    // The photo's file name as a path may use it: `name` when it is a plain
    // file name that is not one of the recipe's own files, else "image.jpg".
    static QString photoFileName(const QString &name);

private:
    // The photo box takes the picture, sized to its proportions.
    void showPhoto(const QImage &picture, const QByteArray &fileBytes, const QString &fileName);
    void openImage(const QString &FILENAME, bool jpeg);
    // Tells the user, once per photo file, that the photo `name` at `path`
    // could not be shown, and why.
    void tellPhotoNotShown(const QString &name, const QString &path, const QString &cause, const QByteArray &fileBytes);
    // The first free ID from the clock, its folder made: digits only.
    QString newRecipeFolder(Recipe &recipe);
    // Whether the photo named `name` is written from its picture rather than
    // from the file bytes it was loaded with.
    static bool photoToEncode(const Recipe &recipe, const QString &name);
    // The list's thumbnail of the photo; none without a photo box.
    static QImage photoThumbnail(const Recipe &recipe);
    // Writes the photo, from `encoded` when that holds its bytes.
    static void writePhoto(const Recipe &recipe, const QString &folder, std::future<QByteArray> &encoded);
    static void removeObsoletePhotos(Recipe &recipe, const QString &folder);
    // SAVERECIPE's work, telling why nothing was written.
    SaveOutcome saveRecipe(bool ask);

    RecipeEditor &m_editor;
    RecipeSettings &m_settings;
    RecipeIndex &m_index;
    const AppFolders &m_folders;
    Dialogs &m_dialogs;
    Desktop &m_desktop;
    bool m_batchIds = false;
    // Photo files the user was told could not be shown.
    QSet<QString> m_photoNoticesGiven;
};
