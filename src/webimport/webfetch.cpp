#include "webfetch.h"

#include "common/errors.h"
#include "common/textfile.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>
#include <future>

namespace {

// Cookies are neither kept nor sent.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QString SizeText(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes >> 20);
}

} // namespace

bool IsFetchableAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QUrl WebAddressFromText(const QString &text)
{
    const QUrl url(TrimBlanks(text), QUrl::TolerantMode);
    return IsFetchableAddress(url) ? url : QUrl();
}

WebFetch::WebFetch(const WebFetchLimits &limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_network(std::make_unique<QNetworkAccessManager>())
{
    m_network->setCookieJar(new NoCookies(m_network.get()));
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network->setStrictTransportSecurityEnabled(false);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Never before its time: the photos of a page share one deadline.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("%1 秒たっても応答がありません。").arg(double(m_limits.timeout.count()) / 1000.0));
    });
}

WebFetch::~WebFetch()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void WebFetch::start(const QUrl &url, qint64 limit)
{
    m_limit = limit;
    m_redirects = 0;
    m_timer->start(m_limits.timeout);
    request(url);
}

void WebFetch::cancel()
{
    if (m_done)
        return;
    m_cancelled = true;
    fail(QStringLiteral("中止しました。"));
}

void WebFetch::request(const QUrl &url)
{
    m_url = url;
    m_body.clear();
    m_charset.clear();
    if (!IsFetchableAddress(url)) {
        // Told from the event loop, as any other end of a fetch.
        QTimer::singleShot(0, this, [this, url] {
            fail(QStringLiteral("http か https のアドレスではありません: %1").arg(url.toString()));
        });
        return;
    }
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kitchora/1.0"));
    m_reply = m_network->get(req);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &WebFetch::replyHeaders);
    connect(m_reply, &QIODevice::readyRead, this, &WebFetch::replyData);
    connect(m_reply, &QNetworkReply::finished, this, &WebFetch::replyFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { emit progress(received, qMax<qint64>(total, 0)); });
}

void WebFetch::replyHeaders()
{
    if (!m_reply)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limit)
        fail(QStringLiteral("大きすぎます (%1 まで)。").arg(SizeText(m_limit)));
}

void WebFetch::replyData()
{
    if (!m_reply)
        return;
    m_body += m_reply->read(m_limit + 1 - m_body.size());
    if (m_body.size() > m_limit)
        fail(QStringLiteral("大きすぎます (%1 まで)。").arg(SizeText(m_limit)));
}

void WebFetch::replyFinished()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    reply->disconnect(this);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
        const QUrl next = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        if (++m_redirects > m_limits.redirects)
            return fail(QStringLiteral("転送が多すぎます (%1 回まで)。").arg(m_limits.redirects));
        if (!IsFetchableAddress(next))
            return fail(QStringLiteral("http か https でないアドレスへの転送です: %1").arg(next.toString()));
        request(next);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        if (status >= 400)
            return fail(QStringLiteral("サーバーの応答: %1 %2")
                            .arg(status)
                            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        return fail(reply->errorString());
    }
    m_body += reply->read(m_limit + 1 - m_body.size());
    if (m_body.size() > m_limit)
        return fail(QStringLiteral("大きすぎます (%1 まで)。").arg(SizeText(m_limit)));
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const qsizetype at = type.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0)
        m_charset = TrimBlanks(type.mid(at + 8).section(QLatin1Char(';'), 0, 0)).remove(QLatin1Char('"')).toLatin1();
    m_timer->stop();
    m_done = true;
    emit finished();
}

void WebFetch::fail(const QString &error)
{
    if (m_done)
        return;
    m_done = true;
    m_error = error;
    m_body.clear();
    m_timer->stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    emit finished();
}

namespace {

// Runs the event loop until `fetch` is done, telling `progress` as it goes
// and cancelling the fetch when it says so.
void Wait(WebFetch &fetch, const WebProgress &progress, qint64 &received, qint64 &total)
{
    QEventLoop loop;
    QObject::connect(&fetch, &WebFetch::finished, &loop, &QEventLoop::quit);
    QObject::connect(&fetch, &WebFetch::progress, &loop, [&](qint64 r, qint64 t) {
        received = r;
        total = t;
        if (progress && !progress(received, total))
            fetch.cancel();
    });
    // The user's cancel is seen while nothing arrives, too.
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (progress && !progress(received, total))
            fetch.cancel();
    });
    poll.start();
    if (!fetch.done())
        loop.exec();
    // The loop also ends when the program quits (its window closed): the
    // fetch ends with it.
    if (!fetch.done())
        fetch.cancel();
}

// The photo addresses of a page tried at most, all within one fetch's time.
constexpr int kPhotosTried = 3;

} // namespace

WebImport ImportWebPage(const QUrl &address, const WebProgress &progress, const WebFetchLimits &limits)
{
    WebImport result;
    qint64 received = 0, total = 0;
    QByteArray html;
    QByteArray charset;
    if (address.isLocalFile()) {
        html = ReadRegularFile(address.toLocalFile(), WebLimit::Page);
    } else {
        WebFetch page(limits);
        page.start(address, WebLimit::Page);
        Wait(page, progress, received, total);
        if (page.cancelled()) {
            result.outcome = WebImport::Outcome::Cancelled;
            return result;
        }
        if (!page.error().isEmpty())
            throw FileError(QStringLiteral("ページを読み込めません。%1\n%2").arg(page.error(), address.toString()));
        html = page.body();
        charset = page.charset();
    }
    // Parsed on a worker thread while the event loop runs: a large page
    // takes seconds, and the window goes on painting meanwhile. A cancel,
    // or the program quitting, stops the parse within moments.
    std::atomic<bool> stop = false;
    std::future<WebRead> parsed = std::async(std::launch::async, [html, address, charset, &stop] {
        return ReadWebRecipe(html, address, charset, [&stop] { return stop.load(); });
    });
    {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!stop && progress && !progress(received, total))
                stop = true;
            if (parsed.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                loop.quit();
        });
        poll.start();
        if (parsed.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            loop.exec();
        // Left early when the program quits.
        if (parsed.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            stop = true;
    }
    const WebRead read = parsed.get();
    if (stop || read.outcome == WebRead::Outcome::Cancelled) {
        result.outcome = WebImport::Outcome::Cancelled;
        return result;
    }
    if (read.outcome == WebRead::Outcome::NoRecipe)
        return result;
    CheckWebRecipeStorable(read.recipe);
    result.outcome = WebImport::Outcome::Found;
    result.recipe = read.recipe;

    // The first few photos, the first that is a picture the program can
    // show; all of them within the time of one fetch.
    const QDeadlineTimer deadline(limits.timeout);
    for (const QUrl &image : result.recipe.images.mid(0, kPhotosTried)) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        WebFetchLimits photoLimits = limits;
        photoLimits.timeout = std::chrono::milliseconds(left);
        WebFetch photo(photoLimits);
        received = total = 0;
        photo.start(image, WebLimit::Image);
        Wait(photo, progress, received, total);
        if (photo.cancelled()) {
            result.outcome = WebImport::Outcome::Cancelled;
            return result;
        }
        if (!photo.error().isEmpty())
            continue;
        try {
            result.photo = DecodeWebPhoto(photo.body());
            break;
        } catch (const PictureError &) {
            // Not a picture the program can show: the next one, if any.
        }
    }
    return result;
}
