#pragma once
// Editing the recipe page in place: the setting tool with its font and
// colour clicks, the three divider drags, the photo commands and the wheel.
// The photos are read by the store's loaders; what lies outside the page
// (the command strip, the saved notice, the window's scrolling) follows the
// editor's signals, so the page does not depend on the areas that use it.
#include "common/appstate.h"
#include "common/colour.h"
#include "common/dialogs.h"
#include "page/recipepage.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class RecipeStore;

class PageEditor : public QObject {
    Q_OBJECT
public:
    // `store` reads the photo files onto `page`.
    PageEditor(RecipePage &page, RecipeStore &store, Dialogs &dialogs, const AppFolders &folders,
               QObject *parent = nullptr);

    // The custom colours the colour dialog offers.
    static const QList<TColor> &customColours();
    static const QString &pictureFilter();
    // The entries of pictureFilter(), as the dialog counts them.
    enum class PictureFilter { Jpeg = 1, Bitmap = 2 };

    // Switches the setting tool on or off.
    void TOOLCOLORSET(bool COLORSETON);
    // The tool is on exactly while the page's entries are read-only.
    bool toolOn() const { return m_page.dishNameEdit()->isReadOnly(); }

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

signals:
    // The setting tool went on or off: the command strip shows it.
    void toolSwitched(bool on);
    // The command strip is to be drawn again.
    void tabStripChanged();
    // The "保存しました" notice no longer applies.
    void savedNoticeOutdated();
    // The window is to scroll by dy pixels (positive: down).
    void scrollRequested(int dy);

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
    RecipeStore &m_store;
    Dialogs &m_dialogs;
    const AppFolders &m_folders;
};
