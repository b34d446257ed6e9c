#include "tabbar.h"

#include "commandkeys.h"
#include "recipelist.h"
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
#include <QTimer>

using namespace Colours;

const QString TabBar::SAVEFILTER =
    QStringLiteral("キッチョラファイル (*.kch)|*.kch|ビットマップファイル　(*.bmp)|*.bmp|JPGファイル (*.jpg)|*.jpg");
const QString TabBar::OPENFILTER = QStringLiteral("キッチョラファイル (*.kch)|*.kch");

namespace {

constexpr TColor LIGHTGREY = 0xF0F0F0;
constexpr TColor ORANGE = 0x3C9CE3;
constexpr TColor LIGHTORANGE = 0x63AFE9;

// A measuring surface with the strip's font, for the layout.
struct Measure {
    QImage picture = NewPicture(1, 1);
    Canvas canvas{&picture};
    explicit Measure(const FontSpec &font) { canvas.setFont(font); }
};

} // namespace

TabBar::TabBar(const TabBarWidgets &widgets, RecipePage &page, RecipeStore &store, RecipeIndex &index,
               RecipeArchive &archive, PageOutput &output, AppColours &colours, Dialogs &dialogs, Desktop &desktop,
               TabBarHooks hooks)
    : m_w(widgets), m_page(page), m_store(store), m_index(index), m_archive(archive), m_output(output),
      m_colours(colours), m_dialogs(dialogs), m_printer(page, dialogs), m_desktop(desktop), m_hooks(std::move(hooks))
{
    m_w.tabStrip->onMouseMove = [this](QPoint p) { tabStripMouseMove({p.x(), p.y()}); };
    m_w.tabStrip->onMouseLeave = [this] { tabStripMouseLeave(); };
    m_w.tabStrip->onMouseUp = [this](Qt::MouseButton b, QPoint p) { tabStripMouseUp(b, {p.x(), p.y()}); };
}

TabBar::~TabBar()
{
    m_w.tabStrip->onMouseMove = nullptr;
    m_w.tabStrip->onMouseLeave = nullptr;
    m_w.tabStrip->onMouseUp = nullptr;
}

FontSpec TabBar::image5Font()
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

// ---------------------------------------------------------------- layout

void TabBar::designTabs()
{
    Measure m(image5Font());
    const QString caps[2] = {QStringLiteral(" メニュー "), QStringLiteral(" レシピ ")};
    const Icon icons[2] = {Icon::ListSheet, Icon::Pot};
    qint32 left = 5;
    for (int i = 0; i < 2; ++i) {
        MyTabSet &t = MYTAB[i];
        t.CAP = caps[i];
        const qint32 w = m.canvas.textWidth(t.CAP) + 25;
        t.BOX = {left, 0, left + 8 + w + 8, TABHEIGHT};
        t.IMAGEID = icons[i];
        const qint32 L = t.BOX.LEFT, T = t.BOX.TOP, R = t.BOX.RIGHT, B = t.BOX.BOTTOM;
        t.POINTS = {{L, B},     {L + 4, T + 4}, {L + 5, T + 2}, {L + 6, T + 1}, {L + 8, T},
                    {R - 8, T}, {R - 6, T + 1}, {R - 5, T + 2}, {R - 4, T + 4}, {R, B}};
        t.COUNT = static_cast<qint32>(t.POINTS.size()); // the ten points above
        left = t.BOX.RIGHT + 2;
    }
}

void TabBar::designPageStrip()
{
    Measure m(image5Font());
    SWBOX.COUNT = 9;
    SWBOX.BOX = QVector<TRect>(9);
    SWBOX.CAP = QStringList(9, QString());
    SWBOX.KEY = QStringList(9, QString());
    SWBOX.IMAGEID = QVector<Icon>(9, Icon::None);
    SWBOX.STYLE = QVector<FrameStyle>(9, FrameStyle::None);

    struct Item {
        PageCommand command;
        Icon icon;
        const char16_t *caption;
        FrameStyle style;
        int fixedWidth; // 0: the caption's width + 20
        int gap;        // added to the width when stepping left
    };
    using enum PageCommand;
    static const Item order[] = {
        {Help, Icon::Book, nullptr, FrameStyle::NoneSwitch, 24, 5},
        {Tool, Icon::Wrench, nullptr, FrameStyle::NoneSwitch, 24, 5},
        {SaveToFile, Icon::Folder, nullptr, FrameStyle::NoneSwitch, 24, 5},
        {OpenFile, Icon::OpenFolder, nullptr, FrameStyle::NoneSwitch, 24, 5},
        {Print, Icon::Printer, nullptr, FrameStyle::NoneSwitch, 24, 10},
        {Delete, Icon::None, u"削除", FrameStyle::Switch, 0, 4},
        {ThemeChooser, Icon::DownTriangle, nullptr, FrameStyle::Switch, 22, 1},
        {NewRecipe, Icon::None, u"新しいレシピ", FrameStyle::Switch, 0, 4},
        {Save, Icon::None, u"レシピに保存", FrameStyle::Switch, 0, 0},
    };
    qint32 x = IMAGE5WIDTH;
    for (const Item &it : order) {
        const QString cap = it.caption ? QString::fromUtf16(it.caption) : QString();
        const qint32 w = it.fixedWidth ? it.fixedWidth : m.canvas.textWidth(cap) + 20;
        const qint32 index = ItemIndex(it.command);
        SWBOX.BOX[index] = {x - w, 0, x, 22};
        SWBOX.CAP[index] = cap;
        SWBOX.IMAGEID[index] = it.icon;
        SWBOX.STYLE[index] = it.style;
        x -= w + it.gap;
    }
    SWBOX.MOVEITEM = -1;
    SWBOX.SELECTITEM = -1;
}

void TabBar::designSearchBox()
{
    Measure m(image5Font());
    SEARCHBOX.COUNT = 6;
    SEARCHBOX.BOX = QVector<TRect>(6);
    SEARCHBOX.CAP = QStringList(6, QString());
    SEARCHBOX.STYLE = QVector<FrameStyle>(6, FrameStyle::None);
    SEARCHBOX.IMAGEID = QVector<Icon>(6, Icon::None);
    SEARCHBOX.MOVEID = QVector<Icon>(6, Icon::None);
    SEARCHBOX.COLOR.clear();
    SEARCHBOX.FONTCOLOR.clear();

    struct Item {
        SearchBoxItem item;
        Icon icon;
        const char16_t *caption;
        FrameStyle style;
        int fixedWidth; // 0: the caption's width + extra
        int extra;
        int gap;
    };
    using enum SearchBoxItem;
    static const Item order[] = {
        {Help, Icon::Book, nullptr, FrameStyle::NoneSwitch, 22, 0, 30},
        {Entry, Icon::None, nullptr, FrameStyle::RoundBox, 200, 0, 3},
        {ByKeyword, Icon::None, u"キーワード", FrameStyle::Switch, 0, 10, 3},
        {ByName, Icon::None, u"名前", FrameStyle::Switch, 0, 10, 3},
        {Caption, Icon::None, u"検索", FrameStyle::None, 0, 5, 0},
    };
    qint32 x = IMAGE5WIDTH;
    for (const Item &it : order) {
        const QString cap = it.caption ? QString::fromUtf16(it.caption) : QString();
        const qint32 w = it.fixedWidth ? it.fixedWidth : m.canvas.textWidth(cap) + it.extra;
        const qint32 index = ItemIndex(it.item);
        SEARCHBOX.BOX[index] = {x - w, 0, x, 22};
        SEARCHBOX.CAP[index] = cap;
        SEARCHBOX.IMAGEID[index] = it.icon;
        SEARCHBOX.STYLE[index] = it.style;
        x -= w + it.gap;
    }
    // The search button sits at the right end of the text entry's frame.
    const TRect entry = searchBoxItem(SearchBoxItem::Entry);
    const qint32 search = ItemIndex(SearchBoxItem::Search);
    SEARCHBOX.BOX[search] = {entry.RIGHT - 24, 1, entry.RIGHT, 21};
    SEARCHBOX.STYLE[search] = FrameStyle::InnerSwitch;
    SEARCHBOX.IMAGEID[search] = Icon::MagnifierGrey;
    SEARCHBOX.MOVEID[search] = Icon::MagnifierBold;
    SEARCHBOX.MOVEITEM = -1;
    SEARCHBOX.SELECTITEM = -1;
}

void TabBar::DESIGNTAB()
{
    designTabs();
    MOVETAB = -1;

    const QSize client = m_hooks.clientSize ? m_hooks.clientSize() : QSize(800, 1080);
    const qint32 left = qMax<qint32>(5, static_cast<qint32>((client.width() - IMAGE5WIDTH) * 0.5));
    const qint32 top = 5;

    if (SELECTTAB == View::Page) {
        // The focus goes with the entry, rather than on to the dish name,
        // which would take it with all its text selected.
        m_w.searchEdit->clearFocus();
        m_w.searchEdit->hide();
        m_w.tabStrip->setGeometry(left, top, IMAGE5WIDTH, PAGEVIEWHEIGHT);
        const qint32 panelTop = top + 30;
        m_page.pagePanel->setGeometry(left + 1, panelTop, IMAGE5WIDTH - 2, top + PAGEVIEWHEIGHT - panelTop - 6);
        m_page.pageBackground->setGeometry(0, 0, m_page.pagePanel->width(), m_page.pagePanel->height());
        designPageStrip();
    } else {
        const qint32 height = qMax(0, client.height() - 10);
        m_w.tabStrip->setGeometry(left, top, IMAGE5WIDTH, height);
        const qint32 panelTop = top + 30;
        if (m_list)
            m_list->listPanel->setGeometry(left + 2, panelTop, IMAGE5WIDTH - 4, qMax(0, height - panelTop - 5));
        designSearchBox();
        const TRect entry = searchBoxItem(SearchBoxItem::Entry);
        m_w.searchEdit->setGeometry(left + entry.LEFT + 2, top + entry.TOP + 1, entry.width() - 24, entry.height() - 2);
        m_w.searchEdit->show();
        m_w.searchEdit->raise();
    }
}

// ---------------------------------------------------------------- drawing

QString TabBar::hintText(qint32 ITEM) const
{
    if (SELECTTAB == View::Page) {
        switch (static_cast<PageCommand>(ITEM)) {
        case PageCommand::Help:
            return QStringLiteral("オンラインヘルプを開きます");
        case PageCommand::SaveToFile:
            return QStringLiteral("レシピをファイルに保存します");
        case PageCommand::OpenFile:
            return QStringLiteral("レシピファイルを開きます");
        case PageCommand::Print:
            return QStringLiteral("レシピを印刷します");
        case PageCommand::Tool:
            return toolOn() ? QStringLiteral("設定ツールをOFFにします")
                            : QStringLiteral("設定ツールをONにして文字や色を設定します");
        case PageCommand::ThemeChooser:
            return QStringLiteral("新しいレシピの配色を選択します");
        case PageCommand::Delete:
            return QStringLiteral("表示中のレシピを削除します");
        case PageCommand::NewRecipe:
            return QStringLiteral("新しいレシピのページを出します");
        case PageCommand::Save:
            return QStringLiteral("表示中のレシピを保存します");
        default:
            return QString();
        }
    }
    switch (static_cast<SearchBoxItem>(ITEM)) {
    case SearchBoxItem::ByName:
        return QStringLiteral("名前の一部で検索します");
    case SearchBoxItem::ByKeyword:
        return QStringLiteral("キーワードで検索します");
    case SearchBoxItem::Help:
        return QStringLiteral("ヘルプ");
    default:
        return QString();
    }
}

TRect TabBar::hintBox(qint32 ITEM, qint32 textWidth, qint32 textHeight) const
{
    const bool page = SELECTTAB == View::Page;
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
    return CommandKeys::hintWithKey(hintText(ITEM), SELECTTAB, ITEM);
}

void TabBar::drawHint(Canvas &c, qint32 ITEM)
{
    const QString hint = shownHint(ITEM);
    // No hint reaches over the open theme chooser.
    if (hint.isEmpty() || (m_chooser && m_chooser->isOpen()))
        return;
    FontSpec f = hintFont();
    c.setFont(f);
    const TRect box = hintBox(ITEM, c.textWidth(hint), c.textHeight(hint));
    c.rectangle(box, clGray, clCream);
    c.setTextColour(clBlack);
    c.textOut(box.LEFT + 2, box.TOP, hint);
    c.setFont(image5Font());
}

void TabBar::DRAWTAB()
{
    const int width = m_w.tabStrip->width();
    const int height = m_w.tabStrip->height();
    if (width <= 0 || height <= 0)
        return;
    QImage picture = NewSurface(SurfaceRatio(m_w.tabStrip), width, height);
    {
        Canvas c(&picture);
        c.setFont(image5Font());
        c.fillRect({0, 0, width, height}, m_colours.BACKCOLOR);
        c.rectangle({0, TABHEIGHT, width, height - 5}, clGray, clWhite);
        c.setTextColour(clBlack);

        const qint32 selected = ItemIndex(SELECTTAB);
        for (int i = 0; i < 2; ++i) {
            const MyTabSet &t = MYTAB[i];
            TColor fill = LIGHTGREY, text = clBlack;
            if (i == selected) {
                fill = clWhite;
            } else if (i == MOVETAB) {
                fill = clBlack;
                text = clWhite;
            }
            c.polygon(t.POINTS, clGray, fill);
            const bool pageTabHovered = i == ItemIndex(View::Page) && i == MOVETAB && i != selected;
            c.drawIcon(t.BOX.LEFT + 10, t.BOX.TOP + 4, pageTabHovered ? Icon::PotWhite : t.IMAGEID);
            c.setTextColour(text);
            const int x = t.BOX.LEFT + 10 + (t.IMAGEID != Icon::None ? 22 : 0);
            const int y = (t.BOX.height() - c.textHeight(t.CAP)) / 2 + t.BOX.TOP;
            c.textOut(x, y, t.CAP);
        }
        {
            const TRect &b = MYTAB[selected].BOX;
            c.line(b.LEFT, b.BOTTOM, b.RIGHT, b.BOTTOM, clWhite);
        }

        auto caption = [&c](const TRect &b, const QString &cap) {
            if (cap.isEmpty())
                return;
            const int x = b.LEFT + (b.width() - c.textWidth(cap)) / 2;
            const int y = b.TOP + (b.height() - c.textHeight(cap)) / 2;
            c.textOut(x, y, cap);
        };

        if (SELECTTAB == View::Page) {
            for (int i = 0; i < SWBOX.COUNT; ++i) {
                const TRect &b = SWBOX.BOX[i];
                const FrameStyle style = SWBOX.STYLE[i];
                const bool on = i == SWBOX.MOVEITEM || i == SWBOX.SELECTITEM;
                if ((style == FrameStyle::Switch || style == FrameStyle::NoneSwitch) && on)
                    c.roundRect(b, 4, clGray, clInactiveCaption);
                else if (style == FrameStyle::Switch)
                    c.roundRect(b, 6, ORANGE, clWhite);
                c.drawIcon(b.LEFT + 2, b.TOP + 1, SWBOX.IMAGEID[i]);
                c.setTextColour(clBlack);
                caption(b, SWBOX.CAP[i]);
            }
            if (SWBOX.MOVEITEM >= 0)
                drawHint(c, SWBOX.MOVEITEM);
        } else {
            const SearchType type = m_index.RECIPEMENU.SEARCHTYPE;
            if (type == SearchType::NamePart)
                SEARCHBOX.SELECTITEM = ItemIndex(SearchBoxItem::ByName);
            else if (type == SearchType::Keyword)
                SEARCHBOX.SELECTITEM = ItemIndex(SearchBoxItem::ByKeyword);
            for (int i = 0; i < SEARCHBOX.COUNT; ++i) {
                const TRect &b = SEARCHBOX.BOX[i];
                const FrameStyle style = SEARCHBOX.STYLE[i];
                c.setTextColour(clBlack);
                if (style == FrameStyle::Switch || style == FrameStyle::NoneSwitch) {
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
    for (int i = 0; i < 2; ++i)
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
    const qint32 tab = tabAt(P);
    if (tab != MOVETAB) {
        MOVETAB = tab;
        DRAWTAB();
    }
    if (SELECTTAB == View::Page) {
        const qint32 item = pageItemAt(P);
        if (item != SWBOX.MOVEITEM) {
            SWBOX.MOVEITEM = item;
            DRAWTAB();
        }
    } else {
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
    qint32 &item = SELECTTAB == View::Page ? SWBOX.MOVEITEM : SEARCHBOX.MOVEITEM;
    if (item != -1) {
        item = -1;
        DRAWTAB();
    }
}

// ---------------------------------------------------------------- commands

void TabBar::toolOff()
{
    if (m_hooks.TOOLCOLORSET)
        m_hooks.TOOLCOLORSET(false);
}

void TabBar::refreshList()
{
    m_index.OPENINDEX(m_index.RECIPEMENU.SEARCHTEXT);
    if (m_list) {
        m_list->DESIGNMENU();
        m_list->DRAWMENU2();
    }
}

void TabBar::tabStripMouseUp(Qt::MouseButton Button, const TPoint &P)
{
    if (Button != Qt::LeftButton)
        return;

    const qint32 tab = tabAt(P);
    if (tab >= 0) {
        toolOff();
        if (tab != ItemIndex(SELECTTAB)) {
            if (SELECTTAB == View::Page && m_page.DATACHANGED) {
                const RecipeStore::SaveOutcome saved = m_store.saveIfWanted();
                if (saved == RecipeStore::SaveOutcome::Refused)
                    return; // stay on the page so the dish name can be typed
                if (saved == RecipeStore::SaveOutcome::Discarded) {
                    m_store.DEFAULTRECIPE();
                    if (m_list)
                        m_list->selectRow(-1);
                }
                m_page.DATACHANGED = false;
            }
            SELECTTAB = static_cast<View>(tab);
            DESIGNTAB();
            DRAWTAB();
            if (SELECTTAB == View::List) {
                refreshList();
            } else {
                if (m_page.CURRECIPEDIR.isEmpty())
                    m_store.DEFAULTRECIPE();
                m_page.DRAWRECIPE();
            }
        }
    }

    if (SELECTTAB == View::Page) {
        const qint32 item = pageItemAt(P);
        if (item >= 0)
            pageCommand(static_cast<PageCommand>(item));
    } else {
        const qint32 item = searchItemAt(P, true);
        if (item >= 0)
            listCommand(static_cast<SearchBoxItem>(item));
    }
}

void TabBar::pageCommand(PageCommand command)
{
    // Every command but the tool and the theme drop-down ends the tool.
    if (command != PageCommand::Tool && command != PageCommand::ThemeChooser)
        toolOff();
    switch (command) {
    case PageCommand::Help:
        if (m_hooks.OPENONLINEHELP)
            m_hooks.OPENONLINEHELP();
        break;
    case PageCommand::SaveToFile:
        saveToFile();
        break;
    case PageCommand::OpenFile:
        openRecipeFile();
        break;
    case PageCommand::Print:
        if ((QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) && m_hooks.printPreview)
            m_hooks.printPreview();
        else
            m_printer.PRINTRECIPE();
        break;
    case PageCommand::Delete:
        if (m_store.DELETERECIPE()) {
            m_store.DEFAULTRECIPE();
            DRAWTAB();
            m_page.DRAWRECIPE();
            if (m_list)
                m_list->selectRow(-1);
        }
        break;
    case PageCommand::NewRecipe:
        if (m_store.saveIfWanted() == RecipeStore::SaveOutcome::Refused)
            break;
        m_store.DEFAULTRECIPE();
        DRAWTAB();
        m_page.DRAWRECIPE();
        if (m_list)
            m_list->selectRow(-1);
        break;
    case PageCommand::Save:
        if (m_store.SAVERECIPE(false)) {
            // The title strip shows the new ID and update date at once.
            m_page.DRAWRECIPE();
            QLabel *label = m_w.savedNotice;
            label->setText(QStringLiteral("保存しました"));
            label->adjustSize();
            label->move(m_w.tabStrip->x() + commandBox(PageCommand::Save).LEFT - label->width() - 10, 5);
            label->show();
            label->raise();
            m_w.noticeTimer->start(1000);
        }
        break;
    case PageCommand::Tool:
        if (m_hooks.TOOLCOLORSET)
            m_hooks.TOOLCOLORSET(!toolOn());
        break;
    case PageCommand::ThemeChooser:
        if (m_store.saveIfWanted() == RecipeStore::SaveOutcome::Refused)
            break;
        if (m_chooser) {
            m_chooser->DESIGNTHEMESELBOX();
            m_chooser->DRAWTHEMESELBOX();
            DRAWTAB(); // without the hint, now that the chooser is open
        }
        if (m_list)
            m_list->selectRow(-1);
        break;
    }
}

void TabBar::saveToFile()
{
    if (m_page.CURRECIPEDIR.isEmpty() || m_page.DATACHANGED) {
        m_dialogs.message(MessageKind::Warning, QStringLiteral("レシピに保存してから実行して下さい"),
                          MessageButtons::Ok);
        return;
    }
    const auto choice = m_dialogs.saveFile(SAVEFILTER, SAVEFILTERINDEX, m_page.CURTITLE);
    if (!choice)
        return;
    SAVEFILTERINDEX = choice->filterIndex;
    switch (choice->filterIndex) {
    case 1:
        m_archive.SAVERECIPEZIPFILE(m_page.CURRECIPEDIR, choice->path);
        break;
    case 2:
        m_output.RECIPETOBITMAP(choice->path);
        break;
    case 3:
        m_output.RECIPETOJPG(choice->path);
        break;
    default:
        break;
    }
}

void TabBar::openRecipeFile()
{
    if (m_page.DATACHANGED) {
        const RecipeStore::SaveOutcome saved = m_store.saveIfWanted();
        if (saved == RecipeStore::SaveOutcome::Refused)
            return;
        if (saved == RecipeStore::SaveOutcome::Discarded) {
            m_store.DEFAULTRECIPE();
            DRAWTAB();
            m_page.DRAWRECIPE();
            if (m_list)
                m_list->selectRow(-1);
        }
        m_page.DATACHANGED = false;
    }
    m_desktop.processEvents();
    // A saved web page and a backup of the whole notebook open here too; the
    // first filter shows every kind at once, so that a backup is seen
    // without a change of filter.
    const auto choice = m_dialogs.openFile(
        QStringLiteral("開けるファイル (*.kch *.zip *.html *.htm)|*.kch;*.zip;*.html;*.htm|") + OPENFILTER +
            QStringLiteral("|Webページ (*.html *.htm)|*.html;*.htm|バックアップ (*.zip)|*.zip"),
        1);
    if (!choice)
        return;
    if (m_hooks.importArchive)
        m_hooks.importArchive(choice->path);
}

void TabBar::listCommand(SearchBoxItem item)
{
    switch (item) {
    case SearchBoxItem::ByName:
        m_index.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
        DRAWTAB();
        break;
    case SearchBoxItem::ByKeyword:
        m_index.RECIPEMENU.SEARCHTYPE = SearchType::Keyword;
        DRAWTAB();
        break;
    case SearchBoxItem::Help:
        if (m_hooks.OPENONLINEHELP)
            m_hooks.OPENONLINEHELP();
        break;
    case SearchBoxItem::Search:
        m_index.RECIPEMENU.SEARCHTEXT = TrimBlanks(m_w.searchEdit->text(), TrailingFullWidthSpace::Drop);
        refreshList();
        break;
    default:
        break;
    }
}
