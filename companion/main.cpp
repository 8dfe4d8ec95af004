// glintray: the tray companion's process entry.
#include "oGlintApplication.h"

#include <QNetworkProxyFactory>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gSignalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    (void)!write(gSignalPipe[1], &byte, 1);
}

// The session's end (SIGTERM, SIGHUP) and Ctrl+C quit through the event loop, so the
// window geometry is saved as on a quit from the tray.
void quitOnTerminationSignals(QCoreApplication& app) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
        return;
    QSocketNotifier* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        (void)!read(gSignalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}
}  // namespace

int main(int argc, char** argv) {
    oGlintApplication app(argc, argv);
    if (app.sendMessage("Yoohoo?", 5000))
        return 0;
    // A running instance that does not answer: a second set of windows would fight over the
    // same settings, so this start ends.
    if (app.isRunning()) {
        qWarning("glintray: the running instance did not answer");
        return 1;
    }
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    quitOnTerminationSignals(app);
    return app.exec();
}
