// The instant-messaging kit as the program sees it: a session made by AccCreateSession,
// its IM sessions, messages, buddy list, groups, users and preferences, and the events it
// raises. No kit ships for this platform: a backend may install the session factory (tests
// install a kit of their own); without one, AccCreateSession gives a session of the local
// messaging service (accServiceSession.h), or reports the kit unavailable when no service
// answers. Results are signed: below 0 is a failure.
//
// Events are not called into the program directly: the kit queues them, and the
// program's message pump dispatches the pending ones one at a time on the main thread.
#pragma once

#include "platform/types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Acc {

// Failure results.
constexpr S32 ResultUnavailable = -2147221164; // no kit installed (0x80040154)
constexpr S32 ResultFailed = -2147467259;      // any other failure (0x80004005)

// Event numbers (dispatch ids) of the kit's event interface.
constexpr S32 EventStateChange = 100;
constexpr S32 EventUserChange = 209;
constexpr S32 EventImReceived = 604;

// Session states the kit reports: 0 offline, 500 online; others are on the way.
constexpr S32 StateOffline = 0;
constexpr S32 StateOnline = 500;

// Property numbers: a user's state, the session's away message.
constexpr S32 UserPropertyState = 3;
constexpr S32 SessionPropertyAwayMessage = 7;

// A user's states.
constexpr S32 UserStateOffline = 0;
constexpr S32 UserStateOnline = 1;
constexpr S32 UserStateAway = 2;

class User {
public:
    virtual ~User() = default;
    virtual S32 getName(std::u16string& name) = 0;
    virtual S32 getProperty(S32 property, S32& value) = 0;
};

class Im {
public:
    virtual ~Im() = default;
    virtual S32 getConvertedText(const char* contentType, std::u16string& text) = 0;
};

class ImSession {
public:
    virtual ~ImSession() = default;
    virtual S32 sendIm(const std::shared_ptr<Im>& im) = 0;
};

class Group {
public:
    virtual ~Group() = default;
    virtual S32 getBuddyCount(S32& count) = 0;
    virtual S32 getBuddyByIndex(S32 index, std::shared_ptr<User>& buddy) = 0;
};

class BuddyList {
public:
    virtual ~BuddyList() = default;
    virtual S32 getGroupCount(S32& count) = 0;
    virtual S32 getGroupByIndex(S32 index, std::shared_ptr<Group>& group) = 0;
};

class Preferences {
public:
    virtual ~Preferences() = default;
    virtual S32 setClientInfo(const std::u16string& info) = 0;
};

// One argument of an event: a number, a user or a message.
struct EventArgument {
    S32 number = 0;
    std::shared_ptr<User> user;
    std::shared_ptr<Im> im;
};

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void invoke(S32 eventId, const std::vector<EventArgument>& arguments) = 0;
};

class Session {
public:
    virtual ~Session() = default;
    // Connects the sink; the cookie names the connection.
    virtual S32 advise(EventSink* sink, U32& cookie) = 0;
    virtual S32 getPreferences(std::shared_ptr<Preferences>& preferences) = 0;
    virtual S32 setIdentity(const std::u16string& name) = 0;
    virtual S32 signOn(const std::u16string& password) = 0;
    virtual S32 signOff() = 0;
    virtual S32 createImSession(const std::u16string& name, S32 type,
                                std::shared_ptr<ImSession>& session) = 0;
    virtual S32 createIm(const std::u16string& text, const char* contentType,
                         std::shared_ptr<Im>& im) = 0;
    virtual S32 setProperty(S32 property, const std::u16string& value) = 0;
    virtual S32 getBuddyList(std::shared_ptr<BuddyList>& list) = 0;
    // Dispatches one pending event to the advised sink; false when none is pending.
    virtual bool dispatchPendingEvent() = 0;
};

typedef std::function<S32(std::shared_ptr<Session>& session)> SessionFactory;

// The program's single-byte texts (Windows-1252) as the kit's wide strings, and back; a
// character with no single byte comes back as "?".
std::u16string toWide(const char* text);
std::string toNarrow(const std::u16string& wide);

// Installs the kit's backend (an empty factory uninstalls it).
void setSessionFactory(SessionFactory factory);

} // namespace Acc

// The kit's session factory.
S32 AccCreateSession(std::shared_ptr<Acc::Session>& session);
