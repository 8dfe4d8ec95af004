// A small HTTP/1.0 web site on 127.0.0.1 for the companion's tests: each answer comes from
// the test's handler, and every request is kept for the test to inspect.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QUrl>
#include <functional>

struct SiteRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct SiteAnswer {
    int status = 200;
    QByteArray contentType = "text/html";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

class TestSite : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<SiteAnswer(const SiteRequest&)>;

    TestSite();
    QUrl address() const;  // http://127.0.0.1:<port>
    void setHandler(Handler handler) { mHandler = std::move(handler); }
    const QList<SiteRequest>& requests() const { return mRequests; }
    // Requests whose path (without query) is the one given.
    QList<SiteRequest> requestsTo(const QByteArray& path) const;

private:
    void onConnection();
    void onData(QTcpSocket* socket);

    QTcpServer mServer;
    Handler mHandler;
    QList<SiteRequest> mRequests;
    QMap<QTcpSocket*, QByteArray> mPending;
};

// Runs the event loop until the condition holds or 20 s pass (a hung test, not a timing
// check); answers the condition's last value.
bool waitUntil(const std::function<bool()>& condition);
