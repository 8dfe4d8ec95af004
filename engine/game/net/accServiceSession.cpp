// The kit's session, IM sessions, buddy list and users over the local messaging service.
#include "game/net/accServiceSession.h"

#include "console/consoleVariables.h"
#include "core/log.h"
#include "game/net/imServiceLines.h"
#include "platform/platformTcp.h"

#include <deque>
#include <map>

namespace Acc {

namespace {

using ImServiceLines::Kind;
// One line of the service, split up: the name of its kind first, then its values.
typedef std::vector<std::string> Fields;

// A name with its latest known state. The buddy list and the events share one object per name, so
// setState is visible to everyone who holds it.
class ServiceUser : public User {
public:
    ServiceUser(const std::string& name, S32 state) : mName(name), mState(state) {}
    S32 getName(std::u16string& name) override {
        name = toWide(mName.c_str());
        return 0;
    }
    S32 getProperty(S32 property, S32& value) override {
        if (property != UserPropertyState) {
            return ResultFailed;
        }
        value = mState;
        return 0;
    }
    void setState(S32 state) { mState = state; }

private:
    std::string mName;
    S32 mState;
};

class ServiceIm : public Im {
public:
    explicit ServiceIm(const std::u16string& text) : mText(text) {}
    S32 getConvertedText(const char* contentType, std::u16string& text) override {
        // A null type is compared as empty text, because building a std::string from a null
        // pointer is undefined.
        if (std::string(contentType ? contentType : "") != "text/plain") {
            return ResultFailed;
        }
        text = mText;
        return 0;
    }

private:
    std::u16string mText;
};

class ServiceGroup : public Group {
public:
    explicit ServiceGroup(const std::string& name) : mName(name) {}
    S32 getBuddyCount(S32& count) override {
        count = S32(mBuddies.size());
        return 0;
    }
    S32 getBuddyByIndex(S32 index, std::shared_ptr<User>& buddy) override {
        // The bound is the current size, which grows as buddy records are applied, so a count read
        // earlier can be out of date.
        if (index < 0 || U32(index) >= mBuddies.size()) {
            return ResultFailed;
        }
        buddy = mBuddies[U32(index)];
        return 0;
    }
    const std::string& name() const { return mName; }
    void add(const std::shared_ptr<User>& buddy) { mBuddies.push_back(buddy); }

private:
    std::string mName;
    std::vector<std::shared_ptr<User>> mBuddies;
};

class ServiceBuddyList : public BuddyList {
public:
    S32 getGroupCount(S32& count) override {
        count = S32(mGroups.size());
        return 0;
    }
    S32 getGroupByIndex(S32 index, std::shared_ptr<Group>& group) override {
        if (index < 0 || U32(index) >= mGroups.size()) {
            return ResultFailed;
        }
        group = mGroups[U32(index)];
        return 0;
    }
    // The group of that name, added after the others when new.
    ServiceGroup& group(const std::string& name) {
        // Groups keep the order in which they first appeared, so an index given out earlier still
        // names the same group after others are added.
        for (const std::shared_ptr<ServiceGroup>& group : mGroups) {
            if (group->name() == name) {
                return *group;
            }
        }
        mGroups.push_back(std::make_shared<ServiceGroup>(name));
        // The group is held by pointer, so this reference stays valid when the vector grows.
        return *mGroups.back();
    }

private:
    std::vector<std::shared_ptr<ServiceGroup>> mGroups;
};

class ServicePreferences : public Preferences {
public:
    S32 setClientInfo(const std::u16string& info) override {
        // Kept in memory only; nothing is sent to the service.
        mClientInfo = info;
        return 0;
    }

private:
    std::u16string mClientInfo;
};

// The connection to the service, shared by the session and its IM sessions.
class ServiceLink {
public:
    // Takes over the connection, which the destructor closes. Session and IM sessions hold the
    // link by shared pointer, so it stays open until the last of them is gone.
    explicit ServiceLink(S32 connection) : mConnection(connection) {}
    ~ServiceLink() { closeTcp(mConnection); }
    // A copy would close the same connection a second time.
    ServiceLink(const ServiceLink&) = delete;
    ServiceLink& operator=(const ServiceLink&) = delete;

    S32 send(const Fields& fields) {
        // A negative connection marks a link that receive has closed; sending then fails without
        // touching the socket.
        if (mConnection < 0) {
            return ResultFailed;
        }
        const std::string line = ImServiceLines::encode(fields);
        return sendTcp(mConnection, reinterpret_cast<const U8*>(line.data()), U32(line.size()))
                   ? 0
                   : ResultFailed;
    }
    // Reads what has arrived into records; false once the connection has ended.
    bool receive(std::deque<Fields>& records);

private:
    bool takeRecords(std::deque<Fields>& records);

    S32 mConnection;
    std::string mArrived;
};

bool ServiceLink::receive(std::deque<Fields>& records) {
    U8 buffer[4096];
    S32 count = 0;
    // Reads until nothing more is waiting, so one call can collect many records. A count of 0 ends
    // the loop with the link still open, a negative one means the connection has ended.
    while (mConnection >= 0 && (count = receiveTcp(mConnection, buffer, sizeof(buffer))) > 0) {
        mArrived.append(reinterpret_cast<const char*>(buffer), U32(count));
        if (!takeRecords(records)) {
            // An overlong line is handled as a lost connection, through the same closing path
            // below.
            count = -1;
            break;
        }
    }
    // Closes once and marks the link, so later calls skip the reading and return false. Records
    // already queued stay there for the caller to apply.
    if (count < 0 && mConnection >= 0) {
        closeTcp(mConnection);
        mConnection = -1;
        return false;
    }
    return mConnection >= 0;
}

bool ServiceLink::takeRecords(std::deque<Fields>& records) {
    std::vector<std::string> lines;
    // Text arrives in arbitrary pieces, so mArrived lives across calls and holds what has not yet
    // been taken as a line.
    if (!ImServiceLines::takeLines(mArrived, lines)) {
        Con::logError("AccServiceSession::receive: a line of the service is too long");
        return false;
    }
    for (const std::string& line : lines) {
        Fields fields;
        if (!ImServiceLines::decode(line, fields)) {
            Con::logError("AccServiceSession::receive: bad escape in a line of the service");
            // A line that cannot be decoded costs only itself; the lines after it are still read,
            // unlike an overlong line, which ends the connection.
            continue;
        }
        records.push_back(std::move(fields));
    }
    return true;
}

// Messages to one correspondent over the shared link. It holds no pointer to the session, so it
// can outlive it.
class ServiceImSession : public ImSession {
public:
    ServiceImSession(const std::shared_ptr<ServiceLink>& link, const std::string& correspondent)
        : mLink(link), mCorrespondent(correspondent) {}
    S32 sendIm(const std::shared_ptr<Im>& im) override {
        std::u16string text;
        // Goes through the interface, so it accepts any Im that can give plain text, not just a
        // ServiceIm.
        if (!im || im->getConvertedText("text/plain", text) < 0) {
            return ResultFailed;
        }
        return mLink->send({ImServiceLines::Im.name, mCorrespondent, toNarrow(text)});
    }

private:
    std::shared_ptr<ServiceLink> mLink;
    std::string mCorrespondent;
};

class ServiceSession : public Session {
public:
    explicit ServiceSession(S32 connection) : mLink(std::make_shared<ServiceLink>(connection)) {}

    S32 advise(EventSink* sink, U32& cookie) override {
        // One sink at a time: a second call replaces the first, and the cookie is the same. The
        // pointer is not owned, so the sink must live for as long as events are dispatched.
        mSink = sink;
        cookie = 1;
        return 0;
    }
    S32 getPreferences(std::shared_ptr<Preferences>& preferences) override {
        preferences = mPreferences;
        return 0;
    }
    S32 setIdentity(const std::u16string& name) override {
        // Only remembered here and sent by signOn, which fails until a name that is not empty has
        // been set.
        mIdentity = toNarrow(name);
        return mIdentity.empty() ? ResultFailed : 0;
    }
    S32 signOn(const std::u16string& password) override;
    // Does not clear mSignedOn itself; that happens when the service reports the offline state or
    // the connection ends.
    S32 signOff() override { return mLink->send({ImServiceLines::SignOff.name}); }
    S32 createImSession(const std::u16string& name, S32,
                        std::shared_ptr<ImSession>& session) override {
        // Nothing is sent yet and the type is ignored, so this succeeds even when the link is
        // closed; the failure shows in sendIm.
        session = std::make_shared<ServiceImSession>(mLink, toNarrow(name));
        return 0;
    }
    S32 createIm(const std::u16string& text, const char* contentType,
                 std::shared_ptr<Im>& im) override {
        if (std::string(contentType ? contentType : "") != "text/plain") {
            return ResultFailed;
        }
        im = std::make_shared<ServiceIm>(text);
        return 0;
    }
    S32 setProperty(S32 property, const std::u16string& value) override {
        if (property != SessionPropertyAwayMessage) {
            return ResultFailed;
        }
        return mLink->send({ImServiceLines::Away.name, toNarrow(value)});
    }
    S32 getBuddyList(std::shared_ptr<BuddyList>& list) override {
        // Hands out the live list, which fills as buddy records are dispatched. signOn replaces
        // it, so a caller must ask again after signing on.
        list = mBuddyList;
        return 0;
    }
    bool dispatchPendingEvent() override;

private:
    // Applies one record; true when it raised an event.
    bool apply(const Fields& record);
    std::shared_ptr<ServiceUser> user(const std::string& name);
    bool raise(S32 eventId, std::vector<EventArgument> arguments);

    std::shared_ptr<ServiceLink> mLink;
    std::shared_ptr<ServicePreferences> mPreferences = std::make_shared<ServicePreferences>();
    std::shared_ptr<ServiceBuddyList> mBuddyList = std::make_shared<ServiceBuddyList>();
    std::map<std::string, std::shared_ptr<ServiceUser>> mUsers; // one object per name
    // Records read but not yet applied; they wait here because each dispatch stops after one
    // event.
    std::deque<Fields> mRecords;
    EventSink* mSink = nullptr;
    std::string mIdentity;
    bool mSignedOn = false;
};

S32 ServiceSession::signOn(const std::u16string& password) {
    if (mIdentity.empty()) {
        return ResultFailed;
    }
    // The service's buddy records are appended to the list, so a new sign-on starts with an empty
    // one; otherwise buddies sent again would appear twice. mUsers is kept, so known users remain
    // the same objects.
    mBuddyList = std::make_shared<ServiceBuddyList>();
    const S32 result = mLink->send({ImServiceLines::SignOn.name, mIdentity, toNarrow(password)});
    // Set once the request is sent, before any answer, so a connection lost while waiting still
    // produces an offline event.
    mSignedOn = result >= 0;
    return result;
}

// The service's records are applied in their order; a lost connection reads as offline.
bool ServiceSession::dispatchPendingEvent() {
    // receive stands first so that the socket is read on every call, signed on or not.
    if (!mLink->receive(mRecords) && mSignedOn) {
        // Cleared at once, so the loss is reported a single time. The offline record goes to the
        // back of the queue and is applied after everything the service sent before the end.
        mSignedOn = false;
        mRecords.push_back({ImServiceLines::State.name, std::to_string(StateOffline)});
    }
    // Records that raise nothing are consumed on the way: with two buddies and a state waiting,
    // one call applies all three and returns true for the state.
    while (!mRecords.empty()) {
        // Taken off the queue before it is applied, so a sink that calls back into the session
        // does not meet the same record again.
        const Fields record = std::move(mRecords.front());
        mRecords.pop_front();
        if (apply(record)) {
            return true;
        }
    }
    return false;
}

bool ServiceSession::apply(const Fields& record) {
    S32 number = 0;
    // The kind is checked before the number is read, because record[3] may be touched only when
    // the record has that form. The fields are group, user name and state.
    if (ImServiceLines::isKind(record, ImServiceLines::Buddy) &&
        ImServiceLines::parseNumber(record[3], number)) {
        std::shared_ptr<ServiceUser> buddy = user(record[2]);
        buddy->setState(number);
        mBuddyList->group(record[1]).add(buddy);
        // Buddies fill the list quietly; false lets the dispatch go on to the next record.
        return false;
    }
    if (ImServiceLines::isKind(record, ImServiceLines::State) &&
        ImServiceLines::parseNumber(record[1], number)) {
        // A state can only clear the flag, not set it. After an offline report, a connection that
        // then closes raises no second offline event.
        mSignedOn = mSignedOn && number != StateOffline;
        // Arguments are found by position: the state is at index 1, and the empty one at index 0
        // keeps it there.
        return raise(EventStateChange, {EventArgument(), EventArgument{number, nullptr, nullptr}});
    }
    if (ImServiceLines::isKind(record, ImServiceLines::User) &&
        ImServiceLines::parseNumber(record[2], number)) {
        std::shared_ptr<ServiceUser> changed = user(record[1]);
        changed->setState(number);
        // The changed user is passed at both index 1 and index 2.
        return raise(EventUserChange, {EventArgument(), EventArgument{0, changed, nullptr},
                                       EventArgument{0, changed, nullptr}});
    }
    if (ImServiceLines::isKind(record, ImServiceLines::Im)) {
        std::shared_ptr<Im> im = std::make_shared<ServiceIm>(toWide(record[2].c_str()));
        // The sender is at index 2 and the message at index 3. A sender not seen before becomes a
        // known user with the offline state until a record says otherwise.
        return raise(EventImReceived,
                     {EventArgument(), EventArgument(), EventArgument{0, user(record[1]), nullptr},
                      EventArgument{0, nullptr, im}});
    }
    // Reached by unknown kinds and by known ones whose number does not parse; the record is logged
    // and dropped, and the dispatch continues.
    Con::logError("AccServiceSession::dispatch: bad record \"%s\" from the service",
                  record.empty() ? "" : record[0].c_str());
    return false;
}

std::shared_ptr<ServiceUser> ServiceSession::user(const std::string& name) {
    // The lookup adds an empty pointer for a new name, and the reference lets the lines below fill
    // that same entry.
    std::shared_ptr<ServiceUser>& known = mUsers[name];
    if (!known) {
        known = std::make_shared<ServiceUser>(name, UserStateOffline);
    }
    return known;
}

// Returns true even without a sink: the event then counts as dispatched and is lost, not kept for
// a later advise.
bool ServiceSession::raise(S32 eventId, std::vector<EventArgument> arguments) {
    if (mSink) {
        mSink->invoke(eventId, arguments);
    }
    return true;
}

} // namespace

S32 openServiceSession(std::shared_ptr<Session>& session) {
    session.reset();
    const char* text = Con::getVariableValue("$Pref::IM::ServiceAddress");
    // An unset or empty preference selects the default address.
    const char* addressText = text && *text ? text : DefaultServiceAddress;
    NetAddress address{};
    if (!parseNetAddress(addressText, address)) {
        Con::logError("AccServiceSession::open: bad service address \"%s\"", addressText);
        // A malformed address gives the same result as an absent service; only the log tells them
        // apart, as an error here and as plain information below.
        return ResultUnavailable;
    }
    const S32 connection = openTcpConnection(address, ServiceConnectTimeoutMs);
    if (connection < 0) {
        Con::logInfo("AccServiceSession::open: no messaging service at %s", addressText);
        return ResultUnavailable;
    }
    // From here the session's link owns the connection and closes it.
    session = std::make_shared<ServiceSession>(connection);
    return 0;
}

} // namespace Acc
