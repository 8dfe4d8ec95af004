// AnalyticObject: the domain hash, the session numbers and the hit request.
#include "game/net/analyticObject.h"

#include "console/consoleVariables.h"
#include "console/simObjectPtr.h"
#include "core/log.h"
#include "game/net/urlPostObject.h"
#include "math/mRandom.h"
#include "platform/platformTime.h"

#include <cstdlib>
#include <cstring>

// Turns each tracked page into one web request that describes the visitor, the session and the
// page. Visitor numbers live in console variables, while the page, referrer and domain hash live
// in the object. trackPageView leads to sendHit, which starts a session first if one is due,
// because the cookie text is built from the variables that startSession writes.
IMPLEMENT_CONOBJECT(AnalyticObject);

namespace {

const char* const UniqueIdVariable = "UserPref::Analytic::UniqueId";
const char* const SessionCountVariable = "UserPref::Analytic::SessionCount";
const char* const FirstTimeVariable = "UserPref::Analytic::FirstTime";
const char* const LastTimeVariable = "UserPref::Analytic::LastTime";
const char* const CurrTimeVariable = "UserPref::Analytic::CurrTime";

SimObjectPtr<AnalyticObject> gAnalytic;
U32 gHitCounter = 1;

// Text that does not start with a number, an unset variable's included, reads as 0, which
// startSession takes as "not set yet".
U64 numberOf(const char* variable) {
    return std::strtoull(Con::getVariableValue(variable), nullptr, 10);
}

void setNumber(const char* variable, U64 value) {
    Con::setVariableValue(variable, std::to_string(value).c_str());
}

} // namespace

AnalyticObject::AnalyticObject()
    : mAccount(Con::getVariableValue("Pref::Analytic::Account")),
      mBaseDomain(Con::getVariableValue("Pref::Analytic::Domain")) {}

AnalyticObject::~AnalyticObject() { dropRequest(); }

void AnalyticObject::dropRequest() {
    // At most one request is held, so a new hit deletes the previous one even if it has not
    // finished.
    if (URLPostObject* request = mRequest.getObject()) {
        request->deleteSelf();
    }
}

AnalyticObject* AnalyticObject::get() {
    // Tested on each call, so the object is made again if the earlier one is gone.
    if (gAnalytic.isNull()) {
        AnalyticObject* object = new AnalyticObject;
        if (!object->addToSimNamed("Analytic")) {
            delete object;
            return nullptr;
        }
        gAnalytic = object;
    }
    return gAnalytic;
}

// Works from the last character to the first and folds bits 21 to 27 back into the low bits. For
// "ab", 'b' gives 1605730; 'a' then makes 104356065, whose high part is 49, and the XOR leaves
// 104356048.
U32 AnalyticObject::domainHash(const char* text) {
    U32 hash = 0;
    for (const char* at = text + std::strlen(text); at != text;) {
        const U32 c = U8(*--at);
        hash = ((hash << 6) & 0x0FFFFFFF) + c + (c << 14);
        const U32 high = hash & 0x0FE00000;
        if (high != 0) {
            hash ^= high >> 21;
        }
    }
    return hash;
}

void AnalyticObject::setDomainAndAccount(const char* domain, const char* account) {
    mBaseDomain = domain;
    mAccount = account;
    // 0 marks the hash as not computed, so the next hit works it out for the new domain.
    mDomainHash = 0;
    Con::logWarning("AnalyticObject::setDomainAndAccount: domain and account changed, domain %s",
                    domain);
}

U32 AnalyticObject::currentDomainHash() {
    if (mDomainHash == 0) {
        mDomainHash = mDomainHashing ? domainHash(mBaseDomain.c_str()) : 1;
    }
    return mDomainHash;
}

void AnalyticObject::startSession() {
    const U64 now = currentTimeSeconds();
    if (numberOf(FirstTimeVariable) == 0) {
        setNumber(FirstTimeVariable, now);
    }
    const U64 firstTime = numberOf(FirstTimeVariable);
    const U64 currTime = numberOf(CurrTimeVariable);
    // The old current time becomes the last time before it is overwritten. A first session at 1000
    // stores 1000 in all three; one at 5000 then stores last 1000 and current 5000.
    setNumber(LastTimeVariable, currTime != 0 ? currTime : firstTime);
    setNumber(CurrTimeVariable, now);
    if (U32(numberOf(UniqueIdVariable)) == 0) {
        const char* machine = Con::getVariableValue("System::ID1");
        // The id is made once and then kept. It starts from the machine's hash, or the first
        // visit's time when there is none, and is mixed with a random number.
        U32 id = machine[0] ? domainHash(machine) : U32(firstTime);
        id ^= U32(double(ProcessRandom.nextRaw()) / 2147483648.0 * 0x7FFFFFFF);
        setNumber(UniqueIdVariable, id);
    }
    setNumber(SessionCountVariable, numberOf(SessionCountVariable) + 1);
    // Starts at 1 because trackPageView counted the current page before the session began.
    mSessionPageViews = 1;
    mReferrer.clear();
    mNewSession = false;
}

void AnalyticObject::trackPageView(const char* page) {
    mPage = page[0] == '/' ? std::string(page) : "/" + std::string(page);
    ++mSessionPageViews;
    sendHit();
    // Set after the hit, so each hit names the page before it. Tracking "a" and then "/b" sends
    // "-" first if a session starts there, then an address ending in "/a".
    mReferrer = "http://" + mBaseDomain + mPage;
}

void AnalyticObject::sendHit() {
    if (mNewSession) {
        startSession();
    }
    dropRequest();
    const std::string hash = std::to_string(currentDomainHash());
    const std::string firstTime = std::to_string(numberOf(FirstTimeVariable));
    // With hash 1, id 42 and a first session at 1000, this begins
    // "__utma=1.42.1000.1000.1000.1;+__utmz=1.1000.1.1."
    mCookieText = "__utma=" + hash + "." + std::to_string(U32(numberOf(UniqueIdVariable))) +
                  "." + firstTime + "." + std::to_string(numberOf(LastTimeVariable)) + "." +
                  std::to_string(numberOf(CurrTimeVariable)) + "." +
                  std::to_string(numberOf(SessionCountVariable)) + ";+__utmz=" + hash + "." +
                  firstTime + ".1.1.utmcsr=(direct)|utmccn=(direct)|utmcmd=(none);";
    const U32 hitId = U32(currentTimeSeconds()) ^ domainHash(mCookieText.c_str());

    URLPostObject* request = new URLPostObject;
    mRequest = request;
    request->setScriptCallbacks(false);
    request->setKeepParameterOrder(true);
    request->setAutoParseResults(false);
    request->setURL(Con::getVariableValue("Pref::Analytic::HitURL"), false);
    const std::pair<const char*, std::string> params[] = {
        {"utmwv", "4.3"},
        {"utmn", std::to_string(gHitCounter++)},
        {"utmhn", mBaseDomain},
        {"utmcs", "utf-8"},
        {"utmsr", "640x480"},
        {"utmsc", "32-bit"},
        {"utmul", "en-us"},
        {"utmje", "0"},
        {"utmfl", "0"},
        {"utmdt", "Orbly Client"},
        {"utmhid", std::to_string(hitId)},
        {"utmr", mReferrer.empty() ? std::string("-") : mReferrer},
        {"utmp", mPage},
        {"utmac", mAccount},
        {"utmcc", mCookieText},
    };
    for (const auto& param : params) {
        request->setURLParam(param.first, param.second.c_str());
    }
    request->setCustomHeaders(("Referer: http://" + mBaseDomain + mPage).c_str());
    request->start();
}
