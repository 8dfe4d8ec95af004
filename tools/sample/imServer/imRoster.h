// The messaging service's members: who is signed on over which connection, their buddy
// lists and presence, and where each record they send goes. Every member's buddy list is the
// service's roster (the names it was started with, then every name that has signed on) but
// the member's own name, in one group "Buddies".
#pragma once

#include "game/net/imServiceLines.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class ImRoster {
public:
    typedef std::vector<std::string> Fields;
    // Lines to send: the connection and the line.
    typedef std::vector<std::pair<int, std::string>> Outbox;

    explicit ImRoster(const std::vector<std::string>& names);

    // A record from the connection.
    void receive(int connection, const Fields& record, Outbox& out);
    // The connection has ended: its member, if any, goes offline.
    void closed(int connection, Outbox& out);

private:
    struct Member {
        std::string password; // set by the first sign-on
        int connection = -1;  // -1 while offline
        bool away = false;
    };

    void signOn(int connection, const std::string& name, const std::string& password, Outbox& out);
    void refuse(int connection, const std::string& name, Outbox& out) const;
    void signOff(int connection, Outbox& out);
    void sendIm(int connection, const std::string& to, const std::string& text, Outbox& out);
    void setAway(int connection, const std::string& text, Outbox& out);
    // The presence of the member, told to every other member signed on.
    void tellOthers(const std::string& name, Outbox& out) const;
    int userState(const Member& member) const;
    // The name signed on over the connection; "" for none.
    std::string nameOf(int connection) const;
    Member& member(const std::string& name);

    std::vector<std::string> mOrder; // the roster
    std::map<std::string, Member> mMembers;
};
