// Fuzz target: the messaging kit's events (state changes, user changes, received messages
// and unknown ids, with missing or odd arguments) as WinAIMSession takes them from the
// kit, the buddy list load included. The bytes choose the events, the users' names and
// states, and the message texts.
#include "game/net/winAIMSession.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace {

// Turns the input into a scripted messaging kit and runs a WinAIMSession against it. Bytes hands
// out the input front to back: first the buddy groups, then a queue of events whose arguments
// carry numbers, users or messages. The session factory returns the Kit, whose advise must have
// stored the sink before dispatchPendingEvent delivers anything. The entry point then calls
// checkMessages until the queue is empty, reading the buddy list after each call.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool empty() const { return mAt >= mSize; }
    // Past the end this yields 0, so input that stops halfway still decodes to a complete
    // structure.
    uint8_t next() { return mAt < mSize ? mData[mAt++] : 0; }
    std::u16string text() {
        std::u16string out;
        for (uint8_t length = next() % 24; length > 0 && !empty(); --length) {
            const uint8_t low = next();
            // A byte below 0x80 is a character by itself; otherwise the next byte becomes the high
            // half, so E9 01 gives 0x01E9.
            out.push_back(char16_t(low | (low & 0x80 ? next() << 8 : 0)));
        }
        return out;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

struct User : Acc::User {
    std::u16string name;
    S32 state = 0;
    bool fails = false;
    S32 getName(std::u16string& out) override {
        // The name is filled in even when the call reports failure, so the session can meet a
        // failed result together with a changed output.
        out = name;
        return fails ? Acc::ResultFailed : 0;
    }
    S32 getProperty(S32, S32& value) override {
        value = state;
        return fails ? Acc::ResultFailed : 0;
    }
};

struct Im : Acc::Im {
    std::u16string text;
    S32 getConvertedText(const char*, std::u16string& out) override {
        out = text;
        return 0;
    }
};

struct Group : Acc::Group {
    std::vector<std::shared_ptr<Acc::User>> users;
    S32 getBuddyCount(S32& count) override {
        count = S32(users.size());
        return 0;
    }
    S32 getBuddyByIndex(S32 index, std::shared_ptr<Acc::User>& out) override {
        // An index out of range gives a null user with a success result, and a listed user can be
        // null as well.
        out = index >= 0 && size_t(index) < users.size() ? users[size_t(index)] : nullptr;
        return 0;
    }
};

struct List : Acc::BuddyList {
    std::vector<std::shared_ptr<Acc::Group>> groups;
    S32 getGroupCount(S32& count) override {
        count = S32(groups.size());
        return 0;
    }
    S32 getGroupByIndex(S32 index, std::shared_ptr<Acc::Group>& out) override {
        out = groups[size_t(index)];
        return 0;
    }
};

struct Kit : Acc::Session {
    Acc::EventSink* sink = nullptr;
    std::shared_ptr<List> list = std::make_shared<List>();
    std::deque<std::pair<S32, std::vector<Acc::EventArgument>>> events;
    S32 advise(Acc::EventSink* to, U32& cookie) override {
        sink = to;
        cookie = 1;
        return 0;
    }
    S32 getPreferences(std::shared_ptr<Acc::Preferences>&) override { return Acc::ResultFailed; }
    S32 setIdentity(const std::u16string&) override { return 0; }
    S32 signOn(const std::u16string&) override { return 0; }
    S32 signOff() override { return 0; }
    S32 createImSession(const std::u16string&, S32, std::shared_ptr<Acc::ImSession>&) override {
        return Acc::ResultFailed;
    }
    S32 createIm(const std::u16string&, const char*, std::shared_ptr<Acc::Im>&) override {
        return Acc::ResultFailed;
    }
    S32 setProperty(S32, const std::u16string&) override { return 0; }
    S32 getBuddyList(std::shared_ptr<Acc::BuddyList>& out) override {
        out = list;
        return 0;
    }
    bool dispatchPendingEvent() override {
        if (events.empty()) {
            return false;
        }
        // Copied and removed before the sink runs, so the arguments stay valid and a nested
        // dispatch would take the next event.
        auto event = events.front();
        events.pop_front();
        sink->invoke(event.first, event.second);
        return true;
    }
};

std::shared_ptr<User> userFrom(Bytes& bytes) {
    auto user = std::make_shared<User>();
    user->name = bytes.text();
    // Read as signed, so states run from -128 to 127 and byte FF gives -1.
    user->state = S32(int8_t(bytes.next()));
    user->fails = bytes.next() == 0xFF;
    return user;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A function-local static is initialised once, so the sandbox starts on the first input only.
    static const bool started = [] {
        FuzzSandbox::start();
        return true;
    }();
    (void)started;
    Bytes bytes(data, size);
    auto kit = std::make_shared<Kit>();
    for (uint8_t groups = bytes.next() % 4; groups > 0; --groups) {
        auto group = std::make_shared<Group>();
        for (uint8_t users = bytes.next() % 6; users > 0; --users) {
            group->users.push_back(bytes.next() == 0 ? nullptr : userFrom(bytes));
        }
        kit->list->groups.push_back(group);
    }
    // A flat list of the buddies, null entries included, so that an event can name the very object
    // the buddy list holds.
    std::vector<std::shared_ptr<Acc::User>> known;
    for (const auto& group : kit->list->groups) {
        for (const auto& user : static_cast<Group*>(group.get())->users) {
            known.push_back(user);
        }
    }
    static const S32 ids[] = {Acc::EventStateChange, Acc::EventUserChange, Acc::EventImReceived, 1};
    // Each pass takes at least one byte, and the cap of 64 events bounds the work for long inputs.
    while (!bytes.empty() && kit->events.size() < 64) {
        const uint8_t choice = bytes.next();
        std::vector<Acc::EventArgument> arguments(bytes.next() % 6);
        for (Acc::EventArgument& argument : arguments) {
            const uint8_t kind = bytes.next() % 4;
            // The number is set for every kind: other than the online state it is the byte less 8,
            // from -8 to 247. Kind 2 with no known users leaves the argument with a number only.
            argument.number = kind == 0 ? Acc::StateOnline : S32(bytes.next()) - 8;
            if (kind == 1) {
                argument.user = userFrom(bytes);
            } else if (kind == 2 && !known.empty()) {
                argument.user = known[bytes.next() % known.size()];
            } else if (kind == 3) {
                auto im = std::make_shared<Im>();
                im->text = bytes.text();
                argument.im = im;
            }
        }
        kit->events.push_back({ids[choice % 4], arguments});
    }
    // The factory must be in place before connect. It holds a reference to the kit until it is
    // replaced at the end.
    Acc::setSessionFactory([kit](std::shared_ptr<Acc::Session>& session) {
        session = kit;
        return 0;
    });
    WinAIMSession* session = WinAIMSession::getOrCreate();
    session->connect("me", "pw");
    while (!kit->events.empty()) {
        session->checkMessages();
        // The bound is inclusive, so buddyAt is also asked for the index one past the last: with 3
        // buddies, 0 to 3.
        for (U32 i = 0; i <= session->buddyCount(); ++i) {
            session->buddyAt(i);
        }
    }
    // The session is shared through getOrCreate, so it is destroyed here to keep its state from
    // reaching the next input.
    WinAIMSession::destroy();
    Acc::setSessionFactory(nullptr);
    return 0;
}

namespace {

// The length comes from the array, less the final null, because the texts contain zero bytes that
// would end an ordinary C string.
template <size_t N> std::string bytesOf(const char (&text)[N]) {
    return std::string(text, N - 1);
}

} // namespace

// Literals are split after some escapes because a hex escape takes in every hex digit after it: in
// \x03ann the a would join the number. For ann, 01 makes the user non-null, 03 is the name's
// length, then come state 1 and a byte other than FF, so her calls succeed.
FUZZ_SEEDS(seeds) {
    // Two groups of buddies, then online, a user change, a message and an unknown event.
    const std::string buddies = bytesOf("\x02\x02\x01\x03" "ann\x01\x00" "\x01\x04" "text\x02\x00"
                                        "\x01\x01\x03" "bob\x05\x00");
    // The first event, 00 02 00 00, is a state change with two arguments, both of kind 0 and so
    // the online state.
    const std::string events = bytesOf("\x00\x02\x00\x00"
                                       "\x01\x03\x00\x00\x02\x00\x01\x01" "x\x07\x00"
                                       "\x02\x04\x00\x00\x00\x00\x01\x01" "z\x00\x00\x03\x02" "hi"
                                       "\x03\x01\x00\x00");
    seeds.add("session.bin", buddies + events);
    // No groups, then a state change with two arguments. The first has number 7 - 8 = -1 and a
    // user with an empty name; the rest is read past the end as zeros.
    seeds.add("offline.bin", bytesOf("\x00\x00\x02\x01\x07\x00"));
}
