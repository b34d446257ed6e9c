#pragma once
// The files the window is handed: the start argument, a drop and the open
// command. Each is taken for what FileKindOf says, a backup for what its
// content says: a recipe file opens as a new recipe, a saved web page or a
// web address is read into one, a backup is restored, another recipe
// program's file (or a folder of recipe folders) is imported into the
// notebook, a photo dropped on the page's photo replaces it.
#include "otherprogramsflow.h"
#include "restoreflow.h"
#include "webimportflow.h"

#include "common/appstate.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Desktop;
class Dialogs;
class PageEditor;
class QEvent;
class QWidget;
class RecipeIndex;
class RecipeList;
class RecipePage;
class RecipeStore;
class ScratchFolder;
class TabBar;
struct WindowWiring;

class FileIntake : public QObject {
    Q_OBJECT
public:
    // Drops on any control of WINDOW come here; archives are unpacked in
    // SCRATCH.
    FileIntake(QWidget *window, WindowWiring &wiring, PageEditor &editor, const AppFolders &folders,
               ScratchFolder &scratch, Dialogs &dialogs, Desktop &desktop);

    // The file the program was started with, when it is one the window
    // opens (a recipe file or a web page); empty otherwise.
    static QString startArgument(const QStringList &arguments);

    // The start argument still to be opened, or the file of the drop being
    // handled.
    QString DROPUPFILENAME;

    // A drop of files; the first is opened as its kind says. An error that
    // ends it is shown; the window goes on.
    void FormDropFiles(const QStringList &FILENAMES);
    // A drag or drop event on TARGET: true when it carried files or a web
    // address, which a drop opens.
    bool handleFileDrag(QWidget *target, QEvent *event);

    // The archive import sequence (ImportRecipeArchive) in this run's scratch
    // folder; with redrawTabs the tab bar is drawn just before the page.
    // Throws when the scratch folder cannot be emptied or the file is missing
    // or cannot be read; false when the unpacked recipe could not be opened.
    bool importArchive(const QString &FILENAME, bool redrawTabs);
    // The web import, the restore of a backup and the import of another
    // program's recipes, where a file is one.
    WebImportFlow webImport;
    RestoreFlow restore;
    OtherProgramsFlow otherPrograms;

private:
    // The file of a drop (DROPUPFILENAME) opened as its kind says; throws
    // what the opening throws.
    void openDroppedFile();

    QWidget *m_window;
    RecipePage *page;
    RecipeStore *store;
    RecipeIndex *index;
    TabBar *tabs;
    PageEditor *editor;
    ScratchFolder &scratch;
    Dialogs &m_dialogs;
    Desktop &m_desktop;
};
