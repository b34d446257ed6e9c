#pragma once
// A small HTTP server on 127.0.0.1 for the fetching tests, answering on the
// test's own event loop. Each path answers as its route says; every request
// is recorded with its headers.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

class LocalServer : public QObject {
public:
    struct Request {
        QByteArray path;
        QByteArray headers; // the header lines as sent
    };
    // The whole response for a path (status line, headers, body); an empty
    // one never answers.
    using Route = std::function<QByteArray()>;

    LocalServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QUrl url(const QByteArray &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QString::fromLatin1(path)));
    }

    void route(const QByteArray &path, Route answer) { m_routes[path] = std::move(answer); }
    // A plain 200 answer of `body`.
    void serve(const QByteArray &path, const QByteArray &body, const QByteArray &extraHeaders = {})
    {
        route(path, [body, extraHeaders] { return Response(200, "OK", body, extraHeaders); });
    }
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302)
    {
        route(path, [location, status] { return Response(status, "Moved", {}, "Location: " + location + "\r\n"); });
    }

    static QByteArray Response(int status, const QByteArray &reason, const QByteArray &body,
                               const QByteArray &extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders +
               "\r\n" + body;
    }

    // The connection of `path` stays open after its answer, as a server
    // still sending a large body does.
    void keepOpen(const QByteArray &path) { m_keepOpen << path; }

    QList<Request> requests;

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = pending.left(end);
        const QByteArray path = head.split(' ').value(1);
        requests << Request{path, head};
        const auto it = m_routes.constFind(path);
        const QByteArray answer = it != m_routes.cend() ? it.value()() : Response(404, "Not Found", "no such page");
        if (answer.isEmpty())
            return; // never answers
        socket->write(answer);
        if (!m_keepOpen.contains(path))
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QByteArray> m_keepOpen;
};
