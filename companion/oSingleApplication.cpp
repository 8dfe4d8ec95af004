// The single-instance channel: the first instance listens on a socket in the user's runtime
// folder named after the application id; a message is a 32-bit length, UTF-8 text, and one
// acknowledgement byte back.
#include "oSingleApplication.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

namespace {
// Limits the constructor's connection attempt and, for each client, the reading of its message and
// the writing of the acknowledgement.
const int ProbeTimeoutMs = 1000;
// A header announcing more than 65536 bytes is refused before its text is awaited, which bounds
// the memory one client can claim.
const quint32 MaxMessageBytes = 64 * 1024;
const char Acknowledgement = '!';

// Reads one framed message from a connected socket; false on timeout or bad framing.
bool readMessage(QLocalSocket& socket, QByteArray* message, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QByteArray data;
    quint32 length = 0;
    bool haveLength = false;
    for (;;) {
        // Buffered bytes are taken before any waiting, because waitForReadyRead reports only newly
        // arriving data and would miss a message already received.
        data += socket.readAll();
        if (!haveLength && data.size() >= 4) {
            length = qFromBigEndian<quint32>(data.constData());
            if (length > MaxMessageBytes)
                return false;
            data.remove(0, 4);
            haveLength = true;
        }
        // A length of 0 completes as soon as the header is in and yields an empty message; bytes
        // past the announced length are dropped.
        if (haveLength && quint32(data.size()) >= length) {
            *message = data.left(int(length));
            return true;
        }
        // The limit covers the whole message, not each wait: with 1000 ms allowed and 300 used,
        // the next wait lasts at most 700.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            return false;
    }
}
}  // namespace

// Decides the role of this process. If the probe connects, mRunning is set and no server is
// created; otherwise this instance becomes the listener. A failed listen only logs a warning, and
// mRunning stays false.
oSingleApplication::oSingleApplication(const QString& appId, int& argc, char** argv)
    : QApplication(argc, argv), mId(appId) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    mSocketPath = QDir(folder).filePath(appId);

    QLocalSocket probe;
    probe.connectToServer(mSocketPath);
    if (probe.waitForConnected(ProbeTimeoutMs)) {
        mRunning = true;
        // The listening instance sees this probe as a connection without a message; its
        // readMessage fails and no signal is emitted.
        probe.abort();
        return;
    }
    // Nobody answers: a socket file left by an instance that died is stale.
    QLocalServer::removeServer(mSocketPath);
    mServer = new QLocalServer(this);
    // The access option is applied when the socket is created, so it must be set before listen.
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(mSocketPath))
        qWarning("oSingleApplication: cannot listen on %s: %s", qPrintable(mSocketPath),
                 qPrintable(mServer->errorString()));
    connect(mServer, &QLocalServer::newConnection, this, &oSingleApplication::onNewConnection);
}

// Connecting, writing and awaiting the acknowledgement share one time budget. Returns false at
// once when this process is not a later instance.
bool oSingleApplication::sendMessage(const QString& message, int timeoutMs) {
    if (!mRunning)
        return false;
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(mSocketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray text = message.toUtf8();
    char header[4];
    qToBigEndian<quint32>(quint32(text.size()), header);
    socket.write(header, 4);
    socket.write(text);
    // A negative timeout would mean waiting without limit, so an overspent budget, say 1000 - 1200
    // = -200, is raised to 1 ms.
    if (!socket.waitForBytesWritten(qMax(1, timeoutMs - int(clock.elapsed()))))
        return false;
    while (socket.bytesAvailable() < 1) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            return false;
    }
    return socket.read(1) == QByteArray(1, Acknowledgement);
}

void oSingleApplication::onNewConnection() {
    // One signal may stand for several queued clients, so the queue is drained until it returns
    // null.
    while (QLocalSocket* socket = mServer->nextPendingConnection()) {
        QByteArray message;
        if (readMessage(*socket, &message, ProbeTimeoutMs)) {
            // The acknowledgement goes out before the signal, so the sender does not wait for
            // whatever the connected slots do.
            socket->write(&Acknowledgement, 1);
            socket->waitForBytesWritten(ProbeTimeoutMs);
            emit messageReceived(QString::fromUtf8(message));
        }
        socket->disconnectFromServer();
        socket->deleteLater();
    }
}
