// The notifications pop-up: a frameless web view that slides up from below the bottom-right
// corner of the screen; the page drives it through "notificationManager".
#pragma once

#include <QDialog>
#include <QString>

// Declares a relay object for page scripts and the dialog that obeys it. A script calls a relay
// slot, the matching signal reaches the dialog, and the dialog's timer does the moving. The relay
// hangs on the web view, so it must not be used once the view is gone.
class QTimer;
class QWebView;

class oGlintNotificationManager : public QObject {
    Q_OBJECT
public:
    explicit oGlintNotificationManager(QWebView* webView);

signals:
    void showNotificationDialog();
    void hideNotificationDialog();
    void resizeNotificationDialog(int x, int y);
    void setNotificationDialogTitle(const QString& dialogTitle);
    void setNotificationDialogTitle();

public slots:
    void showNotification();
    void hideNotification();
    void resizeTo(int x, int y);
    void setNotificationTitle(const QString& dialogTitle);
    void setNotificationTitle();

private slots:
    void exposeToWebview();

private:
    QWebView* mWebView;
};

class oGlintNotificationsDialog : public QDialog {
    Q_OBJECT
public:
    explicit oGlintNotificationsDialog(QWidget* parent = nullptr);
    ~oGlintNotificationsDialog() override;

    QWebView* webView() const { return mWebView; }
    oGlintNotificationManager* manager() const { return mManager; }

    // Gives about 60 moves per second.
    static constexpr int TickMs = 16;
    static constexpr int RetryDelayMs = 30000;
    // Together with RetryDelayMs this spreads the retries over at least five minutes.
    static constexpr int MaxRetries = 10;

public slots:
    void resizeNotificationDialog(int x, int y);
    void startClosing();

private slots:
    void animateDialog();
    void animationFinished();
    void loadNotificationsWebpage();
    void onLoadFinished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void prepareAnimation();

    QWebView* mWebView = nullptr;
    QTimer* mAnimationTimer = nullptr;
    oGlintNotificationManager* mManager = nullptr;
    // Direction of the slide: true moves up, false moves down and ends in hide().
    bool mOpening = false;
    int mX = 0;
    int mY = 0;
    int mStep = 0;
    // Pixels moved in the current slide; reaching the dialog's height ends it.
    int mTravelled = 0;
    int mRetryCount = 0;
};
