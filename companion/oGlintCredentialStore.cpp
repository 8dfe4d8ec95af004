// Keyring access through QtKeychain; its jobs are asynchronous, so each call waits for its job.
#include "oGlintCredentialStore.h"

#include <QEventLoop>
#include <qt5keychain/keychain.h>

namespace {
// Stores, reads and deletes one password per user name in the desktop keyring, all under the
// service name given at construction. Each operation builds a job on the stack, fills in its key
// and passes it to run(), which waits in a local event loop until the job reports its end. Other
// events are still delivered during that wait, so callers can be re-entered.
class KeyringCredentialStore : public oGlintCredentialStore {
public:
    explicit KeyringCredentialStore(const QString& service) : mService(service) {}

    bool writePassword(const QString& userName, const QString& password) override {
        QKeychain::WritePasswordJob job(mService);
        job.setKey(userName);
        job.setTextData(password);
        return run(job);
    }

    bool readPassword(const QString& userName, QString* password) override {
        QKeychain::ReadPasswordJob job(mService);
        job.setKey(userName);
        if (!run(job))
            return false;
        *password = job.textData();
        return true;
    }

    void removePassword(const QString& userName) override {
        QKeychain::DeletePasswordJob job(mService);
        job.setKey(userName);
        run(job);
    }

private:
    static bool run(QKeychain::Job& job) {
        // The jobs live on the caller's stack, so a job that deleted itself when finished would be
        // destroyed twice.
        job.setAutoDelete(false);
        // Without a usable keyring the request fails instead of falling back to plain-text
        // storage.
        job.setInsecureFallback(false);
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        if (job.error() != QKeychain::NoError) {
            qWarning("oGlintCredentialStore: keyring refused the request: %s",
                     qPrintable(job.errorString()));
            return false;
        }
        return true;
    }

    QString mService;
};
}  // namespace

std::unique_ptr<oGlintCredentialStore> makeKeyringCredentialStore(const QString& applicationName) {
    return std::make_unique<KeyringCredentialStore>(applicationName);
}
