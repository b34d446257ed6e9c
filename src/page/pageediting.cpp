/*
 * Edits the recipe page in place. The constructor connects the mouse and wheel signals of the five
 * heading pictures, the photo and the page background, and installs the editor as event filter on
 * the dish name, the keyword and the four text blocks. The setting tool is simply the read-only
 * state of those entries. While it is on, a left click opens the font dialog and a right click
 * opens the colour dialog. While it is off, headings 2 to 4 are dividers: a drag goes through the
 * SPLITY2..SPLITY4 anchors and is placed within limits on release. Photo changes load through the
 * store and are rolled back if the load fails.
 */
#include "pageediting.h"

#include "common/recipefiles.h"
#include "common/useraction.h"
#include "store/recipestore.h"
#include "widgets/colourdialog.h"

#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QString kToolHint = QStringLiteral("フォント(左クリック) 背景色(右クリック)");
const QString kDividerHint = QStringLiteral("区切り線を移動します");

// Element codes of the watched entries: text blocks are 1..4.
constexpr int kDishNameEntry = 10;
constexpr int kKeywordEntry = 11;

} // namespace

PageEditor::PageEditor(RecipePage &page, RecipeStore &store, Dialogs &dialogs, const AppFolders &folders,
                       QObject *parent)
    : QObject(parent), m_page(page), m_store(store), m_dialogs(dialogs), m_folders(folders)
{
    // Each lambda captures n by value, so it knows which heading it belongs to. Press and release
    // go through RunUserAction to catch errors; moves do not.
    for (int n = 0; n < 5; ++n) {
        PictureBox *img = m_page.sectionImage(n);
        connect(img, &PictureBox::mousePressed, this, [this, n](Qt::MouseButton b, QPoint p) {
            RunUserAction(m_dialogs, [&] { SectionImageMouseDown(n, b, p); });
        });
        connect(img, &PictureBox::mouseMoved, this, [this, n](QPoint p) { SectionImageMouseMove(n, p); });
        connect(img, &PictureBox::mouseReleased, this, [this, n](Qt::MouseButton b, QPoint p) {
            RunUserAction(m_dialogs, [&] { SectionImageMouseUp(n, b, p); });
        });
    }
    // The tool starts off: the dividers show their cursor and hint.
    for (int n = 2; n <= 4; ++n) {
        m_page.sectionImage(n)->setCursor(Qt::SplitVCursor);
        m_page.sectionImage(n)->setToolTip(kDividerHint);
    }
    connect(m_page.photoImage(), &PictureBox::mouseReleased, this,
            [this](Qt::MouseButton b) { RunUserAction(m_dialogs, [&] { photoImageMouseUp(b); }); });

    // The wheel anywhere on the page scrolls the window, never a block's text.
    for (int n = 0; n < 5; ++n)
        connect(m_page.sectionImage(n), &PictureBox::wheelTurned, this, &PageEditor::pageWheel);
    connect(m_page.photoImage(), &PictureBox::wheelTurned, this, &PageEditor::pageWheel);
    connect(m_page.pageBackground(), &PictureBox::wheelTurned, this, &PageEditor::pageWheel);

    // The viewport and the scroll bar are watched as well as each memo, because the pointer's
    // wheel and button events go to them, not to the memo itself.
    QList<QObject *> watched{m_page.dishNameEdit(), m_page.keywordEdit()};
    for (int n = 1; n <= 4; ++n)
        watched << m_page.memo(n) << m_page.memo(n)->viewport() << m_page.memo(n)->verticalScrollBar();
    for (QObject *o : watched)
        o->installEventFilter(this);
}

const QList<TColor> &PageEditor::customColours()
{
    return StandardCustomColours();
}

const QString &PageEditor::pictureFilter()
{
    static const QString filter = QStringLiteral("JPGファイル (*jpg)|*.jpg|ビットマップ (*.bmp)|*.bmp");
    return filter;
}

qint32 &PageEditor::splitAnchor(int n)
{
    // The default branch covers 4 and any other n, so it always returns a valid reference.
    switch (n) {
    case 2:
        return m_page.m_recipe.SPLITY2;
    case 3:
        return m_page.m_recipe.SPLITY3;
    default:
        return m_page.m_recipe.SPLITY4;
    }
}

void PageEditor::TOOLCOLORSET(bool COLORSETON)
{
    // These are the same six entries whose read-only state toolOn() and SectionImageMouseUp read.
    QWidget *const entries[] = {m_page.dishNameEdit(), m_page.keywordEdit(),     m_page.featuresMemo(),
                                m_page.methodMemo(),   m_page.ingredientsMemo(), m_page.notesMemo()};
    const auto setEntryCursor = [](QWidget *w, Qt::CursorShape shape) {
        // A memo shows the pointer over its viewport, so its cursor is set there. Line edits take
        // it directly.
        if (auto *memo = qobject_cast<PageMemo *>(w))
            memo->viewport()->setCursor(shape);
        else
            w->setCursor(shape);
    };
    if (COLORSETON) {
        emit toolSwitched(true);
        // The focus moves to focusSink before the entries turn read-only, so no entry keeps a
        // caret while the tool is on.
        m_page.focusSink()->setFocus();
        for (QWidget *w : entries) {
            // Any entry that is not a QLineEdit is treated as a PageMemo.
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setReadOnly(true);
            else
                static_cast<PageMemo *>(w)->setReadOnly(true);
            setEntryCursor(w, Qt::ArrowCursor);
        }
        // Replacing SplitVCursor with an arrow here also stops divider drags, because
        // SectionImageMouseDown requires that cursor.
        for (int n = 1; n <= 4; ++n) {
            m_page.sectionImage(n)->setCursor(Qt::ArrowCursor);
            m_page.sectionImage(n)->setToolTip(kToolHint);
        }
        m_page.totalLabel()->setEnabled(false);
        m_page.pagePanel()->setToolTip(kToolHint);
    } else {
        emit toolSwitched(false);
        for (QWidget *w : entries) {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setReadOnly(false);
            else
                static_cast<PageMemo *>(w)->setReadOnly(false);
            setEntryCursor(w, Qt::IBeamCursor);
        }
        emit savedNoticeOutdated();
        // Heading 1 is not a divider, so it goes back to an arrow with no hint.
        m_page.sectionImage(1)->setCursor(Qt::ArrowCursor);
        for (int n = 2; n <= 4; ++n)
            m_page.sectionImage(n)->setCursor(Qt::SplitVCursor);
        m_page.sectionImage(1)->setToolTip(QString());
        for (int n = 2; n <= 4; ++n)
            m_page.sectionImage(n)->setToolTip(kDividerHint);
        m_page.totalLabel()->setEnabled(true);
        m_page.pagePanel()->setToolTip(QString());
    }
    // This signal is sent on both paths, after the entries have been switched.
    emit tabStripChanged();
}

void PageEditor::mark()
{
    // A page with no recipe held (empty CURTITLE) is never marked as changed.
    if (!m_page.held().CURTITLE.isEmpty())
        m_page.setChanged(true);
}

void PageEditor::chooseFont(FontSpec &font, bool redraw, const std::function<void()> &apply)
{
    // If the dialog is cancelled, nothing is changed, marked or redrawn.
    const std::optional<FontSpec> chosen = m_dialogs.chooseFont(font);
    if (!chosen)
        return;
    mark();
    font = *chosen;
    // apply runs after the new font is stored, so applyLook() sees the chosen font.
    if (apply)
        apply();
    if (redraw)
        m_page.DRAWRECIPE();
}

void PageEditor::chooseColour(TColor &colour, const std::function<void()> &alsoApply)
{
    const std::optional<TColor> chosen = m_dialogs.chooseColour(colour, customColours());
    if (!chosen)
        return;
    mark();
    colour = *chosen;
    if (alsoApply)
        alsoApply();
    m_page.DRAWRECIPE();
}

void PageEditor::heading0Colour()
{
    // Heading 0's colour is also copied to the dish name and keyword entries, so the title area
    // stays one colour.
    chooseColour(m_page.section(0).COLOR, [this] {
        m_page.dishNameEdit()->COLOR = m_page.section(0).COLOR;
        m_page.keywordEdit()->COLOR = m_page.section(0).COLOR;
        m_page.dishNameEdit()->applyLook();
        m_page.keywordEdit()->applyLook();
    });
}

void PageEditor::SectionImageMouseDown(int n, Qt::MouseButton button, QPoint pos)
{
    // While the tool is on, headings 2 to 4 show an arrow, so this check also blocks drags in tool
    // mode.
    if (n < 2 || n > 4 || m_page.sectionImage(n)->cursor().shape() != Qt::SplitVCursor)
        return;
    // Only on the page in view: a page that gave way to the list takes no drag.
    const bool pageShown = m_page.pagePanel()->isVisible();
    // An anchor of zero means no drag is in progress. A right-button press, or a press while the
    // page panel is hidden, clears it.
    splitAnchor(n) = (pageShown && button == Qt::LeftButton) ? pos.y() : 0;
}

void PageEditor::SectionImageMouseMove(int n, QPoint pos)
{
    if (n < 2 || n > 4 || splitAnchor(n) <= 0)
        return;
    // The strip follows the pointer, so the grabbed point stays under it;
    // it slides over the text blocks until the release lays the page out.
    TRect &box = m_page.section(n).BOX;
    // The anchor stays fixed. After the strip moves by dy, the grabbed point is back under the
    // pointer: an anchor of 8 and a pointer at 12 move the strip down 4, and the pointer is again
    // at 8 in the strip's own coordinates.
    const int dy = pos.y() - splitAnchor(n);
    box.TOP += dy;
    box.BOTTOM += dy;
    QWidget *strip = m_page.sectionPanel(n);
    // Only the strip's panel moves during the drag. The layout is redone once, in releaseDivider.
    strip->setGeometry(box.toQRect());
    strip->raise();
}

void PageEditor::SectionImageMouseUp(int n, Qt::MouseButton button, QPoint)
{
    if (n < 0 || n > 4)
        return;
    // Heading 0 follows the dish name's state, the others their text block's.
    const bool tool = n == 0 ? m_page.dishNameEdit()->isReadOnly() : m_page.memo(n)->isReadOnly();
    if (!tool) {
        // With the tool off, a release on heading 0 or 1 does nothing.
        if (n >= 2)
            releaseDivider(n);
        return;
    }
    MySectionBox &s = m_page.section(n);
    if (button == Qt::LeftButton)
        chooseFont(s.FONT, true);
    else if (button == Qt::RightButton) {
        if (n == 0)
            heading0Colour();
        else
            chooseColour(s.COLOR, {});
    }
}

void PageEditor::releaseDivider(int n)
{
    // A release without a drag in progress (anchor zero) leaves the layout and the changed flag
    // alone.
    if (splitAnchor(n) <= 0)
        return;
    // The anchor is cleared first, so the next mouse moves stop dragging the strip.
    splitAnchor(n) = 0;
    int lowest = 0;
    int highest = 0;
    switch (n) {
    case 2:
        // Each divider has its own limits: heading 2 at least 60 below heading 1's top, heading 3
        // at least 5 below the photo's bottom, and heading 4 between fixed layout constants.
        lowest = m_page.section(1).BOX.TOP + 60;
        highest = RecipeLayout::kHighestDivider2;
        break;
    case 3:
        lowest = m_page.held().photoBox.TOP + m_page.held().photoBox.height() + 5;
        highest = RecipeLayout::kHighestDivider3;
        break;
    default:
        lowest = RecipeLayout::kLowestDivider4;
        highest = RecipeLayout::kHighestDivider4;
        break;
    }
    // The maximum wins when the minimum lies above it.
    TRect &box = m_page.section(n).BOX;
    // Example: with lowest 300, highest 280 and top 250, the top first becomes 300 and then 280.
    int top = box.TOP;
    if (top < lowest)
        top = lowest;
    if (top > highest)
        top = highest;
    // Both edges move together, so the strip keeps its height.
    box.BOTTOM += top - box.TOP;
    box.TOP = top;
    m_page.DRAWRECIPE();
    // A divider release always marks the page as changed, even with no recipe held, unlike mark().
    m_page.setChanged(true);
}

void PageEditor::dishNameEditMouseUp(Qt::MouseButton button)
{
    // The entries' click handlers act only while the tool is on. Otherwise the click belongs to
    // normal editing.
    if (!m_page.dishNameEdit()->isReadOnly())
        return;
    if (button == Qt::LeftButton)
        chooseFont(m_page.dishNameEdit()->FONT, true, [this] { m_page.dishNameEdit()->applyLook(); });
    else if (button == Qt::RightButton)
        heading0Colour();
}

void PageEditor::keywordEditMouseUp(Qt::MouseButton button)
{
    if (!m_page.keywordEdit()->isReadOnly())
        return;
    if (button == Qt::LeftButton)
        chooseFont(m_page.section(0).FONT, true);
    else if (button == Qt::RightButton)
        heading0Colour();
}

void PageEditor::MemoMouseUp(int n, Qt::MouseButton button)
{
    PageMemo *memo = m_page.memo(n);
    if (!memo || !memo->isReadOnly())
        return;
    if (button == Qt::LeftButton)
        chooseFont(memo->FONT, false, [memo] { memo->applyLook(); });
    else if (button == Qt::RightButton)
        chooseColour(memo->COLOR, [memo] { memo->applyLook(); });
}

QString PageEditor::photoFileName() const
{
    return RecipeFiles::photoFileName(m_page.held().CURIMAGEFILENAME);
}

void PageEditor::retirePhotoFile(const QString &name)
{
    // A name already on the list is not added again.
    if (!m_page.held().OBSOLETEPHOTOFILES.contains(name))
        m_page.m_recipe.OBSOLETEPHOTOFILES << name;
}

void PageEditor::replacePhoto(const QString &path, bool bitmap)
{
    // The old name and file are captured before the load replaces them.
    const QString oldName = m_page.held().CURIMAGEFILENAME;
    const QString oldFile = photoFileName();
    // The old file is only considered for retirement when the recipe has a folder, the photo has a
    // name, and the file exists there.
    const bool oldOnDisk =
        !m_page.held().CURRECIPEDIR.isEmpty() && !oldName.isEmpty() &&
        QFileInfo::exists(m_folders.DATA_FOLDER + m_page.held().CURRECIPEDIR + QLatin1Char('/') + oldFile);

    // Everything the loader may touch, put back when the file cannot be read.
    const QImage oldPhoto = m_page.photo();
    const TRect oldBox = m_page.held().photoBox;
    const QByteArray oldBytes = m_page.held().PHOTOFILEBYTES;
    const bool oldChanged = m_page.isChanged();
    // The loaders may change the name, picture, box, bytes and changed flag. All of these are put
    // back before the error goes on to the caller.
    try {
        if (bitmap)
            m_store.OPENIMAGEBMP(path);
        else
            m_store.OPENIMAGEJPG(path);
    } catch (...) {
        m_page.m_recipe.CURIMAGEFILENAME = oldName;
        m_page.setPhoto(oldPhoto);
        m_page.setPhotoBoxSize(oldBox.width(), oldBox.height());
        m_page.m_recipe.PHOTOFILEBYTES = oldBytes;
        m_page.setChanged(oldChanged);
        throw;
    }

    // The stored recipe keeps its old photo file until the page is saved; a
    // new photo under the same name simply replaces it then.
    if (oldOnDisk && oldFile != photoFileName())
        retirePhotoFile(oldFile);
    // If the new photo reuses a name that was retired earlier, taking it off the list keeps the
    // next save from deleting it.
    m_page.m_recipe.OBSOLETEPHOTOFILES.removeAll(photoFileName());
    m_page.DRAWRECIPE();
    m_page.setChanged(true);
}

void PageEditor::photoImageMouseUp(Qt::MouseButton button)
{
    // A disabled photo box ignores clicks entirely.
    if (!m_page.photoImage()->isEnabled())
        return;
    if (button == Qt::LeftButton) {
        const std::optional<FileChoice> choice = m_dialogs.openPicture(pictureFilter(), int(PictureFilter::Jpeg));
        if (!choice)
            return;
        // The filter the user picked, not the file's extension, names the format.
        replacePhoto(choice->path, choice->filterIndex == int(PictureFilter::Bitmap));
    } else if (button == Qt::RightButton) {
        if (m_dialogs.message(MessageKind::Confirmation, QStringLiteral("画像を削除します。 よろしいですか？"),
                              MessageButtons::YesNo) != MessageResult::Yes)
            return;
        // The file is retired and the name cleared only when the file exists in the recipe folder.
        // The picture itself is reset in every case.
        if (!m_page.held().CURRECIPEDIR.isEmpty() && !m_page.held().CURIMAGEFILENAME.isEmpty()) {
            const QString name = photoFileName();
            if (QFileInfo::exists(m_folders.DATA_FOLDER + m_page.held().CURRECIPEDIR + QLatin1Char('/') + name)) {
                retirePhotoFile(name);
                m_page.m_recipe.CURIMAGEFILENAME.clear();
            }
        }
        m_page.INITIALIZEIMAGE(Colours::clBtnFace);
        m_page.DRAWRECIPE();
        // mark() marks the page only when a recipe is held.
        mark();
    }
}

void PageEditor::pageWheel(int delta)
{
    if (delta == 0)
        return;
    // Only the sign of the delta counts: scrolling away from the user scrolls the window up 10
    // pixels, and toward the user scrolls it down 10.
    emit scrollRequested(delta > 0 ? -10 : 10);
}

int PageEditor::entryIndex(QObject *watched) const
{
    if (watched == m_page.dishNameEdit())
        return kDishNameEntry;
    if (watched == m_page.keywordEdit())
        return kKeywordEntry;
    for (int n = 1; n <= 4; ++n) {
        PageMemo *memo = m_page.memo(n);
        if (watched == memo || watched == memo->viewport() || watched == memo->verticalScrollBar())
            return n;
    }
    return 0;
}

bool PageEditor::eventFilter(QObject *watched, QEvent *event)
{
    const int entry = entryIndex(watched);
    // Objects that are not page entries get the default handling untouched.
    if (entry == 0)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel:
        // The wheel event is consumed, so the entry's text never scrolls and the window scrolls
        // instead.
        pageWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    case QEvent::FocusIn:
        // A read-only entry hands the focus straight on while the tool is on.
        // The entry's own focus-in never runs: it would come after the
        // focus-out that the hand-over sends, leave the entry believing it has
        // the focus, and once the tool is off show a caret there while the
        // keys go to focusSink.
        if (toolOn()) {
            m_page.focusSink()->setFocus();
            return true;
        }
        break;
    case QEvent::ContextMenu:
        // The right button opens the colour dialog instead.
        if (toolOn())
            return true;
        break;
    // The release is not consumed, so the entry still handles it normally. Only a release on a
    // memo's viewport reaches MemoMouseUp; releases on its scroll bar are ignored.
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        RunUserAction(m_dialogs, [&] {
            if (entry == kDishNameEntry)
                dishNameEditMouseUp(button);
            else if (entry == kKeywordEntry)
                keywordEditMouseUp(button);
            else if (watched == m_page.memo(entry)->viewport())
                MemoMouseUp(entry, button);
        });
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
