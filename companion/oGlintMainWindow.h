// The main window: a web view showing the sign-in and then the online information page.
#pragma once

#include <QMainWindow>
#include <QUrl>

class QProgressBar;
class QWebView;
class oGlintTrayIcon;
class oGlintUserManager;

class oGlintMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit oGlintMainWindow(QWidget* parent = nullptr);
    ~oGlintMainWindow() override;

    QWebView* webView() const { return mWebView; }
    oGlintTrayIcon* trayIcon() const { return mTrayIcon; }

public slots:
    void showMessage(const QString& message);
    void userLoginSuccess();
    void linkClicked(const QUrl& link);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();

    QWebView* mWebView = nullptr;
    QProgressBar* mProgressBar = nullptr;
    oGlintUserManager* mUserManager = nullptr;
    oGlintTrayIcon* mTrayIcon = nullptr;
};

// Opens an address in the desktop's browser; only web addresses are handed out.
void openInDesktopBrowser(const QUrl& link);
