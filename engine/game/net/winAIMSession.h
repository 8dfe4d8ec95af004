// WinAIMSession: the program's side of instant messaging. One process-wide object owns the
// kit session, receives its events, keeps the buddy list and one IM session per
// correspondent, and reports to script through "onAimStateChange", "onBuddyStateChange"
// and "onAIMReceive". The password goes only to the kit: it is never logged or kept.
#pragma once

#include "console/simEvent.h"
#include "game/net/accKit.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class WinAIMSession : public Acc::EventSink {
public:
    // What aimGetState answers.
    enum StateCode : S32 { StateOnline = 0, StateOffline = 1, StateOther = 2 };
    // Simulation milliseconds between two runs of the message pump while connected.
    static constexpr U32 PumpIntervalMs = 750;

    // One contact of the buddy list; its state is -1 until the session reads it.
    struct IMUser {
        explicit IMUser(const std::string& userName) : name(userName) {}
        std::string name;
        S32 state = -1;
        std::shared_ptr<Acc::User> user;
    };

    // The process-wide session, made on first need; null before.
    static WinAIMSession* get() { return sSession.get(); }
    static WinAIMSession* getOrCreate();
    // Drops the session (the program's end, and tests).
    static void destroy();

    // The client's name, version and kit-issued client key given to the kit at start.
    static const char* const ClientInfo;

    void connect(const char* userName, const char* password);
    void disconnect();
    void send(const char* correspondent, const char* text);
    void setAwayMessage(const char* text);
    // Dispatches at most one pending kit event; while connected, keeps one pump run queued.
    void checkMessages();

    S32 getState() const { return mStateCode; }
    bool isActive() const { return mActive; }
    U32 buddyCount() const { return U32(mBuddies.size()); }
    const IMUser* buddyAt(U32 index) const {
        return index < mBuddies.size() ? &mBuddies[index] : nullptr;
    }
    U32 imSessionCount() const { return U32(mImSessions.size()); }

    void invoke(S32 eventId, const std::vector<Acc::EventArgument>& arguments) override;

private:
    WinAIMSession() = default;
    // Makes the kit session, connects this sink, gives the kit the client information.
    S32 initPrefs();
    void onStateChange(S32 state);
    void onUserChange(const std::shared_ptr<Acc::User>& first,
                      const std::shared_ptr<Acc::User>& second);
    void onImReceived(const std::shared_ptr<Acc::User>& sender, const std::shared_ptr<Acc::Im>& im);
    void loadBuddyList();

    static std::unique_ptr<WinAIMSession> sSession;

    U32 mSinkCookie = 0;
    std::shared_ptr<Acc::Session> mKitSession;
    bool mActive = false;
    std::map<std::string, std::shared_ptr<Acc::ImSession>> mImSessions;
    std::vector<IMUser> mBuddies;
    S32 mStateCode = StateOffline;
    U32 mPendingPump = 0; // the queued pump event's number, 0 when none
};

// Runs the message pump (aimCheckMessages) when processed.
class ProcessAIMMessages : public SimEvent {
public:
    void process(SimObject* target) override;
};
