// A dialog that polls the site's news page and pops up when the page has changed.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QUrl>

class QNetworkDiskCache;
class QCheckBox;
class QNetworkReply;
class QTimer;
class QWebView;

class oGlintNewsWindow : public QDialog {
    Q_OBJECT
public:
    explicit oGlintNewsWindow(QNetworkDiskCache* diskCache);
    ~oGlintNewsWindow() override;

    QWebView* webView() const { return mWebView; }

    static constexpr int PollIntervalMs = 10000;

public slots:
    void show(bool doRefresh);
    void show();

private slots:
    void checkForNews();
    void onWebPageLoadFinished(bool loadSuccess);
    void onNetworkRequestFinished(QNetworkReply* reply);
    void linkClicked(const QUrl& link);
    void onChangeAlertOnBreakingNews();

private:
    void buildForm();
    QUrl newsUrl() const;
    void judgeReply(QNetworkReply* reply);

    QWebView* mWebView = nullptr;
    QCheckBox* mDontAlertNews = nullptr;
    QTimer* mPollTimer = nullptr;
    bool mNewNews = false;
    QDateTime mLastModified;
    QNetworkReply* mPollReply = nullptr;  // the poll in flight, if any
};
