// Fetching pages and photos against a server of the test's own on
// 127.0.0.1: redirects, errors, a server that never answers, bodies over
// the limit, addresses of other schemes, cookies, photos that are not
// pictures, cancelling.
#include "localserver.h"
#include "webimport/webfetch.h"

#include "common/errors.h"
#include "support/jpegfiles.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Going by the tests below: 300 ms before a silent server counts as not answering, and 5 redirects
// followed at most. Five hops succeed, and six fail.
const WebFetchLimits kQuick{300ms, 5};

struct Fetched {
    QString error;
    QByteArray body;
    QUrl url;
};

// The body limit defaults to 1000 bytes, so the 5000-byte responses below are over it.
Fetched Fetch(const QUrl &url, qint64 limit = 1000, const WebFetchLimits &limits = kQuick)
{
    WebFetch fetch(limits);
    QEventLoop loop;
    QObject::connect(&fetch, &WebFetch::finished, &loop, &QEventLoop::quit);
    fetch.start(url, limit);
    // finished may already have been sent inside start, for example for a refused address.
    // Checking done() first keeps exec from waiting for a signal that has already gone.
    if (!fetch.done())
        loop.exec();
    return {fetch.error(), fetch.body(), fetch.url()};
}

// An import run to its end, as the window and kitchora-tool wait for one.
WebImport RunImport(const QUrl &address, const WebProgress &progress, const WebFetchLimits &limits)
{
    WebPageImport reading(limits);
    QEventLoop loop;
    QObject::connect(&reading, &WebPageImport::finished, &loop, &QEventLoop::quit);
    reading.start(address, progress);
    // The same done() check as in Fetch, so a run that ends inside start does not leave exec
    // waiting.
    if (!reading.done())
        loop.exec();
    // For a missing or silent page, RunImport as a whole is expected to throw FileError instead of
    // returning an outcome.
    return reading.result();
}

QByteArray PageWithJson(const QByteArray &json)
{
    // The JSON goes in an ld+json script in the head, with an empty body.
    return "<html><head><script type=\"application/ld+json\">" + json + "</script></head><body></body></html>";
}

QByteArray RecipePage(const QByteArray &images)
{
    // images is pasted into the JSON array as it is, so callers pass quoted, comma-separated
    // addresses.
    return R"(<html><head><script type="application/ld+json">{"@type":"Recipe","name":"Web curry",
        "recipeIngredient":["rice @100"],"image":[)" +
           images + "]}</script></head><body></body></html>";
}

} // namespace

TEST(WebFetch, RedirectsErrorsAndLimits)
{
    LocalServer server;
    server.serve("/page", "<p>hello</p>");
    server.redirect("/moved", "/page");
    server.redirect("/moved-absolute", server.url("/page").toEncoded(), 301);
    // Builds the chain hop1 → hop2 → … → hop6 → /page with 307s. From hop2 that is five redirects,
    // and from hop1 six.
    for (int i = 1; i <= 6; ++i)
        server.redirect("/hop" + QByteArray::number(i), i == 6 ? "/page" : "/hop" + QByteArray::number(i + 1), 307);
    // An empty response, which the fetch is expected to report as no answer once the 300 ms pass.
    server.route("/silent", [] { return QByteArray(); });
    server.route("/announced", [] {
        // The header promises 5000 bytes, over the 1000-byte limit, but only 5 bytes are sent. The
        // route is kept open, so only the announced length can end the fetch early.
        return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\nshort");
    });
    server.keepOpen("/announced");
    // No Content-Length, so the size can only be counted as the 5000 bytes arrive.
    server.route("/unannounced", [] { return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(5000, 'x'); });
    // Redirects to other schemes must be refused, not followed.
    server.redirect("/to-file", "file:///etc/passwd");
    server.redirect("/to-ftp", "ftp://127.0.0.1/recipe.html");
    server.route("/teapot", [] { return LocalServer::Response(500, "Server Error", "oops"); });

    struct Row {
        const char *why;
        QUrl url;
        const char *error; // part of the error; nullptr: the body arrives
    };
    const Row rows[] = {
        {"a plain page", server.url("/page"), nullptr},
        {"a relative redirect", server.url("/moved"), nullptr},
        {"an absolute 301", server.url("/moved-absolute"), nullptr},
        {"five redirects are followed", server.url("/hop2"), nullptr},
        {"the sixth is not", server.url("/hop1"), "転送が多すぎます"},
        {"404", server.url("/missing"), "404"},
        {"500", server.url("/teapot"), "500"},
        {"a server that never answers", server.url("/silent"), "応答がありません"},
        {"a body announced over the limit", server.url("/announced"), "大きすぎます"},
        {"a body over the limit without a length", server.url("/unannounced"), "大きすぎます"},
        {"a redirect to a file", server.url("/to-file"), "http か https でない"},
        {"a redirect to ftp", server.url("/to-ftp"), "http か https でない"},
        {"a file address", QUrl(QStringLiteral("file:///etc/passwd")), "http か https のアドレスではありません"},
        {"a data address", QUrl(QStringLiteral("data:text/html,<p>x</p>")), "http か https のアドレスではありません"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const Fetched f = Fetch(row.url);
        if (!row.error) {
            EXPECT_TRUE(f.error.isEmpty()) << f.error.toStdString();
            EXPECT_EQ(f.body, QByteArray("<p>hello</p>"));
            EXPECT_EQ(f.url, server.url("/page"));
        } else {
            // On any failure the error holds the row's fragment and the body is empty.
            EXPECT_TRUE(f.error.contains(QString::fromUtf8(row.error))) << f.error.toStdString();
            EXPECT_TRUE(f.body.isEmpty());
        }
    }
    // Nothing was ever asked of the file or ftp addresses' hosts.
    for (const LocalServer::Request &r : std::as_const(server.requests))
        EXPECT_FALSE(r.path.contains("passwd"));
}

TEST(WebFetch, NoCookiesKeptOrSent)
{
    LocalServer server;
    server.route("/login", [] {
        // The login response sets a cookie and redirects to /page, and /page sets another cookie.
        return LocalServer::Response(302, "Found", {}, "Set-Cookie: session=secret; Path=/\r\nLocation: /page\r\n");
    });
    server.serve("/page", "ok", "Set-Cookie: other=1; Path=/\r\n");
    EXPECT_TRUE(Fetch(server.url("/login")).error.isEmpty());
    EXPECT_TRUE(Fetch(server.url("/page")).error.isEmpty());
    // Three requests: /login, /page through the redirect, then /page again. None of them may carry
    // a cookie header, within a redirect or between fetches.
    ASSERT_EQ(server.requests.size(), 3);
    for (const LocalServer::Request &r : std::as_const(server.requests))
        EXPECT_FALSE(r.headers.toLower().contains("cookie")) << r.headers.toStdString();
}

// The import of a page: the first photo that is a picture; the placeholder
// when none is or the photos cannot be reached.
TEST(WebImportPage, PhotoIsTheFirstUsableOne)
{
    LocalServer server;
    const QByteArray jpeg = TwoToneJpeg(120, 80);
    server.serve("/not-a-picture.jpg", "<html>login</html>");
    server.serve("/photo.jpg", jpeg);
    server.serve("/second.jpg", TwoToneJpeg(10, 10));
    server.route("/huge.jpg", [] {
        // It announces 20971521 bytes but sends two and stays open. The test expects it to be
        // asked and passed over without ending the import.
        return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 20971521\r\nConnection: close\r\n\r\n\xff\xd8");
    });
    server.keepOpen("/huge.jpg");
    // The order is what the test rests on. huge.jpg, the file address and the HTML are passed
    // over, and photo.jpg is the first usable picture, so second.jpg is never asked for.
    server.serve("/recipe",
                 RecipePage(R"("/huge.jpg","file:///etc/passwd","/not-a-picture.jpg","/photo.jpg","/second.jpg")"),
                 "Content-Type: text/html; charset=utf-8\r\n");
    const WebImport got = RunImport(server.url("/recipe"), {}, kQuick);
    ASSERT_EQ(got.outcome, WebImport::Outcome::Found);
    EXPECT_EQ(got.recipe.name, QStringLiteral("Web curry"));
    EXPECT_EQ(got.photo.fileBytes, jpeg);
    EXPECT_EQ(got.photo.picture.size(), QSize(120, 80));
    // Returns the paths asked since the last call and clears them, so each import is checked on
    // its own requests.
    auto asked = [&server] {
        QList<QByteArray> paths;
        for (const LocalServer::Request &r : std::as_const(server.requests))
            paths << r.path;
        server.requests.clear();
        return paths;
    };
    // The file address makes no request, and nothing after photo.jpg is fetched.
    EXPECT_EQ(asked(), (QList<QByteArray>{"/recipe", "/huge.jpg", "/not-a-picture.jpg", "/photo.jpg"}));

    // Only the first three addresses are tried, all of them within the time
    // of one fetch: a photo that never comes takes it all.
    server.route("/silent.jpg", [] { return QByteArray(); });
    server.serve("/many", RecipePage(R"("/missing.jpg","/a.jpg","/b.jpg","/photo.jpg")"));
    // missing.jpg gives 404, and a.jpg and b.jpg are not served. After these three, photo.jpg is
    // not tried, so there is no picture.
    EXPECT_TRUE(RunImport(server.url("/many"), {}, kQuick).photo.picture.isNull());
    EXPECT_EQ(asked(), (QList<QByteArray>{"/many", "/missing.jpg", "/a.jpg", "/b.jpg"}));
    server.serve("/slow", RecipePage(R"("/silent.jpg","/photo.jpg")"));
    // silent.jpg uses up the whole fetch time, so photo.jpg is never asked for.
    EXPECT_TRUE(RunImport(server.url("/slow"), {}, kQuick).photo.picture.isNull());
    EXPECT_EQ(asked(), (QList<QByteArray>{"/slow", "/silent.jpg"}));

    // Photos on a server that is gone: the recipe all the same, no photo.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QByteArray gone = QStringLiteral("\"http://127.0.0.1:%1/p.jpg\"").arg(closed.serverPort()).toLatin1();
    closed.close();
    server.serve("/offline", RecipePage(gone));
    const WebImport offline = RunImport(server.url("/offline"), {}, kQuick);
    ASSERT_EQ(offline.outcome, WebImport::Outcome::Found);
    EXPECT_TRUE(offline.photo.picture.isNull());
}

TEST(WebImportPage, NoRecipeFailuresAndCancel)
{
    LocalServer server;
    server.serve("/article", "<html><body><h1>News</h1></body></html>");
    server.route("/silent", [] { return QByteArray(); });
    server.serve("/slow-photo", RecipePage("\"/silent\""));

    // A page without a recipe gives the NoRecipe outcome instead of throwing.
    EXPECT_EQ(RunImport(server.url("/article"), {}, kQuick).outcome, WebImport::Outcome::NoRecipe);
    EXPECT_THROW(RunImport(server.url("/missing"), {}, kQuick), FileError);
    EXPECT_THROW(RunImport(server.url("/silent"), {}, kQuick), FileError);

    // The user cancels while the server says nothing: the page, then the
    // photo. Progress is told while waiting.
    const WebFetchLimits patient{60s, 5};
    int calls = 0;
    // Returns true on the first two calls and false on the third, which cancels. calls being
    // exactly 3 shows that progress is not called again after the cancel.
    const WebProgress cancelSoon = [&](qint64, qint64) { return ++calls < 3; };
    EXPECT_EQ(RunImport(server.url("/silent"), cancelSoon, patient).outcome, WebImport::Outcome::Cancelled);
    EXPECT_EQ(calls, 3);
    // Reset so the second run cancels on its own count, this time while the page has arrived and
    // the photo has not.
    calls = 0;
    EXPECT_EQ(RunImport(server.url("/slow-photo"), cancelSoon, patient).outcome, WebImport::Outcome::Cancelled);
}

// A cancel while a large page is parsed ends the import with the parse:
// the photos are not fetched.
TEST(WebImportPage, CancelDuringTheParse)
{
    LocalServer server;
    server.serve("/photo.jpg", TwoToneJpeg(10, 10));
    QByteArray steps;
    // Step strings are added until just under WebLimit::Page - 1000 bytes, so the page is large
    // but stays under the page limit.
    while (steps.size() < WebLimit::Page - 1000)
        steps += "\"<b>step</b> " + QByteArray::number(steps.size()) + "\",";
    // Drops the comma after the last step so the array stays valid JSON.
    steps.chop(1);
    const QByteArray html =
        PageWithJson(R"({"@type":"Recipe","name":"Long","image":")" + server.url("/photo.jpg").toEncoded() +
                     R"(","recipeInstructions":[)" + steps + "]}");
    // Saved as a file: the first word of progress comes during the parse.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(html);
    file.close();
    int calls = 0;
    // Returns false on its first call, which cancels.
    const WebProgress cancel = [&](qint64, qint64) {
        ++calls;
        return false;
    };
    const WebImport got = RunImport(QUrl::fromLocalFile(path), cancel, WebFetchLimits{60s, 5});
    EXPECT_EQ(got.outcome, WebImport::Outcome::Cancelled);
    // Exactly one progress call, made during the parse; nothing asks again after it.
    EXPECT_EQ(calls, 1);
    // No request for the photo was made, so the cancel stopped the import before any photo fetch.
    for (const LocalServer::Request &r : std::as_const(server.requests))
        EXPECT_NE(r.path, QByteArray("/photo.jpg"));
}

// A saved page is read from its file; its photo comes from the web.
TEST(WebImportPage, SavedPageFile)
{
    LocalServer server;
    server.serve("/photo.jpg", TwoToneJpeg(40, 40));
    QTemporaryDir dir;
    // A file name with non-ASCII characters, read as a local file.
    const QString path = dir.filePath(QStringLiteral("カレー.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An absolute photo address first and a relative one second. The test expects the picture from
    // the absolute one.
    file.write(RecipePage('"' + server.url("/photo.jpg").toEncoded() + "\",\"relative.jpg\""));
    file.close();
    const WebImport got = RunImport(QUrl::fromLocalFile(path), {}, kQuick);
    ASSERT_EQ(got.outcome, WebImport::Outcome::Found);
    EXPECT_EQ(got.photo.picture.size(), QSize(40, 40));
    EXPECT_EQ(got.recipe.notes.last(), QStringLiteral("出典: ") + path);

    // A file over the page limit is not read.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    // Appending WebLimit::Page spaces takes the file over the page limit, so reading it throws
    // FileError.
    file.write(QByteArray(WebLimit::Page, ' '));
    file.close();
    EXPECT_THROW(RunImport(QUrl::fromLocalFile(path), {}, kQuick), FileError);
}

TEST(WebImportPage, AddressFromText)
{
    // Surrounding spaces are trimmed, and a non-ASCII path is accepted.
    EXPECT_EQ(WebAddressFromText(QStringLiteral(" https://example.jp/レシピ/1 ")).host(), QStringLiteral("example.jp"));
    // Each of these gives an empty address: other schemes, a bare file name, and https with no
    // host.
    for (const char *text : {"file:///etc/passwd", "javascript:alert(1)", "recipe.html", "https://", "ftp://a.b/c"})
        EXPECT_TRUE(WebAddressFromText(QString::fromUtf8(text)).isEmpty()) << text;
}
