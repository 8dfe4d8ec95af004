// A GUI application object that runs once per user: later starts hand a text message to the
// running instance over a local socket and end.
#pragma once

#include <QApplication>
#include <QString>

class QLocalServer;

class oSingleApplication : public QApplication {
    Q_OBJECT
public:
    oSingleApplication(const QString& appId, int& argc, char** argv);

    // True when another instance of the same id was already running at construction.
    bool isRunning() const { return mRunning; }
    // Delivers the message to the running instance; true once it confirmed receipt.
    bool sendMessage(const QString& message, int timeoutMs);
    QString id() const { return mId; }

signals:
    void messageReceived(const QString& message);

private slots:
    void onNewConnection();

private:
    QString mId;
    QString mSocketPath;
    bool mRunning = false;
    QLocalServer* mServer = nullptr;
};
