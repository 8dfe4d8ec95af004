// AnalyticObject ("Analytic"): reports the screens a member visits to the web-analytics
// service as page views of a web site, one hit image request each. The visitor and session
// numbers live in the "$UserPref::Analytic::" variables, which the preference scripts save
// and restore; nothing of the reply is read.
//
// The account identifier and the base domain are settings read when the object is made
// ("$Pref::Analytic::Account", "$Pref::Analytic::Domain"); the hit address, the full
// address of "/__utm.gif", is the setting "$Pref::Analytic::HitURL", read at each hit.
#pragma once

#include "console/simObject.h"
#include "console/simObjectPtr.h"
#include "core/stringTable.h"
#include "game/net/urlPostObject.h"

#include <string>

class AnalyticObject : public SimObject {
public:
    DECLARE_CONOBJECT(AnalyticObject, SimObject);

    AnalyticObject();
    ~AnalyticObject() override;

    // The one object, made and registered as "Analytic" on first use.
    static AnalyticObject* get();
    // The service's domain hash of a text.
    static U32 domainHash(const char* text);

    // Forgets the cached domain hash.
    void setDomainAndAccount(const char* domain, const char* account);
    // Records the page (a path, "/" added in front when missing) and sends its hit.
    void trackPageView(const char* page);
    void requestNewSession() { mNewSession = true; }
    void setDomainHashing(bool on) { mDomainHashing = on; mDomainHash = 0; }

    const char* getReferrer() const { return mReferrer.c_str(); }
    const char* getCookieText() const { return mCookieText.c_str(); }
    S32 getSessionPageViews() const { return mSessionPageViews; }
    URLPostObject* getRequest() const { return mRequest.getObject(); }

private:
    U32 currentDomainHash();
    void startSession();
    void sendHit();
    void dropRequest();

    // The last hit; held weakly, as the transfer layer deletes the transfers it still
    // drives when it shuts down.
    SimObjectPtr<URLPostObject> mRequest;
    std::string mAccount;
    std::string mBaseDomain;
    std::string mReferrer;
    std::string mPage;
    std::string mCookieText;
    S32 mSessionPageViews = 0;
    bool mNewSession = true;
    bool mDomainHashing = true;
    U32 mDomainHash = 0; // 0 until computed
};
