/*
 * Fetches web pages and their photos for a recipe import. WebFetch downloads one http or https
 * address with cookies and cache off. It follows redirects itself up to a count, caps the bytes it
 * keeps and runs one timer over the whole fetch; each end goes through replyFinished or fail,
 * which set m_done and emit finished. WebPageImport reads a local file or fetches the page, then
 * parses it with ReadWebRecipe on a std::async thread. A QTimer polls that thread, which also
 * keeps asking the progress callback. After a storable recipe is found it tries up to three image
 * addresses in turn under one shared deadline, stopping at the first that decodes, and result()
 * then returns the outcome or rethrows the stored error.
 */
#include "webfetch.h"

#include "common/errors.h"
#include "common/textfile.h"

#include <QDeadlineTimer>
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
    // Every address gets no cookies and every cookie offered is refused, so nothing is kept
    // between fetches.
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QString SizeText(qint64 bytes)
{
    // Whole mebibytes rounded down: a 5 MiB limit reads "5 MB".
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
    // Tolerant parsing accepts pasted text with spaces or unencoded characters; an address that
    // cannot be fetched comes back as an empty QUrl.
    const QUrl url(TrimBlanks(text), QUrl::TolerantMode);
    return IsFetchableAddress(url) ? url : QUrl();
}

WebFetch::WebFetch(const WebFetchLimits &limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_network(std::make_unique<QNetworkAccessManager>())
{
    // The jar is parented to the manager and so goes with it.
    m_network->setCookieJar(new NoCookies(m_network.get()));
    // Redirects reach replyFinished one by one, so each hop is counted and its scheme checked.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Stored HSTS policy is not applied, so an http address is fetched as given.
    m_network->setStrictTransportSecurityEnabled(false);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Never before its time: the photos of a page share one deadline.
    m_timer->setTimerType(Qt::PreciseTimer);
    // A timeout ends the fetch through fail, which aborts the reply; a 15000 ms timeout is shown
    // as 15 seconds.
    connect(m_timer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("%1 秒たっても応答がありません。").arg(double(m_limits.timeout.count()) / 1000.0));
    });
}

WebFetch::~WebFetch()
{
    // Disconnected before the abort so the finished signal the abort raises does not reach this
    // object while it is being destroyed.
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
    // The timer is started here only, not in request, so it covers every redirect of the fetch
    // together.
    m_timer->start(m_limits.timeout);
    request(url);
}

void WebFetch::cancel()
{
    // A fetch that has already ended stays as it ended.
    if (m_done)
        return;
    // Set before fail so a listener reached by finished already sees cancelled().
    m_cancelled = true;
    fail(QStringLiteral("中止しました。"));
}

void WebFetch::request(const QUrl &url)
{
    m_url = url;
    m_body.clear();
    m_charset.clear();
    // The url is captured by value for the message, since m_url may change before the deferred
    // call runs.
    if (!IsFetchableAddress(url)) {
        // Told from the event loop, as any other end of a fetch.
        QTimer::singleShot(0, this, [this, url] {
            fail(QStringLiteral("http か https のアドレスではありません: %1").arg(url.toString()));
        });
        return;
    }
    QNetworkRequest req(url);
    // Cookies are neither loaded nor saved, and the cache is neither read nor written, so every
    // fetch goes to the network.
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kitchora/1.0"));
    m_reply = m_network->get(req);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &WebFetch::replyHeaders);
    connect(m_reply, &QIODevice::readyRead, this, &WebFetch::replyData);
    connect(m_reply, &QNetworkReply::finished, this, &WebFetch::replyFinished);
    // An unknown total, reported by Qt as -1, is passed on as 0.
    connect(m_reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { emit progress(received, qMax<qint64>(total, 0)); });
}

void WebFetch::replyHeaders()
{
    if (!m_reply)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A declared length over the limit fails before any body is read; a missing or false length is
    // still caught by replyData.
    if (length.isValid() && length.toLongLong() > m_limit)
        fail(QStringLiteral("大きすぎます (%1 まで)。").arg(SizeText(m_limit)));
}

void WebFetch::replyData()
{
    if (!m_reply)
        return;
    // Reads at most one byte past the limit: with a 10 MiB limit, a body that reaches 10 MiB + 1
    // proves it is too large without buffering more.
    m_body += m_reply->read(m_limit + 1 - m_body.size());
    if (m_body.size() > m_limit)
        fail(QStringLiteral("大きすぎます (%1 まで)。").arg(SizeText(m_limit)));
}

void WebFetch::replyFinished()
{
    if (!m_reply)
        return;
    // m_reply is cleared first so later slot calls stop at their guard, and the reply is deleted
    // later because this runs inside its own finished signal.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    reply->disconnect(this);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only a 3xx carrying Location is followed; a 304 or a 3xx without one falls through to the
    // error and body handling.
    if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
        // Resolved against the reply's address, so a relative "/next" stays on the same host.
        const QUrl next = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        // With a limit of 5, the sixth redirect fails.
        if (++m_redirects > m_limits.redirects)
            return fail(QStringLiteral("転送が多すぎます (%1 回まで)。").arg(m_limits.redirects));
        if (!IsFetchableAddress(next))
            return fail(QStringLiteral("http か https でないアドレスへの転送です: %1").arg(next.toString()));
        // request clears the body and charset for the new address, while the timer keeps running.
        request(next);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // HTTP error statuses are shown with their code and reason phrase; other failures, such as
        // name lookup or TLS, with the reply's own text.
        if (status >= 400)
            return fail(QStringLiteral("サーバーの応答: %1 %2")
                            .arg(status)
                            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        return fail(reply->errorString());
    }
    // Picks up whatever arrived after the last readyRead.
    m_body += reply->read(m_limit + 1 - m_body.size());
    if (m_body.size() > m_limit)
        return fail(QStringLiteral("大きすぎます (%1 まで)。").arg(SizeText(m_limit)));
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // For "text/html; Charset=\"UTF-8\"; x=1", the text after the 8 characters of "charset=" is
    // cut at ';', trimmed and unquoted, giving UTF-8.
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
    // The body is cleared so a failed fetch never hands on partial data.
    m_body.clear();
    m_timer->stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // Disconnected before the abort so the abort's finished signal does not run replyFinished.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    emit finished();
}

namespace {

// The photo addresses of a page tried at most, all within one fetch's time.
constexpr int kPhotosTried = 3;

} // namespace

// The page parsed on a worker thread: a large page takes seconds, and the
// thread that started the import goes on with its events meanwhile.
struct WebPageImport::Parse {
    // Set by the owning thread and read by the parse thread through ReadWebRecipe's stop callback.
    std::atomic<bool> stop = false;
    std::future<WebRead> read;
};

WebPageImport::WebPageImport(const WebFetchLimits &limits, QObject *parent) : QObject(parent), m_limits(limits)
{
    // Polling has two uses: asking the progress callback while no data arrives, and noticing when
    // the parse thread is done.
    m_poll = new QTimer(this);
    connect(m_poll, &QTimer::timeout, this, &WebPageImport::poll);
}

WebPageImport::~WebPageImport()
{
    // The parse stops within moments; its thread is waited for here.
    if (m_parse) {
        // Stop is set first so the parse returns early, and the wait keeps its thread from
        // outliving the atomic it points into.
        m_parse->stop = true;
        if (m_parse->read.valid())
            m_parse->read.wait();
    }
}

void WebPageImport::start(const QUrl &address, const WebProgress &progress)
{
    m_address = address;
    m_progress = progress;
    // A local file is read at once under the page limit and goes straight to parsing, with no
    // fetch.
    if (address.isLocalFile()) {
        QByteArray html;
        try {
            html = ReadRegularFile(address.toLocalFile(), WebLimit::Page);
        } catch (...) {
            // Told from the event loop, as any other end of an import.
            m_stage = Stage::Parse;
            // The exception is kept as an exception_ptr and rethrown by result().
            QTimer::singleShot(0, this, [this, error = std::current_exception()] { fail(error); });
            return;
        }
        startParse(html, QByteArray());
        return;
    }
    m_stage = Stage::Page;
    m_fetch = std::make_unique<WebFetch>(m_limits);
    connect(m_fetch.get(), &WebFetch::progress, this, &WebPageImport::told);
    // After the fetch's own signal has returned: the fetch goes in the slot.
    connect(m_fetch.get(), &WebFetch::finished, this, &WebPageImport::pageFetched, Qt::QueuedConnection);
    // The user's cancel is seen while nothing arrives, too.
    m_poll->start(100);
    m_fetch->start(address, WebLimit::Page);
}

void WebPageImport::cancel()
{
    // Cancel goes to whichever step is running: the fetch ends through its finished signal, the
    // parse through its stop flag.
    if (m_done || m_cancelled)
        return;
    m_cancelled = true;
    if (m_fetch)
        m_fetch->cancel();
    if (m_parse)
        m_parse->stop = true;
}

WebImport WebPageImport::result() const
{
    // A stored error is rethrown on every call.
    if (m_error)
        std::rethrow_exception(m_error);
    return m_result;
}

void WebPageImport::told(qint64 received, qint64 total)
{
    // The last counts are kept so poll can ask the progress callback again with them.
    m_received = received;
    m_total = total;
    if (!m_cancelled && m_progress && !m_progress(received, total))
        cancel();
}

void WebPageImport::poll()
{
    if (!m_cancelled && m_progress && !m_progress(m_received, m_total))
        cancel();
    // wait_for with zero time never blocks; a ready future is collected here on this thread.
    if (m_stage == Stage::Parse && m_parse && m_parse->read.valid() &&
        m_parse->read.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        parsed();
}

void WebPageImport::pageFetched()
{
    const std::unique_ptr<WebFetch> page = std::move(m_fetch);
    // A cancel gives the Cancelled outcome, not an error.
    if (page->cancelled() || m_cancelled) {
        m_result.outcome = WebImport::Outcome::Cancelled;
        return finish();
    }
    if (!page->error().isEmpty())
        return fail(std::make_exception_ptr(
            FileError(QStringLiteral("ページを読み込めません。%1\n%2").arg(page->error(), m_address.toString()))));
    startParse(page->body(), page->charset());
}

void WebPageImport::startParse(const QByteArray &html, const QByteArray &charset)
{
    m_stage = Stage::Parse;
    m_parse = std::make_unique<Parse>();
    // A cancel that came before the parse started makes the parse stop at once.
    m_parse->stop = m_cancelled;
    std::atomic<bool> *stop = &m_parse->stop;
    // The thread gets copies of the page and a pointer to the atomic only, no other member of this
    // object.
    m_parse->read = std::async(std::launch::async, [html, address = m_address, charset, stop] {
        return ReadWebRecipe(html, address, charset, [stop] { return stop->load(); });
    });
    // Polled more often while parsing than while fetching, so the end of the parse is noticed
    // sooner.
    m_poll->start(20);
}

void WebPageImport::parsed()
{
    m_poll->stop();
    WebRead read;
    try {
        // get() rethrows whatever ReadWebRecipe threw on its thread.
        read = m_parse->read.get();
    } catch (...) {
        return fail(std::current_exception());
    }
    // A stop set while the parse was finishing still counts as a cancel.
    if (m_cancelled || m_parse->stop || read.outcome == WebRead::Outcome::Cancelled) {
        m_result.outcome = WebImport::Outcome::Cancelled;
        return finish();
    }
    // No recipe on the page ends the import without an error.
    if (read.outcome == WebRead::Outcome::NoRecipe)
        return finish();
    try {
        // Checked before any photo is fetched, so a recipe that cannot be stored fails without
        // further downloads.
        CheckWebRecipeStorable(read.recipe);
    } catch (...) {
        return fail(std::current_exception());
    }
    m_result.outcome = WebImport::Outcome::Found;
    m_result.recipe = read.recipe;
    // The first few photos, the first that is a picture the program can
    // show; all of them within the time of one fetch.
    m_photoDeadline = std::make_unique<QDeadlineTimer>(m_limits.timeout);
    m_photo = 0;
    m_stage = Stage::Photo;
    nextPhoto();
}

void WebPageImport::nextPhoto()
{
    // With five image addresses only the first three are tried; with none the import finishes with
    // no photo.
    if (m_photo >= qMin<qsizetype>(kPhotosTried, m_result.recipe.images.size()))
        return finish();
    // Each photo gets only the time left: with a 15 s timeout and a first photo taking 9 s, the
    // next gets 6 s; none left finishes without a photo.
    const qint64 left = m_photoDeadline->remainingTime();
    if (left <= 0)
        return finish();
    WebFetchLimits photoLimits = m_limits;
    photoLimits.timeout = std::chrono::milliseconds(left);
    m_fetch = std::make_unique<WebFetch>(photoLimits);
    connect(m_fetch.get(), &WebFetch::progress, this, &WebPageImport::told);
    connect(m_fetch.get(), &WebFetch::finished, this, &WebPageImport::photoFetched, Qt::QueuedConnection);
    // Counts are reset so progress refers to this photo alone.
    m_received = m_total = 0;
    m_poll->start(100);
    m_fetch->start(m_result.recipe.images.at(m_photo++), WebLimit::Image);
}

void WebPageImport::photoFetched()
{
    const std::unique_ptr<WebFetch> photo = std::move(m_fetch);
    if (photo->cancelled() || m_cancelled) {
        // A cancel during the photos discards the recipe found as well.
        m_result = WebImport();
        m_result.outcome = WebImport::Outcome::Cancelled;
        return finish();
    }
    // A failed fetch, or a body that is no picture, moves on to the next address.
    if (photo->error().isEmpty()) {
        try {
            m_result.photo = DecodeWebPhoto(photo->body());
            return finish();
        } catch (const PictureError &) {
            // Not a picture the program can show: the next one, if any.
        }
    }
    nextPhoto();
}

void WebPageImport::finish()
{
    m_poll->stop();
    m_stage = Stage::Done;
    m_done = true;
    emit finished();
}

void WebPageImport::fail(std::exception_ptr error)
{
    m_error = error;
    finish();
}
