/*
 * Lays out, paints and runs the strip above the recipe window: a row of tabs, and below them
 * either the page view's command buttons or the list view's search box, all drawn into one picture
 * on the strip. The design* routines and DESIGNTAB fill the rectangles in MYTAB, SWBOX and
 * SEARCHBOX, and DRAWTAB and the hit tests read them, so layout must come before drawing or
 * hovering. Pointer moves set the hover fields and redraw. Releases are mapped to commands and run
 * through CommandTable, which calls back into the command routines here. m_view decides which
 * panel is placed, which strip is drawn and which command a hit means, and setView keeps the
 * command table in step through viewChanged. Leaving the page view goes through leavePage, which
 * settles unsaved changes first.
 */
#include "tabbar.h"

#include "recipelist.h"
#include "textsearchjob.h"
#include "themechooser.h"

#include "common/appstate.h"
#include "common/canvas.h"
#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "output/pageoutput.h"
#include "page/recipepage.h"
#include "store/recipearchive.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"
#include "widgets/picturebox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QTimer>
#include <QWidget>

using namespace Colours;

// Each filter is a description and a pattern joined by "|". saveToFile casts the chosen filter's
// index to SaveFilter, so the order of these three pairs must match Archive, Bitmap and Jpeg.
const QString TabBar::SAVEFILTER =
    QStringLiteral("キッチョラファイル (*.kch)|*.kch|ビットマップファイル　(*.bmp)|*.bmp|JPGファイル (*.jpg)|*.jpg");
const QString TabBar::OPENFILTER = QStringLiteral("キッチョラファイル (*.kch)|*.kch");

namespace {

// Colours used only by this strip: LIGHTGREY fills tabs that are neither selected nor hovered,
// ORANGE frames the page strip's switches, and LIGHTORANGE frames the search box's switches and
// its entry.
constexpr TColor LIGHTGREY = 0xF0F0F0;
constexpr TColor ORANGE = 0x3C9CE3;
constexpr TColor LIGHTORANGE = 0x63AFE9;

// A measuring surface with the strip's font, for the layout.
struct Measure {
    // The 1×1 picture only gives the canvas something to measure on, so layout widths come from
    // the same strip font that DRAWTAB paints with.
    QImage picture = NewPicture(1, 1);
    Canvas canvas{&picture};
    explicit Measure(const FontSpec &font) { canvas.setFont(font); }
};

} // namespace

TabBar::TabBar(const TabBarWidgets &widgets, RecipePage &page, RecipeStore &store, RecipeIndex &index,
               RecipeArchive &archive, PageOutput &output, AppColours &colours, Dialogs &dialogs, Desktop &desktop)
    : m_w(widgets), m_page(page), m_store(store), m_index(index), m_archive(archive), m_output(output),
      m_colours(colours), m_dialogs(dialogs), m_printer(page, dialogs), m_desktop(desktop)
{
    // The strip reports QPoint positions; they are turned into TPoint for the hit tests, which
    // work in the strip picture's coordinates.
    QObject::connect(m_w.tabStrip, &PictureBox::mouseMoved, [this](QPoint p) { tabStripMouseMove({p.x(), p.y()}); });
    QObject::connect(m_w.tabStrip, &PictureBox::mouseLeft, [this] { tabStripMouseLeave(); });
    QObject::connect(m_w.tabStrip, &PictureBox::mouseReleased, [this](Qt::MouseButton b, QPoint p) {
        tabStripMouseUp(b, {p.x(), p.y()});
    });
    // Text searches run in this job over the index's text index. Its ready callback refreshes the
    // list, so search() returns before a text search's result is shown.
    m_textSearch = std::make_unique<TextSearchJob>(m_index.textIndex());
    m_textSearch->ready = [this] { refreshList(); };
    // The command table starts on the current view, and the connection then keeps it on every
    // later view.
    m_commands = new CommandTable(*this);
    m_commands->setView(m_view);
    connect(this, &TabBar::viewChanged, m_commands, &CommandTable::setView);
}

TabBar::~TabBar()
{
    // The constructor's lambdas capture this. Dropping every connection of these three strip
    // signals stops them from reaching a destroyed TabBar if the strip lives on.
    QObject::disconnect(m_w.tabStrip, &PictureBox::mouseMoved, nullptr, nullptr);
    QObject::disconnect(m_w.tabStrip, &PictureBox::mouseLeft, nullptr, nullptr);
    QObject::disconnect(m_w.tabStrip, &PictureBox::mouseReleased, nullptr, nullptr);
}

FontSpec TabBar::stripFont()
{
    FontSpec f;
    f.HEIGHT = -15;
    f.BOLD = false;
    return f;
}

FontSpec TabBar::hintFont()
{
    FontSpec f;
    f.HEIGHT = -14;
    return f;
}

void TabBar::setToolOn(bool on)
{
    // While the tool is on, its button is drawn as selected through SWBOX.SELECTITEM; -1 clears
    // that. The command table's on state is set alongside.
    SWBOX.SELECTITEM = on ? ItemIndex(PageCommand::Tool) : -1;
    m_commands->setOn(Command::Tool, on);
}

void TabBar::setView(View view)
{
    // Only a real change emits viewChanged, so CommandTable::setView is never called again for the
    // view already shown.
    if (view == m_view)
        return;
    m_view = view;
    emit viewChanged(view);
}

// ---------------------------------------------------------------- layout

void TabBar::designTabs()
{
    // Tabs go left to right from x=5. Each box is 8 + (caption width + 25) + 8 wide, with 2 px
    // between tabs. For example, a 40 px caption gives w=65 and a box from 5 to 86, and the next
    // tab starts at 88.
    Measure m(stripFont());
    qint32 left = 5;
    for (int i = 0; i < TABCOUNT; ++i) {
        const CommandRow &command = CommandTable::row(*CommandTable::at(Place::Tab, i));
        MyTabSet &t = MYTAB[i];
        t.CAP = QString::fromUtf16(command.text);
        const qint32 w = m.canvas.textWidth(t.CAP) + 25;
        t.BOX = {left, 0, left + 8 + w + 8, TABHEIGHT};
        t.IMAGEID = command.icon;
        const qint32 L = t.BOX.LEFT, T = t.BOX.TOP, R = t.BOX.RIGHT, B = t.BOX.BOTTOM;
        // The ten points trace the outline from the bottom-left corner up the left side, round the
        // top-left corner in small steps, across the top, and down the mirrored right side to the
        // bottom-right corner.
        t.POINTS = {{L, B},     {L + 4, T + 4}, {L + 5, T + 2}, {L + 6, T + 1}, {L + 8, T},
                    {R - 8, T}, {R - 6, T + 1}, {R - 5, T + 2}, {R - 4, T + 4}, {R, B}};
        t.COUNT = static_cast<qint32>(t.POINTS.size()); // the ten points above
        left = t.BOX.RIGHT + 2;
    }
}

void TabBar::designPageStrip()
{
    Measure m(stripFont());
    // The nine slots are indexed by each command's item number (CommandRow::item), not by their
    // place in the order below, so the loop writes each slot by that index.
    SWBOX.COUNT = 9;
    SWBOX.BOX = QVector<TRect>(9);
    SWBOX.CAP = QStringList(9, QString());
    SWBOX.KEY = QStringList(9, QString());
    SWBOX.IMAGEID = QVector<Icon>(9, Icon::None);
    SWBOX.STYLE = QVector<FrameStyle>(9, FrameStyle::None);

    // The buttons from the right edge; each shows its command's icon, or
    // its text in a frame.
    struct Item {
        Command command;
        FrameStyle style;
        int fixedWidth; // 0: the caption's width + 20
        int gap;        // added to the width when stepping left
    };
    using enum Command;
    static const Item order[] = {
        {Help, FrameStyle::NoneSwitch, 24, 5},
        {Tool, FrameStyle::NoneSwitch, 24, 5},
        {SaveToFile, FrameStyle::NoneSwitch, 24, 5},
        {OpenFile, FrameStyle::NoneSwitch, 24, 5},
        {Print, FrameStyle::NoneSwitch, 24, 10},
        {Delete, FrameStyle::Switch, 0, 4},
        {ThemeChooser, FrameStyle::Switch, 22, 1},
        {NewRecipe, FrameStyle::Switch, 0, 4},
        {Save, FrameStyle::Switch, 0, 0},
    };
    // Buttons are placed right to left: each box ends at x, and x then moves left by the box width
    // plus its gap. For example, Help (24 wide, gap 5) spans STRIPWIDTH-24 to STRIPWIDTH, and Tool
    // then ends at STRIPWIDTH-29.
    qint32 x = STRIPWIDTH;
    for (const Item &it : order) {
        const CommandRow &command = CommandTable::row(it.command);
        // A command that is not captioned gets an empty caption, so its button shows only its
        // icon.
        const QString cap = command.captioned ? QString::fromUtf16(command.text) : QString();
        const qint32 w = it.fixedWidth ? it.fixedWidth : m.canvas.textWidth(cap) + 20;
        const qint32 index = command.item;
        SWBOX.BOX[index] = {x - w, 0, x, 22};
        SWBOX.CAP[index] = cap;
        SWBOX.IMAGEID[index] = command.icon;
        SWBOX.STYLE[index] = it.style;
        x -= w + it.gap;
    }
    SWBOX.MOVEITEM = -1;
    SWBOX.SELECTITEM = -1;
}

void TabBar::designSearchBox()
{
    Measure m(stripFont());
    // Seven slots. The loop below places six of them, and the search button is placed afterwards
    // inside the entry's frame.
    SEARCHBOX.COUNT = 7;
    SEARCHBOX.BOX = QVector<TRect>(7);
    SEARCHBOX.CAP = QStringList(7, QString());
    SEARCHBOX.STYLE = QVector<FrameStyle>(7, FrameStyle::None);
    SEARCHBOX.IMAGEID = QVector<Icon>(7, Icon::None);
    SEARCHBOX.MOVEID = QVector<Icon>(7, Icon::None);
    SEARCHBOX.COLOR.clear();
    SEARCHBOX.FONTCOLOR.clear();

    // The items from the right edge; a command's item shows its icon or its
    // text, as the command has it.
    struct Item {
        SearchBoxItem item;
        FrameStyle style;
        int fixedWidth; // 0: the caption's width + extra
        int extra;
        int gap;
    };
    using enum SearchBoxItem;
    // "本文" takes its room from the entry, so that the items left of it
    // stand where they stand without it.
    const int textWidth = m.canvas.textWidth(QString::fromUtf16(CommandTable::row(Command::SearchByText).text)) + 10;
    // The entry is 200 - textWidth - 3 wide, and then come a 3 px gap and the textWidth-wide
    // ByText switch, so together they always take 200 + 3 px. For example, a 30 px "本文" gives
    // textWidth 40, an entry of 157, and 157 + 3 + 40 + 3 = 203.
    const Item order[] = {
        {Help, FrameStyle::NoneSwitch, 22, 0, 30},     {Entry, FrameStyle::RoundBox, 200 - textWidth - 3, 0, 3},
        {ByText, FrameStyle::Switch, textWidth, 0, 3}, {ByKeyword, FrameStyle::Switch, 0, 10, 3},
        {ByName, FrameStyle::Switch, 0, 10, 3},        {Caption, FrameStyle::None, 0, 5, 0},
    };
    qint32 x = STRIPWIDTH;
    for (const Item &it : order) {
        const qint32 index = ItemIndex(it.item);
        QString cap;
        Icon icon = Icon::None;
        // An item with a command takes that command's caption and icon. The Caption item has no
        // command and shows the fixed label. An item with neither stays blank.
        if (const std::optional<Command> command = CommandTable::at(Place::SearchBox, index)) {
            const CommandRow &row = CommandTable::row(*command);
            cap = row.captioned ? QString::fromUtf16(row.text) : QString();
            icon = row.icon;
        } else if (it.item == Caption) {
            cap = QStringLiteral("検索");
        }
        const qint32 w = it.fixedWidth ? it.fixedWidth : m.canvas.textWidth(cap) + it.extra;
        SEARCHBOX.BOX[index] = {x - w, 0, x, 22};
        SEARCHBOX.CAP[index] = cap;
        SEARCHBOX.IMAGEID[index] = icon;
        SEARCHBOX.STYLE[index] = it.style;
        x -= w + it.gap;
    }
    // The search button sits at the right end of the text entry's frame.
    const TRect entry = searchBoxItem(SearchBoxItem::Entry);
    // The search button fills the entry's right 24 px, 1 px inside its top and bottom. DESIGNTAB
    // makes searchEdit 24 px narrower than the entry so the button stays uncovered. MOVEID gives
    // it the bold icon on hover.
    const qint32 search = ItemIndex(SearchBoxItem::Search);
    SEARCHBOX.BOX[search] = {entry.RIGHT - 24, 1, entry.RIGHT, 21};
    SEARCHBOX.STYLE[search] = FrameStyle::InnerSwitch;
    SEARCHBOX.IMAGEID[search] = CommandTable::row(Command::Search).icon;
    SEARCHBOX.MOVEID[search] = Icon::MagnifierBold;
    SEARCHBOX.MOVEITEM = -1;
    SEARCHBOX.SELECTITEM = -1;
}

void TabBar::DESIGNTAB()
{
    designTabs();
    MOVETAB = -1;

    // With no view area, layout assumes 800×1080. The strip is centred, and its left edge is never
    // below 5. For example, a width of 1000 and a STRIPWIDTH of 800 give left 100.
    const QSize client = m_w.viewArea ? m_w.viewArea->size() : QSize(800, 1080);
    const qint32 left = qMax<qint32>(5, static_cast<qint32>((client.width() - STRIPWIDTH) * 0.5));
    const qint32 top = 5;

    // The plan panel is hidden in every view but the plan, so it never shows through the page or
    // the list.
    if (m_planPanel && m_view != View::Plan)
        m_planPanel->hide();
    if (m_view == View::Plan) {
        // The plan takes the list's place below the tabs, without the search box.
        m_w.searchEdit->clearFocus();
        m_w.searchEdit->hide();
        // The strip takes the client height less 10, a 5 px margin above and below. Its panel
        // starts 30 px down, below the tabs, and stops 5 px short of the strip's bottom.
        const qint32 height = qMax(0, client.height() - 10);
        m_w.tabStrip->setGeometry(left, top, STRIPWIDTH, height);
        m_page.pagePanel()->hide();
        if (m_list)
            m_list->listPanel->hide();
        if (m_planPanel) {
            const qint32 panelTop = top + 30;
            m_planPanel->setGeometry(left + 2, panelTop, STRIPWIDTH - 4, qMax(0, height - panelTop - 5));
            m_planPanel->show();
            m_planPanel->raise();
        }
    } else if (m_view == View::Page) {
        // The focus goes with the entry, rather than on to the dish name,
        // which would take it with all its text selected.
        m_w.searchEdit->clearFocus();
        m_w.searchEdit->hide();
        m_w.tabStrip->setGeometry(left, top, STRIPWIDTH, PAGEVIEWHEIGHT);
        const qint32 panelTop = top + 30;
        // The page panel's height works out to PAGEVIEWHEIGHT - 30 - 6, and the background is then
        // stretched over the panel at its new size.
        m_page.pagePanel()->setGeometry(left + 1, panelTop, STRIPWIDTH - 2, top + PAGEVIEWHEIGHT - panelTop - 6);
        m_page.pageBackground()->setGeometry(0, 0, m_page.pagePanel()->width(), m_page.pagePanel()->height());
        designPageStrip();
    } else {
        const qint32 height = qMax(0, client.height() - 10);
        m_w.tabStrip->setGeometry(left, top, STRIPWIDTH, height);
        const qint32 panelTop = top + 30;
        if (m_list)
            m_list->listPanel->setGeometry(left + 2, panelTop, STRIPWIDTH - 4, qMax(0, height - panelTop - 5));
        designSearchBox();
        const TRect entry = searchBoxItem(SearchBoxItem::Entry);
        // The entry's box is in strip coordinates, so the strip's left and top are added. The edit
        // sits 2 px in from the left and 1 px in from the top and bottom, and stops short of the
        // search button.
        m_w.searchEdit->setGeometry(left + entry.LEFT + 2, top + entry.TOP + 1, entry.width() - 24, entry.height() - 2);
        m_w.searchEdit->show();
        m_w.searchEdit->raise();
    }
}

// ---------------------------------------------------------------- drawing

std::optional<Command> TabBar::commandAt(qint32 ITEM) const
{
    // The plan view maps no strip item to a command.
    if (m_view == View::Plan)
        return std::nullopt; // the plan's own buttons lie on its panel
    return CommandTable::at(m_view == View::Page ? Place::PageStrip : Place::SearchBox, ITEM);
}

QString TabBar::hintText(qint32 ITEM) const
{
    const std::optional<Command> command = commandAt(ITEM);
    // The tool's hint text depends on whether the tool is on; the flag is only true for the tool
    // itself.
    return command ? CommandTable::hint(*command, *command == Command::Tool && toolOn()) : QString();
}

TRect TabBar::hintBox(qint32 ITEM, qint32 textWidth, qint32 textHeight) const
{
    // The hint box ends 5 px left of the item and is the text width + 4 wide, starting 8 px (page)
    // or 7 px (list) below the item's top. For example, on the page with LEFT 600, TOP 0 and 80×16
    // text, the box is {511, 8, 595, 24}.
    const bool page = m_view == View::Page;
    const TRect &b = page ? SWBOX.BOX[ITEM] : SEARCHBOX.BOX[ITEM];
    // The theme drop-down is part of the "新しいレシピ" button: its hint
    // stands left of the whole button rather than over its caption.
    const qint32 left =
        (page && ITEM == ItemIndex(PageCommand::ThemeChooser)) ? commandBox(PageCommand::NewRecipe).LEFT : b.LEFT;
    const qint32 d = page ? 8 : 7;
    const qint32 tw = textWidth + 4;
    return {left - tw - 5, b.TOP + d, left - 5, b.TOP + d + textHeight};
}

QString TabBar::shownHint(qint32 ITEM) const
{
    const std::optional<Command> command = commandAt(ITEM);
    return command ? CommandTable::shownHint(*command, *command == Command::Tool && toolOn()) : QString();
}

void TabBar::drawHint(Canvas &c, qint32 ITEM)
{
    const QString hint = shownHint(ITEM);
    // No hint reaches over the open theme chooser.
    if (hint.isEmpty() || (m_chooser && m_chooser->isOpen()))
        return;
    // The canvas is left with the strip font again once the hint is drawn.
    FontSpec f = hintFont();
    c.setFont(f);
    const TRect box = hintBox(ITEM, c.textWidth(hint), c.textHeight(hint));
    c.rectangle(box, clGray, clCream);
    c.setTextColour(clBlack);
    c.textOut(box.LEFT + 2, box.TOP, hint);
    c.setFont(stripFont());
}

void TabBar::DRAWTAB()
{
    const int width = m_w.tabStrip->width();
    const int height = m_w.tabStrip->height();
    if (width <= 0 || height <= 0)
        return;
    // A fresh picture is painted at the strip's size and pixel ratio on every call and handed to
    // the strip. A strip with no area, as before its first layout, is not painted.
    QImage picture = NewSurface(SurfaceRatio(m_w.tabStrip), width, height);
    {
        Canvas c(&picture);
        c.setFont(stripFont());
        c.fillRect({0, 0, width, height}, m_colours.BACKCOLOR);
        // The white panel frame starts at TABHEIGHT, under the tabs, and ends 5 px above the
        // strip's bottom.
        c.rectangle({0, TABHEIGHT, width, height - 5}, clGray, clWhite);
        c.setTextColour(clBlack);

        // Tab indexes match the View indexes (showOtherView relies on the same match), so the
        // view's index is the selected tab.
        const qint32 selected = ItemIndex(m_view);
        for (int i = 0; i < TABCOUNT; ++i) {
            const MyTabSet &t = MYTAB[i];
            TColor fill = LIGHTGREY, text = clBlack;
            // The selected tab is white so it joins the panel. A hovered tab is black with white
            // text. Selection wins over hover.
            if (i == selected) {
                fill = clWhite;
            } else if (i == MOVETAB) {
                fill = clBlack;
                text = clWhite;
            }
            c.polygon(t.POINTS, clGray, fill);
            // Only the hovered page tab swaps its icon for the white pot, so the icon still shows
            // on the black fill.
            const bool pageTabHovered = i == ItemIndex(View::Page) && i == MOVETAB && i != selected;
            c.drawIcon(t.BOX.LEFT + 10, t.BOX.TOP + 4, pageTabHovered ? Icon::PotWhite : t.IMAGEID);
            c.setTextColour(text);
            // The caption starts 22 px further right when the tab has an icon.
            const int x = t.BOX.LEFT + 10 + (t.IMAGEID != Icon::None ? 22 : 0);
            const int y = (t.BOX.height() - c.textHeight(t.CAP)) / 2 + t.BOX.TOP;
            c.textOut(x, y, t.CAP);
        }
        {
            const TRect &b = MYTAB[selected].BOX;
            // A white line over the selected tab's bottom edge opens the tab into the white panel
            // below it.
            c.line(b.LEFT, b.BOTTOM, b.RIGHT, b.BOTTOM, clWhite);
        }

        // The caption is centred in its box. An empty caption draws nothing, which leaves
        // icon-only buttons bare.
        auto caption = [&c](const TRect &b, const QString &cap) {
            if (cap.isEmpty())
                return;
            const int x = b.LEFT + (b.width() - c.textWidth(cap)) / 2;
            const int y = b.TOP + (b.height() - c.textHeight(cap)) / 2;
            c.textOut(x, y, cap);
        };

        if (m_view == View::Page) {
            for (int i = 0; i < SWBOX.COUNT; ++i) {
                const TRect &b = SWBOX.BOX[i];
                const FrameStyle style = SWBOX.STYLE[i];
                // A switch that is hovered or selected gets a grey pressed frame. Otherwise a
                // Switch gets an orange frame and a NoneSwitch gets no frame at all.
                const bool on = i == SWBOX.MOVEITEM || i == SWBOX.SELECTITEM;
                if ((style == FrameStyle::Switch || style == FrameStyle::NoneSwitch) && on)
                    c.roundRect(b, 4, clGray, clInactiveCaption);
                else if (style == FrameStyle::Switch)
                    c.roundRect(b, 6, ORANGE, clWhite);
                c.drawIcon(b.LEFT + 2, b.TOP + 1, SWBOX.IMAGEID[i]);
                c.setTextColour(clBlack);
                caption(b, SWBOX.CAP[i]);
            }
            // The hint is drawn after every button so it lies on top of them.
            if (SWBOX.MOVEITEM >= 0)
                drawHint(c, SWBOX.MOVEITEM);
        } else if (m_view == View::List) {
            // The selected search-type switch follows the index's SEARCHTYPE on every draw, so the
            // searchBy* routines only set the type and redraw. Any other type leaves SELECTITEM as
            // it was.
            const SearchType type = m_index.RECIPEMENU.SEARCHTYPE;
            if (type == SearchType::NamePart)
                SEARCHBOX.SELECTITEM = ItemIndex(SearchBoxItem::ByName);
            else if (type == SearchType::Keyword)
                SEARCHBOX.SELECTITEM = ItemIndex(SearchBoxItem::ByKeyword);
            else if (type == SearchType::Text)
                SEARCHBOX.SELECTITEM = ItemIndex(SearchBoxItem::ByText);
            for (int i = 0; i < SEARCHBOX.COUNT; ++i) {
                const TRect &b = SEARCHBOX.BOX[i];
                const FrameStyle style = SEARCHBOX.STYLE[i];
                c.setTextColour(clBlack);
                if (style == FrameStyle::Switch || style == FrameStyle::NoneSwitch) {
                    // Hover beats selection. A selected switch is black with white text, and other
                    // Switch items get the light orange frame.
                    if (i == SEARCHBOX.MOVEITEM) {
                        c.roundRect(b, 4, clGray, m_colours.MOVECOLOR);
                    } else if (i == SEARCHBOX.SELECTITEM) {
                        c.roundRect(b, 4, clGray, clBlack);
                        c.setTextColour(clWhite);
                    } else if (style == FrameStyle::Switch) {
                        c.roundRect(b, 6, LIGHTORANGE, clWhite);
                    }
                } else if (style == FrameStyle::RoundBox) {
                    c.roundRect(b, 6, LIGHTORANGE, clWhite);
                }
                if (SEARCHBOX.IMAGEID[i] != Icon::None) {
                    // The hover icon is used only by items that have one, which here means the
                    // search button.
                    const bool hover = i == SEARCHBOX.MOVEITEM && SEARCHBOX.MOVEID[i] != Icon::None;
                    c.drawIcon(b.LEFT + 2, b.TOP + 1, hover ? SEARCHBOX.MOVEID[i] : SEARCHBOX.IMAGEID[i]);
                }
                caption(b, SEARCHBOX.CAP[i]);
            }
            if (SEARCHBOX.MOVEITEM >= 0)
                drawHint(c, SEARCHBOX.MOVEITEM);
        }
    }
    m_w.tabStrip->setPicture(picture);
}

// ---------------------------------------------------------------- hover

qint32 TabBar::tabAt(const TPoint &P) const
{
    // Tabs do not overlap, so the first box that holds P is the only one; -1 means none.
    for (int i = 0; i < TABCOUNT; ++i)
        if (PTINRECT(MYTAB[i].BOX, P))
            return i;
    return -1;
}

qint32 TabBar::pageItemAt(const TPoint &P) const
{
    for (int i = 0; i < SWBOX.COUNT; ++i)
        if (PTINRECT(SWBOX.BOX[i], P))
            return i;
    return -1;
}

// For clicks, buttons and the inner search button react. For hover, buttons react, and so does any
// item with a hover icon. The entry and the caption react to neither, so pointing at the edit
// lights nothing.
qint32 TabBar::searchItemAt(const TPoint &P, bool clickable) const
{
    for (int i = 0; i < SEARCHBOX.COUNT; ++i) {
        const FrameStyle style = SEARCHBOX.STYLE[i];
        const bool button = style == FrameStyle::Switch || style == FrameStyle::NoneSwitch;
        const bool reacts =
            clickable ? (button || style == FrameStyle::InnerSwitch) : (button || SEARCHBOX.MOVEID[i] != Icon::None);
        if (reacts && PTINRECT(SEARCHBOX.BOX[i], P))
            return i;
    }
    return -1;
}

void TabBar::tabStripMouseMove(const TPoint &P)
{
    // Each change redraws at once, so a move that changes both the tab and the item draws twice.
    const qint32 tab = tabAt(P);
    if (tab != MOVETAB) {
        MOVETAB = tab;
        DRAWTAB();
    }
    if (m_view == View::Page) {
        const qint32 item = pageItemAt(P);
        if (item != SWBOX.MOVEITEM) {
            SWBOX.MOVEITEM = item;
            DRAWTAB();
        }
    } else if (m_view == View::List) {
        const qint32 item = searchItemAt(P, false);
        if (item != SEARCHBOX.MOVEITEM) {
            SEARCHBOX.MOVEITEM = item;
            DRAWTAB();
        }
    }
}

void TabBar::tabStripMouseLeave()
{
    if (MOVETAB != -1) {
        MOVETAB = -1;
        DRAWTAB();
    }
    // Outside the page view this clears the search box's hover, in the plan view too, where the
    // search box is not drawn.
    qint32 &item = m_view == View::Page ? SWBOX.MOVEITEM : SEARCHBOX.MOVEITEM;
    if (item != -1) {
        item = -1;
        DRAWTAB();
    }
}

// ---------------------------------------------------------------- commands

void TabBar::toolOff()
{
    emit toolSwitchRequested(false);
}

// With no list, the index is still reopened for the current search text, so RECIPEMENU stays
// current.
void TabBar::refreshList()
{
    if (m_list)
        m_list->refresh();
    else
        m_index.OPENINDEX(m_index.RECIPEMENU.SEARCHTEXT);
}

// True when the page may be left: it was unchanged, or the save question ended in anything but
// Refused. On Discarded, the default recipe replaces the page, the strip and page are redrawn and
// the list's selection is cleared. The changed flag is cleared for every outcome but Refused.
bool TabBar::leavePage()
{
    if (!m_page.isChanged())
        return true;
    const RecipeStore::SaveOutcome saved = m_store.saveIfWanted();
    if (saved == RecipeStore::SaveOutcome::Refused)
        return false;
    if (saved == RecipeStore::SaveOutcome::Discarded) {
        m_store.DEFAULTRECIPE();
        DRAWTAB();
        m_page.DRAWRECIPE();
        if (m_list)
            m_list->selectRow(-1);
    }
    m_page.setChanged(false);
    return true;
}

void TabBar::tabStripMouseUp(Qt::MouseButton Button, const TPoint &P)
{
    if (Button != Qt::LeftButton)
        return;

    const qint32 tab = tabAt(P);
    if (tab >= 0) {
        // After the tab's command runs, the view differs from the clicked tab only when the switch
        // did not happen, such as a refused leavePage. Then nothing more is done.
        m_commands->click(*CommandTable::at(Place::Tab, tab));
        if (tab != ItemIndex(m_view))
            return; // the page stays, so that the dish name can be typed
    }
    if (m_view == View::Plan)
        return;
    // In the list view the click hit test is used, so the entry and the caption never turn into
    // commands.
    const qint32 item = m_view == View::Page ? pageItemAt(P) : searchItemAt(P, true);
    if (item < 0)
        return;
    if (const std::optional<Command> command = commandAt(item))
        m_commands->click(*command);
}

void TabBar::showView(View view)
{
    // clicked() tells a mouse click from a key. A click turns the tool off even on the tab already
    // shown, and a key does so only when the view changes.
    const bool clicked = m_commands->clicked();
    // A click on a tab ends the setting tool, even on the tab shown.
    if (clicked || view != m_view)
        toolOff();
    if (view != m_view) {
        // Leaving the page needs leavePage; when it is refused, nothing else changes.
        if (m_view == View::Page && !leavePage())
            return;
        // The view is set before DESIGNTAB and DRAWTAB, so they place and paint the new view's
        // panels. Only then is its content filled.
        setView(view);
        DESIGNTAB();
        DRAWTAB();
        if (m_view == View::List) {
            refreshList();
        } else if (m_view == View::Page) {
            // A page with no recipe folder is given the default recipe before it is drawn.
            if (m_page.held().CURRECIPEDIR.isEmpty())
                m_store.DEFAULTRECIPE();
            m_page.DRAWRECIPE();
        }
    }
    // By a key, the list takes the keys once it is shown.
    if (!clicked && m_view == View::List && m_list && m_list->listImage->isVisible())
        m_list->listImage->setFocus(Qt::ShortcutFocusReason);
}

void TabBar::showOtherView()
{
    // Steps to the next view in tab order and wraps from the last back to the first.
    showView(static_cast<View>((ItemIndex(m_view) + 1) % TABCOUNT));
}

// Callers go on only when it returns true, meaning the page is shown after the call.
bool TabBar::showPageFirst()
{
    if (m_view != View::Page)
        showView(View::Page);
    return m_view == View::Page;
}

// The routines of the commands. Every command of the page's strip but the
// tool and the theme drop-down ends the tool.

void TabBar::openHelp()
{
    if (m_view == View::Page)
        toolOff();
    emit helpRequested();
}

void TabBar::printRecipe()
{
    toolOff();
    // With Shift held and a preview handler connected, the preview is asked for. Otherwise the
    // recipe prints directly.
    if ((QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) &&
        isSignalConnected(QMetaMethod::fromSignal(&TabBar::printPreviewRequested)))
        emit printPreviewRequested();
    else
        m_printer.PRINTRECIPE();
}

void TabBar::showPrintPreview()
{
    emit printPreviewRequested();
}

void TabBar::deleteRecipe()
{
    toolOff();
    // Only a deletion that went through resets the page to the default recipe and clears the
    // list's selection.
    if (m_store.DELETERECIPE()) {
        m_store.DEFAULTRECIPE();
        DRAWTAB();
        m_page.DRAWRECIPE();
        if (m_list)
            m_list->selectRow(-1);
    }
}

void TabBar::newRecipe()
{
    if (!showPageFirst())
        return;
    toolOff();
    // Any save outcome but Refused replaces the page with the default recipe.
    if (m_store.saveIfWanted() != RecipeStore::SaveOutcome::Refused) {
        m_store.DEFAULTRECIPE();
        DRAWTAB();
        m_page.DRAWRECIPE();
        if (m_list)
            m_list->selectRow(-1);
    }
    // By its key, the cursor goes to the dish name, so that what is typed names the recipe.
    if (!m_commands->clicked() && m_view == View::Page && m_page.dishNameEdit()->isVisible()) {
        m_page.dishNameEdit()->setFocus(Qt::ShortcutFocusReason);
        m_page.dishNameEdit()->selectAll();
    }
}

void TabBar::saveRecipe()
{
    toolOff();
    // A save that fails or is cancelled shows no notice.
    if (!m_store.SAVERECIPE(false))
        return;
    // The title strip shows the new ID and update date at once.
    m_page.DRAWRECIPE();
    QLabel *label = m_w.savedNotice;
    label->setText(QStringLiteral("保存しました"));
    label->adjustSize();
    // The notice sits 10 px left of the Save button, in the strip's parent coordinates, and the
    // notice timer starts with 1000 ms.
    label->move(m_w.tabStrip->x() + commandBox(PageCommand::Save).LEFT - label->width() - 10, 5);
    label->show();
    label->raise();
    m_w.noticeTimer->start(1000);
}

void TabBar::switchTool()
{
    emit toolSwitchRequested(!toolOn());
}

void TabBar::openThemeChooser()
{
    // The save question comes first, and a refusal leaves the chooser closed.
    if (m_store.saveIfWanted() == RecipeStore::SaveOutcome::Refused)
        return;
    if (m_chooser) {
        m_chooser->DESIGNTHEMESELBOX();
        m_chooser->DRAWTHEMESELBOX();
        DRAWTAB(); // without the hint, now that the chooser is open
    }
    if (m_list)
        m_list->selectRow(-1);
}

void TabBar::saveToFile()
{
    toolOff();
    // Export needs a recipe that has a folder and no unsaved changes; otherwise a warning is
    // shown.
    if (m_page.held().CURRECIPEDIR.isEmpty() || m_page.isChanged()) {
        m_dialogs.message(MessageKind::Warning, QStringLiteral("レシピに保存してから実行して下さい"),
                          MessageButtons::Ok);
        return;
    }
    // The dialog opens on the last filter used. Only one of the three known filters is remembered.
    const auto choice = m_dialogs.saveFile(SAVEFILTER, static_cast<int>(lastSaveFilter), m_page.held().CURTITLE);
    if (!choice)
        return;
    const auto filter = static_cast<SaveFilter>(choice->filterIndex);
    if (filter != SaveFilter::Archive && filter != SaveFilter::Bitmap && filter != SaveFilter::Jpeg)
        return; // not one of the dialog's filters
    lastSaveFilter = filter;
    switch (filter) {
    case SaveFilter::Archive:
        m_archive.SAVERECIPEZIPFILE(m_page.held().CURRECIPEDIR, choice->path);
        break;
    case SaveFilter::Bitmap:
        m_output.RECIPETOBITMAP(choice->path);
        break;
    case SaveFilter::Jpeg:
        m_output.RECIPETOJPG(choice->path);
        break;
    }
}

void TabBar::openRecipeFile()
{
    if (!showPageFirst())
        return;
    toolOff();
    if (!leavePage())
        return;
    // Pending events are handled before the file dialog opens.
    m_desktop.processEvents();
    // A saved web page, a backup of the whole notebook and other recipe
    // programs' files open here too; the first filter shows every kind at
    // once, so that a backup is seen without a change of filter.
    const auto choice = m_dialogs.openFile(
        QStringLiteral("開けるファイル (*.kch *.zip *.html *.htm *.mmf *.mm *.txt *.paprikarecipes *.paprikarecipe "
                       "*.json)|*.kch;*.zip;*.html;*.htm;*.mmf;*.mm;*.txt;*.paprikarecipes;*.paprikarecipe;*.json|") +
            OPENFILTER + QStringLiteral("|Webページ (*.html *.htm)|*.html;*.htm|バックアップ (*.zip)|*.zip") +
            QStringLiteral("|他のレシピソフトのファイル (*.mmf *.mm *.txt *.paprikarecipes *.paprikarecipe *.json "
                           "*.zip)|*.mmf;*.mm;*.txt;*.paprikarecipes;*.paprikarecipe;*.json;*.zip"),
        1);
    if (!choice)
        return;
    // The import itself is left to the receiver of importRequested.
    emit importRequested(choice->path);
}

void TabBar::addPageToPlan()
{
    toolOff();
    // Only a recipe with a folder can go on the plan; unsaved changes are not checked here.
    if (m_page.held().CURRECIPEDIR.isEmpty()) {
        m_dialogs.message(MessageKind::Warning, QStringLiteral("レシピに保存してから献立に追加して下さい"),
                          MessageButtons::Ok);
        return;
    }
    emit planRequested(m_page.held().CURRECIPEDIR, m_page.held().CURTITLE);
}

void TabBar::addRowToPlan()
{
    if (!m_list)
        return;
    const qint32 row = m_list->view().SELINDEX;
    const VeDividiMenu &menu = m_index.RECIPEMENU;
    // No selection (-1) or a row beyond the search result adds nothing.
    if (row < 0 || row >= menu.COUNT)
        return;
    emit planRequested(menu.RECIPEDIR.value(row), menu.NAME.value(row));
}

void TabBar::exportNotebook()
{
    const auto choice =
        m_dialogs.saveFile(QStringLiteral("schema.org のレシピのフォルダ (*)|*|MealMaster (*.mmf)|*.mmf"), 1,
                           QStringLiteral("キッチョラのレシピ"));
    if (!choice)
        return;
    // The flag is true when the second filter, MealMaster, was chosen. The first filter is the
    // folder export.
    emit exportRequested(choice->path, choice->filterIndex == 2);
}

void TabBar::searchByName()
{
    // Only the type changes; the next search uses it. The redraw moves the switch selection
    // through DRAWTAB.
    m_index.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
    DRAWTAB();
}

void TabBar::searchByKeyword()
{
    m_index.RECIPEMENU.SEARCHTYPE = SearchType::Keyword;
    DRAWTAB();
}

void TabBar::searchByText()
{
    m_index.RECIPEMENU.SEARCHTYPE = SearchType::Text;
    DRAWTAB();
}

void TabBar::search()
{
    // The entry's text is trimmed, dropping a trailing full-width space, and stored as SEARCHTEXT
    // before either kind of search runs.
    m_index.RECIPEMENU.SEARCHTEXT = TrimBlanks(m_w.searchEdit->text(), TrailingFullWidthSpace::Drop);
    if (m_index.RECIPEMENU.SEARCHTYPE == SearchType::Text)
        m_textSearch->start(); // the list follows when the text index is ready
    else
        refreshList();
}

bool TabBar::searchRunning() const
{
    return m_textSearch->running();
}

void TabBar::findRecipe()
{
    // When the list could not be shown, as when the page was not left, the entry does not take the
    // focus.
    showView(View::List);
    if (m_view != View::List)
        return;
    m_w.searchEdit->setFocus(Qt::ShortcutFocusReason);
    m_w.searchEdit->selectAll();
}

void TabBar::dismiss()
{
    // The chooser closes first, and then the hover state is cleared so that no hint stays drawn.
    if (m_chooser && m_chooser->isOpen())
        m_chooser->close();
    // The hint boxes go with the hover state.
    tabStripMouseLeave();
}
