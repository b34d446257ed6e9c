// Editing the page: the setting tool, appearance clicks, dividers, the photo
// commands and the wheel.
#include "page/pageediting.h"
#include "pagefixture.h"
#include "store/storewiring.h"
#include "support/fakedesktop.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"

#include "common/errors.h"
#include "common/picture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

namespace {

const QString kToolHint = QStringLiteral("フォント(左クリック) 背景色(右クリック)");
const QString kDividerHint = QStringLiteral("区切り線を移動します");
const QString kRecipe = QStringLiteral("20260101120000");

// Builds a w x h picture in a single colour and encodes it as JPEG bytes, for photo files written
// to disk.
QByteArray JpegOf(int w, int h, QColor fill)
{
    QImage img = NewPicture(w, h);
    img.fill(fill);
    return EncodeJpeg(img);
}

class PageEditing : public PageFixture {
protected:
    // The editor is declared last, so wiring.store already exists when the editor is built from
    // it. The signal recorders are connected before the window is shown and the page drawn, so
    // every emission is counted from zero.
    PageEditing() : editor(page, wiring.store, dialogs, temp.folders)
    {
        // What the window does with the editor's signals, recorded.
        QObject::connect(&editor, &PageEditor::toolSwitched, [this](bool on) { toolShownOn = on; });
        QObject::connect(&editor, &PageEditor::tabStripChanged, [this] { ++tabDraws; });
        QObject::connect(&editor, &PageEditor::savedNoticeOutdated, [this] { ++noticeHides; });
        // Each requested scroll step is kept in order, so a test can compare the whole sequence.
        QObject::connect(&editor, &PageEditor::scrollRequested, [this](int dy) { scrolls << dy; });
        window.show();
        page.DRAWRECIPE();
    }

    void mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint at = QPoint(3, 3))
    {
        // Released buttons are not reported as held: a release carries NoButton, and a press or
        // move carries the button itself. Sent with sendEvent, the event bypasses the window
        // system, so the focus does not move.
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void click(QWidget *w, Qt::MouseButton button)
    {
        mouse(w, QEvent::MouseButtonPress, button);
        mouse(w, QEvent::MouseButtonRelease, button);
    }

    // Drags heading n from a press at y `grab` so that its TOP reaches `top`.
    void drag(int n, int grab, int top)
    {
        PictureBox *img = page.sectionImage(n);
        mouse(img, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, grab));
        // Coordinates are local to the strip, which moves with the pointer. For example, with TOP
        // at 150, grab 6 and top 200, the move goes to y = 56, a shift of 50. The release is then
        // sent at local y = grab, which is no further offset relative to the moved strip.
        const int y = grab + (top - page.section(n).BOX.TOP);
        mouse(img, QEvent::MouseMove, Qt::LeftButton, QPoint(10, y));
        mouse(img, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, grab));
    }

    // The recipe saved in DATA with its photo "image.jpg".
    void savedRecipe()
    {
        // Writes the photo into DATA/<recipe>/, stores the recipe under that folder and file name,
        // loads the same file into the page, and clears the changed flag so each test sees only
        // its own edits.
        temp.write(QStringLiteral("DATA/") + kRecipe + QStringLiteral("/image.jpg"), JpegOf(40, 40, Qt::red));
        SetStored(page, [](Recipe &r) {
            r.CURRECIPEDIR = kRecipe;
            r.CURTITLE = QStringLiteral("カレー");
            r.CURIMAGEFILENAME = QStringLiteral("image.jpg");
        });
        page.setPhoto(LoadJpeg(temp.file(QStringLiteral("DATA/") + kRecipe + QStringLiteral("/image.jpg"))));
        page.setChanged(false);
    }
    bool storedPhotoExists() const
    {
        // True while the recipe folder still holds its original photo file.
        return QFileInfo::exists(temp.file(QStringLiteral("DATA/") + kRecipe + QStringLiteral("/image.jpg")));
    }

    TempFolder temp;
    ScriptedDialogs dialogs;
    FakeDesktop desktop;
    AppColours colours;
    StoreWiring wiring{page, temp.folders, colours, dialogs, desktop};
    // Mirrors the bool from the last toolSwitched signal.
    bool toolShownOn = false;
    // Counts tabStripChanged emissions.
    int tabDraws = 0;
    // Counts savedNoticeOutdated emissions.
    int noticeHides = 0;
    QList<int> scrolls;
    PageEditor editor;
};

} // namespace

TEST_F(PageEditing, ToolOnMakesEveryEntryATargetAndOffRestoresIt)
{
    QWidget *entries[] = {page.dishNameEdit(), page.keywordEdit(),     page.featuresMemo(),
                          page.methodMemo(),   page.ingredientsMemo(), page.notesMemo()};
    // Any entry that is not a QLineEdit is assumed to be a PageMemo.
    const auto readOnly = [](QWidget *w) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->isReadOnly();
        return static_cast<PageMemo *>(w)->isReadOnly();
    };
    // A memo's visible cursor is the one on its viewport, not on the memo widget itself.
    const auto cursorOf = [](QWidget *w) {
        if (auto *m = qobject_cast<PageMemo *>(w))
            return m->viewport()->cursor().shape();
        return w->cursor().shape();
    };
    // Off at start: the dividers show their cursor and hint.
    for (int n = 2; n <= 4; ++n) {
        EXPECT_EQ(page.sectionImage(n)->cursor().shape(), Qt::SplitVCursor);
        EXPECT_EQ(page.sectionImage(n)->toolTip(), kDividerHint);
    }

    // With the tool on, every entry becomes read-only with an arrow cursor. Headings 1 to 4 lose
    // the divider cursor and take the tool hint, heading 0 gets no hint, and the price label is
    // disabled.
    editor.TOOLCOLORSET(true);
    EXPECT_TRUE(editor.toolOn());
    EXPECT_TRUE(toolShownOn);
    for (QWidget *w : entries) {
        EXPECT_TRUE(readOnly(w)) << w->objectName().toStdString();
        EXPECT_EQ(cursorOf(w), Qt::ArrowCursor) << w->objectName().toStdString();
    }
    for (int n = 1; n <= 4; ++n) {
        EXPECT_NE(page.sectionImage(n)->cursor().shape(), Qt::SplitVCursor) << n;
        EXPECT_EQ(page.sectionImage(n)->toolTip(), kToolHint) << n;
    }
    EXPECT_TRUE(page.sectionImage(0)->toolTip().isEmpty());
    EXPECT_FALSE(page.totalLabel()->isEnabled());
    EXPECT_EQ(page.pagePanel()->toolTip(), kToolHint);
    // Each tool switch redraws the tab strip once: 1 after switching on, 2 after switching off.
    EXPECT_EQ(tabDraws, 1);

    editor.TOOLCOLORSET(false);
    EXPECT_FALSE(editor.toolOn());
    EXPECT_FALSE(toolShownOn);
    for (QWidget *w : entries) {
        EXPECT_FALSE(readOnly(w)) << w->objectName().toStdString();
        EXPECT_EQ(cursorOf(w), Qt::IBeamCursor) << w->objectName().toStdString();
    }
    // Heading 1 is not a divider, so switching off leaves it with neither the hint nor the split
    // cursor. Only headings 2 to 4 get both back.
    EXPECT_TRUE(page.sectionImage(1)->toolTip().isEmpty());
    EXPECT_NE(page.sectionImage(1)->cursor().shape(), Qt::SplitVCursor);
    for (int n = 2; n <= 4; ++n) {
        EXPECT_EQ(page.sectionImage(n)->cursor().shape(), Qt::SplitVCursor) << n;
        EXPECT_EQ(page.sectionImage(n)->toolTip(), kDividerHint) << n;
    }
    EXPECT_TRUE(page.totalLabel()->isEnabled());
    EXPECT_TRUE(page.pagePanel()->toolTip().isEmpty());
    EXPECT_EQ(noticeHides, 1);
    EXPECT_EQ(tabDraws, 2);
}

TEST_F(PageEditing, ReadOnlyEntriesHandTheFocusOn)
{
    // Focus only counts inside the active window, so the window is activated first.
    QApplication::setActiveWindow(&window);
    editor.TOOLCOLORSET(true);
    for (QWidget *w : {static_cast<QWidget *>(page.dishNameEdit()), static_cast<QWidget *>(page.methodMemo())}) {
        w->setFocus();
        // A read-only entry passes the focus to the page's focus sink.
        EXPECT_TRUE(page.focusSink()->hasFocus()) << w->objectName().toStdString();
    }
    editor.TOOLCOLORSET(false);
    page.methodMemo()->setFocus();
    EXPECT_TRUE(page.methodMemo()->hasFocus());
}

TEST_F(PageEditing, CaretShowsOnlyWhereTheKeysGo)
{
    // With blinking off a shown caret is always drawn; the entries are empty
    // on white, so anything dark in one of them is its caret.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flash = hints->cursorFlashTime();
    // A flash time of 0 stops blinking, so a visible caret is always in the grabbed image. The old
    // value is restored at the end.
    hints->setCursorFlashTime(0);
    QApplication::setActiveWindow(&window);
    QWidget *const entries[] = {page.dishNameEdit(), page.keywordEdit(),     page.featuresMemo(),
                                page.methodMemo(),   page.ingredientsMemo(), page.notesMemo()};
    const auto caretShown = [](QWidget *w) {
        const QImage img = w->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    const auto text = [](QWidget *w) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        return static_cast<PageMemo *>(w)->toPlainText();
    };
    // A key as the window system hands it over: to the window, which passes
    // it to its focus widget.
    const auto typeKey = [this] { QTest::keyClick(window.windowHandle(), Qt::Key_X); };
    // A click the way the window system delivers it, so it moves the focus.
    const auto press = [](QWidget *w, Qt::MouseButton button) { QTest::mouseClick(w, button, {}, QPoint(3, 3)); };

    struct Row {
        const char *why;
        std::function<void()> steps;
    };
    const Row rows[] =
        {
            {"typing in a block, then the tool on and off",
             [&] {
        press(page.methodMemo()->viewport(), Qt::LeftButton);
        editor.TOOLCOLORSET(true);
        editor.TOOLCOLORSET(false);
             }},
            {"tool on, right click on a block, colour dialog cancelled, tool off",
             [&] {
        editor.TOOLCOLORSET(true);
        dialogs.answerColour(std::nullopt);
        press(page.ingredientsMemo()->viewport(), Qt::RightButton);
        editor.TOOLCOLORSET(false);
             }},
              {"tool on, left click on the dish name, font dialog cancelled, tool off",
               [&] {
        editor.TOOLCOLORSET(true);
        dialogs.answerFont(std::nullopt);
        press(page.dishNameEdit(), Qt::LeftButton);
        editor.TOOLCOLORSET(false);
               }},
        {"tool on, left click on the keyword, font dialog cancelled, tool off",
         [&] {
        editor.TOOLCOLORSET(true);
        dialogs.answerFont(std::nullopt);
        press(page.keywordEdit(), Qt::LeftButton);
        editor.TOOLCOLORSET(false);
         }},
        {"after the tool, a click on a block puts the caret there",
         [&] {
        editor.TOOLCOLORSET(true);
        dialogs.answerColour(std::nullopt);
        press(page.featuresMemo()->viewport(), Qt::RightButton);
        editor.TOOLCOLORSET(false);
        press(page.notesMemo()->viewport(), Qt::LeftButton);
         }},
        };
    // Before each row the focus is on the sink, no entry has focus, and the dish name is cleared.
    // The other entries are cleared after each row, so every row starts with empty entries.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        page.focusSink()->setFocus();
        page.dishNameEdit()->clear();
        for (QWidget *w : entries)
            w->clearFocus();
        r.steps();
        QApplication::processEvents();
        QWidget *withCaret = nullptr;
        for (QWidget *w : entries) {
            if (caretShown(w)) {
                // A second dark entry fails the row, because only one caret may show.
                EXPECT_EQ(withCaret, nullptr) << "a second caret in " << w->objectName().toStdString();
                withCaret = w;
            }
        }
        QStringList before;
        for (QWidget *w : entries)
            before << text(w);
        typeKey();
        // The typed "x" must land only in the entry showing the caret. If none showed a caret, no
        // text may change.
        for (int i = 0; i < 6; ++i) {
            QWidget *w = entries[i];
            EXPECT_EQ(text(w), w == withCaret ? before[i] + QStringLiteral("x") : before[i])
                << w->objectName().toStdString();
        }
        page.keywordEdit()->clear();
        for (int n = 1; n <= 4; ++n)
            page.memo(n)->clear();
    }
    hints->setCursorFlashTime(flash);
}

TEST_F(PageEditing, NoContextMenuWhileTheToolIsOn)
{
    // Records and closes any menu that opens (its nested loop runs the timer).
    const auto menuShown = [](QWidget *target) {
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                shown = true;
                popup->close();
            }
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(3, 3), target->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(target, &e);
        QApplication::processEvents();
        return shown;
    };
    editor.TOOLCOLORSET(true);
    EXPECT_FALSE(menuShown(page.featuresMemo()->viewport()));
    EXPECT_FALSE(menuShown(page.dishNameEdit()));
    editor.TOOLCOLORSET(false);
    EXPECT_TRUE(menuShown(page.featuresMemo()->viewport()));
    EXPECT_TRUE(menuShown(page.dishNameEdit()));
}

TEST_F(PageEditing, AppearanceClicksChangeTheirElement)
{
    FontSpec chosenFont;
    chosenFont.NAME = QStringLiteral("Noto Sans CJK JP");
    chosenFont.HEIGHT = -21;
    chosenFont.COLOR = 0x0000FF;
    chosenFont.BOLD = true;
    const TColor chosenColour = 0x00FFFF;

    // One appearance click per row. target is the widget clicked, changed checks that the chosen
    // font or colour arrived where it should, and redraw says whether the page is expected to be
    // drawn again.
    struct Row {
        const char *what;
        std::function<QWidget *()> target;
        Qt::MouseButton button;
        std::function<bool()> changed; // the chosen font or colour is now the element's
        bool redraw;
    };
    const Row rows[] =
        {
            {"heading 0, left: heading 0's font", [&] { return page.sectionImage(0); }, Qt::LeftButton,
             [&] { return page.section(0).FONT == chosenFont; }, true},
            {"heading 0, right: heading 0's colour and the entries'", [&] { return page.sectionImage(0); },
             Qt::RightButton,
             [&] {
        return page.section(0).COLOR == chosenColour && page.dishNameEdit()->COLOR == chosenColour &&
               page.keywordEdit()->COLOR == chosenColour;
             },
             true},
            {"dish name, left: its own font", [&] { return page.dishNameEdit(); }, Qt::LeftButton,
             [&] { return page.dishNameEdit()->FONT == chosenFont && page.section(0).FONT != chosenFont; }, true},
            {"dish name, right: heading 0's colour", [&] { return page.dishNameEdit(); }, Qt::RightButton,
             [&] { return page.section(0).COLOR == chosenColour && page.keywordEdit()->COLOR == chosenColour; }, true},
            {"keyword, left: heading 0's font", [&] { return page.keywordEdit(); }, Qt::LeftButton,
             [&] { return page.section(0).FONT == chosenFont && page.keywordEdit()->FONT == chosenFont; }, true},
            {"keyword, right: heading 0's colour", [&] { return page.keywordEdit(); }, Qt::RightButton,
             [&] { return page.section(0).COLOR == chosenColour && page.dishNameEdit()->COLOR == chosenColour; }, true},
            {"heading 3, left: its font", [&] { return page.sectionImage(3); }, Qt::LeftButton,
             [&] { return page.section(3).FONT == chosenFont; }, true},
            {"heading 3, right: its colour and the price label's", [&] { return page.sectionImage(3); },
             Qt::RightButton,
             [&] {
        return page.section(3).COLOR == chosenColour &&
               page.totalLabel()->palette().color(QPalette::Window) == ResolveColour(chosenColour);
             },
             true},
              {"heading 1, right: its colour", [&] { return page.sectionImage(1); }, Qt::RightButton,
               [&] { return page.section(1).COLOR == chosenColour; }, true},
              {"text block 2, left: its font, no redraw", [&] { return page.methodMemo()->viewport(); }, Qt::LeftButton,
               [&] { return page.methodMemo()->FONT == chosenFont && page.methodMemo()->font().pixelSize() == 21; },
               false},
              {"text block 4, right: its background", [&] { return page.notesMemo()->viewport(); }, Qt::RightButton,
               [&] {
        return page.notesMemo()->COLOR == chosenColour &&
               page.notesMemo()->palette().color(QPalette::Base) == ResolveColour(chosenColour);
               },
               true},
        };
    // The probe stands in for whatever the page replaces. It is hidden on pageShown and shown
    // again before each click, so isHidden afterwards tells whether the click redrew the page.
    QWidget list(&window);
    // DRAWRECIPE hides what stands in the page's place: a probe for the redraw.
    QObject::connect(&page, &RecipePage::pageShown, &list, &QWidget::hide);
    for (const Row &r : rows) {
        // Each row starts from a new recipe with the tool on. The page is drawn before the probe
        // is shown, so that draw does not count as the click's redraw.
        MakeNewRecipe(page);
        editor.TOOLCOLORSET(true);
        page.DRAWRECIPE();
        list.show();
        dialogs.asked.clear();
        // A left click is answered as a font dialog and a right click as a colour dialog. Clearing
        // asked makes the size check count only this click's dialog.
        if (r.button == Qt::LeftButton)
            dialogs.answerFont(chosenFont);
        else
            dialogs.answerColour(chosenColour);
        click(r.target(), r.button);
        ASSERT_EQ(dialogs.asked.size(), 1) << r.what;
        if (r.button == Qt::RightButton) {
            // Every colour dialog is offered the editor's 20 custom colours.
            EXPECT_EQ(dialogs.asked[0].customColours, PageEditor::customColours()) << r.what;
            EXPECT_EQ(dialogs.asked[0].customColours.size(), 20) << r.what;
        }
        EXPECT_TRUE(r.changed()) << r.what;
        EXPECT_EQ(list.isHidden(), r.redraw) << r.what;
    }
}

TEST_F(PageEditing, DialogsArePresetAndCancelOrMiddleButtonChangeNothing)
{
    editor.TOOLCOLORSET(true);
    // The stored title means any real change would mark the recipe. The colour and height set here
    // are what the dialogs must be preset with.
    page.section(2).COLOR = 0x112233;
    page.featuresMemo()->FONT.HEIGHT = -17;
    SetStored(page, [](Recipe &r) { r.CURTITLE = QStringLiteral("カレー"); });

    dialogs.answerColour(std::nullopt);
    click(page.sectionImage(2), Qt::RightButton);
    dialogs.answerFont(std::nullopt);
    click(page.featuresMemo()->viewport(), Qt::LeftButton);
    click(page.sectionImage(2), Qt::MiddleButton);
    // The middle click opens no dialog, so only the two cancelled dialogs are recorded, and
    // neither changed anything.
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_EQ(dialogs.asked[0].initialColour, 0x112233);
    EXPECT_EQ(dialogs.asked[1].initialFont.HEIGHT, -17);
    EXPECT_EQ(page.section(2).COLOR, 0x112233);
    EXPECT_EQ(page.featuresMemo()->FONT.HEIGHT, -17);
    EXPECT_FALSE(page.isChanged());
}

TEST_F(PageEditing, WithTheToolOffClicksOpenNoDialog)
{
    // With the tool off, neither left nor right clicks on headings, entries or a block's viewport
    // open any dialog.
    for (QWidget *w : {static_cast<QWidget *>(page.sectionImage(0)), static_cast<QWidget *>(page.sectionImage(1)),
                       static_cast<QWidget *>(page.dishNameEdit()), static_cast<QWidget *>(page.keywordEdit()),
                       page.ingredientsMemo()->viewport()}) {
        click(w, Qt::LeftButton);
        click(w, Qt::RightButton);
    }
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(PageEditing, MarkRuleDependsOnTheTitle)
{
    // No title is stored yet, so this is a recipe that was never saved.
    editor.TOOLCOLORSET(true);
    // Never saved: a colour change leaves the recipe unchanged...
    dialogs.answerColour(0x00FF00);
    click(page.sectionImage(1), Qt::RightButton);
    EXPECT_EQ(page.section(1).COLOR, 0x00FF00);
    EXPECT_FALSE(page.isChanged());
    // ...typing one character marks it.
    editor.TOOLCOLORSET(false);
    // A key event with no key code but with text inserts that text.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ね"));
    QApplication::sendEvent(page.featuresMemo(), &key);
    EXPECT_TRUE(page.isChanged());

    // Saved: a font accepted for any text block marks it.
    SetStored(page, [](Recipe &r) { r.CURTITLE = QStringLiteral("カレー"); });
    editor.TOOLCOLORSET(true);
    for (int n = 1; n <= 4; ++n) {
        // Clearing the flag before each block checks that every block marks the recipe on its own.
        page.setChanged(false);
        FontSpec f = page.memo(n)->FONT;
        f.HEIGHT = -19;
        dialogs.answerFont(f);
        click(page.memo(n)->viewport(), Qt::LeftButton);
        EXPECT_TRUE(page.isChanged()) << n;
    }
}

TEST_F(PageEditing, DividerDragsStopAtTheirLimits)
{
    // Each row drags one heading from a grab at local y 6 toward releaseAt, then expects the top
    // given by want. want is a function because some limits depend on page state after the drag,
    // such as heading 1's bottom after the redraw or the photo's box.
    struct Row {
        const char *why;
        int heading, releaseAt;
        std::function<int()> want;
    };
    const Row rows[] = {
        {"heading 2 below its maximum", 2, 300, [] { return 245; }},
        {"heading 2 above heading 1: 60 below heading 1's bottom after the redraw", 2, 40,
         [&] { return page.section(1).BOX.BOTTOM + 60; }},
        {"heading 2 between its limits", 2, 200, [] { return 200; }},
        {"heading 4 above its minimum", 4, 500, [] { return 555; }},
        {"heading 4 below its maximum", 4, 1000, [] { return 930; }},
        {"heading 3 into the photo: 5 below it", 3, 100, [&] { return page.held().photoBox.BOTTOM + 5; }},
        {"heading 3 below its maximum", 3, 600, [] { return 435; }},
        {"heading 3 between its limits", 3, 425, [] { return 425; }},
    };
    for (const Row &r : rows) {
        // A new recipe and a fresh draw give every row the same starting layout.
        MakeNewRecipe(page);
        page.DRAWRECIPE();
        drag(r.heading, 6, r.releaseAt);
        EXPECT_EQ(page.section(r.heading).BOX.TOP, r.want()) << r.why;
        EXPECT_EQ(page.sectionPanel(r.heading)->y(), r.want()) << r.why;
        // A drag marks the recipe even though the new recipe has no title, unlike the colour
        // change in MarkRuleDependsOnTheTitle.
        EXPECT_TRUE(page.isChanged()) << r.why; // whatever the title
        // The release clears the heading's split anchor.
        EXPECT_EQ(editor.splitAnchor(r.heading), 0) << r.why;
    }
}

TEST_F(PageEditing, DragMovesTheStripWithThePointer)
{
    const int top = page.section(2).BOX.TOP;
    mouse(page.sectionImage(2), QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 6));
    // The press records the grab's local y as the anchor.
    EXPECT_EQ(page.held().SPLITY2, 6);
    mouse(page.sectionImage(2), QEvent::MouseMove, Qt::LeftButton, QPoint(10, 36));
    EXPECT_EQ(page.section(2).BOX.TOP, top + 30);
    EXPECT_EQ(page.sectionPanel(2)->y(), top + 30);
    // The text blocks stay until the release lays the page out.
    EXPECT_EQ(page.featuresMemo()->geometry(), page.memoBox(1).toQRect());
    // The strip has already moved 30 down, so local y 16 lies 10 below the grab point in page
    // terms: top + 30 + 10 = top + 40.
    mouse(page.sectionImage(2), QEvent::MouseMove, Qt::LeftButton, QPoint(10, 16));
    EXPECT_EQ(page.section(2).BOX.TOP, top + 40);
}

TEST_F(PageEditing, NoDragWithoutAGrip)
{
    // Each row is one reason a press on heading 4 must not drag it, even with a move of 100
    // pixels.
    struct Row {
        const char *why;
        int grab;
        Qt::MouseButton button;
        bool pageView;
        bool tool;
    };
    const Row rows[] = {
        {"press on the topmost pixel row", 0, Qt::LeftButton, true, false},
        {"right button", 6, Qt::RightButton, true, false},
        {"the list shows in place of the page", 6, Qt::LeftButton, false, false},
        {"the setting tool is on", 6, Qt::LeftButton, true, true},
    };
    for (const Row &r : rows) {
        MakeNewRecipe(page);
        page.DRAWRECIPE();
        editor.TOOLCOLORSET(r.tool);
        // Hiding the page panel stands in for the list being shown in the page's place.
        page.pagePanel()->setVisible(r.pageView);
        dialogs.asked.clear();
        // With the tool on, the release is an appearance click, so its font dialog is cancelled
        // and counted as the one dialog expected.
        if (r.tool)
            dialogs.answerFont(std::nullopt); // the release is an appearance click
        const int top = page.section(4).BOX.TOP;
        mouse(page.sectionImage(4), QEvent::MouseButtonPress, r.button, QPoint(10, r.grab));
        mouse(page.sectionImage(4), QEvent::MouseMove, r.button, QPoint(10, r.grab + 100));
        mouse(page.sectionImage(4), QEvent::MouseButtonRelease, r.button, QPoint(10, r.grab + 100));
        EXPECT_EQ(page.section(4).BOX.TOP, top) << r.why;
        EXPECT_FALSE(page.isChanged()) << r.why;
        EXPECT_EQ(dialogs.asked.size(), r.tool ? 1 : 0) << r.why;
    }
}

TEST_F(PageEditing, NewPhotoKeepsTheOldFileUntilTheSave)
{
    savedRecipe();
    QWidget list(&window);
    QObject::connect(&page, &RecipePage::pageShown, &list, &QWidget::hide); // DRAWRECIPE hides it
    // The chosen picture is 400 x 200, and it lands in a 340 x 170 box: width 340 and height 340 *
    // 200 / 400 = 170.
    temp.write(QStringLiteral("pics/dish.jpg"), JpegOf(400, 200, Qt::blue));
    dialogs.answerFile(FileChoice{temp.file(QStringLiteral("pics/dish.jpg")), 1});
    click(page.photoImage(), Qt::LeftButton);

    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].kind, QStringLiteral("openPicture"));
    EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("JPGファイル (*jpg)|*.jpg|ビットマップ (*.bmp)|*.bmp"));
    EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("dish.jpg"));
    EXPECT_EQ(page.held().photoBox.width(), 340);
    EXPECT_EQ(page.held().photoBox.height(), 170);
    EXPECT_TRUE(list.isHidden());
    EXPECT_TRUE(page.isChanged());
    // The old photo stays on disk and is only listed as obsolete, to be removed when the recipe is
    // saved.
    EXPECT_TRUE(storedPhotoExists());
    EXPECT_EQ(page.held().OBSOLETEPHOTOFILES, QStringList{QStringLiteral("image.jpg")});
}

TEST_F(PageEditing, NewPhotoUnderTheSameNameRetiresNothing)
{
    savedRecipe();
    // Left by a deletion before.
    SetStored(page, [](Recipe &r) { r.OBSOLETEPHOTOFILES << QStringLiteral("image.jpg"); });
    temp.write(QStringLiteral("pics/image.jpg"), JpegOf(100, 100, Qt::blue));
    dialogs.answerFile(FileChoice{temp.file(QStringLiteral("pics/image.jpg")), 1});
    click(page.photoImage(), Qt::LeftButton);
    EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("image.jpg"));
    // Reusing the current name takes it off the obsolete list, and the earlier entry goes with it.
    EXPECT_TRUE(page.held().OBSOLETEPHOTOFILES.isEmpty());
}

TEST_F(PageEditing, FilterIndexNotExtensionChoosesTheDecoder)
{
    // Each file's extension names the other format, so only the filter index can pick the decoder
    // that reads it.
    temp.write(QStringLiteral("pics/really-a-bitmap.jpg"), EncodeBmp(NewPicture(20, 40)));
    temp.write(QStringLiteral("pics/really-a-jpeg.bmp"), JpegOf(20, 40, Qt::green));
    struct Row {
        const char *file;
        int filterIndex;
    };
    // The other decoder would refuse the file.
    const Row rows[] = {{"pics/really-a-bitmap.jpg", 2}, {"pics/really-a-jpeg.bmp", 1}};
    for (const Row &r : rows) {
        // Resets the photo before each row, so the box size comes from the loaded picture alone.
        page.INITIALIZEIMAGE(Colours::clBtnFace);
        dialogs.answerFile(FileChoice{temp.file(QString::fromUtf8(r.file)), r.filterIndex});
        EXPECT_NO_THROW(editor.photoImageMouseUp(Qt::LeftButton)) << r.file;
        EXPECT_EQ(page.held().CURIMAGEFILENAME, QFileInfo(QString::fromUtf8(r.file)).fileName()) << r.file;
        // A 20 x 40 picture is taller than wide, so it scales to height 340 and width 340 * 20 /
        // 40 = 170.
        EXPECT_EQ(page.held().photoBox.height(), 340) << r.file;
        EXPECT_EQ(page.held().photoBox.width(), 170) << r.file;
    }
}

TEST_F(PageEditing, UndecodablePhotoLeavesEverythingAsItWas)
{
    savedRecipe();
    const QImage before = page.photo();
    const TRect box = page.held().photoBox;
    QByteArray truncated = JpegOf(400, 200, Qt::blue);
    // Cutting the JPEG bytes in half leaves a file that cannot be decoded.
    truncated.truncate(truncated.size() / 2);
    temp.write(QStringLiteral("pics/broken.jpg"), truncated);
    dialogs.answerFile(FileChoice{temp.file(QStringLiteral("pics/broken.jpg")), 1});

    // The PictureError must escape photoImageMouseUp with the file name in its message. Reaching
    // ADD_FAILURE means nothing was thrown.
    try {
        editor.photoImageMouseUp(Qt::LeftButton);
        ADD_FAILURE() << "a broken picture must be reported";
    } catch (const PictureError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("broken.jpg"))) << e.message().toStdString();
    }
    EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("image.jpg"));
    EXPECT_EQ(page.photo(), before);
    EXPECT_EQ(page.held().photoBox, box);
    EXPECT_FALSE(page.isChanged());
    EXPECT_TRUE(page.held().OBSOLETEPHOTOFILES.isEmpty());
    EXPECT_TRUE(storedPhotoExists());
}

TEST_F(PageEditing, DeletingThePhotoKeepsItsFileUntilTheSave)
{
    savedRecipe();
    // Answering No to the confirmation leaves the photo and the recipe untouched.
    dialogs.answerMessage(MessageResult::No);
    click(page.photoImage(), Qt::RightButton);
    EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("image.jpg"));
    EXPECT_FALSE(page.isChanged());

    // The box is set to a height other than 340 so that the reset to 340 after the deletion can be
    // seen.
    page.setPhotoBoxSize(340, 255);
    dialogs.answerMessage(MessageResult::Yes);
    click(page.photoImage(), Qt::RightButton);
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_EQ(dialogs.asked[1].text, QStringLiteral("画像を削除します。 よろしいですか？"));
    EXPECT_EQ(dialogs.asked[1].messageKind, MessageKind::Confirmation);
    EXPECT_EQ(dialogs.asked[1].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(page.held().CURIMAGEFILENAME.isEmpty());
    EXPECT_EQ(page.held().OBSOLETEPHOTOFILES, QStringList{QStringLiteral("image.jpg")});
    EXPECT_TRUE(storedPhotoExists());
    EXPECT_EQ(page.held().photoBox.height(), 340);
    // (300, 300) lies inside the reset 340-pixel box, which is filled with the button-face colour.
    EXPECT_EQ(page.photo().pixelColor(300, 300), ResolveColour(Colours::clBtnFace));
    EXPECT_TRUE(page.isChanged()); // a saved recipe
}

TEST_F(PageEditing, PhotoNameThatIsAPathIsNeverRetired)
{
    savedRecipe();
    SetStored(page, [](Recipe &r) { r.CURIMAGEFILENAME = QStringLiteral("../../victim.jpg"); });
    // DATA/<recipe>/../../victim.jpg resolves to this file in the temporary folder's root.
    temp.write(QStringLiteral("victim.jpg"), "keep");
    dialogs.answerMessage(MessageResult::Yes);
    click(page.photoImage(), Qt::RightButton);
    // The name stands for "image.jpg" in the recipe folder, nothing outside it.
    EXPECT_EQ(page.held().OBSOLETEPHOTOFILES, QStringList{QStringLiteral("image.jpg")});
}

TEST_F(PageEditing, DisabledPhotoBoxDoesNotReact)
{
    page.photoImage()->setEnabled(false);
    // Calling the handler directly checks that it returns without asking anything while the box is
    // disabled, whichever button is given.
    editor.photoImageMouseUp(Qt::LeftButton);
    editor.photoImageMouseUp(Qt::RightButton);
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(PageEditing, WheelOverTextAndPhotoScrollsTheWindow)
{
    QStringList lines;
    // 200 lines make the method block scrollable, which the scroll bar maximum confirms.
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("手順 %1").arg(i);
    page.methodMemo()->setLines(lines);
    QApplication::processEvents();
    ASSERT_GT(page.methodMemo()->verticalScrollBar()->maximum(), 0);

    const auto wheel = [](QWidget *w, int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        return e.isAccepted();
    };
    // Five wheel events give four scroll requests: a delta of -120 asks for 10, +120 asks for -10,
    // and 0 asks for nothing. Events over the viewport, the scroll bar and the photo are all
    // handed to the window.
    EXPECT_TRUE(wheel(page.methodMemo()->viewport(), -120));
    wheel(page.methodMemo()->verticalScrollBar(), -120);
    wheel(page.methodMemo()->viewport(), 120);
    wheel(page.methodMemo()->viewport(), 0);
    wheel(page.photoImage(), -120);
    EXPECT_EQ(scrolls, (QList<int>{10, 10, -10, 10}));
    // The block itself never scrolls, because its scroll bar stays at 0.
    EXPECT_EQ(page.methodMemo()->verticalScrollBar()->value(), 0);
}
