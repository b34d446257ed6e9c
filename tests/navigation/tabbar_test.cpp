// The tab bar: layout from text widths, placement in the window, the frame
// rules by state, hint boxes, hover redraws and the commands of both strips.
#include "navfixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

// Drives the tab bar of a Nav fixture through its mouse handlers (tabStripMouseMove,
// tabStripMouseUp, tabStripMouseLeave), then checks three things: the layout records MYTAB, SWBOX
// and SEARCHBOX, the pixels of the rendered strip picture, and the effects the fixture records
// (dialogs asked, tool switches, imports, help openings). Most tests call start, with or without a
// view, before touching the tabs. Tests that change the view by hand call setView, then DESIGNTAB
// to lay out again and DRAWTAB to repaint, in that order. Canned dialog answers are queued before
// the click that asks and are used up in order. Table-driven tests build a fresh Nav for each row.
// F is the strip font, used to work out expected text widths.
const FontSpec F = TabBar::stripFont();

// The question that leave-the-page commands show when the page holds unsaved changes; tests
// compare whole dialog texts against it, so it must match character for character.
QString saveQuestion()
{
    return QStringLiteral("表示されているレシピは変更されています\n\r変更を保存しますか？");
}

// The pixel (x, y) of tabStrip in its plain colour.
QColor px(const Nav &n, int x, int y)
{
    // Reads the strip's rendered picture in strip coordinates, so a window position must first be
    // shifted by the strip's position, as insideFrame does.
    return n.stripPicture().pixelColor(x, y);
}

// A page view holding a recipe with an unsaved change.
void editPage(Nav &n, const QString &title = QStringLiteral("肉じゃが"))
{
    // Changing the dish name is the visible edit; setChanged(true) below is the flag the leave,
    // new-recipe and open commands test before they ask the save question.
    n.page.dishNameEdit()->setText(title);
    n.page.setChanged(true);
}

} // namespace

TEST(TabBarLayout, TabsFollowTheirCaptionWidthsAndHaveTenOutlinePoints)
{
    Nav n;
    n.start();
    // Each tab's inner width is its caption's pixel width in the strip font plus a fixed 25.
    const int w0 = Nav::textWidth(F, QStringLiteral(" メニュー ")) + 25;
    const int w1 = Nav::textWidth(F, QStringLiteral(" レシピ ")) + 25;
    // The first tab starts at x 5 and has 8 pixels of slanted side at each end; an inner width of
    // 70 gives a box from 5 to 91, and the next tab starts 2 pixels later at 93.
    const int r0 = 5 + 8 + w0 + 8;
    // Tabs are 25 pixels high, from y 0 to 25.
    EXPECT_EQ(n.tabs.MYTAB[0].BOX, (TRect{5, 0, r0, 25}));
    EXPECT_EQ(n.tabs.MYTAB[1].BOX, (TRect{r0 + 2, 0, r0 + 2 + 8 + w1 + 8, 25}));
    EXPECT_EQ(n.tabs.MYTAB[0].CAP, QStringLiteral(" メニュー "));
    EXPECT_EQ(n.tabs.MYTAB[1].CAP, QStringLiteral(" レシピ "));
    EXPECT_EQ(n.tabs.MYTAB[0].IMAGEID, Icon::ListSheet);
    EXPECT_EQ(n.tabs.MYTAB[1].IMAGEID, Icon::Pot);

    const TRect b = n.tabs.MYTAB[1].BOX;
    const int L = b.LEFT, R = b.RIGHT;
    // Ten points: the two bottom corners at y 25, three short steps up each side that round the
    // top corners, and the flat top inset by 8 at both ends.
    const QVector<TPoint> outline = {{L, 25},    {L + 4, 4}, {L + 5, 2}, {L + 6, 1}, {L + 8, 0},
                                     {R - 8, 0}, {R - 6, 1}, {R - 5, 2}, {R - 4, 4}, {R, 25}};
    EXPECT_EQ(n.tabs.MYTAB[1].POINTS, outline);
    EXPECT_EQ(n.tabs.MYTAB[0].COUNT, 10);
    EXPECT_EQ(n.tabs.MYTAB[1].COUNT, 10);
    // MOVETAB -1 means no tab is under the pointer after start.
    EXPECT_EQ(n.tabs.MOVETAB, -1);

    // The selected tab is white and open into the frame below; the other one
    // is light grey with the frame's grey line under it.
    const TRect t0 = n.tabs.MYTAB[0].BOX;
    // y 25 is the tab's bottom edge: the selected tab's white runs through it into the frame,
    // while the other tab's bottom pixel is the frame's grey line.
    EXPECT_EQ(px(n, t0.LEFT + 6, 20), Nav::rgb(255, 255, 255));
    EXPECT_EQ(px(n, t0.LEFT + 6, 25), Nav::rgb(255, 255, 255));
    EXPECT_EQ(px(n, L + 6, 20), Nav::rgb(240, 240, 240));
    EXPECT_EQ(px(n, L + 6, 25), Nav::rgb(128, 128, 128));
}

TEST(TabBarLayout, tabStripAndTheViewPanelFollowTheWindowWidth)
{
    // why names the case for SCOPED_TRACE, clientWidth is the view area's width, left the expected
    // x of the strip. The rows pin down left = max(5, (width - 760) / 2): 800 gives 20 and 1000
    // gives 120, 770 gives exactly 5, 765 would give 2, and 760 or 600 give 0 or less, all held at
    // 5.
    struct Row {
        const char *why;
        int clientWidth;
        int left;
    } rows[] = {
        {"800 wide centres the bar", 800, 20},
        {"770 wide would give 5 anyway", 770, 5},
        {"765 wide rounds down to 2, kept at 5", 765, 5},
        {"760 wide leaves no margin, kept at 5", 760, 5},
        {"narrower than the bar still starts at 5", 600, 5},
        {"1000 wide centres the bar", 1000, 120},
    };
    // The panel of the view lies inside the white frame that tabStrip draws
    // below the tabs: each of its corners falls on a white pixel of the strip.
    const auto insideFrame = [](const Nav &n, const QRect &panel) {
        // The panel's geometry is in window coordinates, so it is shifted back by the strip's
        // position before the strip picture is sampled.
        const QRect r = panel.translated(-n.tabStrip->pos());
        for (const QPoint &p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            if (px(n, p.x(), p.y()) != Nav::rgb(255, 255, 255))
                return false;
        return true;
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        Nav n;
        // A height of 900 gives the check on the list view's bottom a bound.
        n.viewArea.resize(r.clientWidth, 900);
        n.tabs.setView(View::List);
        // DESIGNTAB recomputes the boxes and the strip geometry for the new view and width, and
        // DRAWTAB paints from them, so the pixel checks need both calls in this order.
        n.tabs.DESIGNTAB();
        n.tabs.DRAWTAB();
        EXPECT_EQ(n.tabStrip->x(), r.left);
        EXPECT_LE(n.tabStrip->geometry().bottom(), 900) << "the list view fits the window's height";
        EXPECT_TRUE(insideFrame(n, n.list.listPanel->geometry()));
        // The list panel starts at or below the tab row, so TABHEIGHT pixels of the strip stay
        // visible above it.
        EXPECT_GE(n.list.listPanel->y(), n.tabStrip->y() + TabBar::TABHEIGHT) << "the tabs stay uncovered";

        n.tabs.setView(View::Page);
        n.tabs.DESIGNTAB();
        n.tabs.DRAWTAB();
        EXPECT_EQ(n.tabStrip->x(), r.left);
        // The page panel keeps its fixed size at every width; only the strip's x moves.
        EXPECT_EQ(n.page.pagePanel()->size(), QSize(RecipePage::PAGEWIDTH, RecipePage::PAGEHEIGHT));
        EXPECT_TRUE(insideFrame(n, n.page.pagePanel()->geometry()));
        EXPECT_EQ(n.page.pageBackground()->geometry(), n.page.pagePanel()->rect());
        // The search entry belongs to the list view and is hidden while the page is shown.
        EXPECT_TRUE(n.searchEdit->isHidden());
    }
}

TEST(TabBarLayout, CommandStripIsLaidFromTheRightEdge)
{
    Nav n;
    n.start(View::Page);
    // SWBOX is the page view's command strip; each command has a fixed index, which is not its
    // order on screen.
    const MySwBox &s = n.tabs.SWBOX;
    ASSERT_EQ(s.COUNT, 9);
    // Every command box is 22 pixels high and is given here by its right edge and its width.
    auto box = [](int right, int width) { return TRect{right - width, 0, right, 22}; };
    // Icon buttons are 24 wide and laid right to left from 760 with 5-pixel gaps: 760 - 24 is 736,
    // so the next right edge is 731, then 702, 673 and 644, each 29 apart.
    EXPECT_EQ(s.BOX[0], box(760, 24));
    EXPECT_EQ(s.BOX[7], box(731, 24));
    EXPECT_EQ(s.BOX[1], box(702, 24));
    EXPECT_EQ(s.BOX[2], box(673, 24));
    EXPECT_EQ(s.BOX[3], box(644, 24));
    const int wDelete = Nav::textWidth(F, QStringLiteral("削除")) + 20;
    const int wNew = Nav::textWidth(F, QStringLiteral("新しいレシピ")) + 20;
    const int wSave = Nav::textWidth(F, QStringLiteral("レシピに保存")) + 20;
    // After the last icon, whose left edge is 620, the caption buttons start 10 pixels further
    // left at 610, and each is as wide as its text plus 20.
    EXPECT_EQ(s.BOX[4], box(610, wDelete));
    // 4 pixels separate the delete button from the 22-wide drop-down at index 8.
    const int r8 = 610 - wDelete - 4;
    EXPECT_EQ(s.BOX[8], box(r8, 22));
    // The new-recipe button ends one pixel left of the drop-down (22 + 1 = 23), so the two sit
    // together as one control.
    EXPECT_EQ(s.BOX[5], box(r8 - 23, wNew));
    // A gap of 4 again before the save-to-recipe button.
    EXPECT_EQ(s.BOX[6], box(r8 - 23 - wNew - 4, wSave));

    // Icon::None marks the caption-only buttons; index 8 shows only a small triangle.
    const QVector<Icon> icons = {Icon::Book, Icon::Folder, Icon::OpenFolder, Icon::Printer,     Icon::None,
                                 Icon::None, Icon::None,   Icon::Wrench,     Icon::DownTriangle};
    using enum FrameStyle;
    // Switch frames the caption buttons and the drop-down at rest. NoneSwitch buttons are framed
    // only when hovered or switched on, as CommandStripFramesByState checks.
    const QVector<FrameStyle> styles = {NoneSwitch, NoneSwitch, NoneSwitch, NoneSwitch, Switch,
                                        Switch,     Switch,     NoneSwitch, Switch};
    EXPECT_EQ(s.IMAGEID, icons);
    EXPECT_EQ(s.STYLE, styles);
    EXPECT_EQ(s.CAP[4], QStringLiteral("削除"));
    EXPECT_EQ(s.CAP[5], QStringLiteral("新しいレシピ"));
    EXPECT_EQ(s.CAP[6], QStringLiteral("レシピに保存"));
    // -1 in MOVEITEM and SELECTITEM means nothing is hovered and nothing is switched on.
    EXPECT_EQ(s.MOVEITEM, -1);
    EXPECT_EQ(s.SELECTITEM, -1);
}

TEST(TabBarLayout, SearchBoxIsLaidFromTheRightEdgeWithTheEntryInside)
{
    Nav n;
    n.start();
    // SEARCHBOX is the list view's strip of seven items: label, the two search-type buttons, entry
    // frame, help, search button and the 本文 button.
    const MyBoxSet &s = n.tabs.SEARCHBOX;
    ASSERT_EQ(s.COUNT, 7);
    // Help is the rightmost 22-wide box, from 738 to 760.
    EXPECT_EQ(s.BOX[4], (TRect{738, 0, 760, 22}));
    // "本文" takes its room from the entry; the items left of it stay put.
    const int wText = Nav::textWidth(F, QStringLiteral("本文")) + 10;
    // The 本文 button ends 3 pixels before the entry frame: the entry's left is 511 + wText, 3 past
    // the button's right edge at 508 + wText.
    EXPECT_EQ(s.BOX[6], (TRect{508, 0, 508 + wText, 22}));
    EXPECT_EQ(s.BOX[3], (TRect{511 + wText, 0, 708, 22}));
    EXPECT_EQ(s.CAP[6], QStringLiteral("本文"));
    const int wKey = Nav::textWidth(F, QStringLiteral("キーワード")) + 10;
    const int wName = Nav::textWidth(F, QStringLiteral("名前")) + 10;
    // The label is padded by 5 only, the buttons by 10.
    const int wLabel = Nav::textWidth(F, QStringLiteral("検索")) + 5;
    // Going left from 505, each item sits 3 pixels from its neighbour: 505 is 3 left of 508, and
    // 502 - wKey is 3 left of 505 - wKey.
    EXPECT_EQ(s.BOX[2], (TRect{505 - wKey, 0, 505, 22}));
    EXPECT_EQ(s.BOX[1], (TRect{502 - wKey - wName, 0, 502 - wKey, 22}));
    EXPECT_EQ(s.BOX[0], (TRect{499 - wKey - wName - wLabel, 0, 499 - wKey - wName, 22}));
    // The search button lies inside the entry's right end (684 to 708, where 708 is the entry's
    // right edge) and is one pixel shorter at top and bottom.
    EXPECT_EQ(s.BOX[5], (TRect{684, 1, 708, 21}));
    EXPECT_EQ(s.IMAGEID[5], Icon::MagnifierGrey);
    // MOVEID is the icon shown while the item is hovered; IMAGEID is the one shown at rest.
    EXPECT_EQ(s.MOVEID[5], Icon::MagnifierBold);
    EXPECT_EQ(s.IMAGEID[4], Icon::Book);
    using enum FrameStyle;
    const QVector<FrameStyle> styles = {None, Switch, Switch, RoundBox, NoneSwitch, InnerSwitch, Switch};
    EXPECT_EQ(s.STYLE, styles);

    // The entry sits inside the frame, and the search button beside it stays
    // where a click reaches it.
    EXPECT_FALSE(n.searchEdit->isHidden());
    // The entry frame is in strip coordinates and is shifted by the strip's position so it can be
    // compared with the edit widget's window geometry.
    const QRect frame = n.tabs.searchBoxItem(SearchBoxItem::Entry).toQRect().translated(n.tabStrip->pos());
    EXPECT_TRUE(frame.contains(n.searchEdit->geometry()));
    const TRect button = n.tabs.searchBoxItem(SearchBoxItem::Search);
    const QPoint buttonCentre = n.tabStrip->pos() + QPoint(centre(button).X, centre(button).Y);
    // childAt returns the strip, not the edit, at the button's centre, so the edit widget does not
    // lie over the search button.
    EXPECT_EQ(n.window.childAt(buttonCentre), n.tabStrip);
}

TEST(TabBarDrawing, SearchTypeButtonsShowTheSelectedType)
{
    Nav n;
    n.addRecipes(2);
    n.start();
    // Pixels sampled 3 in from a button's left at y 11 read its fill; the middle of its top row
    // reads its frame.
    const TRect name = n.tabs.searchBoxItem(SearchBoxItem::ByName);
    const TRect key = n.tabs.searchBoxItem(SearchBoxItem::ByKeyword);
    const QColor lightOrange = Nav::rgb(233, 175, 99);
    // At start "名前" is selected: black; "キーワード" white with its orange frame.
    EXPECT_EQ(n.tabs.SEARCHBOX.SELECTITEM, ItemIndex(SearchBoxItem::ByName));
    EXPECT_EQ(px(n, name.LEFT + 3, 11), Nav::rgb(0, 0, 0));
    EXPECT_EQ(px(n, key.LEFT + 3, 11), Nav::rgb(255, 255, 255));
    EXPECT_EQ(px(n, (key.LEFT + key.RIGHT) / 2, 0), lightOrange);

    // busyCalls and the row count are taken before the click, to show that choosing a search type
    // starts no new search.
    const int busy = n.desktop.busyCalls;
    const int shown = n.list.RECIPEMENU.COUNT;
    // The mouse-leave after the click clears the hover, so the colours read next are the resting
    // ones.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(key));
    n.tabs.tabStripMouseLeave();
    EXPECT_EQ(n.index.RECIPEMENU.SEARCHTYPE, SearchType::Keyword);
    EXPECT_EQ(n.tabs.SEARCHBOX.SELECTITEM, ItemIndex(SearchBoxItem::ByKeyword));
    EXPECT_EQ(px(n, key.LEFT + 3, 11), Nav::rgb(0, 0, 0));
    EXPECT_EQ(px(n, name.LEFT + 3, 11), Nav::rgb(255, 255, 255));
    // Choosing the type does not search again.
    EXPECT_EQ(n.desktop.busyCalls, busy);
    EXPECT_EQ(n.list.RECIPEMENU.COUNT, shown);

    // Under the pointer the button takes MOVECOLOR, selected or not.
    n.colours.MOVECOLOR = Colours::RGB(10, 200, 30);
    n.tabs.tabStripMouseMove(centre(key));
    EXPECT_EQ(px(n, key.LEFT + 3, 11), Nav::rgb(10, 200, 30));
    // Moving from one button to the other repaints both: the button left behind goes back to its
    // selected black.
    n.tabs.tabStripMouseMove(centre(name));
    EXPECT_EQ(px(n, name.LEFT + 3, 11), Nav::rgb(10, 200, 30));
    EXPECT_EQ(px(n, key.LEFT + 3, 11), Nav::rgb(0, 0, 0));
}

TEST(TabBarDrawing, HoveredTabIsBlackWithTheWhitePotUnlessSelected)
{
    Nav n;
    n.start();
    const TRect t1 = n.tabs.MYTAB[1].BOX;
    // The pot icon's pixel is read before hovering, to show that hovering swaps the icon itself
    // and not only the fill around it.
    const QColor potBefore = px(n, t1.LEFT + 19, 15);
    n.tabs.tabStripMouseMove({t1.LEFT + 20, 12});
    EXPECT_EQ(n.tabs.MOVETAB, 1);
    EXPECT_EQ(px(n, t1.LEFT + 6, 20), Nav::rgb(0, 0, 0));
    const QColor pot = px(n, t1.LEFT + 19, 15);
    // qGray of 240 or more accepts any near-white shade, not one exact colour.
    EXPECT_GE(qGray(pot.rgb()), 240) << "the pot turns white on the black tab";
    EXPECT_NE(pot, potBefore);

    // Over the selected tab the fill stays white.
    const TRect t0 = n.tabs.MYTAB[0].BOX;
    n.tabs.tabStripMouseMove({t0.LEFT + 20, 12});
    EXPECT_EQ(n.tabs.MOVETAB, 0);
    // Hover does not override the selected tab's white, and moving off tab 1 gives it back its
    // light grey.
    EXPECT_EQ(px(n, t0.LEFT + 6, 20), Nav::rgb(255, 255, 255));
    EXPECT_EQ(px(n, t1.LEFT + 6, 20), Nav::rgb(240, 240, 240));
}

TEST(TabBarDrawing, CommandStripFramesByState)
{
    Nav n;
    n.start(View::Page);
    // BACKCOLOR shows wherever a button draws no frame; clInactiveCaption is the hover fill.
    const QColor back = Nav::colour(n.colours.BACKCOLOR);
    const QColor hover = Nav::colour(Colours::clInactiveCaption);
    const QColor grey = Nav::rgb(128, 128, 128);
    const TRect del = n.tabs.commandBox(PageCommand::Delete);
    const TRect print = n.tabs.commandBox(PageCommand::Print);
    const TRect tool = n.tabs.commandBox(PageCommand::Tool);

    // A caption button at rest: orange frame, white inside. An icon button at
    // rest: no frame at all.
    EXPECT_EQ(px(n, (del.LEFT + del.RIGHT) / 2, 0), Nav::rgb(227, 156, 60));
    EXPECT_EQ(px(n, del.LEFT + 3, 11), Nav::rgb(255, 255, 255));
    // The icon button's edge pixel and the pixel just inside it both match the background, so
    // nothing is drawn for it at rest.
    EXPECT_EQ(px(n, print.LEFT, 11), back);
    EXPECT_EQ(px(n, print.LEFT + 1, 11), back);

    n.tabs.tabStripMouseMove(centre(del));
    EXPECT_EQ(px(n, (del.LEFT + del.RIGHT) / 2, 0), grey);
    EXPECT_EQ(px(n, del.LEFT + 3, 11), hover);

    // Moving to another button frames the new one and gives the old one back its orange resting
    // frame.
    n.tabs.tabStripMouseMove(centre(print));
    EXPECT_EQ(px(n, print.LEFT, 11), grey);
    EXPECT_EQ(px(n, print.LEFT + 1, 11), hover);
    EXPECT_EQ(px(n, (del.LEFT + del.RIGHT) / 2, 0), Nav::rgb(227, 156, 60));

    // The switched-on setting tool is framed without the pointer.
    n.tabs.tabStripMouseLeave();
    EXPECT_EQ(px(n, tool.LEFT + 1, 11), back);
    // setToolOn changes state only; the pixels change after DRAWTAB.
    n.tabs.setToolOn(true);
    n.tabs.DRAWTAB();
    EXPECT_EQ(px(n, tool.LEFT, 11), grey);
    EXPECT_EQ(px(n, tool.LEFT + 1, 11), hover);
}

TEST(TabBarDrawing, HintBoxStandsLeftOfItsButton)
{
    // theme is constexpr so the row table and the comparison below can both use it.
    constexpr qint32 theme = ItemIndex(PageCommand::ThemeChooser);
    struct Row {
        const char *why;
        View view;
        qint32 item;
        // below is the hint box's offset under the button's top: 8 on the page strip, 7 on the
        // search strip.
        int below;
        const char16_t *hint;
        bool gapIsBackground; // the 5 pixels between box and button show the window
    } rows[] = {
        {"page help button", View::Page, ItemIndex(PageCommand::Help), 8, u"オンラインヘルプを開きます", true},
        {"page theme button: left of the 新しいレシピ button it belongs to", View::Page, theme, 8,
         u"新しいレシピの配色を選択します", true},
        {"page setting tool while off", View::Page, ItemIndex(PageCommand::Tool), 8,
         u"設定ツールをONにして文字や色を設定します", true},
        {"list name button", View::List, ItemIndex(SearchBoxItem::ByName), 7, u"名前の一部で検索します", true},
        {"list help button", View::List, ItemIndex(SearchBoxItem::Help), 7, u"ヘルプ", true},
    };
    const FontSpec hintFont = TabBar::hintFont();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        Nav n;
        n.start(r.view);
        // An item index names a different box in each view, so the box is taken from SWBOX or
        // SEARCHBOX by view.
        const TRect b = r.view == View::Page ? n.tabs.SWBOX.BOX[r.item] : n.tabs.SEARCHBOX.BOX[r.item];
        n.tabs.tabStripMouseMove(centre(b));
        const QString hint = QString::fromUtf16(r.hint);
        // hintText is the bare hint. shownHint, used below for the width, may add the command's
        // key, so the box is sized for the longer text.
        ASSERT_EQ(NavigationProbe::hintText(n.tabs, r.item), hint);
        // The box holds the hint with its command's key.
        const int tw = Nav::textWidth(hintFont, n.tabs.shownHint(r.item)) + 4;
        const int th = Nav::textHeight(hintFont);
        // The drop-down's hint is placed left of the new-recipe button it sits against, not left
        // of the drop-down itself.
        const int left =
            r.view == View::Page && r.item == theme ? n.tabs.commandBox(PageCommand::NewRecipe).LEFT : b.LEFT;
        const TRect expected{left - tw - 5, b.TOP + r.below, left - 5, b.TOP + r.below + th};
        // hintBox is given the bare text size and adds the 4 pixels of padding itself, hence tw -
        // 4.
        EXPECT_EQ(NavigationProbe::hintBox(n.tabs, r.item, tw - 4, th), expected);
        const int midY = expected.TOP + th / 2;
        // Just inside the right edge is the cream fill; the last column is the grey border, and
        // the left column is grey too.
        EXPECT_EQ(px(n, expected.RIGHT - 2, midY), Nav::colour(Colours::clCream));
        EXPECT_EQ(px(n, expected.RIGHT - 1, midY), Nav::rgb(128, 128, 128));
        EXPECT_EQ(px(n, expected.LEFT, midY), Nav::rgb(128, 128, 128));
        if (r.gapIsBackground) {
            // A pixel inside the 5-pixel gap shows the window background, so nothing is painted
            // between the box and its button.
            EXPECT_EQ(px(n, expected.RIGHT + 2, midY), Nav::colour(n.colours.BACKCOLOR));
        }
    }
}

TEST(TabBarDrawing, HintBoxesCoverNeitherTheirButtonNorTheOpenChooser)
{
    // Half-open overlap: rectangles that only touch at an edge do not count.
    const auto overlap = [](const TRect &a, const TRect &b) {
        return a.LEFT < b.RIGHT && b.LEFT < a.RIGHT && a.TOP < b.BOTTOM && b.TOP < a.BOTTOM;
    };
    const FontSpec hintFont = TabBar::hintFont();
    struct Row {
        View view;
        qint32 item;
    };
    const Row rows[] = {
        {View::Page, ItemIndex(PageCommand::Help)},        {View::Page, ItemIndex(PageCommand::SaveToFile)},
        {View::Page, ItemIndex(PageCommand::OpenFile)},    {View::Page, ItemIndex(PageCommand::Print)},
        {View::Page, ItemIndex(PageCommand::Tool)},        {View::Page, ItemIndex(PageCommand::ThemeChooser)},
        {View::Page, ItemIndex(PageCommand::Delete)},      {View::Page, ItemIndex(PageCommand::NewRecipe)},
        {View::Page, ItemIndex(PageCommand::Save)},        {View::List, ItemIndex(SearchBoxItem::ByName)},
        {View::List, ItemIndex(SearchBoxItem::ByKeyword)}, {View::List, ItemIndex(SearchBoxItem::Help)}};
    for (const Row r : rows) {
        SCOPED_TRACE(testing::Message() << "view " << ItemIndex(r.view) << ", item " << r.item);
        Nav n;
        n.start(r.view);
        const QString hint = n.tabs.shownHint(r.item);
        ASSERT_FALSE(hint.isEmpty());
        // The box is sized with the shown text, which includes any key, so the widest box is the
        // one checked.
        const TRect box =
            NavigationProbe::hintBox(n.tabs, r.item, Nav::textWidth(hintFont, hint), Nav::textHeight(hintFont));
        // The theme drop-down is part of the "新しいレシピ" button.
        QList<TRect> described{r.view == View::Page ? n.tabs.SWBOX.BOX[r.item] : n.tabs.SEARCHBOX.BOX[r.item]};
        // The drop-down's hint must also stay clear of the new-recipe button it belongs to.
        if (r.view == View::Page && r.item == ItemIndex(PageCommand::ThemeChooser))
            described << n.tabs.commandBox(PageCommand::NewRecipe);
        for (const TRect &button : described)
            EXPECT_FALSE(overlap(box, button));
    }

    // What the user sees of the "新しいレシピ" button while the pointer is on
    // its drop-down.
    Nav n;
    n.start(View::Page);
    const TRect newRecipe = n.tabs.commandBox(PageCommand::NewRecipe);
    const TRect theme = n.tabs.commandBox(PageCommand::ThemeChooser);
    // The new-recipe button's pixels before the drop-down is hovered; hovering the drop-down must
    // not change how that button looks.
    const QImage untouched = n.stripPicture().copy(newRecipe.toQRect());
    n.tabs.tabStripMouseMove(centre(theme));
    EXPECT_EQ(n.stripPicture().copy(newRecipe.toQRect()), untouched);
    const QString hint = NavigationProbe::hintText(n.tabs, ItemIndex(PageCommand::ThemeChooser));
    const TRect box = NavigationProbe::hintBox(n.tabs, ItemIndex(PageCommand::ThemeChooser),
                                               Nav::textWidth(hintFont, hint), Nav::textHeight(hintFont));
    // One pixel in from the left and two up from the bottom lies inside the hint box, clear of its
    // border.
    const TPoint inHint{box.LEFT + 1, box.BOTTOM - 2};
    ASSERT_EQ(px(n, inHint.X, inHint.Y), Nav::colour(Colours::clCream)) << "the hint is shown";

    // Opening the chooser takes the hint away, and moving on the button
    // while it is open does not bring it back.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(theme));
    ASSERT_TRUE(n.chooser.isOpen());
    EXPECT_NE(px(n, inHint.X, inHint.Y), Nav::colour(Colours::clCream));
    // Three moves: within the button, off it to the left, and back onto it. None of them may bring
    // the hint back while the chooser is open.
    n.tabs.tabStripMouseMove({centre(theme).X + 1, centre(theme).Y});
    n.tabs.tabStripMouseMove({theme.LEFT - 1, 5});
    n.tabs.tabStripMouseMove(centre(theme));
    EXPECT_NE(px(n, inHint.X, inHint.Y), Nav::colour(Colours::clCream));

    // Once it has closed, the hint of the button under the pointer is back.
    n.chooser.close();
    EXPECT_EQ(px(n, inHint.X, inHint.Y), Nav::colour(Colours::clCream));
}

TEST(TabBarDrawing, HintOfTheSettingToolFollowsItsStateAndSearchBoxPartsHaveNone)
{
    Nav n;
    n.start(View::Page);
    // The tool's hint text changes with its state; the text for the off state is checked in
    // HintBoxStandsLeftOfItsButton.
    n.tabs.setToolOn(true);
    EXPECT_EQ(NavigationProbe::hintText(n.tabs, ItemIndex(PageCommand::Tool)),
              QStringLiteral("設定ツールをOFFにします"));

    // The view must be switched and laid out before these indices name search box items.
    n.tabs.setView(View::List);
    n.tabs.DESIGNTAB();
    // The label, the entry and the search button have empty hints, so no box is drawn for them.
    for (SearchBoxItem item : {SearchBoxItem::Caption, SearchBoxItem::Entry, SearchBoxItem::Search})
        EXPECT_TRUE(NavigationProbe::hintText(n.tabs, ItemIndex(item)).isEmpty()) << ItemIndex(item);
}

// Each step moves the pointer or leaves the strip, then checks through the picture's cacheKey
// whether a repaint happened. The rows show a repaint exactly when MOVETAB or MOVEITEM changes,
// including a change to -1 when the pointer moves onto the label.
TEST(TabBarHover, RedrawsOnlyWhenTheHoveredTabOrItemChanges)
{
    Nav n;
    n.start();
    const MyBoxSet &s = n.tabs.SEARCHBOX;
    const TRect tab1 = n.tabs.MYTAB[1].BOX;
    struct Step {
        const char *why;
        TPoint at; // {-1, -1}: the pointer leaves tabStrip
        bool redraw;
        qint32 moveTab;
        qint32 moveItem;
    } steps[] = {
        {"empty band", {300, 12}, false, -1, -1},
        {"onto 名前", centre(n.tabs.searchBoxItem(SearchBoxItem::ByName)), true, -1, ItemIndex(SearchBoxItem::ByName)},
        {"inside 名前",
         {centre(n.tabs.searchBoxItem(SearchBoxItem::ByName)).X + 1, 13},
         false,
         -1,
         ItemIndex(SearchBoxItem::ByName)},
        {"onto キーワード", centre(n.tabs.searchBoxItem(SearchBoxItem::ByKeyword)), true, -1,
         ItemIndex(SearchBoxItem::ByKeyword)},
        {"onto the label, which does not hover", centre(n.tabs.searchBoxItem(SearchBoxItem::Caption)), true, -1, -1},
        {"onto the entry frame, which does not hover",
         {n.tabs.searchBoxItem(SearchBoxItem::Entry).LEFT + 20, 11},
         false,
         -1,
         -1},
        {"onto the search button", centre(n.tabs.searchBoxItem(SearchBoxItem::Search)), true, -1,
         ItemIndex(SearchBoxItem::Search)},
        {"onto the help button", centre(n.tabs.searchBoxItem(SearchBoxItem::Help)), true, -1,
         ItemIndex(SearchBoxItem::Help)},
        {"onto the recipe tab", {tab1.LEFT + 20, 12}, true, 1, -1},
        {"inside the recipe tab", {tab1.LEFT + 21, 13}, false, 1, -1},
        {"into the content area", {300, 400}, true, -1, -1},
        {"back onto キーワード", centre(n.tabs.searchBoxItem(SearchBoxItem::ByKeyword)), true, -1,
         ItemIndex(SearchBoxItem::ByKeyword)},
        {"leaving", {-1, -1}, true, -1, -1},
        {"leaving again", {-1, -1}, false, -1, -1},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.why);
        // QImage's cacheKey changes when the image is modified, so comparing it before and after
        // tells a repaint from none.
        const qint64 before = n.stripPicture().cacheKey();
        if (st.at.X < 0)
            n.tabs.tabStripMouseLeave();
        else
            n.tabs.tabStripMouseMove(st.at);
        EXPECT_EQ(n.stripPicture().cacheKey() != before, st.redraw);
        EXPECT_EQ(n.tabs.MOVETAB, st.moveTab);
        EXPECT_EQ(s.MOVEITEM, st.moveItem);
    }
    // The search button shows its hover icon while under the pointer.
    n.tabs.tabStripMouseMove(centre(n.tabs.searchBoxItem(SearchBoxItem::Search)));
    const QImage hovered = n.stripPicture().copy(n.tabs.searchBoxItem(SearchBoxItem::Search).toQRect());
    n.tabs.tabStripMouseLeave();
    EXPECT_NE(n.stripPicture().copy(n.tabs.searchBoxItem(SearchBoxItem::Search).toQRect()), hovered);
}

// Right and middle button releases over every kind of target must do nothing: no dialog, no tool
// switch, no change of view, no save.
TEST(TabBarCommands, OnlyTheLeftButtonActs)
{
    Nav n;
    n.start(View::Page);
    editPage(n);
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        n.tabs.tabStripMouseUp(b, centre(n.tabs.commandBox(PageCommand::Save)));      // save
        n.tabs.tabStripMouseUp(b, centre(n.tabs.commandBox(PageCommand::NewRecipe))); // new recipe
        n.tabs.tabStripMouseUp(b, centre(n.tabs.commandBox(PageCommand::Tool)));      // setting tool
        n.tabs.tabStripMouseUp(b, centre(n.tabs.MYTAB[0].BOX));                       // list tab
    }
    EXPECT_TRUE(n.dialogs.asked.isEmpty());
    EXPECT_TRUE(n.toolSwitches.isEmpty());
    EXPECT_EQ(n.tabs.view(), View::Page);
    EXPECT_TRUE(n.page.isChanged());
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("肉じゃが"));
    EXPECT_TRUE(n.savedNotice->isHidden());

    // In the list view, a right click on a search-type button leaves the type at NamePart, its
    // value after start.
    n.tabs.setView(View::List);
    n.tabs.DESIGNTAB();
    n.tabs.tabStripMouseUp(Qt::RightButton, centre(n.tabs.searchBoxItem(SearchBoxItem::ByKeyword)));
    EXPECT_EQ(n.index.RECIPEMENU.SEARCHTYPE, SearchType::NamePart);
}

// With changes and a No answer, the question is asked once, nothing is saved, and the list shows
// the three stored recipes with none selected.
TEST(TabBarCommands, LeavingThePageWithChangesAsksOnceAndNoLeavesANewRecipe)
{
    Nav n;
    n.addRecipes(3);
    n.start(View::Page);
    editPage(n);
    // answerMessage queues the reply for the next message box; the click below uses it.
    n.dialogs.answerMessage(MessageResult::No);
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.MYTAB[0].BOX));

    ASSERT_EQ(n.dialogs.messageTexts().size(), 1);
    EXPECT_EQ(n.dialogs.messageTexts().first(), saveQuestion());
    // Leaving the page switches the setting tool off once, recorded as a single false.
    EXPECT_EQ(n.toolSwitches, QList<bool>{false});
    EXPECT_EQ(n.tabs.view(), View::List);
    EXPECT_FALSE(n.page.isChanged());
    EXPECT_EQ(n.list.view().SELINDEX, -1);
    EXPECT_EQ(n.list.RECIPEMENU.COUNT, 3);
    EXPECT_FALSE(n.list.listPanel->isHidden());
    EXPECT_TRUE(n.page.pagePanel()->isHidden());
    // Three folders in DATA_FOLDER: the three added recipes, and none for the declined save.
    EXPECT_EQ(QDir(n.tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);

    // Coming back shows a new empty recipe, without another question.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.MYTAB[1].BOX));
    EXPECT_EQ(n.dialogs.messageTexts().size(), 1);
    EXPECT_EQ(n.tabs.view(), View::Page);
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("新しい料理"));
    EXPECT_TRUE(n.page.held().CURRECIPEDIR.isEmpty());
    EXPECT_FALSE(n.page.pagePanel()->isHidden());
    EXPECT_TRUE(n.list.listPanel->isHidden());
}

TEST(TabBarCommands, LeavingThePageWithChangesAndYesSavesThem)
{
    Nav n;
    // Yes saves under the edited name before the switch, so the list then holds exactly that one
    // recipe and the page keeps its folder.
    n.start(View::Page);
    editPage(n, QStringLiteral("親子丼"));
    n.dialogs.answerMessage(MessageResult::Yes);
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.MYTAB[0].BOX));
    EXPECT_EQ(n.tabs.view(), View::List);
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 1);
    EXPECT_EQ(n.list.RECIPEMENU.NAME[0], QStringLiteral("親子丼"));
    EXPECT_FALSE(n.page.held().CURRECIPEDIR.isEmpty());
}

TEST(TabBarCommands, ClickOnTheSelectedTabOnlySwitchesTheToolOff)
{
    Nav n;
    n.start(View::Page);
    editPage(n);
    // toolSwitches records each switch with its new state; SELECTITEM marks the tool button as on.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Tool)));
    EXPECT_EQ(n.toolSwitches, QList<bool>{true});
    EXPECT_EQ(n.tabs.SWBOX.SELECTITEM, ItemIndex(PageCommand::Tool));

    // A click on the page tab while the page is shown switches the tool off and does nothing else:
    // no question despite the changes, and no change of view.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.MYTAB[1].BOX));
    EXPECT_EQ(n.toolSwitches, (QList<bool>{true, false}));
    EXPECT_EQ(n.tabs.view(), View::Page);
    EXPECT_TRUE(n.page.isChanged());
    EXPECT_TRUE(n.dialogs.asked.isEmpty());

    // The tool's button switches it on and off again.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Tool)));
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Tool)));
    EXPECT_EQ(n.toolSwitches, (QList<bool>{true, false, true, false}));

    // A new layout (a resize) shows the tool off without switching it.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Tool)));
    n.tabs.DESIGNTAB();
    EXPECT_EQ(n.tabs.SWBOX.SELECTITEM, -1);
    EXPECT_TRUE(n.toolOn);
}

TEST(TabBarCommands, SwitchingToThePageWithoutAStoredRecipeGivesANewOne)
{
    Nav n;
    n.start();
    // Text typed without setChanged does not count as a change, so the switch asks nothing and
    // replaces the text with a new recipe.
    n.page.dishNameEdit()->setText(QStringLiteral("途中"));
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.MYTAB[1].BOX));
    EXPECT_EQ(n.tabs.view(), View::Page);
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("新しい料理"));
    EXPECT_FALSE(n.page.pagePanel()->isHidden());
    EXPECT_TRUE(n.searchEdit->isHidden());
}

TEST(TabBarCommands, SaveShowsTheNoticeOnlyWhenSomethingWasSaved)
{
    Nav n;
    n.start(View::Page);
    editPage(n);
    // DRAWRECIPE paints the title strip first, so idCaptionX has a value to compare with after the
    // save.
    n.page.DRAWRECIPE();
    const int idTextBefore = n.page.idCaptionX();
    // The save command stores the recipe without asking; the recipe gets a folder and the page
    // stops being changed.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Save)));
    EXPECT_TRUE(n.dialogs.asked.isEmpty()) << "the save command does not ask";
    EXPECT_FALSE(n.page.held().CURRECIPEDIR.isEmpty());
    EXPECT_FALSE(n.page.isChanged());
    EXPECT_EQ(n.toolSwitches, QList<bool>{false});
    EXPECT_FALSE(n.savedNotice->isHidden());
    EXPECT_EQ(n.savedNotice->text(), QStringLiteral("保存しました"));
    // The title strip was painted again with the new, longer ID text.
    EXPECT_LT(n.page.idCaptionX(), idTextBefore);
    // The notice sits 10 pixels left of the save button in window coordinates, at y 5, and a 1000
    // ms timer runs after it is shown.
    EXPECT_EQ(n.savedNotice->x(),
              n.tabStrip->x() + n.tabs.commandBox(PageCommand::Save).LEFT - n.savedNotice->width() - 10);
    EXPECT_EQ(n.savedNotice->y(), 5);
    EXPECT_TRUE(n.noticeTimer.isActive());
    EXPECT_EQ(n.noticeTimer.interval(), 1000);

    // Nothing changed since: nothing written, no notice.
    n.savedNotice->hide();
    n.noticeTimer.stop();
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Save)));
    EXPECT_TRUE(n.savedNotice->isHidden());
    EXPECT_FALSE(n.noticeTimer.isActive());

    // A refused save (no dish name) shows its warning and no notice.
    editPage(n, QStringLiteral("  "));
    // Ok answers that warning.
    n.dialogs.answerMessage(MessageResult::Ok);
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Save)));
    EXPECT_EQ(n.dialogs.messageTexts(), QStringList{QStringLiteral("料理の名前を入力して下さい")});
    EXPECT_TRUE(n.savedNotice->isHidden());
    EXPECT_FALSE(n.noticeTimer.isActive());
}

TEST(TabBarCommands, SaveToFileNeedsAStoredUnchangedRecipe)
{
    // Each row is a state in which save-to-file refuses with a single warning: not stored, or
    // stored but changed. The next test shows that a stored, unchanged recipe reaches the file
    // dialog.
    struct Row {
        const char *why;
        bool stored;
        bool changed;
    } rows[] = {
        {"a new recipe", false, false},
        {"a new recipe with changes", false, true},
        {"a stored recipe with changes", true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        Nav n;
        n.start(View::Page);
        if (r.stored) {
            editPage(n);
            // SAVERECIPE(false) stores the recipe through the store directly, not through the
            // strip.
            ASSERT_TRUE(n.store.SAVERECIPE(false));
        }
        if (r.changed)
            n.page.setChanged(true);
        n.dialogs.answerMessage(MessageResult::Ok);
        n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::SaveToFile)));
        ASSERT_EQ(n.dialogs.asked.size(), 1);
        EXPECT_EQ(n.dialogs.asked[0].kind, QStringLiteral("message"));
        EXPECT_EQ(n.dialogs.asked[0].messageKind, MessageKind::Warning);
        EXPECT_EQ(n.dialogs.asked[0].text, QStringLiteral("レシピに保存してから実行して下さい"));
    }
}

TEST(TabBarCommands, SaveToFileWritesTheChosenFormatAndRemembersTheFilter)
{
    Nav n;
    n.start(View::Page);
    editPage(n, QStringLiteral("茶碗蒸し"));
    ASSERT_TRUE(n.store.SAVERECIPE(false));
    const TPoint button = centre(n.tabs.commandBox(PageCommand::SaveToFile));

    const QString kch = n.tmp.file(QStringLiteral("out/茶碗蒸し.kch"));
    QDir().mkpath(QFileInfo(kch).absolutePath());
    // answerFile queues a path and the filter index the user picks; 1 is the .kch entry of the
    // three.
    n.dialogs.answerFile(FileChoice{kch, 1});
    n.tabs.tabStripMouseUp(Qt::LeftButton, button);
    ASSERT_EQ(n.dialogs.asked.size(), 1);
    const AskedDialog &first = n.dialogs.asked[0];
    EXPECT_EQ(first.kind, QStringLiteral("save"));
    // The filter string is made of label|pattern pairs; the bitmap label uses an ideographic
    // space, U+3000.
    EXPECT_EQ(first.text, QStringLiteral("キッチョラファイル (*.kch)|*.kch|ビットマップファイル\u3000(*.bmp)|*.bmp|"
                                         "JPGファイル (*.jpg)|*.jpg"));
    EXPECT_EQ(first.proposedName, QStringLiteral("茶碗蒸し"));
    // filterIndex is the index the dialog was offered: 1 the first time, then the index picked
    // last, so asked[1] offers 1, asked[2] offers 2 and asked[3] offers 3.
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_TRUE(QFileInfo(kch).size() > 0);

    const QString bmp = n.tmp.file(QStringLiteral("out/page.bmp"));
    n.dialogs.answerFile(FileChoice{bmp, 2});
    n.tabs.tabStripMouseUp(Qt::LeftButton, button);
    EXPECT_EQ(n.dialogs.asked[1].filterIndex, 1);
    // Bitmap and JPEG both export the page picture at 768 by 1086.
    EXPECT_EQ(LoadBmp(bmp).size(), QSize(768, 1086));

    const QString jpg = n.tmp.file(QStringLiteral("out/page.jpg"));
    n.dialogs.answerFile(FileChoice{jpg, 3});
    n.tabs.tabStripMouseUp(Qt::LeftButton, button);
    EXPECT_EQ(n.dialogs.asked[2].filterIndex, 2);
    EXPECT_EQ(LoadJpeg(jpg).size(), QSize(768, 1086));

    // Cancelled: nothing written, the last filter still remembered.
    n.dialogs.answerFile(std::nullopt);
    n.tabs.tabStripMouseUp(Qt::LeftButton, button);
    n.dialogs.answerFile(std::nullopt);
    n.tabs.tabStripMouseUp(Qt::LeftButton, button);
    EXPECT_EQ(n.dialogs.asked[4].filterIndex, 3);
    // Three files in out: the kch, the bmp and the jpg.
    EXPECT_EQ(QDir(n.tmp.file(QStringLiteral("out"))).entryList(QDir::Files).size(), 3);
}

TEST(TabBarCommands, NewRecipeAsksAboutChangesThenStartsAFreshPage)
{
    Nav n;
    n.start(View::Page);
    editPage(n);
    // The list row selected here is cleared by the new-recipe command.
    n.list.selectRow(4);
    n.dialogs.answerMessage(MessageResult::No);
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::NewRecipe)));
    EXPECT_EQ(n.dialogs.messageTexts(), QStringList{saveQuestion()});
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("新しい料理"));
    EXPECT_FALSE(n.page.isChanged());
    EXPECT_EQ(n.list.view().SELINDEX, -1);
    EXPECT_EQ(n.toolSwitches, QList<bool>{false});
}

TEST(TabBarCommands, DeleteRemovesTheStoredRecipeAfterConfirmation)
{
    Nav n;
    n.start(View::Page);
    editPage(n, QStringLiteral("煮物"));
    ASSERT_TRUE(n.store.SAVERECIPE(false));
    // The recipe's folder on disk is DATA_FOLDER joined with the page's CURRECIPEDIR.
    const QString folder = n.tmp.folders.DATA_FOLDER + n.page.held().CURRECIPEDIR;
    n.list.selectRow(2);

    // No keeps the folder, the selection at row 2 and the page as it was.
    n.dialogs.answerMessage(MessageResult::No);
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Delete)));
    EXPECT_TRUE(QFileInfo::exists(folder));
    EXPECT_EQ(n.list.view().SELINDEX, 2);
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("煮物"));

    // Yes removes the folder, clears the selection and leaves a fresh page without a folder.
    n.dialogs.answerMessage(MessageResult::Yes);
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Delete)));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(n.list.view().SELINDEX, -1);
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("新しい料理"));
    EXPECT_TRUE(n.page.held().CURRECIPEDIR.isEmpty());
}

TEST(TabBarCommands, OpenRecipeFileSettlesChangesThenImportsTheChosenArchive)
{
    Nav n;
    n.start(View::Page);
    editPage(n);
    // Two answers queued: No for the save question, then a cancel for the open dialog.
    n.dialogs.answerMessage(MessageResult::No);
    n.dialogs.answerFile(std::nullopt);
    // eventPasses counts passes of the event loop; the open command must run at least one.
    const int passes = n.desktop.eventPasses;
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::OpenFile)));
    ASSERT_EQ(n.dialogs.asked.size(), 2);
    EXPECT_EQ(n.dialogs.asked[0].text, saveQuestion());
    EXPECT_EQ(n.dialogs.asked[1].kind, QStringLiteral("open"));
    EXPECT_EQ(n.dialogs.asked[1].text,
              QStringLiteral("開けるファイル (*.kch *.zip *.html *.htm *.mmf *.mm *.txt *.paprikarecipes "
                             "*.paprikarecipe *.json)|*.kch;*.zip;*.html;*.htm;*.mmf;*.mm;*.txt;*.paprikarecipes;"
                             "*.paprikarecipe;*.json|"
                             "キッチョラファイル (*.kch)|*.kch|Webページ (*.html *.htm)|*.html;*.htm|"
                             "バックアップ (*.zip)|*.zip|"
                             "他のレシピソフトのファイル (*.mmf *.mm *.txt *.paprikarecipes *.paprikarecipe *.json "
                             "*.zip)|*.mmf;*.mm;*.txt;*.paprikarecipes;*.paprikarecipe;*.json;*.zip"));
    EXPECT_GT(n.desktop.eventPasses, passes);
    // After No, the page is a new recipe even though the file dialog was cancelled, and nothing is
    // imported.
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("新しい料理"));
    EXPECT_FALSE(n.page.isChanged());
    EXPECT_TRUE(n.imported.isEmpty());

    // With no changes left, only the file dialog is asked, and the chosen path is handed to the
    // import unchanged.
    n.dialogs.answerFile(FileChoice{QStringLiteral("/somewhere/煮物.kch"), 1});
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::OpenFile)));
    EXPECT_EQ(n.dialogs.asked.size(), 3) << "no changes: no question";
    EXPECT_EQ(n.imported, QStringList{QStringLiteral("/somewhere/煮物.kch")});
}

TEST(TabBarCommands, HelpPrintAndThemeButtons)
{
    Nav n;
    n.start(View::Page);
    // Help and print each switch the setting tool off, each recording a false.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Help)));
    EXPECT_EQ(n.helpOpened, 1);
    EXPECT_EQ(n.toolSwitches, QList<bool>{false});

    // answerPrint(false) cancels the print dialog.
    n.dialogs.answerPrint(false);
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::Print)));
    ASSERT_EQ(n.dialogs.asked.size(), 1);
    EXPECT_EQ(n.dialogs.asked[0].kind, QStringLiteral("print"));
    EXPECT_EQ(n.toolSwitches, (QList<bool>{false, false}));
    n.toolSwitches.clear();

    // The theme button leaves the tool alone and opens the chooser.
    n.list.selectRow(3);
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::ThemeChooser)));
    EXPECT_TRUE(n.toolSwitches.isEmpty());
    EXPECT_TRUE(n.chooser.isOpen());
    EXPECT_EQ(n.list.view().SELINDEX, -1);

    n.tabs.setView(View::List);
    n.tabs.DESIGNTAB();
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.searchBoxItem(SearchBoxItem::Help)));
    EXPECT_EQ(n.helpOpened, 2);
    // The label and the entry frame do not react.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.searchBoxItem(SearchBoxItem::Caption)));
    n.tabs.tabStripMouseUp(Qt::LeftButton, {n.tabs.searchBoxItem(SearchBoxItem::Entry).LEFT + 10, 11});
    EXPECT_EQ(n.helpOpened, 2);
}

TEST(Icons, EachIconIsItsOwnNineteenPixelPicture)
{
    // Each icon is compared with every earlier one, so any two icons must differ.
    QList<QImage> seen;
    // Icons are indexed from 0 to Count - 1; Icon::None and Count itself give null images.
    for (int i = 0; i < Icons::Count; ++i) {
        const QImage &icon = Icons::icon(static_cast<Icon>(i));
        ASSERT_EQ(icon.size(), QSize(19, 19)) << i;
        int opaque = 0;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 19; ++x)
                opaque += qAlpha(icon.pixel(x, y)) > 128;
        // More than 20 pixels with alpha over 128, so the icon is not blank, and fewer than 361,
        // so some pixels are transparent.
        EXPECT_GT(opaque, 20) << i;
        EXPECT_LT(opaque, 19 * 19) << i << " keeps a transparent surround";
        for (const QImage &other : seen)
            EXPECT_NE(icon, other) << i;
        seen << icon;
    }
    EXPECT_TRUE(Icons::icon(Icon::None).isNull());
    EXPECT_TRUE(Icons::icon(static_cast<Icon>(Icons::Count)).isNull());
}

TEST(TabBarCommands, YesWithoutADishNameKeepsTheEditedPage)
{
    // The user asks to save, but the dish name is blank: the warning is shown
    // and the command stops, leaving the typed texts on the page.
    struct Row {
        const char *why;
        bool tab; // a tab, else a strip item
        // item is a MYTAB index when tab is true, else an SWBOX index.
        qint32 item;
    } rows[] = {
        {"switching to the list", true, ItemIndex(View::List)},
        {"a new recipe", false, ItemIndex(PageCommand::NewRecipe)},
        {"the theme chooser", false, ItemIndex(PageCommand::ThemeChooser)},
        {"opening a recipe file", false, ItemIndex(PageCommand::OpenFile)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        Nav n;
        n.start(View::Page);
        // The blank name makes the Yes fail, and the queued Ok answers the warning that follows.
        editPage(n, QStringLiteral("  "));
        // The method memo text is there to show afterwards that the page was not reset.
        n.page.methodMemo()->setPlainText(QStringLiteral("弱火で煮る"));
        n.dialogs.answerMessage(MessageResult::Yes);
        n.dialogs.answerMessage(MessageResult::Ok);
        n.tabs.tabStripMouseUp(Qt::LeftButton,
                               centre(row.tab ? n.tabs.MYTAB[row.item].BOX : n.tabs.SWBOX.BOX[row.item]));
        EXPECT_EQ(n.dialogs.messageTexts(),
                  (QStringList{saveQuestion(), QStringLiteral("料理の名前を入力して下さい")}));
        EXPECT_EQ(n.tabs.view(), View::Page);
        EXPECT_EQ(n.page.methodMemo()->toPlainText(), QStringLiteral("弱火で煮る"));
        EXPECT_TRUE(n.page.isChanged());
        EXPECT_TRUE(n.imported.isEmpty());
        // allAnswered checks that both queued answers were used, so the question and the warning
        // were each shown once.
        EXPECT_TRUE(n.dialogs.allAnswered());
    }
}

TEST(TabBarHints, NameTheKeyOfTheirCommand)
{
    Nav n;
    n.start(View::Page);
    // shownHint adds the command's keys to the hint in brackets; the theme chooser has no key and
    // shows its bare hint.
    EXPECT_EQ(n.tabs.shownHint(3), QStringLiteral("レシピを印刷します (Ctrl+P, プレビュー Ctrl+Shift+P)"));
    EXPECT_EQ(n.tabs.shownHint(2), QStringLiteral("レシピファイルを開きます (Ctrl+O)"));
    EXPECT_EQ(n.tabs.shownHint(8), NavigationProbe::hintText(n.tabs, 8)) << "the theme chooser has no key";
    // The box drawn for the hovered print button holds the longer text.
    const TRect b = n.tabs.SWBOX.BOX[3];
    n.tabs.tabStripMouseMove(centre(b));
    const int full = Nav::textWidth(TabBar::hintFont(), n.tabs.shownHint(3));
    // Box left = button left - text width - 4 of padding - 5 of gap. That column is the grey
    // border and the next one is cream, so the box was sized for the full text.
    const int left = b.LEFT - full - 4 - 5;
    EXPECT_EQ(n.stripPicture().pixelColor(left, b.TOP + 12), Nav::colour(Colours::clGray));
    EXPECT_EQ(n.stripPicture().pixelColor(left + 1, b.TOP + 12), Nav::colour(Colours::clCream));

    // start is called again on the same fixture to show the list view, where index 4 is help with
    // F1.
    n.start(View::List);
    EXPECT_EQ(n.tabs.shownHint(4), QStringLiteral("ヘルプ (F1)"));
}

TEST(CommandTable, AClickOnATabOrAButtonTriggersItsCommandsAction)
{
    struct Row {
        const char *why;
        View view;
        // box picks the target from the tab bar after it has been laid out for the row's view.
        std::function<TRect(const TabBar &)> box;
        Command command;
    };
    const Row rows[] = {
        {"the page's help button", View::Page, [](const TabBar &t) { return t.commandBox(PageCommand::Help); },
         Command::Help},
        {"the setting tool", View::Page, [](const TabBar &t) { return t.commandBox(PageCommand::Tool); },
         Command::Tool},
        {"the search box's keyword button", View::List,
         [](const TabBar &t) { return t.searchBoxItem(SearchBoxItem::ByKeyword); }, Command::SearchByKeyword},
        {"the list's tab, from the page", View::Page, [](const TabBar &t) { return t.MYTAB[0].BOX; },
         Command::ShowList},
        {"the page's tab, from the list", View::List, [](const TabBar &t) { return t.MYTAB[1].BOX; },
         Command::ShowPage},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        Nav n;
        n.start(row.view);
        // The spy listens on the action the command table holds for this command, so the click
        // must trigger that action exactly once.
        QSignalSpy triggered(n.tabs.commands().action(row.command), &QAction::triggered);
        n.tabs.tabStripMouseUp(Qt::LeftButton, centre(row.box(n.tabs)));
        EXPECT_EQ(triggered.size(), 1);
    }
}

TEST(CommandTable, NoTwoCommandsOfAViewShareAKey)
{
    // Two enabled actions with one key make the key ambiguous: neither runs.
    Nav n;
    // The same fixture serves both views; setView alone is enough to change which actions are
    // enabled, because only the action table is checked.
    for (View view : {View::List, View::Page}) {
        SCOPED_TRACE(view == View::Page ? "page view" : "list view");
        n.tabs.setView(view);
        QStringList keys;
        for (const QAction *action : n.tabs.commands().actions())
            if (action->isEnabled() && !action->shortcut().isEmpty())
                keys << action->shortcut().toString(QKeySequence::PortableText);
        QStringList unique = keys;
        unique.removeDuplicates();
        // Removing duplicates must not shrink the list; on failure the joined keys are printed.
        EXPECT_EQ(unique.size(), keys.size()) << keys.join(u' ').toStdString();
        EXPECT_TRUE(keys.contains(QStringLiteral("F1"))) << "each view has its help";
    }
}
