// The window's keys, pressed on the shown and active window as a user
// presses them, with the scripted dialogs answering.
#include "shellfixture.h"

#include "app/windowshortcuts.h"
#include "common/canvas.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/themechooser.h"
#include "page/recipepage.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"
#include "widgets/pageprinter.h"
#include "widgets/picturebox.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Written as StartUp.ini before every start, so each KeyShell begins with the same window place
// and size (800 by 900 at 0,0) and the same settings.
const QByteArray AcceptedIni = "WIN_LEFT = 0\r\nWIN_TOP = 0\r\nWIN_WIDTH = 800\r\nWIN_HEIGHT = 900\r\n"
                               "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n";

// A started window, shown and active, so that its keys reach it; with
// `recipes` stored recipes "料理01".. in the list.
struct KeyShell : Shell {
    // Bound in the initializer list to the window that startWith starts. The Shell base is built
    // first, so tmp and place already exist when startWith writes its files. The window itself is
    // owned by Shell::form.
    TFormMain &f;
    // Shown, activated and waited for. Without this, QTest key clicks could reach no widget and
    // every row would fail for the wrong reason.
    explicit KeyShell(int recipes = 0) : f(startWith(recipes))
    {
        f.show();
        f.activateWindow();
        // EXPECT rather than ASSERT: a window that never becomes active is reported, but the
        // constructor still finishes.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        // Lets pending show and focus events settle, so that QApplication::focusWidget is already
        // the window's first focus when a test reads it.
        QCoreApplication::processEvents();
    }
    // Runs before Shell's members go, so the window is closed while its dialogs and folder still
    // exist. Then form's unique_ptr destroys it.
    ~KeyShell() { f.close(); }

    // The files must exist before start() runs FormCreate, which reads them. Recipe i is numbered
    // with four digits: i = 3 gives the folder DATA/202601010003 and the title "料理03".
    TFormMain &startWith(int recipes)
    {
        tmp.write("StartUp.ini", AcceptedIni);
        // F1 tests check that the opened URL ends with this file.
        tmp.write("help/index.html", "<p>help</p>");
        for (int i = 1; i <= recipes; ++i)
            tmp.write(QStringLiteral("DATA/20260101%1/VeDividi.ini").arg(i, 4, 10, QLatin1Char('0')),
                      QStringLiteral("TITLE = 料理%1\r\n").arg(i, 2, 10, QLatin1Char('0')).toUtf8());
        return start();
    }

    // Sends the key where a user's key would land: the focus widget, or the window itself when
    // nothing has focus.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &f, Qt::Key(k), m);
    }
    void toPage() { key(Qt::Key_2, Qt::ControlModifier); }
    // A dish name typed on the page: the recipe has changes.
    void typeDishName()
    {
        // Select-all first, so the typed "Curry" replaces the name shown instead of adding to it.
        f.recipePage()->dishNameEdit()->setFocus();
        f.recipePage()->dishNameEdit()->selectAll(); // in place of the name shown
        QTest::keyClicks(f.recipePage()->dishNameEdit(), QStringLiteral("Curry"));
        // A fatal failure here only returns from this helper; callers check HasFatalFailure before
        // going on.
        ASSERT_EQ(f.recipePage()->isChanged(), 1);
    }
};

} // namespace

// One key test: why labels the trace, key and modifiers are pressed once, before prepares the
// state (nullptr means the freshly started list view), and check judges the result.
struct KeyCase {
    const char *why;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(KeyShell &)> before;
    std::function<void(KeyShell &)> check;
};

TEST(WindowKeys, RunTheCommandOfTheirButton)
{
    // Each row runs on a fresh KeyShell, so no row sees another row's files, answers or open
    // dialogs.
    const KeyCase rows[] =
        {
            {"Ctrl+S saves and shows the notice", Qt::Key_S, Qt::ControlModifier,
             [](KeyShell &s) {
        s.toPage();
        s.typeDishName();
             },
             [](KeyShell &s) {
        EXPECT_FALSE(s.f.recipePage()->held().CURRECIPEDIR.isEmpty());
        EXPECT_EQ(s.f.recipePage()->isChanged(), 0);
        EXPECT_TRUE(QFileInfo(s.tmp.file("DATA/" + s.f.recipePage()->held().CURRECIPEDIR + "/VeDividi.ini")).isFile());
        EXPECT_TRUE(s.f.savedNoticeLabel()->isVisible());
        EXPECT_TRUE(s.dialogs.asked.isEmpty());
            }},
                  {"Ctrl+N asks about changes then the cursor is in the empty dish name", Qt::Key_N,
                   Qt::ControlModifier,
                   [](KeyShell &s) {
        s.toPage();
        s.typeDishName();
        s.f.recipePage()->featuresMemo()->setFocus();
        // The answer is queued before the key, because the confirmation about unsaved changes is
        // asked while Ctrl+N runs.
        s.dialogs.answerMessage(MessageResult::No);
                   },
                   [](KeyShell &s) {
        ASSERT_EQ(s.dialogs.asked.size(), 1);
        EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Confirmation);
        EXPECT_FALSE(s.f.recipePage()->dishNameEdit()->text().contains(QStringLiteral("Curry")));
        EXPECT_EQ(s.f.recipePage()->isChanged(), 0);
        EXPECT_EQ(QApplication::focusWidget(), s.f.recipePage()->dishNameEdit());
        // What is typed replaces the new recipe's name.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Soup"));
        EXPECT_EQ(s.f.recipePage()->dishNameEdit()->text(), QStringLiteral("Soup"));
        // The typed "Soup" leaves changes, so the close in ~KeyShell asks again and needs this
        // queued answer.
        s.dialogs.answerMessage(MessageResult::No); // closing the window asks
                  }},
                  {"Ctrl+O from the list opens the recipe file dialog on the page", Qt::Key_O, Qt::ControlModifier,
                   [](KeyShell &s) { s.dialogs.answerFile(std::nullopt); },
                   [](KeyShell &s) {
        EXPECT_EQ(s.f.tabBar()->view(), View::Page);
        ASSERT_EQ(s.dialogs.asked.size(), 1);
        EXPECT_EQ(s.dialogs.asked[0].kind, QStringLiteral("open"));
        EXPECT_TRUE(s.dialogs.asked[0].text.contains(TabBar::OPENFILTER)) << qPrintable(s.dialogs.asked[0].text);
                   }},
        {"Ctrl+E on an unsaved recipe warns as the button does", Qt::Key_E, Qt::ControlModifier,
         [](KeyShell &s) {
        s.toPage();
        s.dialogs.answerMessage(MessageResult::Ok);
         },
         [](KeyShell &s) {
        EXPECT_EQ(s.dialogs.messageTexts(), QStringList{QStringLiteral("レシピに保存してから実行して下さい")});
        }},
        {"Ctrl+E on a saved recipe asks for the file", Qt::Key_E, Qt::ControlModifier,
         [](KeyShell &s) {
        s.toPage();
        s.typeDishName();
        // Saved first, so Ctrl+E finds a stored recipe and asks for a file instead of warning.
        s.key(Qt::Key_S, Qt::ControlModifier);
        s.dialogs.answerFile(std::nullopt);
         },
         [](KeyShell &s) {
        ASSERT_EQ(s.dialogs.asked.size(), 1);
        EXPECT_EQ(s.dialogs.asked[0].kind, QStringLiteral("save"));
        EXPECT_EQ(s.dialogs.asked[0].text, TabBar::SAVEFILTER);
        // The proposed file name is the recipe's title, which ends with the typed dish name.
        EXPECT_EQ(s.dialogs.asked[0].proposedName, s.f.recipePage()->held().CURTITLE);
        EXPECT_TRUE(s.f.recipePage()->held().CURTITLE.endsWith(QStringLiteral("Curry")));
        }},
        {"Ctrl+P shows the print dialog", Qt::Key_P, Qt::ControlModifier,
         [](KeyShell &s) {
        s.toPage();
        s.dialogs.answerPrint(false);
         },
         [](KeyShell &s) {
        ASSERT_EQ(s.dialogs.asked.size(), 1);
        EXPECT_EQ(s.dialogs.asked[0].kind, QStringLiteral("print"));
        }},
        {"Ctrl+P in the list view does nothing", Qt::Key_P, Qt::ControlModifier, nullptr,
         [](KeyShell &s) {
        // No before step: the window is still in the list view it starts in.
        EXPECT_TRUE(s.dialogs.asked.isEmpty());
        EXPECT_EQ(s.f.tabBar()->view(), View::List);
         }},
        {"F1 on the page opens help", Qt::Key_F1, Qt::NoModifier, [](KeyShell &s) { s.toPage(); },
         [](KeyShell &s) {
        // Exactly one open: the help/index.html written by startWith.
        ASSERT_EQ(s.desktop.opened.size(), 1);
        EXPECT_TRUE(s.desktop.opened[0].toLocalFile().endsWith(QStringLiteral("help/index.html")));
         }},
        {"F1 in the list opens help", Qt::Key_F1, Qt::NoModifier, nullptr,
         [](KeyShell &s) { EXPECT_EQ(s.desktop.opened.size(), 1); }},
        {"Ctrl+F from the page goes to the search entry", Qt::Key_F, Qt::ControlModifier,
         [](KeyShell &s) { s.toPage(); },
         [](KeyShell &s) {
        EXPECT_EQ(s.f.tabBar()->view(), View::List);
        EXPECT_EQ(QApplication::focusWidget(), s.f.searchEntry());
         }},
        {"Ctrl+2 shows the page", Qt::Key_2, Qt::ControlModifier, nullptr,
         [](KeyShell &s) {
        EXPECT_EQ(s.f.tabBar()->view(), View::Page);
        EXPECT_TRUE(s.f.pageArea()->isVisible());
         }},
        {"Ctrl+1 with changes asks as the tab does", Qt::Key_1, Qt::ControlModifier,
         [](KeyShell &s) {
        s.toPage();
        s.typeDishName();
        s.dialogs.answerMessage(MessageResult::No);
         },
         [](KeyShell &s) {
        EXPECT_EQ(s.dialogs.asked.size(), 1);
        EXPECT_EQ(s.f.tabBar()->view(), View::List);
        EXPECT_TRUE(s.f.listArea()->isVisible());
        EXPECT_FALSE(s.f.pageArea()->isVisible());
        }},
        {"Ctrl+Tab from a text block switches to the next view", Qt::Key_Tab, Qt::ControlModifier,
         [](KeyShell &s) {
        s.toPage();
        s.f.recipePage()->methodMemo()->setFocus();
         },
         [](KeyShell &s) {
        EXPECT_EQ(s.f.tabBar()->view(), View::Plan);
        EXPECT_TRUE(s.f.recipePage()->methodMemo()->toPlainText().isEmpty());
        }},
        {"Escape closes the theme chooser", Qt::Key_Escape, Qt::NoModifier,
         [](KeyShell &s) {
        s.toPage();
        // Box 8 of the page strip is clicked near its corner; the ASSERT confirms the chooser is
        // open before Escape is pressed.
        const TRect b = s.f.tabBar()->SWBOX.BOX[8];
        QTest::mouseClick(s.f.tabStripBox(), Qt::LeftButton, {}, QPoint(b.LEFT + 3, b.TOP + 3));
        ASSERT_TRUE(s.f.themeChooser()->isOpen());
         },
         [](KeyShell &s) { EXPECT_FALSE(s.f.themeChooser()->isOpen()); }},
        {"Escape closes the hint box", Qt::Key_Escape, Qt::NoModifier,
         [](KeyShell &s) {
        s.toPage();
        const TRect b = s.f.tabBar()->SWBOX.BOX[3];
        // The hover over box 3 is given both as a QTest mouse move and as a direct
        // tabStripMouseMove call. The ASSERT requires MOVEITEM to be 3 before Escape.
        QTest::mouseMove(s.f.tabStripBox(), QPoint(b.LEFT + 3, b.TOP + 3));
        s.f.tabBar()->tabStripMouseMove({b.LEFT + 3, b.TOP + 3});
        ASSERT_EQ(s.f.tabBar()->SWBOX.MOVEITEM, 3);
         },
         [](KeyShell &s) {
        // -1 means no item is hovered any longer.
        EXPECT_EQ(s.f.tabBar()->SWBOX.MOVEITEM, -1);
        // The painted strip shows no hint box left of the print button.
        const TRect b = s.f.tabBar()->SWBOX.BOX[3];
        // The hint box is painted cream left of its button, as CommandHints checks, so a cream
        // pixel here would mean the hint is still drawn.
        EXPECT_NE(s.f.tabStripBox()->picture().pixelColor(b.LEFT - 10, b.TOP + 12), ResolveColour(Colours::clCream));
        }},
        };
    for (const KeyCase &row : rows) {
        SCOPED_TRACE(row.why);
        KeyShell s;
        if (row.before)
            row.before(s);
        // A fatal failure in before stops the whole test, so the rows after it do not run.
        if (HasFatalFailure())
            return;
        // Exactly one key press per row; check then sees only its effect.
        s.key(row.key, row.modifiers);
        row.check(s);
    }
}

TEST(PageTabOrder, DishNameKeywordThenTheBlocksInReadingOrder)
{
    KeyShell s;
    s.toPage();
    RecipePage &p = *s.f.recipePage();
    p.dishNameEdit()->setFocus();
    QList<QWidget *> visited;
    // Five Tabs from the dish name visit the five widgets after it. The sixth widget is never
    // reached, so a wrap-around is not tested.
    for (int i = 0; i < 5; ++i) {
        s.key(Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    EXPECT_EQ(visited, (QList<QWidget *>{p.keywordEdit(), p.featuresMemo(), p.methodMemo(), p.ingredientsMemo(),
                                         p.notesMemo()}));
    // Shift+Tab goes back.
    s.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), p.ingredientsMemo());
}

TEST(MinimumSize, TheWholeStripOfEitherViewStaysInView)
{
    KeyShell s;
    // Asked for less than the minimum; the ASSERT requires the window to be held at its minimum
    // size.
    s.f.resize(200, 100);
    QCoreApplication::processEvents();
    ASSERT_EQ(s.f.size(), s.f.minimumSize());
    QWidget *viewport = s.f.scrollArea()->viewport();
    for (View view : {View::Page, View::List}) {
        SCOPED_TRACE(view == View::Page ? "page view" : "list view");
        s.key(view == View::Page ? Qt::Key_2 : Qt::Key_1, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(s.f.tabBar()->view(), view);
        const QVector<TRect> &boxes = view == View::Page ? s.f.tabBar()->SWBOX.BOX : s.f.tabBar()->SEARCHBOX.BOX;
        ASSERT_FALSE(boxes.isEmpty());
        for (const TRect &b : boxes) {
            // Each box is in tab-strip coordinates; mapped into the scroll area's viewport, it
            // must lie wholly inside the visible rect.
            const QRect shown(s.f.tabStripBox()->mapTo(viewport, b.toQRect().topLeft()), b.toQRect().size());
            EXPECT_TRUE(viewport->rect().contains(shown)) << b.LEFT << ".." << b.RIGHT;
        }
        // The tabs too.
        for (const MyTabSet &t : s.f.tabBar()->MYTAB)
            EXPECT_TRUE(viewport->rect().contains(
                QRect(s.f.tabStripBox()->mapTo(viewport, t.BOX.toQRect().topLeft()), t.BOX.toQRect().size())));
    }
    // The page is taller than the window: it scrolls.
    s.key(Qt::Key_2, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The page does not fit the minimum window, so a vertical scroll range above 0 shows it can
    // still be reached.
    EXPECT_GT(s.f.scrollArea()->verticalScrollBar()->maximum(), 0);
}

namespace {
// The first page of a PDF as a picture at 40 dpi.
QImage RenderedPdf(const QString &pdf)
{
    QProcess p;
    // -singlefile writes the page to the output root plus ".png" with no page number, and the root
    // here is the PDF path itself, so printed.pdf gives printed.pdf.png.
    p.start(QStringLiteral("pdftoppm"), {"-r", "40", "-singlefile", "-png", pdf, pdf});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QImage(pdf + ".png");
}
} // namespace

TEST(PrintPreview, ShowsExactlyTheSheetThePrintCommandPrints)
{
    // Without the renderer the two PDFs cannot be compared as pictures, so the test is skipped
    // rather than failed.
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed; the sheets cannot be compared";
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Ctrl+Shift+P" : "a shift click on the print button");
        KeyShell s;
        s.toPage();
        // Some body text plus a saved name, so the sheet has content and no unsaved-changes prompt
        // gets in the way.
        s.f.recipePage()->featuresMemo()->setLines({QStringLiteral("Features line")});
        s.typeDishName();
        s.key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(s.f.recipePage()->isChanged(), 0);

        const QString previewed = s.tmp.file("preview.pdf");
        s.dialogs.answerPreview(previewed);
        if (byKey) {
            s.key(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            const TRect b = s.f.tabBar()->SWBOX.BOX[3];
            QTest::mouseClick(s.f.tabStripBox(), Qt::LeftButton, Qt::ShiftModifier, QPoint(b.LEFT + 5, b.TOP + 5));
        }
        ASSERT_EQ(s.dialogs.asked.size(), 1);
        EXPECT_EQ(s.dialogs.asked[0].kind, QStringLiteral("preview"));
        ASSERT_TRUE(QFileInfo(previewed).isFile());

        // The same page through the print command onto the same kind of printer.
        const QString printed = s.tmp.file("printed.pdf");
        // A second sheet from the print command onto a PDF printer set up the same way; the queued
        // true answers the print dialog that PRINTRECIPE opens through the same dialogs.
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, printed);
        s.dialogs.answerPrint(true);
        PagePrinter(*s.f.recipePage(), s.dialogs).PRINTRECIPE(printer);

        const QImage a = RenderedPdf(previewed);
        const QImage b = RenderedPdf(printed);
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(a, b);
        // Not an empty sheet.
        int drawn = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                drawn += a.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_GT(drawn, 100);
    }
}

TEST(ListKeys, TheListHasTheKeysAtTheStartAndWheneverItIsShown)
{
    KeyShell s(3);
    RecipeList &list = *s.f.recipeList();
    ASSERT_EQ(list.RECIPEMENU.COUNT, 3);
    // The mark of the keys' row is painted where the highlight will go.
    const QColor mark = list.listImage->palette().color(QPalette::Highlight);
    // The mark is tested at one pixel, 40 logical pixels from the image's right edge, on the row's
    // top line: row 2 is read at y = 2 * ROWPITCH.
    const auto markOn = [&](qint32 row) {
        return list.listImage->picture().pixelColor(list.listImage->width() - 40, row * RecipeList::ROWPITCH) == mark;
    };
    EXPECT_EQ(QApplication::focusWidget(), list.listImage);
    EXPECT_TRUE(markOn(0));
    // At the start the list has the keys with row 0 marked, and Down selects that row, index 0.
    s.key(Qt::Key_Down);
    EXPECT_EQ(list.view().SELINDEX, 0);

    // Ctrl+1 from the search entry and from the page.
    s.key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), s.f.searchEntry());
    // While the search entry has focus, the mark is not painted.
    EXPECT_FALSE(markOn(0));
    s.key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(markOn(0));
    s.key(Qt::Key_Down);
    EXPECT_EQ(list.view().SELINDEX, 1);
    s.toPage();
    s.key(Qt::Key_1, Qt::ControlModifier);
    s.key(Qt::Key_Down);
    // Ctrl+1 from the page brings back the keys with the selection kept, so Down moves on from 1
    // to 2.
    EXPECT_EQ(list.view().SELINDEX, 2);
    EXPECT_TRUE(markOn(2));

    // Down in the search entry goes on into the list; Enter opens the row.
    s.key(Qt::Key_F, Qt::ControlModifier);
    // Down leaves the search entry for the list image; Return then opens the selected row on the
    // page.
    s.key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list.listImage);
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.f.tabBar()->view(), View::Page);
    EXPECT_EQ(s.f.recipePage()->dishNameEdit()->text(), QStringLiteral("料理03"));
}

TEST(PriceTotalLabel, KeepsItsHoverColoursThroughASaveWithThePointerOnIt)
{
    KeyShell s;
    s.toPage();
    s.typeDishName();
    QLabel *label = s.f.recipePage()->totalLabel();
    const QPoint on(label->width() / 2, label->height() / 2);
    // Hovered and clicked, the label shows its total text and turns black; the cursor check makes
    // sure the pointer really is still over it.
    QTest::mouseMove(label, on);
    QTest::mouseClick(label, Qt::LeftButton, {}, on);
    ASSERT_TRUE(label->text().startsWith(QStringLiteral("@合計=")));
    ASSERT_TRUE(label->rect().contains(label->mapFromGlobal(QCursor::pos())));
    ASSERT_EQ(label->palette().color(QPalette::Window), QColor(Qt::black));

    // The save redraws the page, and the label must keep its hover colours while the pointer stays
    // on it.
    s.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(s.f.recipePage()->isChanged(), 0);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Away from it, the heading's colour with black text, also through the
    // next drawing.
    QTest::mouseMove(s.f.recipePage()->featuresMemo(), QPoint(5, 5));
    // After the pointer leaves, a fresh DRAWRECIPE must paint the label in section 3's colour with
    // black text.
    s.f.recipePage()->DRAWRECIPE();
    EXPECT_EQ(label->palette().color(QPalette::Window), ResolveColour(s.f.recipePage()->section(3).COLOR));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST(CommandHints, TheTextButtonsNameTheirKeys)
{
    struct Row {
        const char *why;
        PageCommand command;
        QString hint;
    };
    const Row rows[] = {
        {"レシピに保存", PageCommand::Save, QStringLiteral("表示中のレシピを保存します (Ctrl+S)")},
        {"新しいレシピ", PageCommand::NewRecipe, QStringLiteral("新しいレシピのページを出します (Ctrl+N)")},
        {"削除: deleted by its button alone", PageCommand::Delete, QStringLiteral("表示中のレシピを削除します")},
    };
    KeyShell s;
    s.toPage();
    const QColor cream = ResolveColour(Colours::clCream);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Each button is hovered; MOVEITEM and shownHint must name that button and its hint text.
        const TRect b = s.f.tabBar()->commandBox(row.command);
        QTest::mouseMove(s.f.tabStripBox(), QPoint(b.LEFT + 5, b.TOP + 5));
        ASSERT_EQ(s.f.tabBar()->SWBOX.MOVEITEM, ItemIndex(row.command));
        EXPECT_EQ(s.f.tabBar()->shownHint(ItemIndex(row.command)), row.hint);
        // Its box is painted left of the button, wide enough for the key.
        QImage probe(1, 1, QImage::Format_RGB32);
        Canvas c(&probe);
        c.setFont(TabBar::hintFont());
        // The box's left edge: with b.LEFT 500 and a text 200 wide, left = 500 - 5 - 204 = 291. So
        // 291 must be the grey border, while 292 and 493 (b.LEFT - 7) must be cream inside it.
        const int left = b.LEFT - 5 - (c.textWidth(row.hint) + 4);
        const int midY = b.TOP + 8 + c.textHeight(row.hint) / 2;
        const QImage &strip = s.f.tabStripBox()->picture();
        EXPECT_EQ(strip.pixelColor(b.LEFT - 7, midY), cream);
        EXPECT_EQ(strip.pixelColor(left + 1, midY), cream);
        EXPECT_EQ(strip.pixelColor(left, midY), ResolveColour(Colours::clGray));
    }
}

TEST(WindowKeys, TheKeyAndTheButtonTriggerOneAction)
{
    struct Row {
        const char *why;
        View view;
        Command command;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<TRect(const TabBar &)> box;
        std::function<void(KeyShell &)> check;
    };
    const Row rows[] = {
        {"F1 and the page's help button", View::Page, Command::Help, Qt::Key_F1, Qt::NoModifier,
         [](const TabBar &t) { return t.commandBox(PageCommand::Help); },
         [](KeyShell &s) { EXPECT_EQ(s.desktop.opened.size(), 2); }},
        {"F1 and the search box's help button", View::List, Command::SearchHelp, Qt::Key_F1, Qt::NoModifier,
         [](const TabBar &t) { return t.searchBoxItem(SearchBoxItem::Help); },
         [](KeyShell &s) { EXPECT_EQ(s.desktop.opened.size(), 2); }},
        {"Ctrl+2 and the page's tab", View::List, Command::ShowPage, Qt::Key_2, Qt::ControlModifier,
         [](const TabBar &t) { return t.MYTAB[ItemIndex(View::Page)].BOX; },
         [](KeyShell &s) { EXPECT_EQ(s.f.tabBar()->view(), View::Page); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        KeyShell s;
        if (row.view == View::Page)
            s.toPage();
        // The spy watches the one QAction behind both the button and the key.
        QSignalSpy triggered(s.f.tabBar()->commands().action(row.command), &QAction::triggered);
        const TRect b = row.box(*s.f.tabBar());
        // The click lands on the box's centre: for LEFT 100 and RIGHT 140 that is x = 120.
        QTest::mouseClick(s.f.tabStripBox(), Qt::LeftButton, {},
                          QPoint((b.LEFT + b.RIGHT) / 2, (b.TOP + b.BOTTOM) / 2));
        EXPECT_EQ(triggered.size(), 1);
        s.key(row.key, row.modifiers);
        // Two triggers on one action show that key and button share it; for help, that is why two
        // URLs are opened.
        EXPECT_EQ(triggered.size(), 2);
        row.check(s);
    }
}
