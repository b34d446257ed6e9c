#pragma once
// Editing the recipe page in place: the setting tool with its font and
// colour clicks, the three divider drags, the photo commands and the wheel.
// What lies outside the page (the photo loaders of the store, the command
// strip, the window's scrolling) comes in through hooks, so the page does
// not depend on the areas that use it.
#include "common/appstate.h"
#include "common/colour.h"
#include "common/dialogs.h"
#include "page/recipepage.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

struct PageEditorHooks {
    // The store's photo loaders: decode the file into the photo box, size the
    // box, set CURIMAGEFILENAME and the changed mark. They throw on a bad file.
    std::function<void(const QString &path)> OPENIMAGEJPG;
    std::function<void(const QString &path)> OPENIMAGEBMP;
    // Shows on the command strip whether the tool is on.
    std::function<void(bool on)> showToolOn;
    std::function<void()> DRAWTAB;
    // Hides the "保存しました" notice.
    std::function<void()> hideSavedNotice;
    // Whether the recipe page is the shown view.
    std::function<bool()> pageViewShown;
    // Moves the window's vertical scroll position by dy pixels (positive: down).
    std::function<void(int dy)> scrollWindowBy;
    // Lets pending window events run once.
    std::function<void()> processEvents;
};

class PageEditor : public QObject {
    Q_OBJECT
public:
    PageEditor(RecipePage &page, Dialogs &dialogs, const AppFolders &folders, PageEditorHooks hooks,
               QObject *parent = nullptr);

    // The custom colours the colour dialog offers.
    static const QList<TColor> &customColours();
    static const QString &pictureFilter();

    // Switches the setting tool on or off.
    void TOOLCOLORSET(bool COLORSETON);
    // The tool is on exactly while the page's entries are read-only.
    bool toolOn() const { return m_page.dishNameEdit->isReadOnly(); }

    // Mouse on heading picture n (0..4), in the picture's own coordinates.
    void SectionImageMouseDown(int n, Qt::MouseButton button, QPoint pos);
    void SectionImageMouseMove(int n, QPoint pos);
    void SectionImageMouseUp(int n, Qt::MouseButton button, QPoint pos);
    // Button releases on the dish name, the keyword and text block n (1..4).
    void dishNameEditMouseUp(Qt::MouseButton button);
    void keywordEditMouseUp(Qt::MouseButton button);
    void MemoMouseUp(int n, Qt::MouseButton button);
    // Button release on the photo box.
    void photoImageMouseUp(Qt::MouseButton button);
    // One wheel event over the page: scrolls the window by 10 pixels.
    void pageWheel(int delta);

    // Replaces the photo with a picture file (the photo dialog and a file
    // dropped on the photo). The new file is decoded first; a file that cannot
    // be decoded leaves the photo, its file and its name as they were and the
    // error goes on to the caller. The old photo file is not removed here: its
    // name joins OBSOLETEPHOTOFILES for the next save to remove.
    void replacePhoto(const QString &path, bool bitmap);

    // The anchor of the divider drag of heading n (2..4): SPLITY2..SPLITY4.
    qint32 &splitAnchor(int n);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mark();
    void chooseFont(FontSpec &font, bool redraw, const std::function<void()> &apply = {});
    void chooseColour(TColor &colour, const std::function<void()> &alsoApply);
    void heading0Colour();
    void releaseDivider(int n);
    // The file name the photo lives under in the recipe folder: a name that
    // is not a plain file name is never used for a path.
    QString photoFileName() const;
    // Puts the shown photo's file on the list for the next save to remove.
    void retirePhotoFile(const QString &name);
    int entryIndex(QObject *watched) const;

    RecipePage &m_page;
    Dialogs &m_dialogs;
    const AppFolders &m_folders;
    PageEditorHooks m_hooks;
};
