// The recipe list from the keyboard: the highlighted row moves, scrolls into
// view, and Enter opens it.
#include "navfixture.h"

#include "navigation/listkeys.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>

namespace {

struct Step {
    const char *why;
    int key;
    qint32 selected;
    qint32 top;
};

// The fill of row `row` in the shown picture, at the right end of its box.
QColor RowFill(Nav &n, qint32 row)
{
    const qint32 y = (row - n.list.view().TOPROW) * RecipeList::ROWPITCH + 25;
    return n.list.listImage->picture().pixelColor(n.list.listImage->width() - 5, y);
}

} // namespace

TEST(RecipeListKeys, MovesTheHighlightAndScrollsItIntoView)
{
    Nav n;
    n.addRecipes(30);
    n.listPanelHeight(520); // ten whole rows
    n.start();
    RecipeListKeys keys(n.list);
    ASSERT_EQ(keys.wholeRows(), 10);
    ASSERT_EQ(n.list.view().SELINDEX, -1);

    const Step steps[] = {
        {"Down with no highlight takes the first shown row", Qt::Key_Down, 0, 0},
        {"Up at the first row stays", Qt::Key_Up, 0, 0},
        {"Down within the panel does not scroll", Qt::Key_Down, 1, 0},
        {"End goes to the last recipe, the last whole row", Qt::Key_End, 29, 20},
        {"Down at the last row stays", Qt::Key_Down, 29, 20},
        {"Page Up moves a panel of rows up", Qt::Key_PageUp, 19, 19},
        {"Up above the top scrolls one row", Qt::Key_Up, 18, 18},
        {"Home goes to the first recipe", Qt::Key_Home, 0, 0},
        {"Page Down moves a panel of rows down", Qt::Key_PageDown, 10, 1},
        {"Down below the bottom scrolls one row", Qt::Key_Down, 11, 2},
    };
    for (const Step &s : steps) {
        QTest::keyClick(n.list.listImage, Qt::Key(s.key));
        EXPECT_EQ(n.list.view().SELINDEX, s.selected) << s.why;
        EXPECT_EQ(n.list.view().TOPROW, s.top) << s.why;
        EXPECT_EQ(n.list.listScrollBar->value(), s.top) << s.why;
        EXPECT_EQ(RowFill(n, s.selected), Nav::colour(n.colours.SELECTCOLOR)) << s.why;
    }
    EXPECT_TRUE(n.dialogs.asked.isEmpty());
}

TEST(RecipeListKeys, EnterOpensTheHighlightedRecipeAsAClickDoes)
{
    Nav n;
    n.addRecipes(30);
    n.listPanelHeight(520);
    n.start();
    RecipeListKeys keys(n.list);
    QTest::keyClick(n.list.listImage, Qt::Key_End);
    QTest::keyClick(n.list.listImage, Qt::Key_Up);
    // The highlighted row scrolled out of view by the wheel comes back first.
    n.list.listScrollBar->setValue(0);
    QTest::keyClick(n.list.listImage, Qt::Key_Return);

    EXPECT_EQ(n.tabs.view(), View::Page);
    EXPECT_EQ(n.page.held().CURRECIPEDIR, QStringLiteral("202601010029"));
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("料理29"));
    EXPECT_EQ(n.list.view().SELINDEX, 28);
    EXPECT_FALSE(n.page.pagePanel()->isHidden());
    EXPECT_TRUE(n.photoBoxTimer.isActive());
}

TEST(RecipeListKeys, WithoutAHighlightEnterOpensNothing)
{
    Nav n;
    n.addRecipes(3);
    n.start();
    RecipeListKeys keys(n.list);
    QTest::keyClick(n.list.listImage, Qt::Key_Return);
    EXPECT_EQ(n.tabs.view(), View::List);
    EXPECT_TRUE(n.page.held().CURRECIPEDIR.isEmpty());
}

namespace {

// The list shown in an active window, its keys bound as the window binds
// them, so that the focus and the keys go where a user's would.
struct ShownNav : Nav {
    RecipeListKeys keys{list, searchEdit};
    explicit ShownNav(int recipes)
    {
        addRecipes(recipes);
        listPanelHeight(520);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        start();
    }
    // The pixel of the mark's top edge over row `row`, right of its texts.
    QColor markEdge(qint32 row) const
    {
        const int y = (row - list.view().TOPROW) * RecipeList::ROWPITCH;
        return list.listImage->picture().pixelColor(list.listImage->width() - 40, y);
    }
    QColor highlight() const { return list.listImage->palette().color(QPalette::Highlight).toRgb(); }
};

} // namespace

TEST(RecipeListFocus, TheListTakesTheKeysWhenItComesIntoViewAndFramesTheirRow)
{
    ShownNav n(30);
    ASSERT_EQ(QApplication::focusWidget(), n.list.listImage);
    // Nothing highlighted yet: the first shown row carries the mark, and
    // Down highlights that row.
    EXPECT_EQ(n.markEdge(0), n.highlight());
    EXPECT_NE(n.markEdge(1), n.highlight());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(n.list.view().SELINDEX, 1);
    EXPECT_NE(n.markEdge(0), n.highlight());
    EXPECT_EQ(n.markEdge(1), n.highlight());
    EXPECT_EQ(RowFill(n, 1), Nav::colour(n.colours.SELECTCOLOR));

    // Away from the list the mark goes; the highlight stays.
    n.searchEdit->setFocus();
    EXPECT_NE(n.markEdge(1), n.highlight());
    EXPECT_EQ(RowFill(n, 1), Nav::colour(n.colours.SELECTCOLOR));

    // A search run from the entry leaves the keys in the entry.
    n.searchEdit->setText(QStringLiteral("料理1"));
    QTest::keyClick(n.searchEdit, Qt::Key_Return);
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 10);
    EXPECT_EQ(QApplication::focusWidget(), n.searchEdit);

    // Back from the page, the list has the keys again, also from an entry
    // of the page.
    n.list.listImageMouseUp(Qt::LeftButton, {200, 10});
    ASSERT_EQ(n.tabs.view(), View::Page);
    n.page.keywordEdit()->setFocus(Qt::MouseFocusReason);
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.MYTAB[ItemIndex(View::List)].BOX));
    ASSERT_EQ(n.tabs.view(), View::List);
    EXPECT_EQ(QApplication::focusWidget(), n.list.listImage);
    EXPECT_EQ(n.markEdge(n.list.view().SELINDEX), n.highlight());
}

TEST(RecipeListFocus, DownInTheSearchEntryGoesOnIntoTheList)
{
    struct Row {
        const char *why;
        qint32 highlighted; // before Down; -1 for none
        qint32 top;         // the list's first shown row
        qint32 expected;
    };
    const Row rows[] = {
        {"nothing highlighted: the first shown row", -1, 0, 0},
        {"nothing highlighted, scrolled: the first shown row", -1, 7, 7},
        {"a highlighted row stays highlighted", 4, 0, 4},
        {"a highlighted row scrolled away comes back into view", 25, 0, 25},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        ShownNav n(30);
        n.list.listScrollBar->setValue(row.top);
        n.list.selectRow(row.highlighted);
        n.searchEdit->setFocus();
        n.list.DRAWMENU2();
        QTest::keyClick(n.searchEdit, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), n.list.listImage);
        EXPECT_EQ(n.list.view().SELINDEX, row.expected);
        EXPECT_TRUE(n.searchEdit->text().isEmpty());
        EXPECT_EQ(n.markEdge(row.expected), n.highlight());
        EXPECT_EQ(RowFill(n, row.expected), Nav::colour(n.colours.SELECTCOLOR));
    }

    // With no recipe to go to, Down leaves the focus in the entry.
    Nav empty;
    RecipeListKeys keys(empty.list, empty.searchEdit);
    empty.window.show();
    empty.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&empty.window));
    empty.start();
    empty.searchEdit->setFocus();
    QTest::keyClick(empty.searchEdit, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), empty.searchEdit);
}

TEST(RecipeListKeys, AnOpenedRecipeShowsEveryTextFromItsBeginning)
{
    ShownNav n(0);
    const QString longName =
        QStringLiteral("Slow-Cooker Korean Braised Short Ribs With Cashew Rice, Pickled Radish And Spring Onions");
    QStringList steps;
    for (int i = 1; i <= 120; ++i)
        steps << QStringLiteral("Step %1: stir and wait").arg(i);
    for (const char *id : {"202601010001", "202601010002"}) {
        const QString folder = n.addRecipe(QString::fromLatin1(id), longName);
        n.tmp.write(QStringLiteral("DATA/%1/Memo2.txt").arg(QString::fromLatin1(id)), EncodeTextLines(steps));
        WriteTextLines(folder + QStringLiteral("VeDividi.ini"),
                       {QStringLiteral("TITLE    = ") + longName, QStringLiteral("KEYWORD  = ") + longName});
    }
    n.start();
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 2);

    // The first recipe read to its end, then the second opened.
    QTest::keyClick(n.list.listImage, Qt::Key_Down);
    QTest::keyClick(n.list.listImage, Qt::Key_Return);
    ASSERT_EQ(n.tabs.view(), View::Page);
    const QString first = n.page.held().CURRECIPEDIR;
    QCoreApplication::processEvents();
    QScrollBar *stepsBar = n.page.methodMemo()->verticalScrollBar();
    ASSERT_GT(stepsBar->maximum(), 0);
    stepsBar->setValue(stepsBar->maximum());
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.MYTAB[ItemIndex(View::List)].BOX));
    QTest::keyClick(n.list.listImage, Qt::Key_Down);
    QTest::keyClick(n.list.listImage, Qt::Key_Return);
    ASSERT_NE(n.page.held().CURRECIPEDIR, first);
    QCoreApplication::processEvents();
    EXPECT_EQ(stepsBar->value(), 0) << "the steps are shown from the first line";
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus(); // no text cursor in the pictures

    // What the entries show begins as their text does: the same pixels as
    // the first word alone shows.
    for (QLineEdit *entry :
         {static_cast<QLineEdit *>(n.page.dishNameEdit()), static_cast<QLineEdit *>(n.page.keywordEdit())}) {
        SCOPED_TRACE(entry->objectName().toStdString());
        ASSERT_GT(entry->fontMetrics().horizontalAdvance(longName), entry->width());
        const QImage shown = entry->grab().toImage();
        const QString all = entry->text();
        entry->setText(QStringLiteral("Slow-Cooker"));
        const QImage start = entry->grab().toImage();
        entry->setText(all);
        const int probe = entry->fontMetrics().horizontalAdvance(QStringLiteral("Slow-Cook"));
        EXPECT_EQ(shown.copy(0, 0, probe, shown.height()), start.copy(0, 0, probe, start.height()));
    }
}

// "本文" searches the words inside the recipes: chosen with the mouse, run
// with Enter in the entry, its rows say why they are there, and Enter in
// the list opens one as always. 名前 afterwards searches names again.
TEST(RecipeListSearch, TheTextSearchFindsWordsInsideTheRecipes)
{
    Nav n;
    n.addRecipe(QStringLiteral("101"), QStringLiteral("鶏と大根の煮物"), QStringLiteral("ほっとする味"));
    n.tmp.write(QStringLiteral("DATA/101/Memo3.txt"),
                EncodeTextLines({QStringLiteral("鶏もも肉　300g @350円"), QStringLiteral("大根　1/2本")}));
    n.addRecipe(QStringLiteral("102"), QStringLiteral("ぶり大根"), QStringLiteral("冬の定番"));
    n.tmp.write(QStringLiteral("DATA/102/Memo3.txt"),
                EncodeTextLines({QStringLiteral("ぶり　2切れ"), QStringLiteral("ﾀﾞｲｺﾝ　1/3本")}));
    n.addRecipe(QStringLiteral("103"), QStringLiteral("オムレツ"), QStringLiteral("朝ごはん"));
    n.tmp.write(QStringLiteral("DATA/103/Memo3.txt"), EncodeTextLines({QStringLiteral("卵　3個")}));
    n.listPanelHeight(520);
    n.start();
    RecipeListKeys keys(n.list);
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 3);

    const TRect byText = n.tabs.searchBoxItem(SearchBoxItem::ByText);
    QTest::mouseClick(n.tabStrip, Qt::LeftButton, {}, QPoint(centre(byText).X, centre(byText).Y));
    ASSERT_EQ(n.list.RECIPEMENU.SEARCHTYPE, SearchType::Text);
    EXPECT_EQ(n.tabs.SEARCHBOX.SELECTITEM, ItemIndex(SearchBoxItem::ByText));

    struct Case {
        QString words;
        QStringList ids;
        QString line; // the first row's description
        QList<MatchSpan> bold;
    };
    const Case cases[] = {
        {QStringLiteral("だいこん"), {QStringLiteral("102")}, QStringLiteral("ﾀﾞｲｺﾝ　1/3本"), {{0, 5}}},
        {QStringLiteral("大根　鶏"), {QStringLiteral("101")}, QStringLiteral("鶏と大根の煮物"), {{0, 1}, {2, 2}}},
        {QStringLiteral("大根"),
         {QStringLiteral("102"), QStringLiteral("101")}, // in list order: kana before kanji
         QStringLiteral("ぶり大根"),
         {{2, 2}}},
        {QStringLiteral("卵"), {QStringLiteral("103")}, QStringLiteral("卵　3個"), {{0, 1}}},
        {QStringLiteral("@350"), {QStringLiteral("101")}, QStringLiteral("鶏もも肉　300g @350円"), {{10, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        n.searchEdit->setFocus();
        n.searchEdit->clear();
        // Typed through the input method, as Japanese is.
        QInputMethodEvent commit;
        commit.setCommitString(c.words);
        QApplication::sendEvent(n.searchEdit, &commit);
        ASSERT_EQ(n.searchEdit->text(), c.words);
        QTest::keyClick(n.searchEdit, Qt::Key_Return);
        QTRY_VERIFY(!n.tabs.searchRunning());
        ASSERT_EQ(n.list.RECIPEMENU.COUNT, c.ids.size());
        EXPECT_EQ(n.list.RECIPEMENU.RECIPEDIR.mid(0, c.ids.size()), c.ids);
        const RecipeList::Description d = n.list.description(0);
        EXPECT_EQ(d.text, c.line);
        EXPECT_EQ(d.bold, c.bold);
    }

    // A recipe saved in the window is found by its new text at once.
    n.tmp.write(QStringLiteral("DATA/103/Memo3.txt"),
                EncodeTextLines({QStringLiteral("卵　3個"), QStringLiteral("大根おろし")}));
    n.index.RENEWINDEX(QStringLiteral("103"), QStringLiteral("オムレツ"), QStringLiteral("朝ごはん"));
    n.searchEdit->setText(QStringLiteral("だいこん"));
    QTest::keyClick(n.searchEdit, Qt::Key_Return);
    QTRY_VERIFY(!n.tabs.searchRunning());
    EXPECT_EQ(n.list.RECIPEMENU.COUNT, 1) << "大根 is not だいこん";
    n.searchEdit->setText(QStringLiteral("大根おろし"));
    QTest::keyClick(n.searchEdit, Qt::Key_Return);
    QTRY_VERIFY(!n.tabs.searchRunning());
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 1);
    EXPECT_EQ(n.list.RECIPEMENU.RECIPEDIR[0], QStringLiteral("103"));

    // In the list, Home highlights the row found and Enter opens it.
    QTest::keyClick(n.list.listImage, Qt::Key_Home);
    QTest::keyClick(n.list.listImage, Qt::Key_Return);
    EXPECT_EQ(n.tabs.view(), View::Page);
    EXPECT_EQ(n.page.held().CURRECIPEDIR, QStringLiteral("103"));

    // 名前 again: the exact name search, and the rows' first memo lines.
    n.tabs.showList();
    const TRect byName = n.tabs.searchBoxItem(SearchBoxItem::ByName);
    QTest::mouseClick(n.tabStrip, Qt::LeftButton, {}, QPoint(centre(byName).X, centre(byName).Y));
    n.searchEdit->setText(QStringLiteral("大根"));
    QTest::keyClick(n.searchEdit, Qt::Key_Return);
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 2);
    EXPECT_EQ(n.list.description(0).text, QStringLiteral("冬の定番"));
    EXPECT_TRUE(n.list.description(0).bold.isEmpty());
}
