// Settings keys, their defaults, the autostart entry and the remembered login.
#include "oGlintSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {
// Keeps the preferences in QSettings, mirrors the start-on-boot choice in an autostart file,
// builds the page addresses and remembers one login. The login is split: its user name is stored
// in the settings and its password in the credential store. rememberFormLogin() holds submitted
// details in mPendingLogin, and commitRememberedLogin() makes them permanent, so the first has to
// run before the second. forgetLogin() clears all three places.
const char* const StartWithWindowsKey = "StartWithWindows";
const char* const ShowInfoOnStartKey = "ShowDidadoInfoOnStart";
const char* const AlertOnNewsKey = "AlertOnBreakingNews";
const char* const LoginDetailsKey = "LoginDetails";
const char* const SiteKey = "SiteAddress";
const char* const SecureSiteKey = "SecureSiteAddress";
const char* const DefaultSite = "https://www.orbly.com";

// An absent form field arrives as empty text and so counts as false, as do "0" and "FALSE"; other
// text such as "on" counts as true.
bool formBoolean(const QString& text) {
    return !(text.isEmpty() || text == "0" || text.compare("false", Qt::CaseInsensitive) == 0);
}

// Quotes a path for a desktop entry's Exec line, which gives ", `, $ and \ special meaning
// inside quotes and % everywhere.
QString desktopExecQuoted(const QString& path) {
    // For example, /opt/50% $x/app becomes "/opt/50%% \$x/app", quotes included.
    QString quoted;
    for (QChar c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return QString("\"%1\"").arg(quoted);
}
}  // namespace

oGlintSettings::oGlintSettings(QObject* parent)
    : QSettings(parent), mCredentials(makeKeyringCredentialStore(QCoreApplication::applicationName())) {
    // Defaults are written only while a key is absent, so a stored false survives the next start.
    // This one goes through setStartOnBoot() because the autostart file has to be created too.
    if (!contains(StartWithWindowsKey))
        setStartOnBoot(true);
    if (!contains(ShowInfoOnStartKey))
        setValue(ShowInfoOnStartKey, true);
    if (!contains(AlertOnNewsKey))
        setValue(AlertOnNewsKey, true);
}

oGlintSettings::~oGlintSettings() = default;

bool oGlintSettings::showDidadoInfoOnStart() const {
    return value(ShowInfoOnStartKey).toBool();
}

QUrl oGlintSettings::pageUrl(Page page) const {
    struct Endpoint { const char* path; bool secure; };
    static const Endpoint endpoints[] = {
        {"/user/c/glint_login", true}, {"/user/glint/", false}, {"/user/glint/news", false},
        {"/app/account", true}, {"/user/glint/notifications", false},
    };
    const Endpoint& endpoint = endpoints[page];
    QUrl url(value(endpoint.secure ? SecureSiteKey : SiteKey, DefaultSite).toString());
    url.setPath(endpoint.path);
    return url;
}

bool oGlintSettings::isServicePage(const QUrl& address) const {
    if (address.isEmpty() || address == QUrl("about:blank") || address.scheme() == "qrc")
        return true;
    // These two pages stand for the secure and the plain site address. Scheme, host and port must
    // all match, so with the default site an http: address on the same host is rejected.
    for (Page page : {LoginPage, OnlineInformationPage}) {
        const QUrl site = pageUrl(page);
        if (address.scheme() == site.scheme() && address.host().compare(site.host(), Qt::CaseInsensitive) == 0 &&
            address.port(-1) == site.port(-1))
            return true;
    }
    return false;
}

void oGlintSettings::setStartOnBoot(bool enable) {
    writeRunEntry(enable);
    setValue(StartWithWindowsKey, enable);
    emit setStartOnBootChecked(value(StartWithWindowsKey).toBool());
}

QString oGlintSettings::runEntryPath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath("autostart/" + QCoreApplication::applicationName() + ".desktop");
}

void oGlintSettings::writeRunEntry(bool enable) {
    const QString path = runEntryPath();
    if (!enable) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the target only on commit(), so a write that fails halfway leaves an
    // earlier entry intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    // The two-argument arg() fills both markers in one pass, so a "%2" inside the application name
    // is not replaced by the path.
    const QString entry = QString("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                              .arg(QCoreApplication::applicationName(), desktopExecQuoted(program));
    file.write(entry.toUtf8());
    file.commit();
}

bool oGlintSettings::hasRememberedLogin() const {
    return contains(LoginDetailsKey);
}

QString oGlintSettings::rememberedUserName() const {
    return value(LoginDetailsKey).toMap().value("username").toString();
}

void oGlintSettings::rememberFormLogin(const QUrl& submitted) {
    const QUrlQuery query(submitted);
    // Declining to be remembered takes effect at once and also drops a login stored earlier.
    if (!formBoolean(query.queryItemValue("remember_me", QUrl::FullyDecoded))) {
        forgetLogin();
        return;
    }
    mPendingLogin["username"] = query.queryItemValue("username", QUrl::FullyDecoded);
    mPendingLogin["password"] = query.queryItemValue("password", QUrl::FullyDecoded);
}

void oGlintSettings::commitRememberedLogin() {
    // Nothing pending means that no login is to be remembered, so a stored one is removed.
    if (mPendingLogin.isEmpty()) {
        forgetLogin();
        return;
    }
    const QString userName = mPendingLogin.value("username");
    // Read before the details are overwritten; otherwise the password of the former user would
    // stay behind in the keyring.
    const QString previous = rememberedUserName();
    if (!previous.isEmpty() && previous != userName)
        mCredentials->removePassword(previous);
    // The password goes first: the user name is stored only once the keyring has accepted it, and
    // a refusal removes the old name as well.
    if (!mCredentials->writePassword(userName, mPendingLogin.value("password"))) {
        remove(LoginDetailsKey);
        return;
    }
    QVariantMap details;
    details["username"] = userName;
    setValue(LoginDetailsKey, details);
}

void oGlintSettings::forgetLogin() {
    mPendingLogin.clear();
    // The name is the key of the keyring entry, so it must be read before the details are removed.
    const QString userName = rememberedUserName();
    remove(LoginDetailsKey);
    if (!userName.isEmpty())
        mCredentials->removePassword(userName);
}

QByteArray oGlintSettings::rememberedLoginBody() {
    const QString userName = rememberedUserName();
    QString password;
    if (userName.isEmpty() || !mCredentials->readPassword(userName, &password)) {
        forgetLogin();
        return QByteArray();
    }
    // The replayed login becomes pending again, so a following commitRememberedLogin() stores it
    // anew instead of taking an empty map as a request to forget it.
    mPendingLogin.clear();
    mPendingLogin["username"] = userName;
    mPendingLogin["password"] = password;
    // Percent-encoding keeps separators inside a value from splitting the form body: the password
    // a&b=c is sent as a%26b%3Dc.
    return "username=" + QUrl::toPercentEncoding(userName) + "&password=" +
           QUrl::toPercentEncoding(password);
}

void oGlintSettings::setCredentialStore(std::unique_ptr<oGlintCredentialStore> store) {
    // The previous store is destroyed here. The new one must not be null, since the login methods
    // use it unchecked.
    mCredentials = std::move(store);
}
