// The script interface of the page-view analytics.
#include "console/consoleFunctions.h"
#include "game/net/analyticObject.h"

// Gives script access to the shared analytics object. Asking for its id creates the object if
// needed, and 0 means that it could not be registered. The hash is returned as a signed number;
// the methods pass their text arguments on unchanged.
ConsoleFunction(getAnalytic, S32, 1, 1, "getAnalytic()") {
    AnalyticObject* object = AnalyticObject::get();
    return object ? S32(object->getId()) : 0;
}

ConsoleFunction(getAnalyticHash, S32, 2, 2, "getAnalyticHash(text)") {
    return S32(AnalyticObject::domainHash(argv[1]));
}

ConsoleMethod(AnalyticObject, setDomainAndAccount, void, 4, 4,
              "obj.setDomainAndAccount(domain, account)") {
    object->setDomainAndAccount(argv[2], argv[3]);
}

ConsoleMethod(AnalyticObject, trackPageView, void, 3, 3, "obj.trackPageView(page)") {
    object->trackPageView(argv[2]);
}

ConsoleMethod(AnalyticObject, requestNewSession, void, 2, 2, "obj.requestNewSession()") {
    object->requestNewSession();
}
