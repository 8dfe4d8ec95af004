// WinAIMSession: the kit session, sending, the event handlers and the buddy list.
#include "game/net/winAIMSession.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/log.h"

// Runs instant messaging through one kit session held by a single object made on first need.
// Outgoing calls convert narrow text to wide and pass it to the kit, while incoming events reach
// invoke, whose handlers update the state or buddy list and call script. connect only permits the
// message pump to repeat: a call to checkMessages queues the first run, and later runs keep it
// going while the session is active. The buddy list is loaded when the kit reports the online
// state.
std::unique_ptr<WinAIMSession> WinAIMSession::sSession;

// The kit's client key is a build setting, issued with the kit.
const char* const WinAIMSession::ClientInfo = "Orbly Client 1.0 (key=orbly00-00000000)";

namespace {

using Acc::toNarrow;
using Acc::toWide;

void logFailure(const char* what, S32 result) {
    // The cast keeps the bit pattern of a negative result, so -1 is printed as 0xffffffff.
    Con::logError("WinAIMSession Failed to %s!  hr=0x%x", what, U32(result));
}

bool isExcludedBuddy(const std::string& name) {
    return name == "hey" || name == "recipient" || name == "text";
}

} // namespace

WinAIMSession* WinAIMSession::getOrCreate() {
    if (!sSession) {
        sSession.reset(new WinAIMSession);
        const S32 result = sSession->initPrefs();
        // The object is kept after a failure, so later calls return it without running initPrefs
        // again.
        if (result < 0) {
            Con::logError("WinAIMSession Failed to initPrefs!  hr=0x%x", U32(result));
        }
    }
    return sSession.get();
}

void WinAIMSession::destroy() {
    if (sSession && sSession->mPendingPump != 0) {
        Sim::cancelQueuedEvent(sSession->mPendingPump);
    }
    sSession.reset();
}

S32 WinAIMSession::initPrefs() {
    S32 result = AccCreateSession(mKitSession);
    if (result < 0 || !mKitSession) {
        mKitSession.reset();
        return result < 0 ? result : Acc::ResultFailed;
    }
    result = mKitSession->advise(this, mSinkCookie);
    if (result < 0) {
        return result;
    }
    std::shared_ptr<Acc::Preferences> preferences;
    result = mKitSession->getPreferences(preferences);
    if (result < 0 || !preferences) {
        return result;
    }
    return preferences->setClientInfo(toWide(ClientInfo));
}

void WinAIMSession::connect(const char* userName, const char* password) {
    // The identity must be accepted before signing on. A successful signOn sets only mActive;
    // mStateCode changes when the state event reaches onStateChange.
    if (!mKitSession || mKitSession->setIdentity(toWide(userName)) < 0) {
        return;
    }
    if (mKitSession->signOn(toWide(password)) >= 0) {
        mActive = true;
    }
}

void WinAIMSession::disconnect() {
    if (mKitSession) {
        const S32 result = mKitSession->signOff();
        if (result < 0) {
            logFailure("signOff", result);
        }
    }
    // A pump run that is already queued still dispatches once, but with mActive false
    // checkMessages queues no other.
    mActive = false;
    mStateCode = StateOffline;
}

void WinAIMSession::send(const char* correspondent, const char* text) {
    if (!mKitSession) {
        return;
    }
    // The lookup inserts an empty entry for a new correspondent, which createImSession fills
    // through the reference. Both failure paths erase it, so imSessionCount leaves out failed
    // attempts and the next send tries again.
    std::shared_ptr<Acc::ImSession>& imSession = mImSessions[correspondent];
    if (!imSession) {
        const S32 result = mKitSession->createImSession(toWide(correspondent), 0, imSession);
        if (result < 0) {
            mImSessions.erase(correspondent);
            logFailure("CreateImSession", result);
            return;
        }
    }
    if (!imSession) {
        mImSessions.erase(correspondent);
        Con::logError("WinAIMSession no imSession!");
        return;
    }
    std::shared_ptr<Acc::Im> im;
    const S32 result = mKitSession->createIm(toWide(text), "text/plain", im);
    if (result < 0 || !im) {
        logFailure("CreateIm", result);
        return;
    }
    imSession->sendIm(im);
}

void WinAIMSession::setAwayMessage(const char* text) {
    if (!mKitSession) {
        return;
    }
    const S32 result = mKitSession->setProperty(Acc::SessionPropertyAwayMessage, toWide(text));
    if (result < 0) {
        logFailure("put_Property", result);
    }
}

// One pump run stays queued while connected, however often script calls the pump.
void WinAIMSession::checkMessages() {
    if (mKitSession) {
        mKitSession->dispatchPendingEvent();
    }
    // Two script calls in a row queue one run, because the first one's event is still pending. A
    // run dispatches at most one kit event, so four waiting events need four runs, about 2250 ms
    // from first to last.
    if (mActive && !Sim::isEventPending(mPendingPump)) {
        mPendingPump = Sim::queueEvent(Sim::rootGroup(), new ProcessAIMMessages,
                                       Sim::targetTime() + PumpIntervalMs);
    }
}

void WinAIMSession::invoke(S32 eventId, const std::vector<Acc::EventArgument>& arguments) {
    // Each size test covers the highest index its case reads: a received message uses arguments 2
    // and 3, so it needs four. Shorter events are dropped.
    switch (eventId) {
    case Acc::EventStateChange:
        if (arguments.size() > 1) {
            onStateChange(arguments[1].number);
        }
        break;
    case Acc::EventUserChange:
        if (arguments.size() > 2) {
            onUserChange(arguments[1].user, arguments[2].user);
        }
        break;
    case Acc::EventImReceived:
        if (arguments.size() > 3) {
            onImReceived(arguments[2].user, arguments[3].im);
        }
        break;
    default:
        break;
    }
}

void WinAIMSession::onStateChange(S32 state) {
    if (state == Acc::StateOnline) {
        // Loading comes before the callback below, so script can already read the buddies there.
        // That callback passes the kit's own state number, not the StateCode that getState
        // answers.
        loadBuddyList();
        mStateCode = StateOnline;
    } else if (state == Acc::StateOffline) {
        mStateCode = StateOffline;
    } else {
        mStateCode = StateOther;
    }
    Con::executeFunction(2, "onAimStateChange", std::to_string(state).c_str());
}

void WinAIMSession::onUserChange(const std::shared_ptr<Acc::User>& first,
                                 const std::shared_ptr<Acc::User>& second) {
    if (!first || !second) {
        return;
    }
    S32 firstState = 0;
    S32 secondState = 0;
    S32 result = first->getProperty(Acc::UserPropertyState, firstState);
    if (result >= 0) {
        result = second->getProperty(Acc::UserPropertyState, secondState);
    }
    if (result < 0) {
        logFailure("get_Property", result);
        return;
    }
    // Users are matched by object identity, not by name, and the first match ends the search.
    // Script gets the index that buddyAt takes; a user outside the list causes no callback.
    for (U32 index = 0; index < mBuddies.size(); ++index) {
        if (mBuddies[index].user == first || mBuddies[index].user == second) {
            mBuddies[index].state = secondState;
            Con::executeFunction(2, "onBuddyStateChange", std::to_string(index).c_str());
            return;
        }
    }
}

void WinAIMSession::onImReceived(const std::shared_ptr<Acc::User>& sender,
                                 const std::shared_ptr<Acc::Im>& im) {
    if (!sender || !im) {
        return;
    }
    std::u16string name;
    S32 result = sender->getName(name);
    if (result < 0) {
        logFailure("get_Name", result);
        return;
    }
    std::u16string text;
    result = im->getConvertedText("text/plain", text);
    if (result < 0) {
        logFailure("GetConvertedText", result);
        return;
    }
    Con::executeFunction(3, "onAIMReceive", toNarrow(name).c_str(), toNarrow(text).c_str());
}

void WinAIMSession::loadBuddyList() {
    std::shared_ptr<Acc::BuddyList> list;
    S32 result = mKitSession->getBuddyList(list);
    if (result < 0 || !list) {
        logFailure("get_BuddyList", result);
        return;
    }
    S32 groups = 0;
    result = list->getGroupCount(groups);
    if (result < 0) {
        logFailure("get_GroupCount", result);
        return;
    }
    // Clearing waits until the group count is known, so a failure before this point keeps the old
    // buddies. A later failure leaves those read so far.
    mBuddies.clear();
    for (S32 g = 0; g < groups; ++g) {
        std::shared_ptr<Acc::Group> group;
        result = list->getGroupByIndex(g, group);
        if (result < 0 || !group) {
            logFailure("GetGroupByIndex", result);
            return;
        }
        S32 buddies = 0;
        result = group->getBuddyCount(buddies);
        if (result < 0) {
            logFailure("get_BuddyCount", result);
            return;
        }
        for (S32 b = 0; b < buddies; ++b) {
            std::shared_ptr<Acc::User> user;
            result = group->getBuddyByIndex(b, user);
            if (result < 0 || !user) {
                Con::logError("WinAIMSession Failed to GetBuddyByIndex! index=%d,  hr=0x%x", b,
                              U32(result));
                return;
            }
            std::u16string wideName;
            if (user->getName(wideName) < 0) {
                return;
            }
            const std::string name = toNarrow(wideName);
            // Excluded names take no index: "ann", "text" and "bob" are stored as ann at 0 and bob
            // at 1.
            if (isExcludedBuddy(name)) {
                continue;
            }
            IMUser contact(name);
            contact.user = user;
            result = user->getProperty(Acc::UserPropertyState, contact.state);
            if (result < 0) {
                logFailure("get_Property", result);
                return;
            }
            mBuddies.push_back(contact);
        }
    }
}

void ProcessAIMMessages::process(SimObject*) {
    // Using get instead of getOrCreate means a run that outlives the session does not make a new
    // one.
    if (WinAIMSession* session = WinAIMSession::get()) {
        session->checkMessages();
    }
}
