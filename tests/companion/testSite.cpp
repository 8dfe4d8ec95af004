// Request parsing and answering of the test web site.
#include "testSite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

// Listens on a free loopback port, gathers each connection's bytes until a whole request is there,
// records it and writes back what the handler returns. onConnection ties a socket's readyRead to
// onData, which may run several times for one request while mPending keeps the partial bytes under
// that socket. All of it runs from the event loop, so a test has to process events, for instance
// through waitUntil, before a request is answered. Until setHandler is called, the answer is a
// 404.
TestSite::TestSite() {
    mServer.listen(QHostAddress::LocalHost, 0);
    connect(&mServer, &QTcpServer::newConnection, this, &TestSite::onConnection);
    mHandler = [](const SiteRequest&) {
        SiteAnswer answer;
        answer.status = 404;
        return answer;
    };
}

QUrl TestSite::address() const {
    return QUrl(QString("http://127.0.0.1:%1").arg(mServer.serverPort()));
}

QList<SiteRequest> TestSite::requestsTo(const QByteArray& path) const {
    QList<SiteRequest> found;
    for (const SiteRequest& request : mRequests)
        if (request.target.split('?').first() == path)
            found.append(request);
    return found;
}

void TestSite::onConnection() {
    while (QTcpSocket* socket = mServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestSite::onData(QTcpSocket* socket) {
    // The first bytes of a socket create an empty buffer here. The reference dies with the remove
    // below, so the body has to be copied out before that.
    QByteArray& data = mPending[socket];
    data += socket->readAll();
    const int headerEnd = data.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    SiteRequest request;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    if (start.size() < 2)
        return;
    request.method = start[0];
    request.target = start[1];
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const int length = request.headers.value("content-length", "0").toInt();
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 50 and a length of 10, parsing waits
    // for 64 bytes.
    if (data.size() < headerEnd + 4 + length)
        return;
    request.body = data.mid(headerEnd + 4, length);
    mPending.remove(socket);
    // Recorded before the handler runs, so a handler that looks at requests() already finds the
    // current one.
    mRequests.append(request);

    const SiteAnswer answer = mHandler(request);
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
    reply += "Content-Type: " + answer.contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    reply += "Connection: close\r\n";
    for (const auto& header : answer.headers)
        reply += header.first + ": " + header.second + "\r\n";
    reply += "\r\n" + answer.body;
    socket->write(reply);
    // Qt closes the connection only after the written reply has gone out.
    socket->disconnectFromHost();
}

bool waitUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    // The condition is evaluated once more here, so it must bear repeated calls.
    return condition();
}
