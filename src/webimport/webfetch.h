#pragma once
// Fetching a recipe page and its photo from the web, on Qt's event loop.
// Only http and https, for the page, its photo and every redirect hop; at
// most five redirects; a time limit for the whole fetch; a size limit
// enforced while the body arrives (on the announced length and on the
// bytes received); no cookies kept or sent; no cache.
#include "webrecipe.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class QDeadlineTimer;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

struct WebFetchLimits {
    std::chrono::milliseconds timeout{15000}; // the whole fetch, redirects included
    int redirects = 5;
};

// One GET with its redirects.
class WebFetch : public QObject {
    Q_OBJECT
public:
    explicit WebFetch(const WebFetchLimits &limits = {}, QObject *parent = nullptr);
    ~WebFetch() override;

    // Starts fetching `url`, its body at most `limit` bytes. `finished`
    // follows, also for an address that is refused at once.
    void start(const QUrl &url, qint64 limit);
    // Stops the fetch; `finished` follows with `cancelled` set.
    void cancel();

    bool done() const { return m_done; }
    bool cancelled() const { return m_cancelled; }
    // Empty when the body arrived whole; else why not, for the user.
    QString error() const { return m_error; }
    QByteArray body() const { return m_body; }
    // The charset the server named in Content-Type.
    QByteArray charset() const { return m_charset; }
    // The address the body came from, after the redirects.
    QUrl url() const { return m_url; }

signals:
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void request(const QUrl &url);
    void replyData();
    void replyHeaders();
    void replyFinished();
    void fail(const QString &error);

    WebFetchLimits m_limits;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_timer = nullptr;
    QUrl m_url;
    qint64 m_limit = 0;
    int m_redirects = 0;
    bool m_done = false;
    bool m_cancelled = false;
    QString m_error;
    QByteArray m_body;
    QByteArray m_charset;
};

// Whether a page or photo may be fetched from `url`: http or https with a
// host.
bool IsFetchableAddress(const QUrl &url);

// What an import of a page gave.
struct WebImport {
    enum class Outcome { Found, NoRecipe, Cancelled };
    Outcome outcome = Outcome::NoRecipe;
    WebRecipe recipe;
    WebPhoto photo; // no picture: the placeholder stays
};

// Reports progress (bytes done, bytes expected or 0); false cancels.
using WebProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads the recipe of the page at an address (http, https, or a saved
// page's file URL), then fetches its first few photos in order, all within
// the time limit of one fetch, until one is a picture the program can show;
// offline, or when none is, the photo stays empty. Works on the event loop
// of its thread and parses on a worker thread; whoever started it waits
// for `finished`. A cancel, or the object's end, stops it at once, the
// page's parse too.
class WebPageImport : public QObject {
    Q_OBJECT
public:
    explicit WebPageImport(const WebFetchLimits &limits = {}, QObject *parent = nullptr);
    ~WebPageImport() override;

    // Starts the import of `address`. PROGRESS is told as bytes arrive and
    // also while nothing does; false from it cancels. `finished` follows,
    // also for an import that fails at once.
    void start(const QUrl &address, const WebProgress &progress = {});
    // Stops the import; `finished` follows with the outcome Cancelled.
    void cancel();

    bool done() const { return m_done; }
    // What the import gave, once done. Throws FileError when the page could
    // not be read or fetched, or when its recipe would be too large to read
    // back once saved; a photo that fails is passed over.
    WebImport result() const;

signals:
    void finished();

private:
    enum class Stage { Idle, Page, Parse, Photo, Done };
    void told(qint64 received, qint64 total);
    void poll();
    void pageFetched();
    void startParse(const QByteArray &html, const QByteArray &charset);
    void parsed();
    void nextPhoto();
    void photoFetched();
    void finish();
    void fail(std::exception_ptr error);

    WebFetchLimits m_limits;
    WebProgress m_progress;
    QUrl m_address;
    Stage m_stage = Stage::Idle;
    bool m_done = false;
    bool m_cancelled = false;
    qint64 m_received = 0;
    qint64 m_total = 0;
    std::unique_ptr<WebFetch> m_fetch;
    QTimer *m_poll = nullptr;
    struct Parse;
    std::unique_ptr<Parse> m_parse;
    std::unique_ptr<QDeadlineTimer> m_photoDeadline;
    qsizetype m_photo = 0;
    WebImport m_result;
    std::exception_ptr m_error;
};

// The address given on the command line or dropped as text: an http or
// https URL; empty for anything else.
QUrl WebAddressFromText(const QString &text);
