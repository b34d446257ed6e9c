// Recipes from web pages in the window: a saved page or a link dropped, the
// open command, the command line; progress through the dialogs; a page
// without a recipe or a cancel changes nothing.
#include "shellfixture.h"

#include "app/fileintake.h"

#include "common/errors.h"
#include "common/picture.h"
#include "navigation/tabbar.h"
#include "page/recipepage.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"
#include "webimport/localserver.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

namespace {

const QByteArray AcceptedIni = "WIN_LEFT = 100\r\nWIN_TOP = 0\r\nWIN_WIDTH = 800\r\nWIN_HEIGHT = 1000\r\n"
                               "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n";

QByteArray WebRecipePage(const QUrl &photo)
{
    return R"(<html><head><script type="application/ld+json">{"@type":"Recipe","name":"ぶり大根",
        "recipeCategory":"和食","recipeIngredient":["ぶりのあら　300g @400","大根　1/2本 @120"],
        "recipeInstructions":[{"@type":"HowToStep","text":"あらに熱湯をかける。"},{"@type":"HowToStep","text":"大根と煮る。"}],
        "image":")" +
           photo.toEncoded() + R"("}</script></head><body></body></html>)";
}

// A server with the recipe page at /recipe, its photo at /photo.jpg, an
// article at /article and a page that never comes at /silent.
struct WebSite {
    LocalServer server;
    QByteArray jpeg = EncodeJpeg(NewPicture(200, 100));
    WebSite()
    {
        server.serve("/photo.jpg", jpeg);
        server.serve("/recipe", WebRecipePage(server.url("/photo.jpg")));
        server.serve("/article", "<html><body><h1>Today</h1></body></html>");
        server.route("/silent", [] { return QByteArray(); });
    }
};

void DropMime(QWidget *target, QMimeData &data)
{
    QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The imported recipe is on the page as a new one with unsaved changes,
// and saving stores it with its photo as it came.
void ExpectImported(Shell &s, const WebSite &site)
{
    TFormMain &f = *s.form;
    EXPECT_EQ(f.tabBar()->view(), View::Page);
    EXPECT_TRUE(f.pageArea()->isVisibleTo(f.clientArea()));
    EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("ぶり大根"));
    EXPECT_EQ(f.recipePage()->keywordEdit()->text(), QStringLiteral("和食"));
    EXPECT_EQ(f.recipePage()->methodMemo()->lines(),
              (QStringList{QStringLiteral("1. あらに熱湯をかける。"), QStringLiteral("2. 大根と煮る。")}));
    EXPECT_EQ(f.recipePage()->memo(3)->lines(),
              (QStringList{QStringLiteral("ぶりのあら　300g @400"), QStringLiteral("大根　1/2本 @120")}));
    EXPECT_TRUE(f.recipePage()->held().CURRECIPEDIR.isEmpty());
    EXPECT_TRUE(f.recipePage()->isChanged());
    EXPECT_EQ(f.recipePage()->recipe().PHOTO.size(), QSize(200, 100));
    ASSERT_TRUE(f.recipeStore()->SAVERECIPE(false));
    const QString folder = s.tmp.folders.DATA_FOLDER + f.recipePage()->held().CURRECIPEDIR;
    EXPECT_EQ(s.tmp.read("DATA/" + f.recipePage()->held().CURRECIPEDIR + "/image.jpg"), site.jpeg);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Thumbnail.bmp")).isFile());
}

QStringList Kinds(const ScriptedDialogs &d)
{
    QStringList out;
    for (const AskedDialog &a : d.asked)
        out << a.kind;
    return out;
}

} // namespace

// Every way in ends on the same page: the command line (a saved page and
// an address), the open command, a dropped file and a dropped link.
TEST(WebPage, EveryWayInShowsANewRecipeWithChanges)
{
    WebSite site;
    TempFolder files;
    files.write("buri.html", WebRecipePage(site.server.url("/photo.jpg")));

    struct Row {
        const char *why;
        QStringList arguments;
        std::function<void(Shell &)> act;
    };
    const Row rows[] =
        {
            {"a saved page on the command line", {files.file("buri.html")}, [](Shell &s) { s.form->FormActivate(); }},
            {"an address on the command line",
             {site.server.url("/recipe").toString()},
             [](Shell &s) { s.form->FormActivate(); }},
            {"the open command with a saved page",
             {},
             [&](Shell &s) {
        s.form->FormActivate();
        s.form->tabBar()->setView(View::Page);
        s.form->tabBar()->DESIGNTAB();
        s.dialogs.answerFile(FileChoice{files.file("buri.html"), 2});
        const TRect box = s.form->tabBar()->commandBox(PageCommand::OpenFile);
        s.form->tabBar()->tabStripMouseUp(Qt::LeftButton,
                                          TPoint{(box.LEFT + box.RIGHT) / 2, (box.TOP + box.BOTTOM) / 2});
             }},
            {"a saved page dropped on the list",
             {},
             [&](Shell &s) {
        s.form->FormActivate();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(files.file("buri.html"))});
        DropMime(s.form->listArea(), data);
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.form->recipePage()->isChanged(); }, 10000));
             }},
              {"a link dragged from a browser (text/uri-list)",
               {},
               [&](Shell &s) {
        s.form->FormActivate();
        QMimeData data;
        data.setUrls({site.server.url("/recipe")});
        DropMime(s.form->listArea(), data);
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.form->recipePage()->isChanged(); }, 10000));
               }},
        {"a link dragged from a browser (text/x-moz-url only)",
         {},
         [&](Shell &s) {
        s.form->FormActivate();
        QMimeData data;
        const QString moz = site.server.url("/recipe").toString() + QStringLiteral("\nぶり大根のレシピ");
        data.setData(QStringLiteral("text/x-moz-url"),
                     QByteArray(reinterpret_cast<const char *>(moz.utf16()), moz.size() * 2));
        DropMime(s.form->listArea(), data);
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.form->recipePage()->isChanged(); }, 10000));
         }},
        };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        s.start(row.arguments);
        row.act(s);
        // Progress was shown while it loaded; nothing else was asked.
        EXPECT_TRUE(Kinds(s.dialogs).contains(QStringLiteral("progress")));
        EXPECT_TRUE(s.dialogs.messageTexts().isEmpty()) << s.dialogs.messageTexts().join('|').toStdString();
        EXPECT_FALSE(s.dialogs.progressShown.isEmpty());
        ExpectImported(s, site);
    }
}

// A page without a recipe, a cancelled load and a page that cannot be
// fetched leave the changed page as it was, asking nothing about it.
TEST(WebPage, NoRecipeCancelAndFailureChangeNothing)
{
    WebSite site;
    struct Row {
        const char *why;
        QByteArray path;
        bool cancel;
        QStringList messages;
        bool fails; // an error box after the messages
    };
    const Row rows[] = {
        {"a page without a recipe", "/article", false, {QStringLiteral("このページにレシピが見つかりません")}, false},
        {"the user cancels while the server is silent", "/silent", true, {}, false},
        {"a page that is not there", "/missing", false, {}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        TFormMain &f = s.start();
        f.FormActivate();
        f.tabBar()->setView(View::Page);
        f.tabBar()->DESIGNTAB();
        f.recipePage()->DRAWRECIPE();
        f.recipePage()->dishNameEdit()->setText(QStringLiteral("わたしの煮物"));
        ASSERT_TRUE(f.recipePage()->isChanged());
        f.fileIntake()->webImport.webLimits.timeout = std::chrono::milliseconds(row.cancel ? 60000 : 500);
        if (row.cancel)
            s.dialogs.cancelProgressAt(0);
        const QString address = site.server.url(row.path).toString();
        f.FormDropFiles({address});
        QStringList messages = s.dialogs.messageTexts();
        if (row.fails) {
            ASSERT_FALSE(s.dialogs.asked.isEmpty());
            EXPECT_EQ(s.dialogs.asked.last().kind, QStringLiteral("message"));
            EXPECT_EQ(s.dialogs.asked.last().messageKind, MessageKind::Error);
            EXPECT_TRUE(s.dialogs.asked.last().text.contains(QStringLiteral("/missing")))
                << s.dialogs.asked.last().text.toStdString();
            messages.removeLast();
        }
        EXPECT_EQ(messages, row.messages);
        EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("わたしの煮物"));
        EXPECT_TRUE(f.recipePage()->isChanged());
        EXPECT_TRUE(QDir(s.tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
}

// A page that has a recipe replaces a changed page only after the save
// question, as an archive does.
TEST(WebPage, OnAChangedPageAsksFirst)
{
    WebSite site;
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    f.tabBar()->setView(View::Page);
    f.tabBar()->DESIGNTAB();
    f.recipePage()->DRAWRECIPE();
    f.recipePage()->dishNameEdit()->setText(QStringLiteral("わたしの煮物"));
    s.dialogs.answerMessage(MessageResult::No);
    f.FormDropFiles({site.server.url("/recipe").toString()});
    EXPECT_EQ(s.dialogs.messageTexts(),
              QStringList{QStringLiteral("表示されているレシピは変更されています\n\r変更を保存しますか？")});
    // Loaded before the question: the page is not left while it loads.
    EXPECT_EQ(Kinds(s.dialogs), (QStringList{QStringLiteral("progress"), QStringLiteral("message")}));
    ExpectImported(s, site);
}
